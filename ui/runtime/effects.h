#pragma once

#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string>

namespace vx::ui {

class App;

enum class SaveOutcome { Saved, Cancelled, Failed };

// What is not HTML: focus, sounds, the clipboard, links outside, files, printing, desktop
// notifications, the camera. Effects that can fail or be refused are awaited and answer with
// their real outcome; nothing is reported as done that was not done.
class Effects {
public:
  explicit Effects(App& app) : app_(app) {}

  void focus(std::string selector);
  void blur();
  void scrollTo(std::string selector, double top);
  void playSound(std::string name, double volume = 1.0);
  // Runs an editing command in the rich-text editor `selector`, at the selection the person
  // last made there: "bold", "italic", "heading", "bulletList", "numberedList", "clear" (remove
  // formatting) and "link" (`value`: the address). The editor's new markup comes back as its
  // input event, like typing.
  void edit(std::string selector, std::string command, std::string value = "");
  // A sine tone made by the page's audio (nothing where it has none).
  void playTone(double frequencyHz, double gain, int durationMs);

  Task<bool> copyText(std::string text);
  // Opens http, https, mailto, tel and WhatsApp links outside the app; anything else is refused.
  Task<bool> openExternal(std::string url);
  Task<SaveOutcome> saveFile(std::string name, std::string mime, std::string bytes);
  // Prints a complete HTML document on paper of the given kind ("a4", "80mm", …).
  Task<bool> printDocument(std::string documentHtml, std::string paper);
  Task<bool> notify(std::string title, std::string body);
  // "granted", "denied" or "default".
  Task<std::string> notificationPermission();
  Task<std::string> requestNotificationPermission();
  // Starts or stops the camera; frames come back through App::onFrame. The answer is "started",
  // "stopped" or the error's name ("NotAllowedError", "NotFoundError", …).
  Task<std::string> camera(bool on);

  static bool isExternalUrlAllowed(std::string_view url);

private:
  Task<nlohmann::json> request(nlohmann::json effect);
  App& app_;
};

} // namespace vx::ui
