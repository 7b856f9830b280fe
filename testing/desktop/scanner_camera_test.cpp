// The camera scanner in the desktop window, with WebKit's mock camera. The mock shows a test
// pattern, not a barcode, so this follows the camera and its frames, not a decoded code (the
// browser tests decode a real barcode video).
#include "testing/desktop/desktop_fixture.h"

namespace vx::testing::desktop {
namespace {

using nlohmann::json;

// Counts the frames the page sends the interface (each one the scanner asked for after decoding
// the last), by wrapping the message handler the glue posts through.
constexpr const char* kCountFrames = R"(
  const handler = window.webkit.messageHandlers.vendrix;
  const post = handler.postMessage.bind(handler);
  window.__frames = [];
  handler.postMessage = (text) => {
    const m = JSON.parse(text);
    if (m.t === "frame") window.__frames.push([m.width, m.height]);
    return post(text);
  };
  return true;)";

TEST_F(DesktopTest, TheScannerGetsTheCameraAndItsFramesOnlyWhileItIsOpen) {
  auto app = launch(
      {}, {{"VENDRIX_MOCK_CAPTURE_DEVICES", "1"}, {"VENDRIX_TEST_START_PATH", "/__dev/scanner"}});
  ASSERT_TRUE(started(*app));
  ASSERT_TRUE(shows(*app, "[data-testid=camera]", "Camera: none")) << app->output();
  auto camera = [&] {
    return app->probe()
        .eval("try { const s = await navigator.mediaDevices.getUserMedia({video: true});"
              " s.getTracks().forEach((t) => t.stop()); return 'granted'; }"
              " catch (e) { return e.name; }")
        .value_or(json());
  };
  auto capturing = [&] {
    auto state = app->probe().call("window", {}, 5s);
    return state && (*state)["camera"].get<bool>();
  };
  auto frames = [&] {
    return app->probe().eval("return window.__frames.length;").value_or(json(-1)).get<int>();
  };
  EXPECT_EQ(camera(), "NotAllowedError");
  ASSERT_EQ(app->probe().eval(kCountFrames).value_or(json()), true);

  ASSERT_TRUE(clickButton(*app, "Scan with camera"));
  ASSERT_TRUE(showsText(*app, "Hold the barcode up to the camera")) << app->output();
  EXPECT_TRUE(waitUntil(capturing));
  // Frame after frame: each is sent only once the interface has decoded the one before.
  ASSERT_TRUE(waitUntil([&] { return frames() >= 3; })) << app->output();
  auto size = app->probe().eval("return window.__frames[0];").value_or(json());
  ASSERT_TRUE(size.is_array()) << size.dump();
  EXPECT_GT(size[0].get<int>(), 0);
  EXPECT_GT(size[1].get<int>(), 0);
  EXPECT_EQ(camera(), "granted") << "the page may use the camera while the scanner is open";
  const int before = frames();
  EXPECT_TRUE(waitUntil([&] { return frames() > before; })) << "the scanner kept reading";
  takeScreenshot(x_->display(), "TheScannerGetsTheCamera.png");

  ASSERT_TRUE(click(*app, ".camera-scanner [aria-label=Close]"));
  ASSERT_TRUE(shows(*app, "[data-testid=camera]", "Camera: closed"));
  EXPECT_TRUE(waitUntil([&] { return !capturing(); })) << "the capture ended with the scanner";
  EXPECT_EQ(camera(), "NotAllowedError");

  // Opened again, it is granted again.
  ASSERT_TRUE(clickButton(*app, "Scan with camera"));
  ASSERT_TRUE(showsText(*app, "Hold the barcode up to the camera")) << app->output();
  const int reopened = frames();
  EXPECT_TRUE(waitUntil([&] { return frames() > reopened; }));
}

} // namespace
} // namespace vx::testing::desktop
