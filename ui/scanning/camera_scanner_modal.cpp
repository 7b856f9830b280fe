/*
 * Runs the camera scanning dialog as a loop of one frame at a time. start() asks the page for the
 * camera; once it answers "started", requestFrame() asks for a picture, takeFrame() accepts it,
 * and decode() reads it on the worker pool, then either closes the dialog with the text or
 * requests the next frame. awaitingFrame_ and busy_ keep a single frame in flight, attempt_ tells
 * a current camera session from an earlier one, and done_ ends the loop. cameraMayBeOn_ records
 * whether a stop is still owed to the page.
 */
#include "ui/scanning/camera_scanner_modal.h"

#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/runtime/log.h"
#include "ui/runtime/worker_pool.h"
#include "ui/scanning/barcode_decoder.h"

#include <nlohmann/json.hpp>

namespace vx::scanning {

using namespace html;
using State = CameraScannerModal::State;

namespace {

constexpr const char* kDenied =
    "Camera access was blocked. Allow the camera for this site in the address bar, then try again.";
constexpr const char* kNoCamera = "No usable camera was found, or it is in use by another app.";
constexpr const char* kInsecure =
    "The browser blocks camera access on insecure pages. Open the app via https or localhost.";
constexpr const char* kInsecureHint =
    "A USB or Bluetooth barcode scanner still works anywhere - just plug it in and scan.";
constexpr const char* kError = "Could not start the camera.";

// Outlives the dialog: the stop must reach the page after the dialog's own tasks are cancelled.
ui::Task<void> stopCameraTask(ui::Effects& effects) {
  co_await effects.camera(false);
}

nlohmann::json frameRequest() {
  nlohmann::json effect = nlohmann::json::object();
  effect["kind"] = "cameraFrame";
  return effect;
}

// Insecure is left out because another try on the same page would meet the same block; Starting
// and Scanning already have an attempt under way.
bool offersRetry(State s) {
  return s == State::Denied || s == State::NoCamera || s == State::Error;
}

} // namespace

CameraScannerModal::CameraScannerModal() {
  ui::App& app = ui::App::current();
  // The app holds this callback, so it goes through a weak reference: a frame that arrives after
  // the dialog is retired is dropped.
  app.onFrame([self = weakRef(this)](int w, int h, std::string rgba) {
    if (auto* modal = self.get()) modal->takeFrame(w, h, std::move(rgba));
  });
  // Other changes of the page state also arrive here; only a different load count means that the
  // page, and the camera stream with it, was replaced.
  pageLoads_ = app.page().subscribe([this](const ui::PageState& now, const ui::PageState& before) {
    if (alive() && now.loads != before.loads) onPageReloaded();
  });
  start();
}

void CameraScannerModal::onPageReloaded() {
  // A dialog showing an error stays as it is after a reload and waits for the person to try again.
  if (done_ || (state_ != State::Starting && state_ != State::Scanning)) return;
  cameraMayBeOn_ = false; // it went with the old page
  start();
}

State CameraScannerModal::stateForCameraError(const std::string& name) {
  // Apart from "insecure", these are the DOMException names with which a browser rejects a camera
  // request. An unlisted name becomes Error, which openCamera also logs.
  if (name == "insecure") return State::Insecure;
  if (name == "NotAllowedError" || name == "SecurityError") return State::Denied;
  if (name == "NotFoundError" || name == "NotReadableError" || name == "OverconstrainedError")
    return State::NoCamera;
  return State::Error;
}

// Raising attempt_ makes the answer to an earlier openCamera stale. busy_ is deliberately not
// reset: a decode from the previous session may still be running, and it requests the new camera's
// first frame when it ends.
void CameraScannerModal::start() {
  ++attempt_;
  state_ = State::Starting;
  done_ = false;
  awaitingFrame_ = false;
  // Set before the page answers, so that closing the dialog while the permission prompt is open
  // still sends a stop.
  cameraMayBeOn_ = true;
  spawn(openCamera(attempt_));
}

void CameraScannerModal::retry() {
  if (!offersRetry(state_)) return; // a click from an older render
  stopCamera();
  start();
}

ui::Task<void> CameraScannerModal::openCamera(int attempt) {
  const std::string answer = co_await ui::App::current().effects().camera(true);
  // If the page reloads while attempt 1 waits, attempt_ becomes 2, and a late answer to 1 must not
  // change the state that now belongs to 2.
  if (attempt != attempt_) co_return;
  if (answer == "started") {
    state_ = State::Scanning;
    requestFrame();
    co_return;
  }
  cameraMayBeOn_ = false;
  state_ = stateForCameraError(answer);
  if (state_ == State::Error) logWarn("camera scanner: the camera did not start ({})", answer);
}

// May be called repeatedly: the flag is cleared before the stop is spawned, so one start leads to
// at most one stop. The task is spawned on the app, not on the dialog, and skipped when no app
// exists any more.
void CameraScannerModal::stopCamera() {
  awaitingFrame_ = false;
  if (!cameraMayBeOn_) return;
  cameraMayBeOn_ = false;
  if (ui::App* app = ui::App::currentOrNull()) app->spawn(stopCameraTask(app->effects()));
}

void CameraScannerModal::requestFrame() {
  // Callers need not check first: a request made too early, while a frame is awaited or being
  // decoded, does nothing.
  if (done_ || busy_ || awaitingFrame_ || state_ != State::Scanning) return;
  awaitingFrame_ = true;
  ui::App::current().sendEffect(frameRequest(), {});
}

void CameraScannerModal::takeFrame(int width, int height, std::string rgba) {
  // Only the frame asked for is decoded; anything else (a frame of an earlier camera session
  // still on its way) is dropped.
  if (!awaitingFrame_ || done_ || busy_ || state_ != State::Scanning) return;
  awaitingFrame_ = false;
  busy_ = true;
  spawn(decode(attempt_, width, height, std::move(rgba)));
}

ui::Task<void> CameraScannerModal::decode(int attempt, int width, int height, std::string rgba) {
  // The job owns the pixels and captures no member, so the worker thread never touches the dialog.
  std::function<std::optional<std::string>()> job = [rgba = std::move(rgba), width, height] {
    return decodeFrame(rgba, width, height);
  };
  std::optional<std::string> text;
  bool failed = false;
  try {
    text = co_await ui::runOffThread<std::optional<std::string>>(
        scope().loop(), ui::use<ui::WorkerPool>(), std::move(job));
  } catch (const std::exception& e) {
    logWarn("camera scanner: a frame could not be decoded: {}", e.what());
    failed = true;
  }
  // Cleared before the outcome is examined, because requestFrame() refuses while busy_ is set and
  // the loop would stall.
  busy_ = false;
  if (done_) co_return;
  if (text) { // a code read is good even if the camera was restarted meanwhile
    // Set before closing, so that neither a page reload nor a late frame starts the camera or a
    // decode again.
    done_ = true;
    stopCamera();
    close(std::move(*text));
    co_return;
  }
  // A failure counts only for the current session. One left over from an earlier attempt falls
  // through and lets the new camera deliver its first frame.
  if (failed && attempt == attempt_) {
    done_ = true;
    stopCamera();
    state_ = State::Error;
    co_return;
  }
  // The next frame; after a restart this is the new camera's first, held back by this decode.
  requestFrame();
}

void CameraScannerModal::retire() {
  // Comes before the base class retires the dialog. After a code was read or a start failed,
  // cameraMayBeOn_ is already false and no second stop is sent.
  stopCamera();
  Sheet<std::string>::retire();
}

Node CameraScannerModal::renderMessage() {
  Node box = div(cls("camera-scanner-message"));
  switch (state_) {
  // Nothing is laid over the live picture; render() shows the aiming frame and hint in this state
  // instead.
  case State::Scanning:
    return nothing();
  case State::Starting:
    box.append(div(cls("spinner spinner-white")));
    box.append(p("Starting camera..."));
    break;
  case State::Denied:
    box.append(p(kDenied));
    break;
  case State::NoCamera:
    box.append(p(kNoCamera));
    break;
  case State::Insecure:
    box.append(p(kInsecure));
    box.append(p(cls("camera-scanner-note"), kInsecureHint));
    break;
  case State::Error:
    box.append(p(kError));
    break;
  }
  if (offersRetry(state_)) {
    box.append(button(cls("btn btn-secondary"), "Try again", onClick([this] { retry(); })));
  }
  return box;
}

Node CameraScannerModal::render() {
  const bool scanning = state_ == State::Scanning;
  return div(
      cls("dialog camera-scanner"), role("dialog"), attr("aria-modal", "true"),
      ariaLabel("Scan barcode"),
      div(cls("row between center"), h2(cls("dialog-title"), "Scan barcode"),
          button(cls("btn btn-ghost btn-icon"), ariaLabel("Close"), iconNode("close-outline"),
                 onClick([this] { close(); }))),
      div(cls(scanning ? "camera-scanner-picture" : "camera-scanner-picture dimmed"),
          // The page shows the camera's stream here; kept in every state so it is never rebuilt.
          el("video", id("camera-scanner-video"), attr("data-camera-video", ""), attr("muted", ""),
             attr("playsinline", ""), attr("autoplay", ""), attr("aria-hidden", "true")),
          when(scanning, div(cls("camera-scanner-frame"), attr("aria-hidden", "true"))),
          when(scanning, p(cls("camera-scanner-hint"), "Hold the barcode up to the camera")),
          renderMessage()));
}

ui::Task<std::optional<std::string>> scanWithCamera() {
  // The constructor already asks for the camera, so the dialog is in Starting by the time it is
  // opened.
  auto modal = std::make_unique<CameraScannerModal>();
  co_return co_await ui::App::current().dialogs().open<std::string>(std::move(modal));
}

} // namespace vx::scanning
