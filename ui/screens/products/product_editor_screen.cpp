/*
 * Lets a person edit one stored product by keeping two copies of its form: form_, which the fields
 * change, and snapshot_, the state last saved or queued. Construction starts a load that fills
 * both copies from a prefetched record, the backend or the synced table, and a second task that
 * lists the ids the arrows walk through. Whatever differs between the copies counts as unsaved,
 * which feeds the bar and blocks the arrows. A save turns both copies into payloads, sends one
 * update and moves snapshot_ forward; without network the same payloads go to saveOffline(), which
 * advances just the queued fields.
 */
#include "ui/screens/products/product_editor_screen.h"

#include "ui/core/api/api.h"
#include "ui/core/notifications/notify.h"
#include "ui/core/sync/backend_else_synced.h"
#include "ui/core/sync/sync.h"
#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/screens/products/product_widgets.h"
#include "ui/screens/products/quick_collection_dialog.h"

#include <algorithm>
#include <cctype>

namespace vx::products {

using namespace html;
using nlohmann::json;

namespace {

// Builds the list for the offline notice: {"variants", "weight"} gives "variants and weight", and
// a third entry in front of them would be followed by a comma. An empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

// A backend answer counts as a product once it has a non-empty text _id. A record that fails this
// is treated as not found by load() and as a failed step by step().
bool isProduct(const json& record) {
  return record.is_object() && record.value("_id", json()).is_string() &&
         !record["_id"].get<std::string>().empty();
}

ui::ConfirmOptions deleteQuestion(const std::string& title) {
  return ui::ConfirmOptions("Delete product?",
                            "Are you sure you want to delete \"" + title +
                                "\"? This cannot be undone.",
                            "Delete", "Cancel", true);
}

} // namespace

ProductEditorScreen::ProductEditorScreen(std::string productId)
    : ProductFormScreen(false), id_(std::move(productId)) {
  spawn(load());
  spawn(loadNeighbours());
  loadAuxiliary(true);
}

namespace {

ui::Task<api::Result<json>> productRecord(std::string id) {
  api::Response r = co_await api::productAPI::get(id);
  if (!r) co_return r.error();
  co_return api::recordFrom(r->data, "product");
}

// The device's copy of the catalogue, for a product opened offline.
std::optional<json> syncedProduct(const std::string& id) {
  // The row is copied out of the table's snapshot, so the result does not depend on how long that
  // snapshot lives. No row for the id gives nullopt.
  sync::TableStore& products = sync::getTableStore("products");
  products.hydrate();
  if (auto row = products.getSnapshot()->rows.find(id)) return *row;
  return std::nullopt;
}

} // namespace

// Both copies start out equal, so isDirty() is false right after a load. snapshot_ is copied from
// form_ instead of being decoded again, because decoding takes the random generator and two passes
// need not agree.
void ProductEditorScreen::apply(const json& record) {
  form_ = formFromRecord(record, rng_);
  snapshot_ = form_;
  seoOpen_ = seoStartsOpen(record);
  loaded_ = true;
}

ui::Task<void> ProductEditorScreen::load() {
  // A record left by step() on the previous screen saves a second request. It is moved out before
  // the erase, which invalidates the iterator, and it is used once: a later visit to the same
  // product asks the backend again.
  auto& prefetched = ui::use<Prefetched>().byId;
  if (auto it = prefetched.find(id_); it != prefetched.end()) {
    json record = std::move(it->second);
    prefetched.erase(it);
    apply(record);
    loading_ = false;
    co_return;
  }
  // The id is captured by value, so the fallback does not reach back into the screen when it is
  // called.
  std::function<std::optional<json>()> synced = [id = id_] { return syncedProduct(id); };
  sync::Loaded<json> loaded = co_await sync::backendElseSynced(productRecord(id_), synced);
  loading_ = false;
  // A row from the device is taken as it is, while a backend answer must also pass isProduct(). An
  // answer that arrives without a usable product therefore ends in the same message as a 404.
  if (loaded.isFromDevice() || (loaded.isReady() && isProduct(*loaded.value()))) {
    apply(*loaded.value());
  } else if (loaded.isReady()) {
    loadError_ = "Product not found";
  } else {
    const api::Error& e = *loaded.error();
    loadError_ = e.status() == 404 ? "Product not found" : e.message("Failed to load product");
  }
}

ui::Task<void> ProductEditorScreen::loadNeighbours() {
  // listMine sends no sort; the backend's default order is the newest first.
  json filters = {{"limit", 200}};
  api::Response r = co_await api::productAPI::listMine(filters);
  if (!r) co_return; // without them the arrows stay off
  std::vector<std::string> ids;
  // Records without a usable id are skipped, since step() needs an id to fetch and to navigate to.
  // The list is built aside and moved in at the end, so the arrows never see half of it.
  for (const auto& p : api::listFrom(r->data, "products")) {
    if (isProduct(p)) ids.push_back(p["_id"].get<std::string>());
  }
  neighbours_ = std::move(ids);
}

// Before the first load there is nothing to compare, and after a delete the remaining differences
// no longer matter; both cases report clean.
bool ProductEditorScreen::isDirty() const {
  return loaded_ && !gone_ && !sameValues(form_, snapshot_);
}

// Going back to snapshot_ also drops pictures that were never uploaded, because a save leaves
// those out of the snapshot.
void ProductEditorScreen::discard() {
  form_ = snapshot_;
  descriptionEditor_.reset();
  error_.clear();
}

// The checks that can refuse come first, then the pictures are uploaded, because the payload lists
// stored images and has to be built after them. The update follows, and its outcome decides
// between the offline path, an error that leaves snapshot_ alone, and a new snapshot.
ui::Task<void> ProductEditorScreen::save() {
  if (saving_ || !loaded_) co_return;
  if (form_.title.find_first_not_of(" \t\r\n") == std::string::npos) {
    error_ = "Title is required";
    co_return;
  }
  if (descriptionRefused()) co_return;
  // Set before the first co_await, so a second save started during the upload stops at the guard
  // above. Each exit after this point has to clear it again, or saving would stay blocked.
  saving_ = true;
  error_.clear();
  notices_.clear();
  std::optional<std::string> uploadFailure = co_await uploadImages(true);
  if (uploadFailure) {
    error_ = *uploadFailure;
    saving_ = false;
    co_return;
  }
  // Both payloads come from the same function, so a key found in before but not in update means
  // the person emptied that field. addClearedFields() turns that absence into an explicit value;
  // an emptied vendor, for example, becomes a null brand_name.
  json update = updatePayload(form_, categories_);
  json before = updatePayload(snapshot_, categories_);
  addClearedFields(update, before);
  api::Response r = co_await api::productAPI::update(id_, update);
  // This comes before the general error check because a lost connection is not a refusal: the edit
  // can still be queued.
  if (r.isNetworkError()) {
    co_await saveOffline(update, before);
    saving_ = false;
    co_return;
  }
  saving_ = false;
  if (!r) {
    error_ = r.error().message("Failed to save product.");
    co_return;
  }
  // Saved. A picture that could not be uploaded (no network) stays in the form, not saved.
  ProductForm saved = form_;
  // With three pictures of which two are stored, saved keeps two and waiting is 1. The form still
  // holds three, so the image keys differ, isDirty() stays true and the next save tries the third
  // again.
  std::erase_if(saved.images, [](const FormImage& i) { return !i.isStored(); });
  std::size_t waiting = form_.images.size() - saved.images.size();
  saved.record = form_.record;
  snapshot_ = saved;
  if (waiting > 0) {
    Notice n;
    n.title = waiting == 1 ? "1 image was not uploaded"
                           : std::to_string(waiting) + " images were not uploaded";
    n.body =
        "There is no connection. The images stay in the form; save again when you're back online.";
    n.tone = "warning";
    notices_.push_back(std::move(n));
  }
  unsaved_.setDirty(isDirty());
}

// Splits the edit into fields the queue takes and changes it does not, and reports each part in
// its own notice. When both parts exist the person sees both notices.
ui::Task<void> ProductEditorScreen::saveOffline(const json& update, const json& before) {
  OfflineSplit split = splitForOffline(update, before, form_, snapshot_);
  if (!split.queued.empty()) {
    try {
      // If queueing throws, the function leaves before snapshot_ is touched, so the edit still
      // counts as unsaved and can be tried again.
      sync::saveProductEditOffline(id_, split.queued);
    } catch (const std::exception& e) {
      error_ = e.what();
      co_return;
    }
    // Just the queued fields move into the snapshot. A queued title stops counting as unsaved,
    // while a changed variant price still differs and keeps the bar up.
    snapshot_ = withQueuedFields(snapshot_, form_, split.queued);
    Notice n;
    n.title = notifications::kSavedOffline;
    n.body = notifications::kProductQueuedBody;
    notices_.push_back(std::move(n));
    spawn(notifications::notify(notifications::kSavedOffline, notifications::kProductQueuedBody));
  }
  if (!split.notSaved.empty()) {
    Notice n;
    n.title = split.queued.empty() ? "Not saved: you're offline" : "Some changes were not saved";
    std::string list = joined(split.notSaved);
    // The list starts the sentence, so "variants and weight" becomes "Variants and weight". It has
    // at least one entry here, which makes list[0] valid, and the cast is needed because toupper
    // is undefined for negative char values.
    list[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(list[0])));
    n.body = list + " cannot be saved offline. They stay in the form; save again when you're "
                    "back online.";
    n.tone = "warning";
    notices_.push_back(std::move(n));
  }
  unsaved_.setDirty(isDirty());
}

// The unsaved state is cleared before navigating, because a page with unsaved changes holds the
// person back. gone_ keeps isDirty() false if the screen is rendered once more on its way out.
void ProductEditorScreen::leave() {
  gone_ = true;
  unsaved_.setDirty(false);
  ui::App::current().router().back();
}

// Asks first, then tries the backend, and queues the delete if there is no network. The screen is
// left when the delete was accepted or queued; a refusal or a failed queueing keeps it open with
// an error.
ui::Task<void> ProductEditorScreen::remove() {
  menuOpen_ = false;
  // The question shows the title as it now stands in the form, including an edit that has not been
  // saved.
  ui::ConfirmOptions question = deleteQuestion(form_.title);
  bool sure = co_await ui::App::current().dialogs().confirm(std::move(question));
  if (!sure) co_return;
  api::Response r = co_await api::productAPI::delete_(id_);
  if (r) {
    leave();
    co_return;
  }
  if (r.isNetworkError()) {
    try {
      sync::deleteProductOffline(id_);
    } catch (const std::exception& e) {
      error_ = e.what();
      co_return;
    }
    spawn(
        notifications::notify(notifications::kDeletedOffline, notifications::kDeletedOfflineBody));
    leave();
    co_return;
  }
  error_ = r.error().message("Failed to delete product");
}

// Fetches the neighbour before leaving, so a failed request keeps the current product on screen
// with an error. The list runs from newest to oldest, so +1 leads to an older product and -1 to a
// newer one.
ui::Task<void> ProductEditorScreen::step(int direction) {
  auto at = std::find(neighbours_.begin(), neighbours_.end(), id_);
  if (at == neighbours_.end() || stepping_ || isDirty()) co_return;
  // The index is signed so that stepping back from the first entry gives -1 and is caught by the
  // range check, instead of wrapping to a huge value.
  long index = (at - neighbours_.begin()) + direction;
  if (index < 0 || index >= static_cast<long>(neighbours_.size())) co_return;
  // Copied before the wait below, since loadNeighbours() may replace the vector in the meantime.
  std::string target = neighbours_[static_cast<std::size_t>(index)];
  stepping_ = true;
  api::Response r = co_await api::productAPI::get(target);
  json record = r ? api::recordFrom(r->data, "product") : json();
  // Cleared before the record is judged, so the arrows work again after a failure.
  stepping_ = false;
  if (!isProduct(record)) {
    error_ = direction < 0 ? "Failed to load previous product" : "Failed to load next product";
    co_return;
  }
  // The record has to be in place before the navigation, as the screen that opens looks for it in
  // load(). Replacing the page keeps a walk through many products from piling up in the history.
  ui::use<Prefetched>().byId[target] = std::move(record);
  ui::App::current().router().replace("/(app)/product/" + ui::percentEncode(target));
}

ui::Task<void> ProductEditorScreen::quickCreateCollection(std::string title) {
  auto dialog = std::make_unique<QuickCollectionDialog>(std::move(title), *this);
  auto created = co_await ui::App::current().dialogs().open<json>(std::move(dialog));
  // Closing the dialog without creating anything, or getting back a collection without an id,
  // leaves the product's choice as it was.
  if (!created) co_return;
  std::string id = createdCollectionId(*created);
  if (id.empty()) co_return;
  // Added to the known collections first, so the id chosen next already has its record there.
  collections_.push_back(*created);
  chooseCollection(id);
}

Node ProductEditorScreen::moreMenu() {
  if (!menuOpen_) return nothing();
  return div(cls("pf-menu column"), role("menu"), ariaLabel("More actions"),
             button(cls("pf-menu-item"), role("menuitem"), "Preview",
                    onClick([this] { menuOpen_ = false; })),
             button(cls("pf-menu-item"), role("menuitem"),
                    form_.status == "active" ? "Set as draft" : "Set as active", onClick([this] {
                      // Changes the form alone: the status reaches the backend with the next save,
                      // and until then the badge in the header keeps showing the one from
                      // snapshot_.
                      form_.status = form_.status == "active" ? "draft" : "active";
                      menuOpen_ = false;
                    })),
             button(cls("pf-menu-item text-error"), role("menuitem"), "Delete product",
                    onClick([this] { spawn(remove()); })));
}

Node ProductEditorScreen::renderHeader() {
  auto at = std::find(neighbours_.begin(), neighbours_.end(), id_);
  // The product is unknown while the neighbours are still loading, when that request failed, or
  // when the product is not among the up to 200 listed. Both arrows are then disabled.
  const bool known = at != neighbours_.end();
  const bool dirty = isDirty();
  const bool hasPrevious = known && at != neighbours_.begin();
  // The test of known has to come first, because moving an iterator past end() is undefined.
  const bool hasNext = known && at + 1 != neighbours_.end();
  std::string why = dirty ? "Save or discard your changes first" : "";
  std::string heading = form_.title.empty() ? "Untitled product" : form_.title;
  Node nav = div(cls("row gap-xs"),
                 button(cls("btn btn-secondary btn-icon"), ariaLabel("Previous product"),
                        disabled(!hasPrevious || dirty || stepping_), title(why),
                        iconNode("chevron-back"), onClick([this] { spawn(step(-1)); })),
                 button(cls("btn btn-secondary btn-icon"), ariaLabel("Next product"),
                        disabled(!hasNext || dirty || stepping_), title(why),
                        iconNode("chevron-forward"), onClick([this] { spawn(step(1)); })));
  return header(
      cls("pf-header row gap-md between wrap"),
      div(cls("row gap-sm grow"),
          button(cls("btn btn-ghost btn-icon"), ariaLabel("Back to products"),
                 iconNode("arrow-back"), onClick([] {
                   auto& router = ui::App::current().router();
                   // A page opened directly has no history to return to, so the product list takes
                   // its place.
                   if (router.canGoBack()) {
                     router.back();
                   } else {
                     router.replace("/(app)/(tabs)/products");
                   }
                 })),
          h1(cls("pf-heading truncate"), heading), statusBadge(snapshot_.status)),
      div(cls("row gap-sm pf-header-actions"), std::move(nav),
          button(cls("btn btn-secondary"), "Duplicate", onClick([this] {
                   ui::App::current().router().push("/(app)/product/add?duplicateFrom=" +
                                                    ui::percentEncode(id_));
                 })),
          div(cls("pf-menu-anchor"),
              button(cls("btn btn-secondary"), attr("aria-haspopup", "menu"),
                     attr("aria-expanded", menuOpen_ ? "true" : "false"), "More actions",
                     iconNode("chevron-down"), onClick([this] { menuOpen_ = !menuOpen_; })),
              moreMenu())));
}

Node ProductEditorScreen::render() {
  // Called ahead of the early returns, so the bar is told the current state in each render,
  // including those for loading and failure, where isDirty() is false.
  unsaved_.use(
      isDirty(), [this] { return save(); }, [this] { discard(); });
  if (loading_)
    return div(cls("pf-screen column center"), role("status"), ariaLabel("Loading product"),
               span(cls("spinner")));
  // Loading has ended without a record, so loadError_ holds the reason shown here.
  if (!loaded_)
    return div(cls("pf-screen column center gap-md"), role("alert"),
               iconNode("alert-circle-outline", "icon-xl muted"), h1(loadError_),
               button(cls("btn btn-secondary"), "Go back", onClick([] {
                        auto& router = ui::App::current().router();
                        if (router.canGoBack()) {
                          router.back();
                        } else {
                          router.replace("/(app)/(tabs)/products");
                        }
                      })));
  return div(
      cls("pf-screen column gap-lg"), renderHeader(), notices(), formBody(),
      div(cls("pf-footer row"), button(cls("btn btn-danger"), disabled(saving_), "Delete product",
                                       onClick([this] { spawn(remove()); }))));
}

} // namespace vx::products
