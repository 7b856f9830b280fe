#pragma once

#include "ui/runtime/html.h"

#include <functional>
#include <string>

// Small pieces the product screens build with (classes in ui/web/screens/products.css).
namespace vx::products {

// A labelled on/off switch (a checkbox with the switch role).
html::Node switchRow(const std::string& label, bool on, std::function<void(bool)> change,
                     const std::string& hint = "", bool disabled = false);

struct FieldOptions {
  FieldOptions() {}
  std::string placeholder;
  std::string hint;
  std::string inputMode; // "decimal", "numeric"
  std::string error;
  bool forced = false; // the interface rewrote what was typed (upper case, a scan)
  bool readOnly = false;
  int maxLength = 0;
  std::function<void()> focus, blur; // the control gained or lost the focus
};
// A labelled text input; `id` ties the label to it.
html::Node textField(const std::string& id, const std::string& label, const std::string& value,
                     std::function<void(const std::string&)> input,
                     const FieldOptions& options = FieldOptions());

// A card with a heading.
html::Node card(const std::string& heading, html::Node body, html::Node headerExtra = html::Node());

// A dismissible error banner; nothing when the text is empty.
html::Node errorBanner(const std::string& text, std::function<void()> dismiss);
// A dismissible notice ("Saved offline" with its sentence).
html::Node noticeBanner(const std::string& title, const std::string& body,
                        std::function<void()> dismiss, const std::string& tone = "info");

// "Active", "Draft", "Archived" badges (the raw status otherwise).
html::Node statusBadge(const std::string& status);

// A product's picture (its first image) or a placeholder.
html::Node productThumb(const nlohmann::json& product, const std::string& extraClass = "");

} // namespace vx::products
