#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/runtime/store.h"
#include "ui/runtime/task.h"

#include <optional>
#include <string>

namespace vx::scanning {

// The camera scanner: shows the camera's picture and answers the first code it reads, after which
// it closes. Closing it without a code (its close button, a press outside, Escape) answers
// nothing. It holds the camera only while open: closing it, reading a code or failing releases
// the camera at once, and a camera that opens only after the dialog was closed is stopped as soon
// as it opens.
//
// The page captures the frames (getUserMedia, the rear camera preferred, ideally 1280 × 720) and
// sends each as RGBA bytes; the dialog asks for one frame at a time and asks for the next only
// when the last one is decoded, so frames never queue up. Decoding (decodeFrame) runs on the
// worker pool on the dialog's own copy of the frame; an answer that comes after the dialog closed
// is dropped. A page that reloads while the camera runs (the web view's process restarted) has
// lost it: the scanner starts it again.
class CameraScannerModal final : public ui::Sheet<std::string> {
public:
  enum class State { Starting, Scanning, Denied, NoCamera, Insecure, Error };

  CameraScannerModal();
  html::Node render() override;
  void retire() override;

  State state() const { return state_; }

  // The state a failed camera start leads to, by the page's error name.
  static State stateForCameraError(const std::string& name);

private:
  void start();
  void retry();
  ui::Task<void> openCamera(int attempt);
  void stopCamera();
  void requestFrame();
  void takeFrame(int width, int height, std::string rgba);
  ui::Task<void> decode(int attempt, int width, int height, std::string rgba);
  html::Node renderMessage();
  void onPageReloaded();

  State state_ = State::Starting;
  int attempt_ = 0;            // each start and retry; answers for an older one are ignored
  bool done_ = false;          // a code was delivered or decoding failed
  bool busy_ = false;          // one frame is being decoded
  bool awaitingFrame_ = false; // the page was asked for a frame and has not sent it yet
  bool cameraMayBeOn_ = false; // asked to start and not known to have failed or stopped
  ui::Subscription pageLoads_;
};

// Opens the camera scanner over the current screen; the decoded text, or nothing when it was
// closed without one.
ui::Task<std::optional<std::string>> scanWithCamera();

} // namespace vx::scanning
