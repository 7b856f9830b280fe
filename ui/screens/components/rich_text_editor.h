#pragma once

#include "ui/runtime/html.h"
#include "ui/screens/components/rich_text.h"

#include <functional>
#include <string>

namespace vx::components {

// The rich-text editor of descriptions, shared by the product and collection forms: a toolbar
// (bold, italic, heading, bulleted and numbered lists, link, remove formatting) over an editable
// region of the page. Images a description already has stay as they are.
//
// The page owns what is being typed: the region's markup goes out sanitised, the page edits it
// (typing, pasting, the toolbar's commands, run there by the `edit` effect at the person's
// selection) and sends the whole markup back as an input event after each change; the morph
// leaves the region alone while it has the focus. Every markup received is sanitised again
// before the form keeps it, so what is saved is only ever the sanitiser's output.
//
// One object per editor on a screen, kept by the screen: it holds only how the editor is shown
// (the link bar, a refused edit); the value itself stays in the form.
class RichTextEditor {
public:
  struct Props {
    std::string id;    // the editable region's element id; the toolbar and link bar derive theirs
    std::string label; // "Description"
    // After every edit, the editor's new markup (sanitised; "" when it shows nothing).
    std::function<void(std::string)> change;
  };

  html::Node render(const Props& props, const RichText& value);

  // Set when the page sent more than a description may hold: that edit was not kept and the
  // form must not be saved as if it were. Cleared by the next edit that can be kept.
  const std::string& error() const { return error_; }
  // Back to a closed link bar and no error (the form was discarded or reloaded).
  void reset();

private:
  html::Node toolbar(const Props& props);
  html::Node linkBar(const Props& props);
  void applyLink(const std::string& regionId);

  bool linkOpen_ = false;
  std::string linkDraft_, linkError_;
  std::string error_;
};

} // namespace vx::components
