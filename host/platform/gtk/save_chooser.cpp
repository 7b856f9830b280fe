/*
 * Asks where a file should go and writes files, in both cases answering through a callback on a
 * later turn of the main loop. The callback moves to the heap, travels through GTK or GLib as user
 * data, and is taken back by a unique_ptr in the completion, so it runs once and is then freed.
 * The scripted chooser follows the same timing with queued answers, so callers see no difference
 * in order.
 */
#include "host/platform/gtk/save_chooser.h"

#include "host/platform/gtk/gobject_ptr.h"
#include "ui/runtime/log.h"

#include <gtk/gtk.h>

namespace vx::platform::gtk {

namespace {

class NativeSaveChooser final : public SaveLocationChooser {
public:
  // Returns while the dialog is still open. The response handler uses nothing of this object, so
  // the chooser itself may be destroyed before the person answers.
  void choose(GtkWindow* parent, const std::string& suggestedName, Done done) override {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Save", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    // The lookup can give null, and a configured folder may no longer exist; in both cases the
    // dialog picks its own starting folder.
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
      if (g_file_test(downloads, G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(files, downloads);
    }
    gtk_file_chooser_set_current_name(files, suggestedName.c_str());
    auto* pending = new Done(std::move(done));
    g_signal_connect(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
          std::unique_ptr<Done> done(static_cast<Done*>(data));
          GObjectPtr<GtkNativeDialog> created(dialog); // the reference taken at creation
          std::optional<std::string> path;
          // Cancelling or closing the dialog gives another response, which leaves the path empty.
          if (response == GTK_RESPONSE_ACCEPT) {
            if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
              path = name;
              g_free(name);
            }
          }
          // The dialog is released before the caller's code runs.
          created.reset();
          (*done)(std::move(path));
        }),
        pending);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }
};

// Carried through the asynchronous write; it owns one reference to the bytes, dropped in the
// completion.
struct Write {
  GBytes* bytes;
  std::function<void(bool)> done;
};

} // namespace

std::unique_ptr<SaveLocationChooser> nativeSaveChooser() {
  return std::make_unique<NativeSaveChooser>();
}

void ScriptedSaveChooser::choose(GtkWindow*, const std::string& suggestedName, Done done) {
  lastName_ = suggestedName;
  std::optional<std::string> answer;
  if (!answers_.empty()) {
    answer = std::move(answers_.front());
    answers_.pop_front();
  }
  // Answered on a later turn, as a dialog would be.
  auto* pending =
      new std::pair<Done, std::optional<std::string>>(std::move(done), std::move(answer));
  g_idle_add(
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::pair<Done, std::optional<std::string>>> p(
            static_cast<std::pair<Done, std::optional<std::string>>*>(data));
        p->first(std::move(p->second));
        return G_SOURCE_REMOVE;
      },
      pending);
}

void writeFileAsync(const std::string& path, std::string bytes, std::function<void(bool)> done) {
  auto* holder = new std::string(std::move(bytes));
  // The buffer points into the heap string instead of copying it, and deletes it with the last
  // reference.
  GBytes* data = g_bytes_new_with_free_func(
      holder->data(), holder->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
      holder);
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  auto* write = new Write{data, std::move(done)};
  // No etag is given, so a file changed meanwhile is still replaced, and FALSE means no backup.
  // The flag replaces the destination as if it had not existed, so the old file's metadata is not
  // carried over.
  g_file_replace_contents_bytes_async(
      file, data, nullptr, FALSE, G_FILE_CREATE_REPLACE_DESTINATION, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer p) {
        std::unique_ptr<Write> write(static_cast<Write*>(p));
        GError* error = nullptr;
        bool ok = g_file_replace_contents_finish(G_FILE(source), result, nullptr, &error);
        if (!ok) {
          logWarn("could not save the file: {}", error ? error->message : "unknown");
          g_clear_error(&error);
        }
        g_bytes_unref(write->bytes);
        write->done(ok);
      },
      write);
}

} // namespace vx::platform::gtk
