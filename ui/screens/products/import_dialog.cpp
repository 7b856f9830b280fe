/*
 * Lets the user save a sample CSV, pick a file and pass its text to the import store. Drop and
 * file input both lead to choose(), which checks the file and keeps it in file_ or sets error_.
 * proceed() then loads the store and closes with true. render() draws from those two fields.
 */
#include "ui/screens/products/import_dialog.h"

#include "ui/runtime/app.h"
#include "ui/runtime/record_text.h"
#include "ui/screens/products/product_csv.h"
#include "ui/screens/products/product_import_store.h"

#include <cctype>

namespace vx::products {

using namespace html;

// Either test is enough: "data.txt" sent as "text/csv" passes. The length check keeps size() - 4
// from wrapping round on names shorter than four characters.
bool isCsvFile(const std::string& name, const std::string& type) {
  const std::string lower = lowered(name);
  return (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".csv") == 0) ||
         type == "text/csv";
}

void ImportDialog::choose(const ui::PageFile& f) {
  // A refused file only sets the error; file_ is replaced at the very end, so an earlier good
  // choice stays usable.
  error_.clear();
  if (!isCsvFile(f.name, f.type)) {
    error_ = "Choose a CSV file (.csv).";
    return;
  }
  // Over 10 MiB is refused outright. A file the page flagged as too large but within that limit
  // goes on and is marked unreadable below.
  if (f.tooLarge && f.size > kMaxCsvBytes) {
    error_ = "This file is too large to import.";
    return;
  }
  Chosen c;
  c.name = f.name;
  c.type = f.type;
  c.size = f.size;
  c.bytes = f.bytes;
  // Fewer bytes than the reported size means a partial read, such as 3000 bytes of 5000; proceed()
  // refuses it rather than import part of the rows.
  c.unreadable = f.tooLarge || static_cast<std::int64_t>(f.bytes.size()) != f.size;
  file_ = std::move(c);
}

ui::Task<void> ImportDialog::downloadSample() {
  ui::SaveOutcome outcome =
      co_await ui::App::current().effects().saveFile(kSampleFileName, kCsvMime, sampleImportCsv());
  // Other outcomes leave error_ untouched; only a failed save is reported.
  if (outcome == ui::SaveOutcome::Failed) error_ = "The sample could not be saved.";
}

void ImportDialog::proceed() {
  if (!file_) return;
  // The page could not read the whole file: keep it chosen and say so.
  if (file_->unreadable) {
    error_ = "The file could not be read. Choose it again.";
    return;
  }
  // The store is loaded before closing, so the text is already there when the opener receives
  // true.
  useProductImportStore().loadCSV(file_->bytes, file_->name);
  close(true);
}

Node ImportDialog::render() {
  Node area = label(
      cls("pf-dropzone column center gap-sm"), forId("import-file"), onDrop([this](const Event& e) {
        // When several files are dropped only the first is taken, as with the input below.
        if (!e.files.empty()) choose(e.files.front());
      }),
      iconNode("cloud-upload-outline", "icon-xl muted"),
      file_ ? div(cls("column center gap-2xs"), span(cls("semibold"), file_->name),
                  span(cls("muted"), fileSizeText(file_->size)))
            : span(cls("muted"), "Drop a CSV file here, or click to choose one"),
      input(id("import-file"), cls("sr-only"), type("file"), attr("accept", ".csv,text/csv"),
            ariaLabel("CSV file"), maxBytes(kMaxCsvBytes), onFiles([this](const Event& e) {
              if (!e.files.empty()) choose(e.files.front());
            })));
  // Close and Cancel call close() without an answer, so true comes only from proceed().
  return div(cls("dialog pf-import-dialog column gap-md"), role("dialog"),
             attr("aria-modal", "true"), ariaLabel("Import products"),
             div(cls("row between"), h2(cls("dialog-title"), "Import products"),
                 button(cls("btn btn-ghost btn-icon"), ariaLabel("Close"), iconNode("close"),
                        onClick([this] { close(); }))),
             p(cls("dialog-message"),
               "Import products from a CSV file. Download the sample CSV to see the required "
               "format, fill in your products, then upload the file."),
             button(cls("btn btn-secondary btn-sm pf-self-start"), iconNode("download-outline"),
                    "Download sample CSV", onClick([this] { spawn(downloadSample()); })),
             std::move(area),
             p(cls("hint"), "Supported format: CSV. Maximum 1,000 products per import."),
             when(!error_.empty(), p(cls("field-error"), role("alert"), error_)),
             div(cls("dialog-actions"),
                 button(cls("btn btn-secondary"), "Cancel", onClick([this] { close(); })),
                 button(cls("btn btn-primary"), disabled(!file_), "Continue",
                        onClick([this] { proceed(); }))));
}

} // namespace vx::products
