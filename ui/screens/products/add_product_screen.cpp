/*
 * Runs the form for a new product from its first defaults to what follows the save. The
 * constructor sets up a blank form and may spawn prefill, which replaces it later with a copy of
 * another product. save checks the form, uploads the pictures, creates the product and adds it to
 * its collections, then a dialog decides between reset for another product and the product list.
 * saving_ keeps a second save out while one runs, and created_ does so once the product exists.
 */
#include "ui/screens/products/add_product_screen.h"

#include "ui/core/api/api.h"
#include "ui/runtime/app.h"
#include "ui/screens/products/product_created_dialog.h"
#include "ui/screens/products/product_widgets.h"
#include "ui/screens/products/quick_collection_dialog.h"

namespace vx::products {

using namespace html;
using nlohmann::json;

ProductForm newProductForm() {
  ProductForm f;
  f.status = "active";
  f.physical = true;
  f.stock = "0";
  return f;
}

AddProductScreen::AddProductScreen(std::string duplicateFrom) : ProductFormScreen(true) {
  form_ = newProductForm();
  loadAuxiliary(false);
  if (!duplicateFrom.empty()) spawn(prefill(std::move(duplicateFrom)));
}

ui::Task<void> AddProductScreen::prefill(std::string productId) {
  api::Response r = co_await api::productAPI::get(productId);
  if (!r) co_return; // an empty form, as without a product to copy
  json record = api::recordFrom(r->data, "product");
  // Checked after the request, so a title, description, price or picture entered in the meantime
  // is kept and the copy is dropped.
  if (!record.is_object() || isDirty()) co_return;
  ProductForm copy = formFromRecord(record, rng_);
  // A copy is a new product: new variant keys, no stock per location, active.
  for (auto& v : copy.variants)
    v.key = newVariantKey(0, rng_);
  copy.locations.clear();
  // The total comes from a second form read from the record, so the locations just cleared in
  // `copy` play no part in it.
  copy.stock = std::to_string(savedStock(formFromRecord(record, rng_)));
  copy.status = "active";
  // A new record starts from what the editor shows: the sanitised description.
  copy.description.stored = copy.description.loaded;
  copy.record = json::object();
  form_ = std::move(copy);
  // Asks the source record, because the form's own record is now empty.
  seoOpen_ = seoStartsOpen(record);
}

// Blank text does not count as filled, and neither do the defaults of a new form. Once created_ is
// set the answer is false whatever the fields hold.
bool AddProductScreen::isDirty() const {
  auto filled = [](const std::string& s) {
    return s.find_first_not_of(" \t\r\n") != std::string::npos;
  };
  return !created_ && (filled(form_.title) || filled(form_.description.markup) ||
                       filled(form_.price) || !form_.images.empty());
}

void AddProductScreen::discard() {
  // render passes isDirty() to unsaved_ each time, so without this a later render would mark the
  // form dirty again.
  created_ = true;
  unsaved_.setDirty(false);
  auto& router = ui::App::current().router();
  if (router.canGoBack()) {
    router.back();
  } else {
    router.replace("/(app)/(tabs)/products");
  }
}

// Clearing created_ is what lets save run again, as it returns at once while that is set. The
// loaded collections and categories are not touched.
void AddProductScreen::reset() {
  form_ = newProductForm();
  error_.clear();
  notices_.clear();
  newOptionName_.clear();
  newOptionValues_.clear();
  optionError_.clear();
  collectionSearch_.clear();
  tagDraft_.clear();
  seoOpen_ = false;
  inventoryTracked_ = true;
  descriptionEditor_.reset();
  created_ = false;
}

ui::Task<void> AddProductScreen::addToCollections(std::string productId,
                                                  std::vector<std::string> collectionIds) {
  for (const auto& id : collectionIds) {
    // The product is saved; a collection that could not take it is left as it was.
    api::Response r = co_await api::collectionAPI::get(id);
    if (!r) continue;
    json collection = api::recordFrom(r->data, "collection");
    if (!collection.is_object()) continue;
    // The update sends a whole list, so the ids already there are read and the new one appended:
    // ["a"] becomes ["a", productId]. The default covers only a missing key; the next check turns
    // null or another type into an empty list.
    json ids = collection.value("product_ids", json::array());
    if (!ids.is_array()) ids = json::array();
    ids.push_back(productId);
    json change = {{"product_ids", ids}};
    (void)co_await api::collectionAPI::update(id, change);
  }
}

ui::Task<void> AddProductScreen::save() {
  if (saving_ || created_) co_return;
  if (form_.title.find_first_not_of(" \t\r\n") == std::string::npos) {
    error_ = "Title is required";
    co_return;
  }
  if (descriptionRefused()) co_return;
  // Each way out from here has to clear saving_, or the button stays disabled and later calls
  // return at once.
  saving_ = true;
  error_.clear();
  // Runs before the create call, so a failed upload leaves no product behind and the user can try
  // again with the form intact.
  std::optional<std::string> uploadFailure = co_await uploadImages(false);
  if (uploadFailure) {
    error_ = *uploadFailure;
    saving_ = false;
    co_return;
  }
  json record = createPayload(form_, categories_);
  api::Response r = co_await api::productAPI::create(record);
  if (!r) {
    saving_ = false;
    error_ = r.error().message("Failed to save product. Please try again.");
    co_return;
  }
  std::string productId;
  json created = api::recordFrom(r->data, "product");
  // A reply without a string `_id` leaves productId empty: the collections are skipped, but the
  // save still counts as done.
  if (created.is_object() && created.value("_id", json()).is_string())
    productId = created["_id"].get<std::string>();
  if (!productId.empty()) co_await addToCollections(productId, form_.collectionIds);
  saving_ = false;
  // Set before the dialog opens, so a save started while it is up does not create the product
  // twice.
  created_ = true;
  unsaved_.setDirty(false);
  // A dialog closed without an answer counts as no and leads to the product list.
  bool another =
      (co_await ui::App::current().dialogs().open<bool>(std::make_unique<ProductCreatedDialog>()))
          .value_or(false);
  if (another) {
    reset();
  } else {
    ui::App::current().router().replace("/(app)/(tabs)/products");
  }
}

ui::Task<void> AddProductScreen::quickCreateCollection(std::string title) {
  auto dialog = std::make_unique<CollectionTitleDialog>(std::move(title));
  auto chosen = co_await ui::App::current().dialogs().open<std::string>(std::move(dialog));
  if (!chosen) co_return;
  json record = {{"title", *chosen}};
  api::Response r = co_await api::collectionAPI::create(record);
  if (!r) co_return; // ignored: the product can be added to a collection later
  json created = api::recordFrom(r->data, "collection");
  std::string id = createdCollectionId(r->data);
  if (id.empty()) co_return;
  // If the reply gave an id but no record, a small one is built from the id and the typed title,
  // so the new collection can still be listed.
  if (!created.is_object()) created = json::object();
  created["_id"] = id;
  if (!created.contains("title")) created["title"] = *chosen;
  collections_.push_back(created);
  chooseCollection(id);
}

Node AddProductScreen::render() {
  unsaved_.use(
      isDirty(), [this] { return save(); }, [this] { discard(); });
  return div(cls("pf-screen column gap-lg"),
             header(cls("pf-header row gap-md between"),
                    div(cls("row gap-sm grow"),
                        button(cls("btn btn-ghost btn-icon"), ariaLabel("Back to products"),
                               iconNode("arrow-back"), onClick([] {
                                 // Unlike discard, this leaves created_ and the dirty mark alone,
                                 // so unsaved input is still marked when the router is asked to
                                 // leave.
                                 auto& router = ui::App::current().router();
                                 if (router.canGoBack()) {
                                   router.back();
                                 } else {
                                   router.replace("/(app)/(tabs)/products");
                                 }
                               })),
                        h1(cls("pf-heading"), "Add product")),
                    button(cls("btn btn-primary"), disabled(saving_),
                           when(saving_, span(cls("spinner spinner-white"))), "Save product",
                           onClick([this] { spawn(save()); }))),
             notices(), formBody());
}

} // namespace vx::products
