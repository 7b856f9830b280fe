#pragma once

#include "ui/runtime/screen.h"
#include "ui/runtime/task.h"
#include "ui/scanning/barcode_scanner.h"
#include "ui/screens/components/rich_text_editor.h"
#include "ui/screens/products/category_tree.h"
#include "ui/screens/products/product_form.h"
#include "ui/screens/shell/unsaved_changes.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vx::products {

// What the product editor and the Add product screen share: the form's values and every
// section that edits them (product_form_sections.cpp, product_media_section.cpp,
// product_inventory_section.cpp, product_variants_section.cpp,
// product_organisation_section.cpp), the auxiliary lists (categories, collections, locations)
// and barcode scanning into the form.
class ProductFormScreen : public ui::Screen {
public:
  void onShow() override { unsaved_.onShow(); }
  bool onBack() override { return unsaved_.onBack(); }

protected:
  explicit ProductFormScreen(bool isNew);

  // The two columns of sections.
  html::Node formBody();
  html::Node titleCard();
  html::Node mediaCard();
  html::Node pricingCard();
  html::Node inventoryCard();
  html::Node detailsCard();
  html::Node shippingCard();
  html::Node variantsCard();
  html::Node seoCard();
  html::Node statusCard();
  html::Node publishingCard();
  html::Node organisationCard();
  html::Node notices();

  // Auxiliary loads; failures leave the lists empty.
  void loadAuxiliary(bool withLocations);
  ui::Task<void> loadCategories();
  ui::Task<void> loadCollections();
  ui::Task<void> loadLocations();

  // Media.
  void addPickedImages(const std::vector<ui::PageFile>& files);
  void moveImage(std::size_t from, std::size_t to);
  void makeCover(std::size_t index);
  bool canReorderImages() const;
  // Uploads the images not stored yet, in order. nullopt when all went (or waited for the
  // network); otherwise the failure that ends the save. `skipWhenOffline`: an upload that
  // fails for want of network leaves that image out of this save, not yet uploaded.
  ui::Task<std::optional<std::string>> uploadImages(bool skipWhenOffline);
  FormImage* imageByKey(const std::string& key);

  // Variants.
  void setOptions(std::vector<ProductOption> options);
  void setVariantsOn(bool on);

  // Scanning: the camera for one barcode field (-1: the product's, else that variant's).
  ui::Task<void> scanWithCameraInto(int variantIndex);
  void fillBarcode(int variantIndex, const std::string& code);

  ui::Task<void> chooseCategory();
  virtual ui::Task<void> quickCreateCollection(std::string title) = 0;
  void chooseCollection(const std::string& id);
  std::string collectionTitle(const std::string& id) const;

  ui::Task<void> addNewLocation();

  ProductForm form_;
  bool isNew_;
  CategoryTree categories_;
  nlohmann::json collections_ = nlohmann::json::array();
  nlohmann::json locations_ = nlohmann::json::array();
  std::mt19937 rng_;
  int nextLocalImage_ = 1;

  bool saving_ = false;
  std::string error_;
  struct Notice {
    std::string title, body, tone = "info";
  };
  std::vector<Notice> notices_;

  // Not stored: how the form is shown.
  bool inventoryTracked_ = true;
  bool seoOpen_ = false;
  std::string newOptionName_, optionError_;
  std::map<std::size_t, std::string> newOptionValues_;
  std::string collectionSearch_, tagDraft_, newLocationName_;
  bool addLocationOpen_ = false;
  std::set<std::string> brokenImages_; // addresses that failed to load
  int wedgeTarget_ = -2;               // the barcode field with the focus (-2: none)
  bool scannerOpen_ = false;

  // The description's text for the search-engine preview, kept until the markup changes:
  // parsing it on every render would cost every keystroke in any field.
  struct Described {
    std::string markup, text;
    bool valid = false;
  };
  const Described& described() const;
  mutable Described described_;

  components::RichTextEditor descriptionEditor_;
  // Whether the description editor holds an edit it could not keep (then the error is shown
  // and nothing is saved).
  bool descriptionRefused();

  shell::UnsavedChanges unsaved_;
  scanning::BarcodeScannerState wedge_;
};

} // namespace vx::products
