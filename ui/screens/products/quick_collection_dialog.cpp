/*
 * Draws two modal dialogs for making a collection, one with the full set of fields and one that
 * only asks for a title, together with the text rules for handles and length limits. Each field's
 * callback writes a member and the next render reads it back, so the members are the form's whole
 * state. Saving uploads the image first, because the collection's record embeds the upload's
 * answer, then creates the collection and closes with the created record as the result. Closing
 * without a value means nothing was made. Error alerts and the product picker run on the owner
 * handed to the constructor, not on the dialog.
 */
#include "ui/screens/products/quick_collection_dialog.h"

#include "ui/core/api/api.h"
#include "ui/runtime/app.h"
#include "ui/screens/products/product_form.h"
#include "ui/screens/products/product_picker.h"
#include "ui/screens/products/product_text.h"
#include "ui/screens/products/product_widgets.h"

#include <cctype>

namespace vx::products {

using namespace html;
using nlohmann::json;

namespace {

// Cuts after a number of characters, not bytes, so a multi-byte character is never split. With
// "né!" and 2, the n and the first byte of é are counted, the second byte of é is passed over, and
// the loop stops at "!" with i at 3, giving "né". Shorter text comes back whole.
std::string utf8Prefix(const std::string& text, std::size_t characters) {
  std::size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Tested before counting, so the loop ends at the start of the first character too many and
      // the last kept one has all its bytes.
      if (count == characters) break;
      ++count;
    }
  }
  return text.substr(0, i);
}

// Builds the body of the create request. Empty optional values are left out rather than sent as
// empty strings, while product_ids is always present, as an empty array if there are no products.
json collectionRecord(const std::string& title, const std::string& description,
                      const std::string& type, const std::string& slug,
                      const std::vector<json>& products, const json& image, bool published,
                      const std::string& seoTitle, const std::string& seoDescription) {
  json record = {{"title", title}, {"type", type}, {"is_published", published}};
  if (!description.empty()) record["description"] = description;
  if (!slug.empty()) record["slug"] = slug;
  json ids = json::array();
  for (const auto& p : products) {
    // A product without an _id is passed over; the others keep the order in which they were
    // chosen.
    if (p.contains("_id")) ids.push_back(p["_id"]);
  }
  record["product_ids"] = ids;
  if (!image.is_null()) record["image"] = image;
  // The seo object is sent only if it would have at least one entry.
  if (!seoTitle.empty() || !seoDescription.empty()) {
    json seo = json::object();
    if (!seoTitle.empty()) seo["meta_title"] = seoTitle;
    if (!seoDescription.empty()) seo["meta_description"] = seoDescription;
    record["seo"] = seo;
  }
  return record;
}

Node channelToggle(const std::string& name, bool on, std::function<void(bool)> change) {
  return switchRow(name, on, std::move(change), on ? "" : "Inactive product");
}

} // namespace

// Cleans a handle while it is being typed. Letters are lowered and each run of other characters
// becomes one dash, so "Summer  Sale!" gives "summer-sale-". The dash at the end must stay:
// dropping it would make "summer-sale" impossible to type, as the dash would vanish before the
// next letter.
std::string typedHandle(const std::string& text) {
  std::string out;
  for (char c : text) {
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool keep = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9');
    char next = keep ? l : '-';
    // Covers typed dashes as well as replaced characters, since both have become '-' by this
    // point.
    if (next == '-' && !out.empty() && out.back() == '-') continue;
    out += next;
  }
  return out;
}

// Makes a handle from a finished title, so unlike typedHandle it leaves no dash at either end: "
// Under $100!" gives "under-100". A title without Latin letters or digits gives an empty string.
std::string handleFromTitle(const std::string& title) {
  std::string out;
  for (char c : title) {
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool keep = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9');
    if (keep) {
      out += l;
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-')
    out.pop_back();
  return out;
}

// Finds the id whether the answer is the record itself or wraps it under "collection", so
// {"collection": {"_id": "c1"}} gives "c1". An _id that is not a string is ignored, and the result
// is empty when no id is found.
std::string createdCollectionId(const json& answer) {
  if (!answer.is_object()) return "";
  if (answer.contains("_id") && answer["_id"].is_string()) return answer["_id"].get<std::string>();
  if (answer.contains("collection")) return createdCollectionId(answer["collection"]);
  return "";
}

// Only the address of the runner is kept, so it has to be alive whenever the dialog starts an
// alert or the picker on it.
QuickCollectionDialog::QuickCollectionDialog(std::string title, ui::Owner& runner)
    : title_(std::move(title)), runner_(&runner) {
}

namespace {

// Takes the message by value because the task is spawned and may still need the text after the
// caller has returned.
ui::Task<void> showError(std::string message) {
  co_await ui::App::current().dialogs().alert("Error", std::move(message));
}

} // namespace

// Looks at the title and the description only; products, image and the other fields do not count.
// It decides whether the header offers Close or the Discard and Save pair.
bool QuickCollectionDialog::empty() const {
  return trimmed(title_).empty() && description_.markup.empty();
}

// Runs on the runner and can therefore outlive the dialog. The caller passes a weak reference, and
// no member may be touched after the wait until it has been checked.
ui::Task<void> QuickCollectionDialog::chooseProducts(ui::OwnerRef self) {
  ProductPickerOptions o;
  for (const auto& p : products_) {
    // Products already in the list are named as excluded, so that the picker's answer can be
    // appended without looking for duplicates.
    if (p.contains("_id") && p["_id"].is_string())
      o.excludeIds.push_back(p["_id"].get<std::string>());
  }
  auto chosen = co_await pickProducts(std::move(o));
  if (!self) co_return; // this dialog was closed meanwhile
  // No answer means the picker was left without a choice, and the list stays as it was.
  if (!chosen) co_return;
  for (auto& p : *chosen)
    products_.push_back(std::move(p));
}

ui::Task<void> QuickCollectionDialog::save() {
  // Repeats the button's own conditions, because a second click can arrive before the button has
  // been drawn as disabled.
  if (saving_ || trimmed(title_).empty()) co_return;
  // A description the editor reports as faulty stops the save before anything is sent.
  if (!descriptionEditor_.error().empty()) {
    runner_->spawn(showError(descriptionEditor_.error()));
    co_return;
  }
  // Set before the first wait. Each way out from here has to clear it or close the dialog,
  // otherwise Save and Discard would stay disabled.
  saving_ = true;
  json image;
  if (imageBytes_) {
    api::UploadFile file("collection-image.jpg", imageType_.value_or("image/jpeg"), *imageBytes_);
    api::Response up = co_await api::storageAPI::upload(file);
    // Without its image the collection is not created at all. The dialog stays open with
    // everything filled in, ready for another try.
    if (!up) {
      saving_ = false;
      runner_->spawn(showError(up.error().message("Failed to create collection.")));
      co_return;
    }
    // Accepts both shapes of answer: the media record under "media", or the record itself.
    image = up->data.is_object() && up->data.contains("media") ? up->data["media"] : up->data;
  }
  std::string description = trimmed(description_.toSave());
  std::string slug = trimmed(handle_);
  // Products are passed on for a manual collection only. Switching to smart leaves products_
  // alone, so switching back shows the same list, but a smart collection is sent with empty
  // product_ids.
  json record = collectionRecord(trimmed(title_), description, type_, slug,
                                 type_ == "manual" ? products_ : std::vector<json>(), image,
                                 onlineStore_, trimmed(seoTitle_), trimmed(seoDescription_));
  api::Response r = co_await api::collectionAPI::create(record);
  saving_ = false;
  if (!r) {
    runner_->spawn(showError(r.error().message("Failed to create collection.")));
    co_return;
  }
  const json& data = r->data;
  // From here the answer is brought into one shape, so that whoever opened the dialog gets an
  // object with _id and title however the backend wrapped it.
  json created = data.is_object() && data.contains("collection") ? data["collection"] : data;
  if (!created.is_object()) created = json::object();
  // If the inner record has no id, the whole answer is searched: {"_id": "c1", "collection":
  // {"title": "Tea"}} still ends up with "c1". If that fails too, _id is an empty string.
  if (createdCollectionId(created).empty()) created["_id"] = createdCollectionId(data);
  if (!created.contains("title")) created["title"] = trimmed(title_);
  close(std::move(created));
}

Node QuickCollectionDialog::render() {
  // The preview falls back from the search title to the collection's title and then to a fixed
  // text, passing over blank ones.
  std::string previewTitle = !trimmed(seoTitle_).empty() ? seoTitle_
                             : !trimmed(title_).empty()  ? title_
                                                         : "Page title";
  // The handle made from the title is for the preview only. Saving sends a slug just when one was
  // typed.
  std::string handle = !trimmed(handle_).empty() ? trimmed(handle_) : handleFromTitle(title_);
  Node header =
      empty() ? button(cls("btn btn-ghost"), "Close", onClick([this] { close(); }))
              : div(cls("row gap-sm"),
                    button(cls("btn btn-secondary"), disabled(saving_), "Discard",
                           onClick([this] { close(); })),
                    button(cls("btn btn-primary"), disabled(saving_ || trimmed(title_).empty()),
                           when(saving_, span(cls("spinner spinner-white"))), "Save",
                           onClick([this] { spawn(save()); })));
  // Stays empty for a smart collection, which has no hand-picked products to show.
  Node productsPart = nothing();
  if (type_ == "manual") {
    Node chosen = ul(cls("pf-chip-list row wrap gap-xs"), ariaLabel("Chosen products"));
    for (std::size_t i = 0; i < products_.size(); ++i) {
      // Asking for the value with a null default keeps a missing title from throwing, and a title
      // that is not a string also ends as "Untitled product".
      std::string name = products_[i].value("title", json()).is_string()
                             ? products_[i]["title"].get<std::string>()
                             : "Untitled product";
      chosen.append(li(span(cls("pf-chip row gap-xs"), name,
                            button(cls("pf-chip-remove"), ariaLabel("Remove " + name),
                                   iconNode("close", "icon-sm"), onClick([this, i] {
                                     // The index dates from the render that drew this chip. The
                                     // list may have shrunk since, and erasing past its end would
                                     // be undefined behaviour.
                                     if (i < products_.size())
                                       products_.erase(products_.begin() + static_cast<long>(i));
                                   })))));
    }
    productsPart = div(cls("column gap-sm"), span(cls("label"), "Products"),
                       when(!products_.empty(), std::move(chosen)),
                       button(cls("btn btn-secondary btn-sm pf-self-start"), "Browse products",
                              onClick([this] { runner_->spawn(chooseProducts(weakRef())); })));
  }
  return div(
      cls("dialog pf-collection-dialog column gap-md"), role("dialog"), attr("aria-modal", "true"),
      ariaLabel("Add collection"),
      div(cls("row between"), h2(cls("dialog-title"), "Add collection"), std::move(header)),
      div(cls("pf-dialog-scroll column gap-md scroll"),
          textField(
              "qc-title", "Title", title_, [this](const std::string& v) { title_ = v; },
              [] {
                FieldOptions o;
                o.placeholder = "e.g., Summer collection, Under $100, Staff picks";
                return o;
              }()),
          descriptionEditor_.render(
              {"qc-description", "Description",
               [this](std::string markup) { description_.markup = std::move(markup); }},
              description_),
          div(cls("column gap-sm"), role("radiogroup"), ariaLabel("Collection type"),
              span(cls("label"), "Collection type"),
              button(cls(std::string("pf-choice column align-start") +
                         (type_ == "manual" ? " is-chosen" : "")),
                     role("radio"), attr("aria-checked", type_ == "manual" ? "true" : "false"),
                     ariaLabel("Manual"), span(cls("semibold"), "Manual"),
                     span(cls("hint"), "Add products to this collection one by one."),
                     onClick([this] { type_ = "manual"; })),
              button(cls(std::string("pf-choice column align-start") +
                         (type_ == "smart" ? " is-chosen" : "")),
                     role("radio"), attr("aria-checked", type_ == "smart" ? "true" : "false"),
                     ariaLabel("Smart"), span(cls("semibold"), "Smart"),
                     span(cls("hint"), "Existing and future products that match the conditions "
                                       "you set will automatically be added to this collection."),
                     onClick([this] { type_ = "smart"; }))),
          std::move(productsPart),
          div(cls("column gap-sm"), span(cls("label"), "Search engine listing"),
              div(cls("pf-seo-preview column gap-2xs"), span(cls("pf-seo-title"), previewTitle),
                  span(cls("pf-seo-url"), "collections/" + handle)),
              textField(
                  "qc-seo-title", "Page title", seoTitle_,
                  [this](const std::string& v) { seoTitle_ = utf8Prefix(v, 70); },
                  [&] {
                    FieldOptions o;
                    o.hint = std::to_string(characterCount(seoTitle_)) + " of 70 characters used";
                    // The callback cuts at 70, so a full field has exactly 70 and the test must
                    // include it. From there on the stored title can be shorter than what was
                    // typed.
                    o.forced = characterCount(seoTitle_) >= 70;
                    return o;
                  }()),
              textField(
                  "qc-seo-description", "Meta description", seoDescription_,
                  [this](const std::string& v) { seoDescription_ = utf8Prefix(v, 160); },
                  [&] {
                    FieldOptions o;
                    o.hint =
                        std::to_string(characterCount(seoDescription_)) + " of 160 characters used";
                    o.forced = characterCount(seoDescription_) >= 160;
                    return o;
                  }()),
              textField(
                  "qc-handle", "URL handle", handle_,
                  [this](const std::string& v) { handle_ = typedHandle(v); },
                  [] {
                    FieldOptions o;
                    // Set at any length, unlike the two fields above, because typedHandle can
                    // change the very first character: "A" is stored as "a".
                    o.forced = true;
                    return o;
                  }())),
          div(cls("column gap-xs"), span(cls("label"), "Publishing"),
              channelToggle("Online Store", onlineStore_, [this](bool on) { onlineStore_ = on; }),
              channelToggle("Point of Sale and Inbox", pointOfSale_,
                            [this](bool on) { pointOfSale_ = on; })),
          div(cls("field"), label(forId("qc-image"), cls("label"), "Image"),
              imageName_ ? div(cls("row gap-sm"), span(cls("truncate"), *imageName_),
                               button(cls("btn btn-ghost btn-sm"), "Remove image", onClick([this] {
                                        // The three are cleared together: the name decides what is
                                        // drawn and the bytes decide what is uploaded, so clearing
                                        // one alone would make the dialog and the saved record
                                        // disagree.
                                        imageName_.reset();
                                        imageType_.reset();
                                        imageBytes_.reset();
                                      })))
                         : input(id("qc-image"), type("file"), attr("accept", "image/*"),
                                 maxBytes(20 * 1024 * 1024), onFiles([this](const Event& e) {
                                   for (const auto& f : e.files) {
                                     // Files over the limit, 20 * 1024 * 1024 or 20,971,520 bytes,
                                     // and empty ones are passed over. The first usable file is
                                     // taken, and if there is none the input simply stays.
                                     if (f.tooLarge || f.bytes.empty()) continue;
                                     imageName_ = f.name;
                                     imageType_ = f.type;
                                     imageBytes_ = f.bytes;
                                     break;
                                   }
                                 })))));
}

// Closes with the trimmed title as its result, or with no value on Cancel. Creating the collection
// is left to whoever opened it.
Node CollectionTitleDialog::render() {
  bool blank = trimmed(title_).empty();
  return div(cls("dialog column gap-md"), role("dialog"), attr("aria-modal", "true"),
             ariaLabel("Create collection"), h2(cls("dialog-title"), "Create collection"),
             form(cls("column gap-md"), onSubmit([this] {
                    // Submitting the form is a second way to finish besides the button, so it
                    // makes its own check for a blank title.
                    if (!trimmed(title_).empty()) close(trimmed(title_));
                  }),
                  textField(
                      "ct-title", "Title", title_, [this](const std::string& v) { title_ = v; },
                      [] {
                        FieldOptions o;
                        o.placeholder = "e.g. Summer Sale";
                        return o;
                      }()),
                  div(cls("dialog-actions"),
                      button(cls("btn btn-secondary"), "Cancel", onClick([this] { close(); })),
                      button(cls("btn btn-primary"), disabled(blank), "Create", onClick([this] {
                               // Reads title_ again, since blank only tells how things stood at
                               // the last render.
                               if (!trimmed(title_).empty()) close(trimmed(title_));
                             })))));
}

} // namespace vx::products
