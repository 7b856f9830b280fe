#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/screens/components/rich_text_editor.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::products {

// "Add collection" from the product editor: title, description, type (manual with its products
// from the product picker, or smart), a search-engine listing, the Online Store and Point of
// Sale and Inbox channels and an optional image. Save uploads the image, creates the collection
// and answers the created record (with its `_id`); a failure is shown in an "Error" alert and
// the dialog stays open.
//
// The dialogs it opens over itself (the product picker, the error alert) run in the scope of
// `runner`, the screen that opened it, never in the dialog's own: a dialog's tasks may outlive
// the interface when it closes, and a dialog waiting inside one would then be removed from a
// dialog host that is gone.
class QuickCollectionDialog final : public ui::Sheet<nlohmann::json> {
public:
  QuickCollectionDialog(std::string title, ui::Owner& runner);
  html::Node render() override;

private:
  ui::Task<void> save();
  ui::Task<void> chooseProducts(ui::OwnerRef self);
  bool empty() const;

  std::string title_, type_ = "manual";
  components::RichText description_; // a new collection's: starts empty
  components::RichTextEditor descriptionEditor_;
  std::string seoTitle_, seoDescription_, handle_;
  bool onlineStore_ = true, pointOfSale_ = true;
  std::vector<nlohmann::json> products_;
  std::optional<std::string> imageName_, imageType_, imageBytes_;
  bool saving_ = false;
  ui::Owner* runner_;
};

// The Add product screen's quick create: only a title. Answers the title to create, or nothing.
class CollectionTitleDialog final : public ui::Sheet<std::string> {
public:
  explicit CollectionTitleDialog(std::string title = "") : title_(std::move(title)) {}
  html::Node render() override;

private:
  std::string title_;
};

// The typed URL handle: lower case, every character outside a-z, 0-9 and "-" made "-", runs of
// "-" collapsed. And the handle made from a title when none is typed.
std::string typedHandle(const std::string& text);
std::string handleFromTitle(const std::string& title);

// The id of a created collection: `_id` at the top of the answer or inside `collection`.
std::string createdCollectionId(const nlohmann::json& answer);

} // namespace vx::products
