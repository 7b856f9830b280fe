/*
 * Runs the desktop side of the application on the GTK main loop. run registers the application
 * first: a second launch hands over to the running instance and ends, while the first one stays in
 * the loop until quit. The first activation builds the window, web view and printer between the
 * two start-up handlers; later activations only report another launch. Work queued through post is
 * run by one idle callback on the main loop, and quit and page messages take that way too. With a
 * test probe present, save dialogs are answered from a script and printing can go to a PDF.
 */
#include "host/platform/gtk/gtk_shell.h"

#include "host/platform/gtk/app_icons.h"
#include "host/platform/gtk/desktop_notifications.h"
#include "host/platform/gtk/document_printer.h"
#include "host/platform/gtk/fd_test_probe.h"
#include "host/platform/gtk/main_web_view.h"
#include "host/platform/gtk/save_chooser.h"
#include "host/platform/gtk/status_notifier_item.h"
#include "host/platform/save_name.h"
#include "host/platform/window_size.h"
#include "ui/runtime/effects.h"
#include "ui/runtime/log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <mutex>

namespace vx::platform::gtk {

namespace {

// Images that fail to decode are left out, so the result may be shorter than appIcons() or empty.
// The order is kept, and showNotification relies on it by taking the last icon.
std::vector<GObjectPtr<GdkPixbuf>> loadIcons() {
  std::vector<GObjectPtr<GdkPixbuf>> icons;
  for (const IconImage& image : appIcons()) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) continue;
    bool ok = gdk_pixbuf_loader_write(loader, image.png.data(), image.png.size(), nullptr) &&
              gdk_pixbuf_loader_close(loader, nullptr);
    if (GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr)
      icons.push_back(GObjectPtr<GdkPixbuf>::ref(pixbuf)); // the loader's own goes with it
  }
  return icons;
}

struct WindowSize {
  int width;
  int height;
};

// The configured size where the screen has room for it; otherwise the screen's work area (less
// its panels) minus a margin, so that the first window never runs off a small screen. Never
// below the window's minimum.
WindowSize firstWindowSize(const WindowConfig& window) {
  WindowSize size{window.width, window.height};
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return size;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Some sessions, Wayland ones among them, name no primary monitor; the first monitor then
  // decides the size. With no monitor at all the configured size is used unchanged.
  if (!monitor && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return size;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return WindowSize{fitToArea(window.width, area.width, window.minWidth),
                    fitToArea(window.height, area.height, window.minHeight)};
}

class GtkShell final : public Shell {
public:
  GtkShell() : probe_(probeFromEnvironment()) {
    if (probe_) {
      auto scripted = std::make_unique<ScriptedSaveChooser>();
      // chooser_ owns the object and scripted_ only points into it. It is set exactly when probe_
      // is, which is why the probe's "chooser" command uses it without a check.
      scripted_ = scripted.get();
      chooser_ = std::move(scripted);
    } else {
      chooser_ = nativeSaveChooser();
    }
  }

  // Order matters here. The queue is closed first so that nothing new is scheduled on a shell that
  // is going away, then the parts that were given the window or the web view's context go before
  // these, and the application object goes last.
  ~GtkShell() override {
    {
      std::lock_guard lock(postMutex_);
      accepting_ = false;
      posted_.clear();
      // run can end with a drain still scheduled; left in place, it would later be called with a
      // pointer to a destroyed shell.
      if (drainSource_) g_source_remove(drainSource_);
      drainSource_ = 0;
    }
    for (guint id : signalSources_)
      g_source_remove(id);
    tray_.reset();
    printer_.reset();
    if (window_) gtk_widget_destroy(window_);
    web_.reset();
    notifications_.reset();
    icons_.clear();
    app_.reset();
  }

  // Gives 1 when registration fails and 0 after handing over to another instance. Otherwise it
  // blocks until the loop ends and gives GApplication's own status if that is not 0, else the code
  // passed to quit: quit(3) with status 0 returns 3.
  int run(const ShellConfig& config, Handlers handlers, bool quietHandOver) override {
    config_ = config;
    handlers_ = std::move(handlers);
    // The window's class ("vendrix", "Vendrix") names the application to the desktop: with the
    // window's own title empty, it is what a taskbar shows, and how it finds the launcher entry
    // and its icon.
    g_set_prgname(config_.programName.c_str());
    g_set_application_name(config_.applicationName.c_str());
    gdk_set_program_class(config_.applicationName.c_str());
    app_.reset(gtk_application_new(config_.applicationId.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    GError* error = nullptr;
    // Registering before the loop starts tells whether another instance already owns the id, so a
    // second launch ends before it makes icons, notifications or a window.
    if (!g_application_register(G_APPLICATION(app_.get()), nullptr, &error)) {
      std::fprintf(stderr, "vendrix: could not start: %s\n", error ? error->message : "unknown");
      g_clear_error(&error);
      return 1;
    }
    if (g_application_get_is_remote(G_APPLICATION(app_.get()))) {
      // Another instance runs for this user: it shows its window, and this launch ends.
      if (!quietHandOver) g_application_activate(G_APPLICATION(app_.get()));
      // The activation is sent asynchronously and this process is about to end; without the flush
      // the message could be lost in the connection's buffer.
      if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_.get())))
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      return 0;
    }
    autostart_ = std::make_unique<XdgAutostart>(xdgAutostartDirectory(), config_.applicationId,
                                                config_.applicationName, currentExecutable());
    notifications_ =
        std::make_unique<DesktopNotifications>(config_.applicationName, config_.applicationId);
    icons_ = loadIcons();
    registerProbeCommands();
    g_signal_connect(app_, "activate", G_CALLBACK(onActivate), this);
    for (int signal : {SIGTERM, SIGINT}) {
      // GLib calls this from the main loop and not inside the signal handler, so quit may lock a
      // mutex and allocate. Continuing keeps the source installed, so its id stays valid for the
      // destructor to remove.
      signalSources_.push_back(g_unix_signal_add(
          signal,
          [](gpointer self) -> gboolean {
            static_cast<GtkShell*>(self)->quit(0);
            return G_SOURCE_CONTINUE;
          },
          this));
    }
    // The hidden window, the tray and the interface stay alive until quit.
    g_application_hold(G_APPLICATION(app_.get()));
    // A fixed argument list keeps the real command line away from GApplication, which would
    // otherwise try to parse options and files from it.
    char name[] = "vendrix";
    char* argv[] = {name, nullptr};
    int status = g_application_run(G_APPLICATION(app_.get()), 1, argv);
    {
      // The loop has ended, so nothing would run further work: what is still queued is dropped and
      // later calls to post do nothing.
      std::lock_guard lock(postMutex_);
      accepting_ = false;
      posted_.clear();
    }
    return status != 0 ? status : exitCode_;
  }

  // Goes through the queue, so it works from other threads and work posted earlier runs first.
  // Functions behind it in the same batch still run, because drain finishes its batch before the
  // loop can end.
  void quit(int code) override {
    post([this, code] {
      exitCode_ = code;
      g_application_quit(G_APPLICATION(app_.get()));
    });
  }

  // May be called from any thread. One idle source serves the whole queue: three posts before the
  // loop gets round to it schedule a single drain, which runs all three in order. After shutdown
  // has begun the function is dropped without notice.
  void post(std::function<void()> fn) override {
    std::lock_guard lock(postMutex_);
    if (!accepting_) return;
    posted_.push_back(std::move(fn));
    if (!drainSource_) drainSource_ = g_idle_add(drain, this);
  }

  // There is one window, so a label other than the configured one, or a call before the first
  // activation, makes the window methods below return false.
  bool hasWindow(std::string_view label) override {
    return window_ && label == config_.window.label;
  }
  bool showWindow(std::string_view label) override {
    if (!hasWindow(label)) return false;
    gtk_widget_show(window_);
    return true;
  }
  bool unminimizeWindow(std::string_view label) override {
    if (!hasWindow(label)) return false;
    gtk_window_deiconify(GTK_WINDOW(window_));
    return true;
  }
  bool focusWindow(std::string_view label) override {
    if (!hasWindow(label)) return false;
    gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
    return true;
  }
  bool hideWindow(std::string_view label) override {
    if (!hasWindow(label)) return false;
    gtk_widget_hide(window_);
    return true;
  }
  bool minimizeWindow(std::string_view label) override {
    if (!hasWindow(label)) return false;
    gtk_window_iconify(GTK_WINDOW(window_));
    return true;
  }

  // An empty string means success; otherwise the text says why there is no tray. The callbacks
  // read handlers_ when they fire, and a handler that was not set is skipped.
  std::string createTray(const TrayConfig& config) override {
    StatusNotifierItem::Callbacks callbacks;
    callbacks.menuActivated = [this](const std::string& id) {
      if (handlers_.trayMenu) handlers_.trayMenu(id);
    };
    callbacks.iconEvent = [this](const TrayIconEvent& event) {
      if (handlers_.trayIcon) handlers_.trayIcon(event);
    };
    std::string error;
    tray_ = StatusNotifierItem::create(config, icons_, std::move(callbacks), error);
    return tray_ ? std::string() : (error.empty() ? "could not create the tray icon" : error);
  }
  bool trayAvailable() override { return tray_ && tray_->available(); }
  bool setTrayItemChecked(std::string_view id, bool checked) override {
    return tray_ && tray_->setChecked(id, checked);
  }

  StartAtLogin& startAtLogin() override { return *autostart_; }

  void setPageClient(std::shared_ptr<PageClient> client) override {
    std::lock_guard lock(clientMutex_);
    client_ = std::move(client);
  }

  // Page messages keep the order in which they were posted and touch the web view only on the main
  // loop. web_ is checked when the message is delivered, not when it is posted, so one that finds
  // no page then is dropped.
  void postToPage(std::string message) override {
    post([this, message = std::move(message)] {
      if (web_) web_->deliver(message);
    });
  }

  // Unlike postToPage this touches the web view directly, so it belongs on the main thread. Before
  // the window exists the call has no effect.
  void setCameraAllowed(bool allowed) override {
    if (web_) web_->setCameraAllowed(allowed);
  }

  bool notificationsAvailable() override { return notifications_ && notifications_->available(); }
  bool showNotification(const std::string& title, const std::string& body) override {
    GdkPixbuf* image = icons_.empty() ? nullptr : icons_.back().get();
    return notifications_ && notifications_->show(title, body, image);
  }

  bool openExternal(const std::string& url) override {
    // Links the page wants opened outside arrive here too, through the openOutside hook, so this
    // check covers both routes.
    if (!ui::Effects::isExternalUrlAllowed(url)) return false;
    GError* error = nullptr;
    // Through the desktop's default handler (the OpenURI portal inside a sandbox).
    bool ok = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
    if (!ok) {
      logWarn("could not open a link outside: {}", error ? error->message : "unknown");
      g_clear_error(&error);
    }
    return ok;
  }

  bool copyText(const std::string& text) override {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!clipboard) return false;
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    // Asks the clipboard manager to keep the text, which otherwise is lost once this process ends.
    gtk_clipboard_store(clipboard);
    return true;
  }

  void saveFile(std::string suggestedName, std::string, std::string bytes,
                std::function<void(SaveOutcome)> done) override {
    // The callback must be copyable to fit a std::function; sharing the bytes avoids copying a
    // large file along with it. They are moved out when written, so the chooser may answer with a
    // path only once.
    auto data = std::make_shared<std::string>(std::move(bytes));
    chooser_->choose(window_ ? GTK_WINDOW(window_) : nullptr, suggestedSaveName(suggestedName),
                     [data, done](std::optional<std::string> path) {
                       if (!path) {
                         done(SaveOutcome::Cancelled);
                         return;
                       }
                       writeFileAsync(*path, std::move(*data), [done](bool ok) {
                         done(ok ? SaveOutcome::Saved : SaveOutcome::Failed);
                       });
                     });
  }

  void printDocument(std::string html, std::string paper, std::function<void(bool)> done) override {
    // The printer is made together with the main window; until then a print request fails at once.
    if (!printer_) {
      done(false);
      return;
    }
    printer_->print(std::move(html), paperFor(paper), printToPdf_, std::move(done));
  }

  TestProbe* testProbe() override { return probe_.get(); }

private:
  static gboolean drain(gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(shell->postMutex_);
      // The batch is taken under the lock but run without it, so a function may call post itself.
      // Clearing drainSource_ here, before the batch runs, lets such a call schedule a new drain;
      // cleared afterwards, its work would sit in the queue with no source to run it.
      work.swap(shell->posted_);
      shell->drainSource_ = 0;
    }
    for (auto& fn : work)
      fn();
    return G_SOURCE_REMOVE;
  }

  // Hands out a shared copy, so the caller can use the client without holding the lock even if
  // setPageClient replaces it meanwhile.
  std::shared_ptr<PageClient> client() {
    std::lock_guard lock(clientMutex_);
    return client_;
  }

  static void onActivate(GApplication*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    // Later activations come from another launch handing over. The flag is set before the handlers
    // run, so start-up is attempted once, even if it fails.
    if (shell->activated_) {
      if (shell->handlers_.launchedAgain) shell->handlers_.launchedAgain();
      return;
    }
    shell->activated_ = true;
    std::string error =
        shell->handlers_.primaryStarting ? shell->handlers_.primaryStarting() : std::string();
    // primaryStarting can stop the start before any window exists; setup runs after
    // createMainWindow, so it can already use the window and the page. An error text from either
    // ends the run with exit code 1.
    if (error.empty()) {
      shell->createMainWindow();
      error = shell->handlers_.setup ? shell->handlers_.setup() : std::string();
    }
    if (!error.empty()) {
      std::fprintf(stderr, "vendrix: could not start: %s\n", error.c_str());
      shell->exitCode_ = 1;
      g_application_quit(G_APPLICATION(shell->app_.get()));
      return;
    }
    if (shell->probe_) shell->probe_->event({{"event", "setup"}});
  }

  void createMainWindow() {
    window_ = gtk_application_window_new(app_);
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
    gtk_widget_set_name(window_, config_.window.label.c_str());
    gtk_window_set_title(GTK_WINDOW(window_), config_.window.title.c_str());
    const WindowSize size = firstWindowSize(config_.window);
    gtk_window_set_default_size(GTK_WINDOW(window_), size.width, size.height);
    GList* iconList = nullptr;
    for (GdkPixbuf* icon : icons_)
      iconList = g_list_append(iconList, icon);
    gtk_window_set_default_icon_list(iconList);
    gtk_window_set_icon_list(GTK_WINDOW(window_), iconList);
    // Frees only the list cells; the icons still belong to icons_.
    g_list_free(iconList);

    MainWebView::Hooks hooks;
    hooks.client = [this] { return client(); };
    hooks.openOutside = [this](const std::string& url) { openExternal(url); };
    hooks.download = [this](WebKitDownload* download) { handleDownload(download); };
    hooks.loaded = [this](const std::string& uri) {
      if (probe_) probe_->event({{"event", "loaded"}, {"uri", uri}});
    };
    hooks.processEnded = [this] {
      if (probe_) probe_->event({{"event", "pageRestarting"}});
    };
    web_ = std::make_unique<MainWebView>(config_, std::move(hooks));
    // The minimum is set on the web view, and the window cannot shrink below what its child
    // requests.
    gtk_widget_set_size_request(web_->widget(), config_.window.minWidth, config_.window.minHeight);
    gtk_container_add(GTK_CONTAINER(window_), web_->widget());
    printer_ = std::make_unique<DocumentPrinter>(web_->context(), GTK_WINDOW(window_));

    // Connected before the window is shown, so the first show already reaches reportFront.
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(onFrontChanged), this);
    g_signal_connect(window_, "show", G_CALLBACK(onShownOrHidden), this);
    g_signal_connect(window_, "hide", G_CALLBACK(onShownOrHidden), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
    gtk_widget_show_all(window_);
    web_->load(config_.window.url);
  }

  // Returning TRUE stops GTK from destroying the window, which would leave window_ dangling; the
  // handler decides what closing means.
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (shell->handlers_.windowEvent)
      shell->handlers_.windowEvent(shell->config_.window.label, WindowEvent::CloseRequested);
    return TRUE; // the window and its page live on
  }

  static void onFrontChanged(GObject*, GParamSpec*, gpointer self) {
    static_cast<GtkShell*>(self)->reportFront();
  }
  static void onShownOrHidden(GtkWidget*, gpointer self) {
    static_cast<GtkShell*>(self)->reportFront();
  }
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    // Remembered from the event because reportFront also runs from signals that do not carry the
    // window state.
    shell->iconified_ = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    shell->reportFront();
    return FALSE;
  }

  // In front means visible, not iconified and active, all at once: an active window that is
  // iconified counts as not in front. Each signal reports without comparing to the last value, so
  // the client can get the same answer twice.
  void reportFront() {
    if (!window_) return;
    bool front =
        gtk_widget_get_visible(window_) && !iconified_ && gtk_window_is_active(GTK_WINDOW(window_));
    if (auto c = client()) c->windowFront(front);
  }

  // The web view's own downloads go through the same chooser as the interface's files.
  void handleDownload(WebKitDownload* download) {
    g_signal_connect(
        download, "decide-destination",
        G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, gpointer self) -> gboolean {
          auto* shell = static_cast<GtkShell*>(self);
          shell->chooser_->choose(
              shell->window_ ? GTK_WINDOW(shell->window_) : nullptr,
              suggestedSaveName(suggested ? suggested : ""),
              [d = GObjectPtr<WebKitDownload>::ref(d)](std::optional<std::string> path) {
                if (path) {
                  // The chosen path may name an existing file, which WebKit would otherwise refuse
                  // to replace.
                  webkit_download_set_allow_overwrite(d, TRUE);
                  webkit_download_set_destination(d, path->c_str());
                } else {
                  // Without a destination the download would stay waiting, so a dismissed chooser
                  // has to cancel it.
                  webkit_download_cancel(d);
                }
              });
          // TRUE tells WebKit that the destination will be set later.
          return TRUE;
        }),
        this);
  }

  void registerProbeCommands() {
    if (!probe_) return;
    probe_->handle("eval", [this](const nlohmann::json& request, TestProbe::Reply reply) {
      if (!web_) {
        reply({{"ok", false}, {"error", "no page"}});
        return;
      }
      web_->evaluate(request.value("js", std::string()),
                     [reply](bool ok, nlohmann::json value, std::string error) {
                       reply({{"ok", ok}, {"value", std::move(value)}, {"error", error}});
                     });
    });
    probe_->handle("chooser", [this](const nlohmann::json& request, TestProbe::Reply reply) {
      // A string stands for a chosen path and anything else for a dismissed dialog: ["/tmp/a.pdf",
      // null] queues one path and then one cancel.
      for (const auto& answer : request.value("answers", nlohmann::json::array())) {
        scripted_->push(answer.is_string() ? std::optional<std::string>(answer.get<std::string>())
                                           : std::nullopt);
      }
      reply({{"ok", true}});
    });
    probe_->handle("printToPdf", [this](const nlohmann::json& request, TestProbe::Reply reply) {
      std::string path = request.value("path", std::string());
      // An empty or absent path brings the print dialog back for later prints.
      printToPdf_ = path.empty() ? std::nullopt : std::optional<std::string>(path);
      reply({{"ok", true}});
    });
    probe_->handle("window", [this](const nlohmann::json&, TestProbe::Reply reply) {
      bool visible = window_ && gtk_widget_get_visible(window_);
      bool active = window_ && gtk_window_is_active(GTK_WINDOW(window_));
      reply({{"ok", true},
             {"visible", visible},
             {"active", active},
             {"iconified", iconified_},
             {"tray", trayAvailable()},
             {"camera", web_ && web_->cameraCapturing()}});
    });
  }

  ShellConfig config_;
  Handlers handlers_;
  GObjectPtr<GtkApplication> app_;
  GtkWidget* window_ = nullptr;
  bool activated_ = false;
  bool iconified_ = false;
  int exitCode_ = 0;
  std::vector<guint> signalSources_;
  std::vector<GObjectPtr<GdkPixbuf>> icons_;

  std::unique_ptr<MainWebView> web_;
  std::unique_ptr<StatusNotifierItem> tray_;
  std::unique_ptr<XdgAutostart> autostart_;
  std::unique_ptr<DesktopNotifications> notifications_;
  std::unique_ptr<DocumentPrinter> printer_;
  std::unique_ptr<SaveLocationChooser> chooser_;
  ScriptedSaveChooser* scripted_ = nullptr;
  std::optional<std::string> printToPdf_;
  std::unique_ptr<FdTestProbe> probe_;

  std::mutex clientMutex_;
  std::shared_ptr<PageClient> client_;

  // Guards posted_, drainSource_ and accepting_. drainSource_ is 0 whenever no drain is scheduled,
  // and accepting_ never turns true again once cleared.
  std::mutex postMutex_;
  std::deque<std::function<void()>> posted_;
  guint drainSource_ = 0;
  bool accepting_ = true;
};

} // namespace

bool displayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as missing; one usable name is enough to let GTK try.
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  return gtk_init_check(nullptr, nullptr);
}

std::unique_ptr<Shell> makeShell() {
  return std::make_unique<GtkShell>();
}

} // namespace vx::platform::gtk
