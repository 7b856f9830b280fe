/*
 * Prints an HTML document by laying it out in a web view that is not shown on the screen. Once the
 * document has loaded, sheet paper goes straight to printing, while roll paper is first measured
 * so that the page is as long as the content. Printing then either writes a PDF to a given path or
 * shows the print dialog. Failures, cancelling and completion meet in one function, which answers
 * the caller and schedules the job's deletion. The signal handlers rely on the GTK main loop
 * running.
 */
#include "host/platform/gtk/document_printer.h"

#include "host/platform/gtk/gobject_ptr.h"
#include "ui/runtime/log.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vx::platform::gtk {

namespace {

// Covers loading only; the time a user spends in the print dialog is not limited.
constexpr guint kLoadLimitSeconds = 60;

// One document on its way to the printer; deletes itself once answered.
class PrintJob {
public:
  PrintJob(WebKitWebContext* context, GtkWindow* parent, const Paper& paper,
           std::optional<std::string> pdfPath, std::function<void(bool)> done)
      : paper_(paper), pdfPath_(std::move(pdfPath)), done_(std::move(done)), parent_(parent) {
    GObjectPtr<WebKitSettings> settings(webkit_settings_new_with_settings(
        // The document's own scripts never run; the host may still measure it.
        "enable-javascript-markup", FALSE, "enable-developer-extras", FALSE, "print-backgrounds",
        TRUE, "enable-page-cache", FALSE, "javascript-can-open-windows-automatically", FALSE,
        nullptr));
    // The sheet's margins are the page setup's; an @page margin in the document would shrink
    // the layout instead (a user style sheet outranks the document's own rules).
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    WebKitUserStyleSheet* pageRule = webkit_user_style_sheet_new(
        "@page { margin: 0 !important; }", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, pageRule);
    // The content manager holds its own reference to the style sheet, so this one can go.
    webkit_user_style_sheet_unref(pageRule);
    // The container it is added to below takes ownership of the view, so view_ is a borrowed
    // pointer that lasts as long as the offscreen window.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                         settings.get(), "user-content-manager", content.get(),
                                         nullptr));
    offscreen_ = gtk_offscreen_window_new();
    // The margin counts on both sides: paper 80 mm wide with margins of 4 mm leaves 72 mm.
    const double printableMm = paper_.widthMm - 2 * paper_.marginMm;
    // Laid out as wide as WebKit will lay out the printed page, so a roll's measured length
    // is the printed one.
    gtk_widget_set_size_request(GTK_WIDGET(view_), printLayoutWidthPx(printableMm), 200);
    gtk_container_add(GTK_CONTAINER(offscreen_), GTK_WIDGET(view_));
    gtk_widget_show_all(offscreen_);
    // Connected before load() is called, so no event is missed. The handlers carry a bare pointer
    // to the job, which is why the destructor must disconnect them.
    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onTerminated), this);
    limit_ = g_timeout_add_seconds(kLoadLimitSeconds, onLoadLimit, this);
  }

  ~PrintJob() {
    // Zero means the timer has already fired or been removed; removing a source twice is an error
    // in GLib.
    if (limit_) g_source_remove(limit_);
    g_signal_handlers_disconnect_by_data(view_, this);
    if (operation_) g_signal_handlers_disconnect_by_data(operation_, this);
    operation_.reset(); // before the view it prints goes

    gtk_widget_destroy(offscreen_);
  }

  void load(const std::string& html) {
    // The application's origin as base, so the document finds the packed fonts and images.
    webkit_web_view_load_html(view_, html.c_str(), "vendrix://app/print");
  }

private:
  void finish(bool printed) {
    // Several endings can arrive for one job, such as a failed load followed by its finished
    // event. The first one decides, and the caller hears once.
    if (answered_) return;
    answered_ = true;
    done_(printed);
    // Not from inside the web view's or the operation's own signal.
    g_idle_add(
        [](gpointer self) -> gboolean {
          delete static_cast<PrintJob*>(self);
          return G_SOURCE_REMOVE;
        },
        this);
  }

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self) {
    auto* job = static_cast<PrintJob*>(self);
    // Responses are left to WebKit's default handling; returning TRUE below means the decision has
    // been made here.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    // The document itself is the only page this view shows.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !job->navigated_) {
      // The first navigation is the one load() starts. Later ones, and requests for new windows,
      // are ignored, so a link or redirect cannot replace the document being printed.
      job->navigated_ = true;
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* job = static_cast<PrintJob*>(self);
    // A finished event also follows a failed load; answered_ keeps that from starting a print.
    if (event != WEBKIT_LOAD_FINISHED || job->loaded_ || job->answered_) return;
    job->loaded_ = true;
    if (job->limit_) {
      g_source_remove(job->limit_);
      job->limit_ = 0;
    }
    if (!job->paper_.roll) {
      // Put off until the load signal has returned, because the print dialog runs a main loop of
      // its own.
      g_idle_add(
          [](gpointer self) -> gboolean {
            static_cast<PrintJob*>(self)->startPrinting();
            return G_SOURCE_REMOVE;
          },
          job);
      return;
    }
    // The answer comes later, through the callback. The height is read from the laid-out page,
    // which is why the view was given the printed width beforehand.
    webkit_web_view_evaluate_javascript(
        job->view_, "Math.ceil(document.documentElement.scrollHeight)", -1, nullptr, nullptr,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer self) {
          auto* job = static_cast<PrintJob*>(self);
          GError* error = nullptr;
          GObjectPtr<JSCValue> value(
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
          // Stays 0 if the script fails or gives something other than a number, and the length is
          // then worked out from 0.
          double height = 0;
          if (value) {
            if (jsc_value_is_number(value)) height = jsc_value_to_double(value);
          } else {
            g_clear_error(&error);
          }
          // Must be set before printing starts, since the page setup reads the height from here.
          job->paper_.heightMm = rollLengthMm(height);
          job->startPrinting();
        },
        job);
  }

  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                               gpointer self) {
    auto* job = static_cast<PrintJob*>(self);
    // A cancelled load is not reported as a failure.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
    logWarn("could not lay out the document to print: {}", error ? error->message : "unknown");
    job->finish(false);
    return FALSE;
  }

  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    static_cast<PrintJob*>(self)->finish(false);
  }

  static gboolean onLoadLimit(gpointer self) {
    auto* job = static_cast<PrintJob*>(self);
    // The source ends with this call, so its id is cleared first to keep the destructor from
    // removing it again.
    job->limit_ = 0;
    logWarn("the document to print did not load in time");
    job->finish(false);
    return G_SOURCE_REMOVE;
  }

  // Returns a new reference that the caller must release. A named sheet uses GTK's own dimensions;
  // without a name the size is built from the millimetres, so a kind of "80mm" becomes the custom
  // paper "vendrix-80mm".
  GtkPageSetup* pageSetup() const {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* size =
        paper_.sheetName.empty()
            ? gtk_paper_size_new_custom(("vendrix-" + paper_.kind).c_str(), paper_.kind.c_str(),
                                        paper_.widthMm, paper_.heightMm, GTK_UNIT_MM)
            : gtk_paper_size_new(paper_.sheetName.c_str());
    gtk_page_setup_set_paper_size(setup, size);
    gtk_paper_size_free(size);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup, paper_.marginMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, paper_.marginMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, paper_.marginMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, paper_.marginMm, GTK_UNIT_MM);
    return setup;
  }

  void startPrinting() {
    // A failure may have answered while this call was waiting in the queue.
    if (answered_) return;
    operation_.reset(webkit_print_operation_new(view_));
    webkit_print_operation_set_page_setup(operation_, GObjectPtr<GtkPageSetup>(pageSetup()));
    g_signal_connect(operation_, "finished", G_CALLBACK(onFinished), this);
    g_signal_connect(operation_, "failed", G_CALLBACK(onFailed), this);
    if (pdfPath_) {
      GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
      gtk_print_settings_set_printer(settings, "Print to File");
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      gchar* uri = g_filename_to_uri(pdfPath_->c_str(), nullptr, nullptr);
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri ? uri : "");
      g_free(uri);
      webkit_print_operation_set_print_settings(operation_, settings);
      // Returns before the printing is done; the outcome arrives through the signals connected
      // above.
      webkit_print_operation_print(operation_);
      return;
    }
    WebKitPrintOperationResponse response = webkit_print_operation_run_dialog(operation_, parent_);
    // Only cancelling is answered here. If the user chose to print, the finished signal answers.
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) finish(false);
  }

  static void onFinished(WebKitPrintOperation*, gpointer self) {
    auto* job = static_cast<PrintJob*>(self);
    job->finish(!job->failed_);
  }

  static void onFailed(WebKitPrintOperation*, GError* error, gpointer self) {
    auto* job = static_cast<PrintJob*>(self);
    logWarn("printing failed: {}", error ? error->message : "unknown");
    // Only noted, because WebKit emits finished after failed; that handler turns the mark into the
    // answer false.
    job->failed_ = true;
  }

  // A copy, because a roll's height is overwritten with the measured length.
  Paper paper_;
  // Set means print to this file without asking; empty means show the dialog.
  std::optional<std::string> pdfPath_;
  std::function<void(bool)> done_;
  GtkWindow* parent_;
  GtkWidget* offscreen_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GObjectPtr<WebKitPrintOperation> operation_;
  guint limit_ = 0;
  bool navigated_ = false;
  bool loaded_ = false;
  bool failed_ = false;
  bool answered_ = false;
};

} // namespace

DocumentPrinter::DocumentPrinter(WebKitWebContext* context, GtkWindow* parent)
    : context_(context), parent_(parent) {
}

// Returns at once and keeps no hold on the job, which owns itself until it has answered. Several
// documents can therefore be under way together, each with its own view and time limit.
void DocumentPrinter::print(std::string html, const Paper& paper,
                            std::optional<std::string> pdfPath,
                            std::function<void(bool printed)> done) {
  auto* job = new PrintJob(context_, parent_, paper, std::move(pdfPath), std::move(done));
  job->load(html);
}

} // namespace vx::platform::gtk
