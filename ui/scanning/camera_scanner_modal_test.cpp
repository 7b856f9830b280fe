/*
 * Plays the web page's side of the camera scanner and checks what the dialog does in return. A
 * small screen opens the scanner and prints its answer, while the tests answer the camera start,
 * send pictures in base64 chunks and press buttons. Besides the visible text they read two growing
 * logs: the `camera` effects, on or off, and the `cameraFrame` requests. Decoding runs on a worker
 * pool, so a test settles before it checks a decode's outcome. Tests that need a decode still
 * pending put in a pool of one worker and block it first.
 */
#include "testing/screen_harness.h"
#include "ui/runtime/base64.h"
#include "ui/runtime/screen.h"
#include "ui/runtime/worker_pool.h"
#include "ui/scanning/barcode_images.h"
#include "ui/scanning/camera_scanner_modal.h"

#include <future>
#include <gtest/gtest.h>

namespace vx::scanning {
namespace {

using nlohmann::json;
using testing::ScreenHarness;

// A screen that opens the scanner and shows what it answered.
class OpensScanner final : public ui::Screen {
public:
  html::Node render() override {
    using namespace html;
    return div(button("Scan with camera", onClick([this] { spawn(scan()); })),
               p("Result: " + result_));
  }

private:
  // The coroutine stays suspended while the dialog is open, so `result_` changes only once the
  // scanner has answered.
  ui::Task<void> scan() {
    auto code = co_await scanWithCamera();
    result_ = code ? *code : "(closed)";
  }
  // Tells three situations apart: "(none)" while no scan has answered, "(closed)" after one that
  // ended without a code, otherwise the code itself.
  std::string result_ = "(none)";
};

void modalRoutes(ui::RouteTable& table) {
  table.add("scan-test", [](const ui::RouteMatch&) { return std::make_unique<OpensScanner>(); });
}

class CameraScanner : public ::testing::Test {
protected:
  // The click already starts the camera, so a test that holds or scripts the `camera` effect must
  // do that before calling this.
  void open() {
    h.open("/scan-test");
    h.button("Scan with camera").click();
  }
  // Holds the effects since the harness was made, oldest first, so the expected counts add up over
  // a whole test.
  std::vector<json> cameraEffects() { return h.view().effectsOfKind("camera"); }
  std::size_t frameRequests() { return h.view().effectsOfKind("cameraFrame").size(); }
  // The page's answer to a frame request: the bytes in chunks, then the frame message.
  void sendFrame(const RgbaImage& image) {
    // A new name for each picture ties the frame message below to its own chunks.
    const std::string transfer = "c" + std::to_string(++transfers_);
    // A multiple of 3, so full chunks encode to base64 without padding. A 320 × 240 picture has
    // 307200 bytes and goes out as two chunks of 196608 and 110592 bytes, the second marked as
    // last.
    const std::size_t chunk = 192 * 1024;
    for (std::size_t at = 0, seq = 0; at < image.pixels.size(); at += chunk, ++seq) {
      h.view().pageSend({{"t", "file"},
                         {"transfer", transfer},
                         {"seq", seq},
                         {"last", at + chunk >= image.pixels.size()},
                         {"data", base64Encode(image.pixels.substr(at, chunk))}});
    }
    // Sent after the chunks it refers to. The size comes from the picture's fields and not from
    // its bytes, which lets a test send a picture with too few pixels.
    h.view().pageSend(
        {{"t", "frame"}, {"transfer", transfer}, {"width", image.width}, {"height", image.height}});
  }
  static RgbaImage codeFrame() {
    return photoOf(renderCode(ZXing::BarcodeFormat::EAN13, "6161234567890"));
  }
  // Every byte has the same value, so the picture has no edges and no code can be read from it.
  static RgbaImage emptyFrame() {
    RgbaImage blank;
    blank.width = 320;
    blank.height = 240;
    blank.pixels.assign(320 * 240 * 4, static_cast<char>(180));
    return blank;
  }

  ScreenHarness h{modalRoutes};
  int transfers_ = 0;
};

// Follows the request count through a whole scan: 1 after the start, 2 after the empty frame, and
// still 2 after the code, because an answered scan asks for nothing more.
TEST_F(CameraScanner, AsksForOneFrameAtATimeAndAnswersTheFirstCodeItReads) {
  open();
  EXPECT_TRUE(h.sees("Scan barcode"));
  EXPECT_TRUE(h.sees("Hold the barcode up to the camera"));
  ASSERT_EQ(cameraEffects().size(), 1u);
  EXPECT_EQ(cameraEffects()[0]["on"], true);
  EXPECT_EQ(frameRequests(), 1u) << "the first frame is asked for once the camera runs";

  sendFrame(emptyFrame());
  h.settle();
  EXPECT_EQ(frameRequests(), 2u) << "the next frame only after the last one was decoded";
  EXPECT_TRUE(h.sees("Hold the barcode up to the camera"));

  sendFrame(codeFrame());
  h.settle();
  EXPECT_TRUE(h.sees("Result: 6161234567890"));
  EXPECT_FALSE(h.sees("Scan barcode"));
  EXPECT_EQ(frameRequests(), 2u);
  ASSERT_EQ(cameraEffects().size(), 2u);
  EXPECT_EQ(cameraEffects()[1]["on"], false) << "the camera is released with the code";
}

TEST_F(CameraScanner, AFrameNobodyAskedForIsDropped) {
  open();
  // A single worker, held busy, keeps the first decode waiting.
  auto& pool = h.context().put(std::make_shared<ui::WorkerPool>(1));
  std::promise<void> release;
  // Must be submitted before the frame: the decode then queues behind it on the only worker until
  // `release` is set.
  pool.submit([gate = release.get_future().share()] { gate.wait(); });
  sendFrame(emptyFrame());
  h.idle();
  sendFrame(codeFrame()); // arrives while the first is decoded: not asked for
  h.idle();
  release.set_value();
  h.settle();
  EXPECT_TRUE(h.sees("Hold the barcode up to the camera"));
  // The dropped frame held a readable code, so taking it would have shown the code here.
  EXPECT_TRUE(h.sees("Result: (none)"));
  // One request from the start and one after the empty frame was decoded; the dropped frame adds
  // none.
  EXPECT_EQ(frameRequests(), 2u);
}

TEST_F(CameraScanner, ADecodeThatEndsAfterTheDialogClosedIsDropped) {
  open();
  auto& pool = h.context().put(std::make_shared<ui::WorkerPool>(1));
  std::promise<void> release;
  pool.submit([gate = release.get_future().share()] { gate.wait(); });
  // The frame holds a code, so a late answer that got through would replace "(closed)" with the
  // digits.
  sendFrame(codeFrame());
  h.idle();
  h.bySelector("div", "class", "overlay").click(); // a press outside closes it
  EXPECT_FALSE(h.sees("Scan barcode"));
  EXPECT_TRUE(h.sees("Result: (closed)"));
  EXPECT_EQ(cameraEffects().back()["on"], false);
  // Only now can the decode run, with the dialog already gone.
  release.set_value();
  h.settle();
  EXPECT_TRUE(h.sees("Result: (closed)"));
  EXPECT_EQ(frameRequests(), 1u);
}

TEST_F(CameraScanner, ClosingWhileTheCameraStartsStopsItAndAsksForNoFrames) {
  // The start is logged but stays unanswered until `answerEffect` below, which keeps the dialog in
  // its starting state.
  h.view().holdEffects("camera");
  open();
  EXPECT_TRUE(h.sees("Starting camera..."));
  EXPECT_FALSE(h.button("Try again").exists());
  h.button("Close").click();
  EXPECT_FALSE(h.sees("Scan barcode"));
  // The stop is sent on closing, without waiting for the start to be answered.
  auto effects = cameraEffects();
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0]["on"], true);
  EXPECT_EQ(effects[1]["on"], false);
  // The camera opens only now: nothing more is asked of it.
  h.view().answerEffect(effects[0]["id"], {{"ok", true}, {"value", "started"}});
  h.idle();
  EXPECT_EQ(frameRequests(), 0u);
  EXPECT_TRUE(h.sees("Result: (closed)"));
}

// Several error names share one message: the first case of a group spells it out, the later ones
// give only its beginning. The insecure page is the one case without "Try again".
TEST_F(CameraScanner, ShowsWhyTheCameraDidNotStart) {
  struct Case {
    const char* answer;
    std::vector<std::string> texts;
    bool retry;
  };
  const std::vector<Case> cases = {
      {"NotAllowedError",
       {"Camera access was blocked. Allow the camera for this site in the address bar, then try "
        "again."},
       true},
      {"SecurityError", {"Camera access was blocked."}, true},
      {"NotFoundError", {"No usable camera was found, or it is in use by another app."}, true},
      {"NotReadableError", {"No usable camera was found"}, true},
      {"OverconstrainedError", {"No usable camera was found"}, true},
      {"insecure",
       {"The browser blocks camera access on insecure pages. Open the app via https or localhost.",
        "A USB or Bluetooth barcode scanner still works anywhere - just plug it in and scan."},
       false},
      {"AbortError", {"Could not start the camera."}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // A harness for each case, so that no scripted answer, open dialog or logged effect carries
    // over to the next one.
    ScreenHarness local(modalRoutes);
    local.view().scriptEffect("camera", {{"ok", false}, {"value", c.answer}});
    local.open("/scan-test");
    local.button("Scan with camera").click();
    EXPECT_TRUE(local.sees("Scan barcode"));
    for (const auto& text : c.texts)
      EXPECT_TRUE(local.sees(text)) << text;
    EXPECT_FALSE(local.sees("Hold the barcode up to the camera"));
    EXPECT_EQ(local.button("Try again").exists(), c.retry);
    EXPECT_EQ(local.view().effectsOfKind("cameraFrame").size(), 0u);
  }
}

TEST_F(CameraScanner, TryAgainAfterABlockedCameraStartsScanning) {
  h.view().scriptEffect("camera", {{"ok", false}, {"value", "NotAllowedError"}});
  open();
  EXPECT_TRUE(h.sees("Camera access was blocked."));
  // Replaces the scripted refusal, and has to come before the press, which starts the camera
  // again.
  h.view().scriptEffect("camera", {{"ok", true}, {"value", "started"}});
  h.button("Try again").click();
  EXPECT_TRUE(h.sees("Hold the barcode up to the camera"));
  EXPECT_EQ(cameraEffects().back()["on"], true);
  EXPECT_EQ(frameRequests(), 1u);
  sendFrame(codeFrame());
  h.settle();
  EXPECT_TRUE(h.sees("Result: 6161234567890"));
}

TEST_F(CameraScanner, APageThatReloadsWhileScanningGetsTheCameraStartedAgain) {
  open();
  ASSERT_EQ(frameRequests(), 1u);
  // The greeting of a freshly loaded page, sent while the dialog still waits for its first frame.
  h.view().pageSend({{"t", "hello"}, {"path", "/scan-test"}, {"width", 1280}, {"height", 800}});
  h.idle();
  EXPECT_TRUE(h.sees("Scan barcode"));
  // Both effects are starts: no stop comes between them, as the reloaded page has already lost its
  // camera.
  ASSERT_EQ(cameraEffects().size(), 2u);
  EXPECT_EQ(cameraEffects()[1]["on"], true);
  // The first request was never answered, yet a second goes out. After a reload the dialog must
  // not go on waiting for a frame the old page owed.
  EXPECT_EQ(frameRequests(), 2u);
  sendFrame(codeFrame());
  h.settle();
  EXPECT_TRUE(h.sees("Result: 6161234567890"));
}

TEST_F(CameraScanner, AFrameThatCannotBeDecodedEndsInTheErrorState) {
  open();
  RgbaImage broken = emptyFrame();
  // Leaves 307196 bytes for a stated size of 320 × 240, which needs 307200.
  broken.pixels.resize(broken.pixels.size() - 4); // one pixel short
  sendFrame(broken);
  h.settle();
  EXPECT_TRUE(h.sees("Could not start the camera."));
  EXPECT_TRUE(h.button("Try again").exists());
  EXPECT_EQ(cameraEffects().back()["on"], false);
  // A failed decode ends the cycle: the camera is released and no next frame is asked for until a
  // retry.
  EXPECT_EQ(frameRequests(), 1u);
}

} // namespace
} // namespace vx::scanning
