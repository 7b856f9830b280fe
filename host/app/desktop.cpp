#include "host/app/desktop.h"

#include "host/app/host_dispatcher.h"
#include "host/app/interface_thread.h"
#include "host/app/profile_start.h"
#include "host/platform/app_identity.h"
#include "host/platform/asset_response.h"
#include "host/platform/desktop_host.h"
#include "host/platform/gtk/gtk_shell.h"
#include "host/platform/large_stack.h"
#include "host/platform/page_policy.h"
#include "ui/core/api/api_settings.h"
#include "ui/printing/documents/print_html.h"
#include "ui/printing/documents/render.h"
#include "ui/printing/documents/template_kinds.h"
#include "ui/printing/documents/wrap_document.h"
#include "ui/runtime/base64.h"
#include "ui/runtime/log.h"
#include "ui/screens/shell/unsaved_changes.h"
#include "ui/web/assets.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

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
#if VENDRIX_TEST_HOOKS
  const char* path = std::getenv("VENDRIX_TEST_START_PATH");
  if (!std::getenv("VENDRIX_TESTING") || !path) return "/";
  std::string p = path;
  if (!p.starts_with('/') || p.starts_with("//")) return "/";
  return p;
#else
  return "/";
#endif
}

// The desktop tests drive the interface's own effects, so that what they check went the whole
// way: interface → view → shell → back.
json outcomeJson(bool ok, json value) {
  return json{{"ok", ok}, {"value", std::move(value)}};
}

// Order documents as a screen prints them: one sheet per order under one document, on the
// paper of the kind. Empty when the request names no kind this build knows.
struct OrderDocument {
  std::string html;
  std::string paper;
};
std::optional<OrderDocument> orderDocument(const json& request) {
  auto kind = documents::kindFromKey(request.value("template", std::string("invoice")));
  if (!kind) return std::nullopt;
  const json store = request.value("store", json::object());
  std::vector<html::Node> sheets;
  for (const auto& order : request.value("orders", json::array()))
    sheets.push_back(documents::renderOrder(*kind, order, store));
  std::string title(documents::templateInfo(*kind).name);
  return OrderDocument{documents::wrapDocument(sheets, title), documents::paperFor(*kind)};
}

json printedJson(bool printed, const std::string& paper) {
  return json{{"printed", printed}, {"paper", paper}};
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
  } else if (kind == "printOrders") {
    auto document = orderDocument(request);
    if (!document) {
      reply(outcomeJson(false, "unknown template"));
      co_return;
    }
    bool printed = co_await documents::printHTML(std::move(document->html), document->paper);
    reply(outcomeJson(true, printedJson(printed, document->paper)));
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

ui::Task<void> nothingToSave() {
  co_return;
}

void registerProbe(platform::Shell& shell, InterfaceThread& interface) {
  platform::TestProbe* probe = shell.testProbe();
  if (!probe) return;
  probe->handle("effect", [&interface](const json& request, platform::TestProbe::Reply reply) {
    interface.post([request, reply](app::Interface& running) {
      running.app().spawn(runProbeEffect(running.app(), request, reply));
    });
  });
  // A form with unsaved changes, as far as the guard is concerned (no form screen needed).
  probe->handle("unsaved", [&interface](const json& request, platform::TestProbe::Reply reply) {
    bool dirty = request.value("dirty", true);
    interface.post([dirty, reply](app::Interface&) {
      shell::useUnsavedChangesStore().setUnsaved(
          dirty, [] { return nothingToSave(); }, [] {}, "test-probe");
      reply(outcomeJson(true, dirty));
    });
  });
  probe->handle("route", [&interface](const json&, platform::TestProbe::Reply reply) {
    interface.post([reply](app::Interface& running) {
      const ui::RouteMatch* current = running.app().router().current();
      reply(outcomeJson(true, current ? current->href() : std::string()));
    });
  });
}

// "Quit Vendrix" with a form not saved: the interface asks in the page, so the window comes
// to the front first. A failure to ask is not a reason to refuse the quit.
ui::Task<void> askBeforeQuitting(platform::Shell& desktop, std::function<void(bool)> answer) {
  if (shell::useUnsavedChangesStore().state().isDirty())
    desktop.post([&desktop] { platform::show_main_window(desktop); });
  bool quit = true;
  try {
    quit = co_await shell::confirmQuitWithUnsavedChanges();
  } catch (const std::exception& e) {
    logWarn("could not ask before quitting: {}", e.what());
  }
  answer(quit);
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
  // The demo shop's address is set when the profile is taken, after this configuration is built
  // and before the window's first request: the policy is made at that request (on the main
  // thread, as every scheme request).
  auto policy = std::make_shared<std::optional<web::ContentPolicy>>();
  config.assets = [policy](std::string_view method, std::string_view path) {
    if (!*policy) policy->emplace(api::ApiSettings::fromEnvironment().backendUrl);
    return platform::assetResponse(method, path, **policy);
  };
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

  // Held until the interface has stopped: the profile's lock and the demo shop.
  std::optional<ProfileHold> profile;
  auto shell = platform::gtk::makeShell();
  platform::DesktopHost host(*shell, line.minimized);
  InterfaceThread interface;
  auto handlers = host.handlers();
  // Only the launch that runs gets here: one that hands over to a running window has taken no
  // profile and started no demo shop.
  handlers.primaryStarting = [&]() -> std::string {
    std::string failure;
    profile = takeProfile(line.demo, failure);
    if (!profile) return failure;
    try {
      interface.start(*shell, dispatchForInterface);
    } catch (const std::exception& e) {
      return std::string("the interface did not start: ") + e.what();
    }
    return {};
  };
  platform::Shell* desktop = shell.get();
  host.setQuitConfirmation([desktop, &interface](std::function<void(bool)> answer) {
    // Dropped (and so answered yes) when the interface no longer runs.
    interface.post([desktop, answer](app::Interface& running) {
      running.app().spawn(askBeforeQuitting(*desktop, answer));
    });
  });
  registerProbe(*shell, interface);
  int code = shell->run(config, std::move(handlers), line.minimized);
  // "Quit Vendrix" or SIGTERM ended the event loop: the interface stops in order, then the
  // window goes with the shell.
  interface.stop();
  shell.reset();
  return code;
}

} // namespace vx::host
