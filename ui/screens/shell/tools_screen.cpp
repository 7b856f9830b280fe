/*
 * Shows the tools catalogue as a grid of cards that can be searched, filtered and pinned. The
 * screen's own state is query_ and category_: typing or choosing a chip changes one of them, and
 * render runs filterTools again with both. Pins live in the shared store, which the sidebar also
 * reads for its tools section.
 */
#include "ui/screens/shell/tools_screen.h"

#include "ui/runtime/app.h"
#include "ui/runtime/record_text.h"
#include "ui/screens/shell/pinned_tools_store.h"

#include <cctype>

namespace vx::shell {

using namespace html;

namespace {

// The needle must already be in lower case, as only hay is lowered here; a capital in it would
// find nothing.
bool hasText(const std::string& hay, const std::string& needle) {
  return lowered(hay).find(needle) != std::string::npos;
}

} // namespace

std::vector<const Tool*> filterTools(const std::string& query, const std::string& category) {
  // Trimmed and lowered once for all comparisons, so "  Print " searches for "print" and a query
  // of blanks counts as empty.
  const std::string q = lowered(trimmed(query));
  std::vector<const Tool*> out;
  for (const auto& t : TOOLS()) {
    // Category and search must both match; the category is compared by exact key, not by label.
    if (!category.empty() && t.category != category) continue;
    bool keep = q.empty() || hasText(t.name, q) || hasText(t.description, q) ||
                hasText(categoryLabel(t.category), q);
    // Keywords can only add a match, never take one away. "csv" appears in no name or description,
    // yet finds customer-import, export-centre and product-import in catalogue order.
    for (const auto& k : t.keywords)
      keep = keep || hasText(k, q);
    if (keep) out.push_back(&t);
  }
  return out;
}

void ToolsScreen::onShow() {
  usePinnedToolsStore().hydrate();
}

Node ToolsScreen::card(const Tool& tool) {
  auto& pins = usePinnedToolsStore();
  const bool pinned = pins.isPinned(tool.slug);
  const bool soon = tool.status == ToolStatus::ComingSoon;
  // Stays a default Node for Live tools, which carry no badge.
  Node badge;
  if (tool.status == ToolStatus::Beta) badge = span(cls("pill pill-info"), "Beta");
  if (soon) badge = span(cls("pill"), "Coming soon");
  // The pin button sits inside a card that may have a click of its own, hence its data-stop-click
  // mark. Its handler copies the slug and fetches the store again, so it relies on nothing local
  // to this call.
  Node c =
      div(cls(soon ? "tool-card tool-card-soon" : "tool-card"), attr("data-tool", tool.slug),
          div(cls("row between"), span(cls("tool-icon"), iconNode(tool.icon, "icon-lg")),
              button(cls("btn btn-ghost btn-icon btn-sm tool-pin"), attr("data-stop-click", ""),
                     ariaLabel((pinned ? "Unpin " : "Pin ") + tool.name),
                     attr("aria-pressed", pinned ? "true" : "false"),
                     iconNode(pinned ? "bookmark" : "bookmark-outline"),
                     onClick([slug = tool.slug] { usePinnedToolsStore().togglePin(slug); }))),
          div(cls("row gap-sm wrap"), h3(cls("tool-name"), tool.name), std::move(badge)),
          p(cls("muted text-sm"), tool.description),
          span(cls("tool-category subtle text-xs"), categoryLabel(tool.category)));
  // Only available tools get the link role, a tab stop and a click. A tool that is coming soon can
  // still be pinned, as the pin button is drawn for both.
  if (!soon) {
    c.append(role("link"));
    c.append(attr("tabindex", "0"));
    c.append(onClick([href = tool.href] { ui::App::current().router().push(href); }));
  } else {
    c.append(attr("aria-disabled", "true"));
  }
  return c;
}

Node ToolsScreen::render() {
  Node chips = div(cls("row gap-xs wrap"), role("tablist"), ariaLabel("Categories"));
  chips.append(button(cls(category_.empty() ? "chip chip-on" : "chip"), role("tab"),
                      attr("aria-selected", category_.empty() ? "true" : "false"),
                      "All " + std::to_string(TOOLS().size()),
                      onClick([this] { category_.clear(); })));
  for (const auto& [key, labelText] : CATEGORY_LABELS()) {
    // Counts the whole category, ignoring the search text, so the numbers on the chips hold still
    // while someone types: Inventory stays at 3 and All at 14.
    std::size_t count = 0;
    for (const auto& t : TOOLS())
      count += t.category == key ? 1 : 0;
    if (count == 0) continue;
    const bool on = category_ == key;
    // The key is copied into the handler, which sets the category rather than toggling it:
    // pressing the active chip changes nothing, and All is the way back.
    chips.append(button(cls(on ? "chip chip-on" : "chip"), role("tab"),
                        attr("aria-selected", on ? "true" : "false"),
                        labelText + " " + std::to_string(count),
                        onClick([this, key = key] { category_ = key; })));
  }
  const auto shown = filterTools(query_, category_);
  Node grid = div(cls("tools-grid"));
  for (const Tool* t : shown)
    grid.append(card(*t));
  return div(
      cls("tools-screen column gap-lg"),
      div(cls("column gap-xs"), span(cls("eyebrow"), "TOOLS"),
          h1("Everything you need in one place"),
          p(cls("muted"), "Print orders, generate barcodes, run campaigns, export data — all "
                          "without leaving Vendrix. Pin your favourites to keep them one click "
                          "away.")),
      input(cls("input"), type("search"), placeholder("Search tools by name, function or keyword"),
            ariaLabel("Search tools"), value(query_),
            onInput([this](const Event& e) { query_ = e.value; })),
      std::move(chips),
      shown.empty() ? div(cls("tools-empty column center gap-xs"), h3("No tools found"),
                          p(cls("muted"), "Try a different search or clear the filter."))
                    : std::move(grid));
}

} // namespace vx::shell
