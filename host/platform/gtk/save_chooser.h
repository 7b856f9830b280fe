#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _GtkWindow GtkWindow;

namespace vx::platform::gtk {

// Where to save a file. The desktop uses the platform's native chooser; the desktop tests
// script the answers instead.
class SaveLocationChooser {
public:
  using Done = std::function<void(std::optional<std::string> path)>; // nothing: cancelled
  virtual ~SaveLocationChooser() = default;
  virtual void choose(GtkWindow* parent, const std::string& suggestedName, Done done) = 0;
};

// GtkFileChooserNative (the desktop portal where there is one), asking before it overwrites.
std::unique_ptr<SaveLocationChooser> nativeSaveChooser();

// Answers in the order given; with no answer left, the choice is cancelled.
class ScriptedSaveChooser final : public SaveLocationChooser {
public:
  void push(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
  void choose(GtkWindow* parent, const std::string& suggestedName, Done done) override;
  const std::string& lastSuggestedName() const { return lastName_; }

private:
  std::deque<std::optional<std::string>> answers_;
  std::string lastName_;
};

// Writes the bytes to path, replacing a file there, without blocking the event loop.
void writeFileAsync(const std::string& path, std::string bytes, std::function<void(bool)> done);

} // namespace vx::platform::gtk
