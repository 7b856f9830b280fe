#pragma once

#include "host/platform/gtk/gobject_ptr.h"
#include "host/platform/shell.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace vx::platform::gtk {

// The main window's web view: the application scheme, the page's message bridge (view
// messages only), what may load in it (only the application's own page; links that leave it
// open in the system browser), the permission policy, the trimmed context menu, and a reload
// when its web process dies.
class MainWebView {
public:
  struct Hooks {
    std::function<std::shared_ptr<PageClient>()> client;
    std::function<void(const std::string& url)> openOutside;
    std::function<void(WebKitDownload* download)> download;
    std::function<void(const std::string& uri)> loaded;
    std::function<void()> processEnded;
  };

  MainWebView(const ShellConfig& config, Hooks hooks);
  ~MainWebView();
  MainWebView(const MainWebView&) = delete;
  MainWebView& operator=(const MainWebView&) = delete;

  GtkWidget* widget() const;
  WebKitWebContext* context() const { return context_; }

  void load(const std::string& url);
  // Hands a view message to the page's receiver.
  void deliver(const std::string& message);
  // Camera access for the page (the scanner is open); withdrawing it ends the capture.
  void setCameraAllowed(bool allowed);
  // Whether the page is capturing from the camera now (active or muted).
  bool cameraCapturing() const;
  // Runs a function body in the page and answers with its (awaited) result as JSON.
  void evaluate(const std::string& body,
                std::function<void(bool ok, nlohmann::json value, std::string error)> done);

private:
  static void onScheme(WebKitURISchemeRequest* request, gpointer self);
  static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                WebKitHitTestResult*, gpointer self);
  static gboolean onPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void onDownload(WebKitWebContext*, WebKitDownload* download, gpointer self);

  bool fromAppPage() const;
  void reloadAfterCrash();

  ShellConfig config_;
  Hooks hooks_;
  std::vector<std::string> origins_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitWebView> view_;
  std::deque<std::chrono::steady_clock::time_point> crashes_;
  guint reloadTimer_ = 0;
  bool cameraAllowed_ = false;
};

} // namespace vx::platform::gtk
