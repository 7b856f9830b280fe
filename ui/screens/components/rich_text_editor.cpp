/*
 * Draws the description field and carries events between the page and the form. Input events bring
 * the region's whole markup, which reaches the form's `change` only after richTextFromPage accepts
 * it. Toolbar presses go the other way, as edit effects aimed at the region's id, and alter no
 * value themselves. A link takes one more step: its draft must pass linkAddress before the command
 * is sent. The fields written by these handlers are what the next render draws the link bar and
 * the messages from.
 */
#include "ui/screens/components/rich_text_editor.h"

#include "ui/runtime/app.h"
#include "ui/screens/components/description_sanitizer.h"

namespace vx::components {

using namespace html;

namespace {

// A tool sets either `glyph` or `icon`; when `icon` is set, `glyph` is not read.
struct Tool {
  // Also ends the button's class name, and the value "link" is what makes a tool open the link bar
  // instead of running a command.
  const char* command;
  const char* label;
  const char* glyph; // text drawn in the button, when it has no icon
  const char* icon;
};

constexpr Tool kTools[] = {
    {"bold", "Bold", "B", nullptr},
    {"italic", "Italic", "I", nullptr},
    {"heading", "Heading", "H", nullptr},
    {"bulletList", "Bulleted list", nullptr, "list-outline"},
    {"numberedList", "Numbered list", "1.", nullptr},
    {"link", "Link", nullptr, "link-outline"},
    {"clear", "Remove formatting", "T\u2093", nullptr},
};

// Takes the bare element id; the "#" of the selector is added here.
void runCommand(const std::string& regionId, const std::string& command,
                const std::string& value = "") {
  ui::App::current().effects().edit("#" + regionId, command, value);
}

} // namespace

void RichTextEditor::reset() {
  linkOpen_ = false;
  linkDraft_.clear();
  linkError_.clear();
  error_.clear();
}

Node RichTextEditor::render(const Props& props, const RichText& value) {
  // A div is not an element that a label's `for` can name, so the region points back to this id
  // through aria-labelledby.
  const std::string labelId = props.id + "-label";
  Node heading = label(id(labelId), forId(props.id), cls("label"), props.label);
  // Without a region `change` cannot be called from here, so `markup` stays equal to `loaded` and
  // toSave returns the stored text.
  if (!value.editable()) {
    // Past the sanitiser's limits nothing of it can be shown, so nothing may replace it.
    return div(cls("field rte"), std::move(heading),
               p(cls("rte-notice"), role("status"),
                 "This description is too long to edit here (over " +
                     std::to_string(kMaxDescriptionBytes / 1024) +
                     " KB). It is kept as it is when you save."));
  }
  // The one use of trustedMarkup for a description: `value.markup` is always the sanitiser's
  // output (RichText::fromRecord, richTextFromPage), never a record's text itself.
  Node region =
      div(cls("rte-content rich-text"), id(props.id), attr("contenteditable", "true"),
          role("textbox"), attr("aria-multiline", "true"), attr("aria-labelledby", labelId),
          attr("data-rich-text", ""), onInput([this, change = props.change](const Event& e) {
            // The handler holds its own copy of `change` because `props` may be a temporary, gone
            // before an event arrives. It holds the editor by pointer, so the editor must outlive
            // the handlers it rendered.
            std::optional<std::string> safe = richTextFromPage(e.value);
            if (!safe) {
              error_ = "The description is too long (over " +
                       std::to_string(kMaxDescriptionBytes / 1024) +
                       " KB, or too much formatting): the last change was not kept. "
                       "Shorten it to save.";
              // Leaving before `change` keeps the form at the last markup that was accepted.
              return;
            }
            error_.clear();
            // An emptied editor gets here too: its result is an empty string, not nullopt, so the
            // form learns that the text was removed.
            change(std::move(*safe));
          }),
          trustedMarkup(value.markup));
  if (!error_.empty()) region.append(attr("aria-invalid", "true"));
  return div(
      cls("field rte"), std::move(heading),
      // The link bar goes below the text: between the two, the morph would move the region,
      // which loses the selection the link is for.
      div(cls("rte-frame"), toolbar(props), std::move(region), when(linkOpen_, linkBar(props))),
      when(!error_.empty(), p(cls("field-error"), role("alert"), error_)));
}

Node RichTextEditor::toolbar(const Props& props) {
  // data-keep-focus: pressing a tool leaves the focus, and so the selection, in the region.
  Node bar = div(cls("rte-toolbar row gap-2xs"), role("toolbar"),
                 ariaLabel(props.label + " formatting"), attr("data-keep-focus", ""));
  for (const Tool& tool : kTools) {
    std::string command = tool.command;
    Node b = button(cls("rte-tool rte-tool-" + command), ariaLabel(tool.label), title(tool.label),
                    attr("aria-controls", props.id), onClick([this, regionId = props.id, command] {
                      if (command == "link") {
                        linkOpen_ = !linkOpen_;
                        // The draft is left alone, so closing the bar without adding the link and
                        // opening it again brings back what was typed.
                        linkError_.clear();
                        if (linkOpen_) ui::App::current().effects().focus("#" + regionId + "-link");
                        return;
                      }
                      runCommand(regionId, command);
                    }));
    // The string_view makes this compare text; two plain char pointers would be compared by
    // address.
    if (tool.command == std::string_view("link"))
      b.append(attr("aria-expanded", linkOpen_ ? "true" : "false"));
    if (tool.icon) {
      b.append(iconNode(tool.icon));
    } else {
      // Hidden from assistive technology because the button is already named by its ariaLabel.
      b.append(span(cls("rte-glyph"), attr("aria-hidden", "true"), tool.glyph));
    }
    bar.append(std::move(b));
  }
  return bar;
}

Node RichTextEditor::linkBar(const Props& props) {
  const std::string fieldId = props.id + "-link";
  return div(cls("rte-link column gap-2xs"),
             div(cls("row gap-sm"),
                 input(cls("input grow"), id(fieldId), type("text"), ariaLabel("Link address"),
                       placeholder("https://…, name@example.com or +254…"), value(linkDraft_),
                       autocomplete("off"), blockKeys("Enter"),
                       onInput([this](const Event& e) { linkDraft_ = e.value; }),
                       onKeyDown([this, regionId = props.id](const Event& e) {
                         if (e.key == "Enter") applyLink(regionId);
                         // An error message may remain in linkError_ here; the link tool clears it
                         // when the bar is opened again.
                         if (e.key == "Escape") linkOpen_ = false;
                       })),
                 button(cls("btn btn-primary btn-sm"), "Add link",
                        onClick([this, regionId = props.id] { applyLink(regionId); })),
                 button(cls("btn btn-ghost btn-sm"), "Cancel", onClick([this] {
                          linkOpen_ = false;
                          linkError_.clear();
                        }))),
             when(!linkError_.empty(), p(cls("field-error"), role("alert"), linkError_)),
             when(linkError_.empty(),
                  p(cls("hint"), "Select the text to link first; without a selection the address "
                                 "itself is added as the link.")));
}

void RichTextEditor::applyLink(const std::string& regionId) {
  std::optional<std::string> address = linkAddress(linkDraft_);
  if (!address) {
    // The bar and the draft stay as they are, so the address can be corrected in place.
    linkError_ = "Enter a web address (https://…), an e-mail address or a phone number.";
    return;
  }
  // `address` is a string of its own, so clearing the draft below does not touch it.
  runCommand(regionId, "link", *address);
  linkOpen_ = false;
  linkDraft_.clear();
  linkError_.clear();
}

} // namespace vx::components
