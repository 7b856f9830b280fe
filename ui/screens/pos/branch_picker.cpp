/*
 * Lists the given locations as buttons, marks the current one and closes the sheet with the
 * location that is tapped, or without one from the close button.
 */
#include "ui/screens/pos/branch_picker.h"

namespace vx::pos {

using namespace html;

Node BranchPicker::render() {
  Node rows = ul(cls("pos-branch-rows column"), ariaLabel("Branches"));
  for (const auto& l : locations_) {
    // Compared by id, so a renamed location is still recognised. With no current location no row
    // is marked.
    const bool on = current_ && current_->id == l.id;
    // The handler captures its own copy of the location, and tapping the marked row answers with
    // it too.
    rows.append(
        li(button(cls(on ? "pos-branch-row row between chosen" : "pos-branch-row row between"),
                  attr("aria-pressed", on ? "true" : "false"), span(l.name),
                  when(on, iconNode("checkmark")), onClick([this, l] { close(l); }))));
  }
  return div(cls("sheet pos-branch-picker column gap-md"), role("dialog"),
             attr("aria-modal", "true"), ariaLabel("Till branch"),
             div(cls("row between align-center"), h2(cls("dialog-title"), "Till branch"),
                 button(cls("btn btn-ghost btn-icon"), ariaLabel("Close"), iconNode("close"),
                        onClick([this] { close(); }))),
             p(cls("muted"), "Sales rung up on this device are recorded at the selected branch "
                             "and stock is deducted there."),
             std::move(rows));
}

} // namespace vx::pos
