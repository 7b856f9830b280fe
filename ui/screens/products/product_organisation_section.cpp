// The organisation section: category, vendor, product type, collections and tags.
#include "ui/screens/products/product_form_screen.h"
#include "ui/screens/products/product_text.h"
#include "ui/screens/products/product_widgets.h"

#include <algorithm>
#include <cctype>

namespace vx::products {

using namespace html;
using nlohmann::json;

namespace {

// The separator is chosen by whether anything has been written yet, so "red" and "blue" become
// "red, blue" with no comma at either end. This is the form in which form_.tags keeps the whole
// list.
std::string joinTags(const std::vector<std::string>& tags) {
  std::string out;
  for (const auto& t : tags)
    out += (out.empty() ? "" : ", ") + t;
  return out;
}

} // namespace

// Rebuilds the whole card from form_ and the two drafts, collectionSearch_ and tagDraft_. Handlers
// change those members and leave the nodes alone, so a change shows up with the next render. The
// category and new collection buttons start their longer work as spawned tasks.
Node ProductFormScreen::organisationCard() {
  // Category.
  std::string path = form_.categoryId.empty() ? "" : categories_.pathOf(form_.categoryId);
  Node category =
      div(cls("field"), span(cls("label"), "Category"),
          button(cls("input pf-picker-button row between"), ariaLabel("Category"),
                 span(cls(path.empty() ? "subtle" : ""), path.empty() ? "Choose a category" : path),
                 iconNode("chevron-down", "subtle"), onClick([this] { spawn(chooseCategory()); })));

  // Collections.
  Node chips = ul(cls("pf-chip-list row wrap gap-xs"), ariaLabel("Chosen collections"));
  // Chosen collections are held as ids and the title is looked up for display only. The remove
  // handler captures the id by value, since the loop variable is gone by the time of a click.
  for (const auto& id : form_.collectionIds) {
    std::string title = collectionTitle(id);
    chips.append(li(span(cls("pf-chip row gap-xs"), title,
                         button(cls("pf-chip-remove"), ariaLabel("Remove " + title),
                                iconNode("close", "icon-sm"),
                                onClick([this, id] { std::erase(form_.collectionIds, id); })))));
  }
  Node matches = ul(cls("pf-collection-matches column"), ariaLabel("Matching collections"));
  std::size_t matched = 0;
  // The needle is trimmed and lowercased, and titles are lowercased before the comparison, so "
  // sum" finds "Summer sale" and also "Midsummer". A search of blanks alone leaves it empty, and
  // then neither matches nor the "No matching collections" text is shown.
  std::string needle = lowered(trimmed(collectionSearch_));
  if (!needle.empty()) {
    for (const auto& c : collections_) {
      // The type is tested before the field is read, because operator[] on a const json object
      // must not be used with a missing key. A record without a string id ends up with an empty
      // one and is skipped, as there would be nothing to store in collectionIds.
      std::string id = c.value("_id", json()).is_string() ? c["_id"].get<std::string>() : "";
      std::string title = c.value("title", json()).is_string() ? c["title"].get<std::string>() : "";
      if (id.empty() || std::find(form_.collectionIds.begin(), form_.collectionIds.end(), id) !=
                            form_.collectionIds.end())
        continue;
      if (lowered(title).find(needle) == std::string::npos) continue;
      // Counted separately because the loop leaves out chosen and non-matching collections; the
      // count decides below between the list and the "No matching collections" text.
      ++matched;
      matches.append(li(button(cls("pf-collection-match row gap-sm"), ariaLabel("Add to " + title),
                               iconNode("albums-outline", "muted"), span(title),
                               onClick([this, id] { chooseCollection(id); }))));
    }
  }
  // Keeps the capitals that the needle has lost, so the button label and quickCreateCollection get
  // the name as the person wrote it.
  std::string typed = trimmed(collectionSearch_);
  Node collections =
      div(cls("field"), label(forId("pf-collection-search"), cls("label"), "Collections"),
          when(!form_.collectionIds.empty(), std::move(chips)),
          input(cls("input"), id("pf-collection-search"), type("search"), value(collectionSearch_),
                placeholder("Search collections"),
                onInput([this](const Event& e) { collectionSearch_ = e.value; })),
          when(!needle.empty(), matched > 0 ? std::move(matches)
                                            : p(cls("muted text-sm"), "No matching collections")),
          button(cls("btn btn-ghost btn-sm pf-self-start"),
                 typed.empty() ? std::string("+ Create a new collection")
                               : "Create \u201c" + typed + "\u201d",
                 onClick([this, typed] { spawn(quickCreateCollection(typed)); })));

  // Tags.
  std::vector<std::string> tags = tagsOf(form_.tags);
  Node tagChips = ul(cls("pf-chip-list row wrap gap-xs"), ariaLabel("Tags"));
  for (const auto& tag : tags) {
    tagChips.append(li(span(cls("pf-chip row gap-xs"), tag,
                            button(cls("pf-chip-remove"), ariaLabel("Remove tag " + tag),
                                   iconNode("close", "icon-sm"), onClick([this, tag] {
                                     // The tags are read again from form_.tags at the click, not
                                     // taken from the list of this render, so tags added or
                                     // removed in between are kept as they are. Each tag equal to
                                     // the captured one is erased.
                                     auto now = tagsOf(form_.tags);
                                     std::erase(now, tag);
                                     form_.tags = joinTags(now);
                                   })))));
  }
  auto addTag = [this] {
    std::string tag = trimmed(tagDraft_);
    // The draft is cleared before the checks, so submitting blanks or a tag that is already
    // present also empties the field.
    tagDraft_.clear();
    if (tag.empty()) return;
    auto now = tagsOf(form_.tags);
    // The comparison is exact, so "Sale" and "sale" can both be in the list. A repeated tag
    // returns early and leaves form_.tags untouched.
    if (std::find(now.begin(), now.end(), tag) != now.end()) return;
    now.push_back(tag);
    form_.tags = joinTags(now);
  };
  Node tagField =
      div(cls("field"), label(forId("pf-tag"), cls("label"), "Tags"),
          when(!tags.empty(), std::move(tagChips)),
          form(onSubmit(addTag), input(cls("input"), id("pf-tag"), type("text"), value(tagDraft_),
                                       forceValue(), placeholder("Press Enter to add a tag"),
                                       onInput([this](const Event& e) { tagDraft_ = e.value; }))));

  Node body = div(cls("column gap-md"), std::move(category),
                  textField(
                      "pf-vendor", "Vendor", form_.vendor,
                      [this](const std::string& v) { form_.vendor = v; },
                      [] {
                        FieldOptions o;
                        o.placeholder = "Nike, Samsung, Local craft\u2026";
                        return o;
                      }()));
  // The product type field appears only while a new product is being created; when an existing one
  // is edited, this card neither shows nor changes form_.productType.
  if (isNew_) {
    body.append(textField(
        "pf-product-type", "Product type", form_.productType,
        [this](const std::string& v) { form_.productType = v; },
        [] {
          FieldOptions o;
          o.placeholder = "e.g. T-Shirt, Coffee, Gift Card";
          return o;
        }()));
  }
  body.append(std::move(collections));
  body.append(std::move(tagField));
  return card("Organisation", std::move(body));
}

} // namespace vx::products
