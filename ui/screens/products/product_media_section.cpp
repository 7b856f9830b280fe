// The media section: up to ten pictures, the first one the cover, reordered by dragging (or a
// long press on a picture to make it the cover), uploaded when the product is saved.
#include "ui/core/api/api.h"
#include "ui/runtime/base64.h"
#include "ui/screens/products/product_form_screen.h"
#include "ui/screens/products/product_text.h"
#include "ui/screens/products/product_widgets.h"

#include <charconv>

namespace vx::products {

using namespace html;
using nlohmann::json;

namespace {

// A picked picture is shown from its own bytes while it is small enough to send with every
// render; larger ones show their name until they are uploaded.
constexpr std::size_t kInlinePreviewBytes = 192 * 1024;

// The test is a case-sensitive prefix match: rfind with position 0 can only match at the very
// start, so "image/png" passes, while "IMAGE/PNG" and "text/image/" do not.
bool isImageType(const std::string& type) {
  return type.rfind("image/", 0) == 0;
}

} // namespace

// Needs at least two pictures, no save in progress and no picture in upload. mediaCard asks it to
// decide whether drag handles are drawn, and moveImage asks it again, because a drop can arrive
// from a render that is older than the current state.
bool ProductFormScreen::canReorderImages() const {
  if (form_.images.size() < 2 || saving_) return false;
  return std::none_of(form_.images.begin(), form_.images.end(),
                      [](const FormImage& i) { return i.uploading; });
}

void ProductFormScreen::addPickedImages(const std::vector<ui::PageFile>& files) {
  for (const auto& f : files) {
    // The limit ends the whole batch, while an unusable file below only skips itself. With eight
    // pictures present, a limit of ten and four good files picked, the first two are added and the
    // rest are dropped without a message.
    if (form_.images.size() >= kMaxImages) break;
    if (f.tooLarge || f.bytes.empty() || !isImageType(f.type)) continue;
    FormImage image;
    // The counter keeps keys apart even when the same file is picked twice. The key stands for the
    // picture until uploadImages replaces it with the stored URL.
    image.key = "local-" + std::to_string(nextLocalImage_++);
    image.fileName = f.name;
    image.fileType = f.type;
    image.bytes = f.bytes;
    form_.images.push_back(std::move(image));
  }
}

// The image is taken out and put back at the target index; a move from or to an index outside
// the list does nothing.
void ProductFormScreen::moveImage(std::size_t from, std::size_t to) {
  // Both indexes are checked against the length before anything is taken out, so the erase and the
  // insert below stay in range.
  if (!canReorderImages() || from >= form_.images.size() || to >= form_.images.size() || from == to)
    return;
  FormImage moved = std::move(form_.images[from]);
  // `to` is the final position, counted after the removal. Moving 0 to 2 in A, B, C first leaves
  // B, C and then inserts at the end, giving B, C, A. No adjustment for the gap is needed in
  // either direction.
  form_.images.erase(form_.images.begin() + static_cast<long>(from));
  form_.images.insert(form_.images.begin() + static_cast<long>(to), std::move(moved));
}

void ProductFormScreen::makeCover(std::size_t index) {
  if (index == 0) return;
  moveImage(index, 0);
}

// Builds the card from form_ on each render, and its handlers write straight back to form_.
// Position in form_.images is the only record of order, so the cover is simply index 0 and no
// separate flag has to be kept in step.
Node ProductFormScreen::mediaCard() {
  const bool reorder = canReorderImages();
  Node grid = div(cls(std::string("pf-media-grid") + (reorder ? " is-reorderable" : "")),
                  ariaLabel("Images"));
  if (reorder) {
    // The page's reorder glue reports a drop as "move:<from>:<to>" and a long press as
    // "cover:<index>" through this hidden field's change event.
    grid.append(attr("data-reorder", "images"));
    grid.append(onChange([this](const Event& e) {
      std::string_view v = e.value;
      // "move:3:0" is cut to "3:0" and split at the colon into from 3 and to 0. A value with
      // neither prefix, without the second colon or with an unreadable index changes nothing.
      if (v.rfind("move:", 0) == 0) {
        v.remove_prefix(5);
        auto colon = v.find(':');
        if (colon == std::string_view::npos) return;
        auto from = indexFrom(v.substr(0, colon));
        auto to = indexFrom(v.substr(colon + 1));
        if (from && to) moveImage(*from, *to);
      } else if (v.rfind("cover:", 0) == 0) {
        if (auto index = indexFrom(v.substr(6))) makeCover(*index);
      }
    }));
    grid.append(input(type("hidden"), attr("data-reorder-input", ""), value("")));
  }
  for (std::size_t i = 0; i < form_.images.size(); ++i) {
    const FormImage& image = form_.images[i];
    std::string name = image.isStored() ? "Image " + std::to_string(i + 1) : image.fileName;
    Node picture;
    std::string url = image.url();
    // A stored picture whose URL failed to load is remembered in brokenImages_ by its onError
    // handler, so the next render falls through to the placeholder. The set holds URLs and not
    // positions, so the mark follows the picture when the order changes.
    if (image.isStored() && !url.empty() && !brokenImages_.count(url)) {
      picture = img(cls("pf-media-img"), src(url), attr("alt", name), attr("draggable", "false"),
                    onError([this, url] { brokenImages_.insert(url); }));
    } else if (!image.isStored() && image.bytes.size() <= kInlinePreviewBytes) {
      picture = img(cls("pf-media-img"),
                    src("data:" + image.fileType + ";base64," + base64Encode(image.bytes)),
                    attr("alt", name), attr("draggable", "false"));
    } else {
      picture =
          div(cls("pf-media-placeholder column center gap-xs"),
              iconNode("image-outline", "icon-lg subtle"), span(cls("text-xs truncate"), name));
    }
    // The tile carries its current index in data-reorder-item, and "Make cover" captures the same
    // index. The remove handler captures the key instead, so it deletes the picture it was drawn
    // for even if positions have shifted. It also checks saving_ itself, since the disabled state
    // only reflects the last render.
    Node tile =
        div(cls(std::string("pf-media-tile") + (i == 0 ? " is-cover" : "")),
            attr("data-reorder-item", std::to_string(i)), ariaLabel(name), std::move(picture),
            when(i == 0, span(cls("pf-media-cover pill pill-success"), "Cover")),
            when(!image.isStored() && !image.uploading,
                 span(cls("pf-media-pending pill pill-warning"), "Not uploaded yet")),
            when(image.uploading, span(cls("pf-media-uploading"), role("status"),
                                       ariaLabel("Uploading"), span(cls("spinner spinner-sm")))),
            div(cls("pf-media-actions row gap-xs"),
                when(i > 0 && reorder, button(cls("btn btn-secondary btn-sm"),
                                              ariaLabel("Make " + name + " the cover"),
                                              "Make cover", onClick([this, i] { makeCover(i); }))),
                button(cls("btn btn-secondary btn-sm btn-icon"), ariaLabel("Remove " + name),
                       disabled(saving_ || image.uploading), iconNode("trash-outline"),
                       onClick([this, key = image.key] {
                         if (saving_) return;
                         std::erase_if(form_.images,
                                       [&](const FormImage& im) { return im.key == key; });
                       }))));
    if (reorder) {
      tile.append(attr("draggable", "true"));
      tile.append(attr("data-longpress", ""));
    }
    grid.append(std::move(tile));
  }
  // At the limit the add tile disappears altogether. The file input sits inside its label and is
  // visually hidden, so the whole tile opens the file chooser.
  if (form_.images.size() < kMaxImages) {
    grid.append(
        label(cls("pf-media-add column center gap-xs"), forId("pf-images"),
              iconNode("add-circle-outline", "icon-lg muted"),
              span(cls("text-sm muted"), form_.images.empty() ? "Add images" : "Add"),
              input(id("pf-images"), cls("sr-only"), type("file"), attr("accept", "image/*"),
                    attr("multiple", ""), ariaLabel("Add images"), maxBytes(20 * 1024 * 1024),
                    onFiles([this](const Event& e) { addPickedImages(e.files); }))));
  }
  return card("Media",
              div(cls("column gap-sm"), std::move(grid),
                  when(form_.images.size() > 1,
                       p(cls("hint"), "Drag images to reorder. The first image is the cover."))),
              span(cls("muted text-sm"),
                   std::to_string(form_.images.size()) + " of " + std::to_string(kMaxImages)));
}

// The pointer refers into form_.images, so adding, removing or moving a picture can invalidate it.
// Look it up again after such a change or after a co_await.
FormImage* ProductFormScreen::imageByKey(const std::string& key) {
  for (auto& image : form_.images) {
    if (image.key == key) return &image;
  }
  return nullptr;
}

// Uploads the pictures that are not stored yet, one after another in form order. An empty result
// means nothing stopped the pass; otherwise the text is the message to show. Pictures finished
// before a failure stay stored, so the next call sends only the remaining ones.
ui::Task<std::optional<std::string>> ProductFormScreen::uploadImages(bool skipWhenOffline) {
  // Keys are collected up front because the list can change during each co_await, which would
  // upset iterators and indexes. Pictures added after this point wait for the next call.
  std::vector<std::string> pending;
  for (const auto& image : form_.images) {
    if (!image.isStored()) pending.push_back(image.key);
  }
  for (const auto& key : pending) {
    FormImage* image = imageByKey(key);
    if (!image) continue; // removed meanwhile
    image->uploading = true;
    api::UploadFile file("product-image.jpg", image->fileType, image->bytes);
    api::Response r = co_await api::storageAPI::upload(file);
    // The pointer from before the wait may dangle by now, so the picture is found again by key,
    // and its result is dropped if it has gone.
    image = imageByKey(key);
    if (!image) continue;
    // Cleared before the result is examined, so no failure path leaves the spinner on or
    // reordering blocked.
    image->uploading = false;
    if (!r) {
      // Without network the picture waits, not uploaded, for the next save.
      if (skipWhenOffline && r.isNetworkError()) continue;
      co_return r.error().message("Failed to upload image");
    }
    json& data = r->data;
    // The record may be wrapped in "media" or be the response itself. Either way it must yield an
    // image URL, or the upload counts as failed and the picture keeps its bytes.
    json media = data.is_object() && data.contains("media") ? data["media"] : data;
    if (imageUrlOf(media).empty()) co_return std::string("Failed to upload image");
    image->stored = media;
    image->key = imageUrlOf(media);
    // The bytes go only once the stored record is in place; until then they are the sole copy the
    // form has for a retry.
    image->bytes.clear();
  }
  co_return std::nullopt;
}

} // namespace vx::products
