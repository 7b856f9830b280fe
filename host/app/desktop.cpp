#include "host/app/desktop.h"

#include "host/app/host_dispatcher.h"
#include "host/app/interface_thread.h"
#include "host/platform/app_identity.h"
#include "host/platform/desktop_host.h"
#include "host/platform/gtk/gtk_shell.h"
#include "host/platform/large_stack.h"
#include "host/platform/page_policy.h"
#include "ui/runtime/base64.h"
#include "ui/web/assets.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vx::host {

using nlohmann::json;

namespace {

constexpr const char* kDevServerOrigin = "http://127.0.0.1:8081";

bool envIs(const char* name, std::string_view value) {
  const char* v = std::getenv(name);
  return v && value == v;
}

// Tests open the window at a route of their choosing (a test-only route's state).
std::string testStartPath() {
  const char* path = std::getenv("VENDRIX_TEST_START_PATH");
  if (!std::getenv("VENDRIX_TESTING") || !path) return "/";
  std::string p = path;
  if (!p.starts_with('/') || p.starts_with("//")) return "/";
  return p;
}

// The desktop tests drive the interface's own effects, so that what they check went the whole
// way: interface → view → shell → back.
json outcomeJson(bool ok, json value) {
  return json{{"ok", ok}, {"value", std::move(value)}};
}

ui::Task<void> runProbeEffect(ui::App& app, json request, platform::TestProbe::Reply reply) {
  const std::string kind = request.value("kind", std::string());
  if (kind == "save") {
    std::string name = request.value("name", std::string());
    std::string mime = request.value("mime", std::string("text/plain"));
    std::string text = request.value("text", std::string());
    ui::SaveOutcome outcome = co_await app.effects().saveFile(name, mime, text);
    const char* value = outcome == ui::SaveOutcome::Saved       ? "saved"
                        : outcome == ui::SaveOutcome::Cancelled ? "cancelled"
                                                                : "failed";
    reply(outcomeJson(true, value));
  } else if (kind == "print") {
    std::string html = request.value("html", std::string());
    std::string paper = request.value("paper", std::string("a4"));
    bool printed = co_await app.effects().printDocument(html, paper);
    reply(outcomeJson(true, printed));
  } else if (kind == "camera") {
    std::string answer = co_await app.effects().camera(request.value("on", false));
    reply(outcomeJson(true, answer));
  } else if (kind == "notifyPermission") {
    std::string answer = co_await app.effects().notificationPermission();
    reply(outcomeJson(true, answer));
  } else {
    reply(outcomeJson(false, "unknown effect"));
  }
}

void registerProbe(platform::Shell& shell, InterfaceThread& interface) {
  platform::TestProbe* probe = shell.testProbe();
  if (!probe) return;
  probe->handle("effect", [&interface](const json& request, platform::TestProbe::Reply reply) {
    interface.post([request, reply](app::Interface& running) {
      running.app().spawn(runProbeEffect(running.app(), request, reply));
    });
  });
  probe->handle("route", [&interface](const json&, platform::TestProbe::Reply reply) {
    interface.post([reply](app::Interface& running) {
      const ui::RouteMatch* current = running.app().router().current();
      reply(outcomeJson(true, current ? current->href() : std::string()));
    });
  });
}

} // namespace

platform::ShellConfig desktopConfiguration() {
  const platform::AppIdentity& identity = platform::appIdentity();
  if (!web::findAsset("/index.html"))
    throw std::runtime_error("the page is missing from the build");
  platform::ShellConfig config;
  config.applicationId = identity.identifier;
  config.applicationName = identity.name;
  config.window.label = platform::kMainWindow;
  config.window.title = "";
  config.assets = platform::assetResponse;
#ifdef VENDRIX_ALLOW_DEV_SERVER
  if (envIs("VENDRIX_DEV_SERVER", "1")) {
    config.window.url = std::string(kDevServerOrigin) + "/";
    config.extraOrigin = kDevServerOrigin;
    config.developerTools = true;
  }
#endif
  if (config.window.url.empty())
    config.window.url = std::string(platform::kAppOrigin) + testStartPath();
  config.mockCaptureDevices = envIs("VENDRIX_MOCK_CAPTURE_DEVICES", "1");
  return config;
}

int runDesktop(const CommandLine& line) {
  platform::ShellConfig config;
  std::string error;
  bool ran = platform::runOnLargeStack([&] {
    try {
      config = desktopConfiguration();
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  if (!ran) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    return 101;
  }
  if (!error.empty()) {
    std::fprintf(stderr, "vendrix: could not build the configuration: %s\n", error.c_str());
    return 101;
  }

  auto shell = platform::gtk::makeShell();
  platform::DesktopHost host(*shell, line.minimized);
  InterfaceThread interface;
  std::string interfaceError;
  auto handlers = host.handlers();
  handlers.primaryStarting = [&] {
    try {
      interface.start(*shell, dispatchForInterface);
    } catch (const std::exception& e) {
      interfaceError = std::string("the interface did not start: ") + e.what();
    }
  };
  handlers.setup = [&, setup = handlers.setup] {
    return interfaceError.empty() ? setup() : interfaceError;
  };
  registerProbe(*shell, interface);
  int code = shell->run(config, std::move(handlers), line.minimized);
  // "Quit Vendrix" or SIGTERM ended the event loop: the interface stops in order, then the
  // window goes with the shell.
  interface.stop();
  shell.reset();
  return code;
}

} // namespace vx::host
