/*
 * Hosts the application's page in one WebKitGTK view and decides, signal by signal, what that page
 * may do. The constructor ties a web context, a content manager and the view to static callbacks
 * that get the object back as user data. Page files are answered from the configured assets
 * function, page text goes to the client supplied by the hooks, and messages for the page travel
 * as arguments of an asynchronous script call. One origin list, filled at construction, backs the
 * checks on navigation, script messages, permissions and the address reloaded after a crash. All
 * of it runs from the GLib main loop, where the reload is queued as well.
 */
#include "host/platform/gtk/main_web_view.h"

#include "host/platform/page_messages.h"
#include "host/platform/page_policy.h"
#include "ui/runtime/effects.h"
#include "ui/runtime/log.h"

#include <algorithm>
#include <libsoup/soup.h>

namespace vx::platform::gtk {

namespace {

// Crashes older than this no longer count towards the slower retry, so a page that fails now and
// then is still reloaded at once.
constexpr std::size_t kCrashWindowSeconds = 60;
// Compared with a strict greater-than: the fifth crash in the window still reloads at once, the
// sixth waits.
constexpr std::size_t kCrashesBeforeBackOff = 5;
// A page that dies right after each load then crashes about every 10 seconds, which still leaves
// six crashes in a 60-second window, so it stays at the slow pace. Changing one of these three
// numbers alone can break that balance.
constexpr guint kBackOffSeconds = 10;

// Context-menu entries that edit or copy; everything that navigates, opens or downloads goes.
bool keepInContextMenu(WebKitContextMenuAction action, bool developerTools) {
  switch (action) {
  case WEBKIT_CONTEXT_MENU_ACTION_COPY:
  case WEBKIT_CONTEXT_MENU_ACTION_CUT:
  case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
  case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
  case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
  case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
  case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
  case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
  case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
  case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
  case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
  case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
  case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
  case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
  case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
  case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
    return true;
  // Listed apart from the others because its answer depends on the configuration, not on the
  // action alone.
  case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
    return developerTools;
  // Custom entries and stock actions not named above end here, so an entry is hidden until it is
  // listed. Separators would end here too, which is why the caller skips them first.
  default:
    return false;
  }
}

// Accepts addresses that mayLoadInWebView is not asked about directly: the two built-in blank
// documents, matched exactly, and blobs. A blob address carries its creator's origin after the
// five characters of "blob:", so that prefix is cut and the rest is judged by the same origin
// list.
bool frameOnlyUrl(std::string_view url, const std::vector<std::string>& origins) {
  if (url == "about:blank" || url == "about:srcdoc") return true;
  if (url.starts_with("blob:")) return mayLoadInWebView(url.substr(5), origins);
  return false;
}

// Ends a scheme request with a not-found error. A request has to be finished one way or the other,
// or the page keeps waiting for it. The error stays ours, so it is freed after the call.
void finishWithError(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

} // namespace

// Builds things in the order they depend on each other: origins, context and scheme, message
// handler, settings, then the view that takes them all. Nothing is loaded here; that waits for
// load(). Any hook may be left empty, as the callbacks test a hook before they call it.
MainWebView::MainWebView(const ShellConfig& config, Hooks hooks)
    : config_(config), hooks_(std::move(hooks)) {
  origins_.push_back(std::string(kAppOrigin));
  // An empty extra origin must stay out of the list, as the policy checks would otherwise get an
  // entry that names no origin.
  if (!config_.extraOrigin.empty()) origins_.push_back(config_.extraOrigin);

  // The page keeps nothing of its own (the interface holds every piece of state), so the web
  // view's storage is in memory only.
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new_ephemeral());
  // The context takes its own reference to the data manager, so the local one can go when the
  // constructor ends.
  context_.reset(webkit_web_context_new_with_website_data_manager(data));
  // This model turns WebKit's resource caching off. The application's files come from a function
  // in this process, so asking for them again needs no network.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Registered before the first load, secure (a secure context: the camera) and CORS-enabled.
  webkit_web_context_register_uri_scheme(context_, std::string(kAppScheme).c_str(), onScheme, this,
                                         nullptr);
  // Borrowed from the context, so it is not released here.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              std::string(kAppScheme).c_str());
  // Downloads are announced by the context, not the view, so the destructor has to disconnect from
  // both objects.
  g_signal_connect(context_, "download-started", G_CALLBACK(onDownload), this);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The part after the double colon must equal the handler name registered below, because WebKit
  // emits the signal with that name as its detail. Connecting before registering means no message
  // can arrive without a listener.
  g_signal_connect(content, "script-message-with-reply-received::vendrix",
                   G_CALLBACK(onScriptMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "vendrix",
                                                                         nullptr);

  // A variadic list of name and value pairs that has to end with nullptr. The bool fields are
  // promoted to int on the way, which is what a gboolean property reads.
  GObjectPtr<WebKitSettings> settings(webkit_settings_new_with_settings(
      "enable-developer-extras", config_.developerTools, "enable-media-stream", TRUE,
      "enable-mock-capture-devices", config_.mockCaptureDevices,
      "javascript-can-open-windows-automatically", FALSE, "enable-back-forward-navigation-gestures",
      FALSE, "media-playback-requires-user-gesture", FALSE, "allow-file-access-from-file-urls",
      FALSE, "allow-universal-access-from-file-urls", FALSE, nullptr));
  // Scan sounds play from effects, not from a click in the page.
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // A new widget's reference is floating: sink it, so this object owns the one it holds.
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager", content.get(),
      "settings", settings.get(), "website-policies", policies.get(), nullptr))));

  // These handlers hold a bare pointer to this object, which keeps nothing alive. The destructor
  // finds them by that same pointer, so a connection added here must pass it too.
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(onContextMenu), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(onPermission), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onTerminated), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
}

// Cuts the ways back into this object before it lets go of the view and the context. A container
// may still hold the view after our reference is gone, and a signal from it would then reach a
// destroyed object.
MainWebView::~MainWebView() {
  // Zero means that no reload is queued. The reload callback clears the field when it runs, so a
  // source that has already finished is not removed a second time.
  if (reloadTimer_) g_source_remove(reloadTimer_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(context_, this);
  view_.reset();
  context_.reset();
}

// The pointer is borrowed: this object keeps its own reference, and a container that takes the
// widget adds another.
GtkWidget* MainWebView::widget() const {
  return GTK_WIDGET(view_.get());
}

// No check is made here, because the load passes through onDecidePolicy like other navigations. An
// address outside the origin list is ignored there, and with no user gesture behind it, it does
// not open outside either.
void MainWebView::load(const std::string& url) {
  webkit_web_view_load_uri(view_, url.c_str());
}

void MainWebView::deliver(const std::string& message) {
  // A GVariant string must be valid UTF-8. With an explicit length the check also refuses an
  // embedded zero byte, which would otherwise cut the message short at c_str() below.
  if (!g_utf8_validate(message.data(), static_cast<gssize>(message.size()), nullptr)) {
    logWarn("a view message that is not UTF-8 was dropped");
    return;
  }
  // Passed as an argument, never spliced into script text.
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  // The key becomes the name of a variable in the script body, so "m" here and the m in receive(m)
  // must stay the same.
  g_variant_builder_add(&args, "{sv}", "m", g_variant_new_string(message.c_str()));
  // The builder returns a floating value. Sinking it makes the reference ours, to be released
  // after the call.
  GVariant* arguments = g_variant_ref_sink(g_variant_builder_end(&args));
  // The length of -1 means the body ends at its zero byte, and the null world name picks the
  // page's own script world, where the receiver lives. The callback captures nothing and its user
  // data is null, so it may finish after this object is gone.
  webkit_web_view_call_async_javascript_function(
      view_, "window.__vendrix.receive(m)", -1, arguments, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        // The script's return value is of no interest, but finishing the call is how a failure is
        // found and the result is released.
        GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error));
        if (!value) {
          // The page is loading again; it says hello and gets a full render.
          logDebug("view message not delivered: {}", error ? error->message : "unknown");
          g_clear_error(&error);
        }
      },
      nullptr);
  g_variant_unref(arguments);
}

// The body is run as a function, so it needs a return statement to give a value, and a returned
// promise is awaited first. The caller's function moves to the heap until the answer arrives on a
// later turn.
void MainWebView::evaluate(const std::string& body,
                           std::function<void(bool, nlohmann::json, std::string)> done) {
  auto* pending = new std::function<void(bool, nlohmann::json, std::string)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Taking ownership back first frees the function on both ways out.
        std::unique_ptr<std::function<void(bool, nlohmann::json, std::string)>> done(
            static_cast<std::function<void(bool, nlohmann::json, std::string)>*>(data));
        GError* error = nullptr;
        GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error));
        // A script that throws or a promise that is rejected ends here as well, with its text in
        // the error.
        if (!value) {
          std::string message = error ? error->message : "unknown";
          g_clear_error(&error);
          (*done)(false, nullptr, message);
          return;
        }
        // Undefined has no JSON form, so a body without a return statement is reported as a
        // success with a null value.
        nlohmann::json json = nullptr;
        if (!jsc_value_is_undefined(value)) {
          if (gchar* text = jsc_value_to_json(value, 0)) {
            // The last argument turns parse exceptions off, since an exception must not unwind
            // through the C code that called this callback. Text that does not parse gives a
            // discarded JSON value instead.
            json = nlohmann::json::parse(text, nullptr, false);
            g_free(text);
          }
        }
        // The page's value is released before the caller's code runs.
        value.reset();
        (*done)(true, std::move(json), "");
      },
      pending);
}

// Allowing only sets the flag that onPermission reads; the page still has to ask for the camera.
// Withdrawing acts at once on a running capture.
void MainWebView::setCameraAllowed(bool allowed) {
  cameraAllowed_ = allowed;
  // WebKit keeps a grant for the rest of the document; stopping the capture also forgets it.
  if (!allowed &&
      webkit_web_view_get_camera_capture_state(view_) != WEBKIT_MEDIA_CAPTURE_STATE_NONE)
    webkit_web_view_set_camera_capture_state(view_, WEBKIT_MEDIA_CAPTURE_STATE_NONE);
}

bool MainWebView::cameraCapturing() const {
  return webkit_web_view_get_camera_capture_state(view_) != WEBKIT_MEDIA_CAPTURE_STATE_NONE;
}

// Judges the address the view shows at this moment. Before the first load there is none, and the
// answer is no.
bool MainWebView::fromAppPage() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri && mayLoadInWebView(uri, origins_);
}

// Answers a request for the application scheme within this one call. The assets function gives
// status, body, type and headers; the rest turns them into a WebKit response.
void MainWebView::onScheme(WebKitURISchemeRequest* request, gpointer self) {
  auto* web = static_cast<MainWebView*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The scheme alone is not enough: the whole origin must match, so another host under the same
  // scheme gets not found. Without an assets function there is nothing to serve.
  if (!uri || originOf(uri) != kAppOrigin || !web->config_.assets) {
    finishWithError(request, "not found");
    return;
  }
  // The request's body is never read (reading a Blob body kills the web process).
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  AssetResponse answer = web->config_.assets(method ? method : "GET", path ? path : "/");
  // WebKit reads the stream after this function has returned, so the body moves to a heap string
  // that the byte buffer points into without copying. The string is deleted when the last
  // reference to the buffer goes.
  auto* body = new std::string(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes))));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  // These headers are not freed here, because setting them on the response hands them over.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!answer.mimeType.empty()) {
    // The response's type takes a bare MIME type; the charset goes in the header (the page is
    // served with nosniff, so a script without a script type would not run).
    std::string bare = answer.mimeType.substr(0, answer.mimeType.find(';'));
    // "text/html; charset=utf-8" is passed here as "text/html". Without a semicolon, find returns
    // npos and substr keeps the whole text.
    webkit_uri_scheme_response_set_content_type(response, bare.c_str());
    soup_message_headers_replace(headers, "Content-Type", answer.mimeType.c_str());
  }
  // Appending keeps repeated names as separate headers, where replacing would leave just the last
  // one.
  for (const auto& [name, value] : answer.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The stream holds its own reference to the bytes, so ours can go.
  g_bytes_unref(bytes);
}

// Settles the page's promise before it returns: true when the client took the message, an error
// when the value is not text, the page is not ours, or there is no client.
gboolean MainWebView::onScriptMessage(WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self) {
  auto* web = static_cast<MainWebView*>(self);
  bool accepted = false;
  // Only the application's own page, and only text: the view messages.
  if (jsc_value_is_string(value) && web->fromAppPage()) {
    gchar* text = jsc_value_to_string(value);
    std::string message = text ? text : "";
    g_free(text);
    // The hook is asked for each message, and the shared pointer it returns keeps the client alive
    // until the message is handled.
    auto client = web->hooks_.client ? web->hooks_.client() : nullptr;
    accepted = client && client->pageMessage(std::move(message));
  }
  if (accepted) {
    // A script value belongs to one context, so the reply is made in the context the message came
    // from.
    GObjectPtr<JSCValue> yes(jsc_value_new_boolean(jsc_value_get_context(value), TRUE));
    webkit_script_message_reply_return_value(reply, yes);
  } else {
    webkit_script_message_reply_return_error_message(reply, "refused");
  }
  return TRUE;
}

// Returning TRUE tells WebKit that the decision is made here.
gboolean MainWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
  auto* web = static_cast<MainWebView*>(self);
  // Must come before the cast below, because a response decision is not a navigation decision.
  // FALSE leaves it to WebKit's default.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string url = uri ? uri : "";
  // A request for a new window fails the first test even for the application's own address, so it
  // goes on to the refusal below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (mayLoadInWebView(url, web->origins_) || frameOnlyUrl(url, web->origins_))) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // The web view never leaves the application; a link the person followed opens outside.
  webkit_policy_decision_ignore(decision);
  // A click on an allowed external link opens outside, whether it asked for a new window or not. A
  // redirect made by a script alone lacks the gesture and is dropped.
  if (webkit_navigation_action_is_user_gesture(action) && ui::Effects::isExternalUrlAllowed(url) &&
      web->hooks_.openOutside) {
    web->hooks_.openOutside(url);
  }
  return TRUE;
}

GtkWidget* MainWebView::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr; // no second window, ever
}

// Works in two passes: first the unwanted entries go, then the separators left with nothing to
// separate.
gboolean MainWebView::onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult*, gpointer self) {
  auto* web = static_cast<MainWebView*>(self);
  // Removing an entry changes the menu's own list, so the loop walks a copy. The copy holds
  // borrowed pointers, and only its links are freed.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* l = items; l; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    if (webkit_context_menu_item_is_separator(item)) continue;
    if (!keepInContextMenu(webkit_context_menu_item_get_stock_action(item),
                           web->config_.developerTools)) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  // No separators at the ends or next to each other.
  bool previousWasSeparator = true;
  items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* l = items; l; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    bool separator = webkit_context_menu_item_is_separator(item);
    if (separator && (previousWasSeparator || !l->next)) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    previousWasSeparator = separator;
  }
  g_list_free(items);
  GList* left = webkit_context_menu_get_items(menu);
  if (left && !left->next &&
      webkit_context_menu_item_is_separator(static_cast<WebKitContextMenuItem*>(left->data))) {
    webkit_context_menu_remove_all(menu);
  }
  return webkit_context_menu_get_n_items(menu) == 0; // TRUE: show nothing
}

// Sorts the request into a kind and leaves the verdict to grantPermission, which also gets the
// page's address and the camera flag. It is answered here either way.
gboolean MainWebView::onPermission(WebKitWebView* view, WebKitPermissionRequest* request,
                                   gpointer self) {
  auto* web = static_cast<MainWebView*>(self);
  PermissionKind kind = PermissionKind::Other;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    bool audio = webkit_user_media_permission_is_for_audio_device(media);
    bool video = webkit_user_media_permission_is_for_video_device(media);
    bool display = webkit_user_media_permission_is_for_display_device(media);
    // Camera means video and nothing else. A request for video and sound together counts as
    // Microphone, and one for the display without sound stays Other.
    if (video && !audio && !display)
      kind = PermissionKind::Camera;
    else if (audio)
      kind = PermissionKind::Microphone;
  } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    kind = PermissionKind::DeviceInfo;
  }
  const char* uri = webkit_web_view_get_uri(view);
  if (grantPermission(kind, uri ? uri : "", web->origins_, web->cameraAllowed_)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// The flag is cleared first, then the owner is told, then the reload is queued. The hook therefore
// runs before the new page starts to load.
void MainWebView::onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer self) {
  auto* web = static_cast<MainWebView*>(self);
  logWarn("the page's process ended ({}); loading the page again",
          reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
          : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory"
                                                               : "terminated");
  web->cameraAllowed_ = false; // a new page asks again when the interface opens the scanner
  if (web->hooks_.processEnded) web->hooks_.processEnded();
  web->reloadAfterCrash();
}

// Records the crash and queues one reload, at once or after a pause, depending on how many crashes
// the window holds.
void MainWebView::reloadAfterCrash() {
  auto now = std::chrono::steady_clock::now();
  // Times are appended from a clock that never runs backwards, so the oldest is at the front and
  // the loop can stop at the first recent one.
  while (!crashes_.empty() && now - crashes_.front() > std::chrono::seconds(kCrashWindowSeconds))
    crashes_.pop_front();
  crashes_.push_back(now);
  // A crash while a reload is queued is counted but adds no second source.
  if (reloadTimer_) return;
  // The interface renders the reloaded page from its own state: the router keeps its stack when
  // the page says hello at the same address. A page that keeps dying is retried more slowly.
  auto reload = [](gpointer self) -> gboolean {
    auto* web = static_cast<MainWebView*>(self);
    // Cleared before the load because this source ends with the return below. The destructor must
    // not remove it again, and a new crash must be able to queue another reload.
    web->reloadTimer_ = 0;
    const char* uri = webkit_web_view_get_uri(web->view_);
    // Stays on the current address if it may load here, and otherwise goes back to the configured
    // start address.
    std::string target =
        uri && mayLoadInWebView(uri, web->origins_) ? std::string(uri) : web->config_.window.url;
    web->load(target);
    return G_SOURCE_REMOVE;
  };
  // With crashes at 0, 5, 10, 15, 20 and 25 seconds, the first five reload from an idle source and
  // the sixth finds six entries and waits. Even the quick way goes through the main loop, so no
  // load starts inside the termination signal.
  reloadTimer_ = crashes_.size() > kCrashesBeforeBackOff
                     ? g_timeout_add_seconds(kBackOffSeconds, reload, this)
                     : g_idle_add(reload, this);
}

// WebKit also reports FINISHED after a failed load, so the hook means that loading has ended, not
// that it succeeded.
void MainWebView::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* web = static_cast<MainWebView*>(self);
  if (event != WEBKIT_LOAD_FINISHED || !web->hooks_.loaded) return;
  const char* uri = webkit_web_view_get_uri(view);
  web->hooks_.loaded(uri ? uri : "");
}

// Without a hook the download is cancelled, as WebKit would otherwise go on and choose a
// destination itself.
void MainWebView::onDownload(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* web = static_cast<MainWebView*>(self);
  if (web->hooks_.download) {
    web->hooks_.download(download);
  } else {
    webkit_download_cancel(download);
  }
}

} // namespace vx::platform::gtk
