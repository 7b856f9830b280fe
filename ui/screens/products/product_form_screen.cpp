/*
 * Lays out the two-column product form and does the work its sections start: loading the pick
 * lists, putting scanned barcodes into form_, and adding collections and locations to it.
 * Rendering reads form_ and the lists, while callbacks and coroutines change them later. Hardware
 * and camera scans both end in fillBarcode, which takes -1 for the product's own barcode and
 * otherwise a variant's index. After a co_await the form may have changed, so a camera scan finds
 * its variant again by key.
 */
#include "ui/screens/products/product_form_screen.h"

#include "ui/core/api/api.h"
#include "ui/runtime/app.h"
#include "ui/scanning/camera_scanner_modal.h"
#include "ui/scanning/scan_sounds.h"
#include "ui/screens/products/category_picker.h"
#include "ui/screens/products/description_text.h"
#include "ui/screens/products/product_widgets.h"
#include "ui/screens/shell/responsive.h"

#include <algorithm>

namespace vx::products {

using namespace html;
using nlohmann::json;

ProductFormScreen::ProductFormScreen(bool isNew) : isNew_(isNew), rng_(std::random_device{}()) {
}

// ---- Layout

Node ProductFormScreen::formBody() {
  bool wide = shell::useResponsive().isDesktop;
  Node main = div(cls("pf-main column gap-lg"), titleCard(), mediaCard(), pricingCard(),
                  inventoryCard(), variantsCard(), detailsCard(), shippingCard(), seoCard());
  Node side = div(cls("pf-side column gap-lg"), statusCard(), publishingCard(), organisationCard());
  // A hardware scanner fills the barcode field that has the focus.
  Node wedge = scanning::useBarcodeScanner(
      wedge_, wedgeTarget_ > -2 && !scannerOpen_,
      [this](const std::string& code) { fillBarcode(wedgeTarget_, code); });
  return div(cls(wide ? "pf-form pf-form-wide" : "pf-form column gap-lg"), std::move(main),
             std::move(side), std::move(wedge));
}

Node ProductFormScreen::notices() {
  Node out = fragment(errorBanner(error_, [this] { error_.clear(); }));
  for (std::size_t i = 0; i < notices_.size(); ++i) {
    const Notice& n = notices_[i];
    out.append(noticeBanner(
        n.title, n.body,
        [this, i] {
          // The index was captured at render time and the list may have shrunk since, so it is
          // checked again; erasing past the end would be undefined.
          if (i < notices_.size()) notices_.erase(notices_.begin() + static_cast<long>(i));
        },
        n.tone));
  }
  return out;
}

const ProductFormScreen::Described& ProductFormScreen::described() const {
  const std::string& markup = form_.description.markup;
  // `valid` makes the first call parse even when the markup is empty, since an empty string would
  // otherwise match the empty cached one.
  if (!described_.valid || described_.markup != markup) {
    described_.text = descriptionToText(markup);
    described_.markup = markup;
    described_.valid = true;
  }
  return described_;
}

bool ProductFormScreen::descriptionRefused() {
  // Without an editor error, error_ is left alone. With one, the message is copied to error_,
  // which notices() shows.
  if (descriptionEditor_.error().empty()) return false;
  error_ = descriptionEditor_.error();
  return true;
}

// ---- Auxiliary lists

void ProductFormScreen::loadAuxiliary(bool withLocations) {
  spawn(loadCategories());
  spawn(loadCollections());
  if (withLocations) spawn(loadLocations());
}

ui::Task<void> ProductFormScreen::loadCategories() {
  api::Response r = co_await api::categoryAPI::list();
  if (r) categories_ = CategoryTree::fromAnswer(r->data); // else the picker is empty
}

ui::Task<void> ProductFormScreen::loadCollections() {
  // At most 50 collections are requested. A chosen collection outside the answer is shown by its
  // id, see collectionTitle.
  json filters = {{"limit", 50}};
  api::Response r = co_await api::collectionAPI::list(filters);
  if (r) collections_ = api::listFrom(r->data, "collections");
}

ui::Task<void> ProductFormScreen::loadLocations() {
  api::Response r = co_await api::sellerAPI::getLocations();
  if (r) locations_ = api::listFrom(r->data, "locations");
}

// ---- Scanning

void ProductFormScreen::fillBarcode(int variantIndex, const std::string& code) {
  if (variantIndex == -1) {
    form_.barcode = code;
  } else if (variantIndex >= 0 && static_cast<std::size_t>(variantIndex) < form_.variants.size()) {
    form_.variants[variantIndex].barcode = code;
  } else {
    // Returns ahead of the sound, so the success sound means that a code was stored.
    return;
  }
  scanning::playScanSuccess(0.8);
}

ui::Task<void> ProductFormScreen::scanWithCameraInto(int variantIndex) {
  if (scannerOpen_) co_return;
  scannerOpen_ = true;
  // The key of the row, so that a variant regenerated meanwhile is not the one filled.
  std::string key =
      variantIndex >= 0 && static_cast<std::size_t>(variantIndex) < form_.variants.size()
          ? form_.variants[variantIndex].key
          : "";
  std::optional<std::string> code = co_await scanning::scanWithCamera();
  scannerOpen_ = false;
  if (!code) co_return;
  if (variantIndex < 0) {
    fillBarcode(-1, *code);
    co_return;
  }
  // Looks the row up again by key: if the variant moved from index 2 to 0 during the scan, index 0
  // is filled; if it is gone, nothing is.
  for (std::size_t i = 0; i < form_.variants.size(); ++i) {
    if (form_.variants[i].key == key) fillBarcode(static_cast<int>(i), *code);
  }
}

// ---- Organisation

ui::Task<void> ProductFormScreen::chooseCategory() {
  auto chosen = co_await pickCategory(categories_);
  if (chosen) form_.categoryId = *chosen;
}

void ProductFormScreen::chooseCollection(const std::string& id) {
  if (std::find(form_.collectionIds.begin(), form_.collectionIds.end(), id) ==
      form_.collectionIds.end())
    form_.collectionIds.push_back(id);
  // The search text is cleared even when the collection was already chosen and nothing was added.
  collectionSearch_.clear();
}

std::string ProductFormScreen::collectionTitle(const std::string& id) const {
  for (const auto& c : collections_) {
    if (c.value("_id", json()) == id && c.value("title", json()).is_string())
      return c["title"].get<std::string>();
  }
  return id;
}

ui::Task<void> ProductFormScreen::addNewLocation() {
  std::string name = newLocationName_;
  auto b = name.find_first_not_of(" \t");
  if (b == std::string::npos) co_return;
  // Trims spaces and tabs at both ends: in "  Shop " the first kept index is 2 and the last 5, so
  // 4 characters remain.
  name = name.substr(b, name.find_last_not_of(" \t") - b + 1);
  json record = {{"name", name}};
  api::Response r = co_await api::sellerAPI::addLocation(record);
  if (!r) co_return; // a failure does nothing
  json location = api::recordFrom(r->data, "location");
  if (!location.is_object()) co_return;
  std::string id =
      location.value("_id", json()).is_string() ? location["_id"].get<std::string>() : "";
  if (id.empty()) co_return;
  // The new location joins both the known locations and this product's rows, where its stock
  // starts at "0". The typed name is cleared only from here on, so the earlier exits keep it for
  // another try.
  locations_.push_back(location);
  LocationRow row;
  row.locationId = id;
  row.name =
      location.value("name", json()).is_string() ? location["name"].get<std::string>() : name;
  form_.locations.push_back(std::move(row));
  newLocationName_.clear();
  addLocationOpen_ = false;
}

} // namespace vx::products
