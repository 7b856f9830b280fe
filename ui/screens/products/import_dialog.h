#pragma once

#include "ui/runtime/dialogs.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vx::products {

// "Import products": the sample CSV to download, one CSV file chosen or dropped, and
// "Continue", which hands its text to the import store and answers true (the tab then opens
// the import screen).
class ImportDialog final : public ui::Sheet<bool> {
public:
  html::Node render() override;

  static constexpr std::int64_t kMaxCsvBytes = 10 * 1024 * 1024;

private:
  void choose(const ui::PageFile& file);
  ui::Task<void> downloadSample();
  void proceed();

  struct Chosen {
    std::string name, type, bytes;
    std::int64_t size = 0;
    bool unreadable = false;
  };
  std::optional<Chosen> file_;
  std::string error_;
};

// Whether a dropped or chosen file counts as CSV: its name ends in ".csv" or its type is
// "text/csv".
bool isCsvFile(const std::string& name, const std::string& type);

} // namespace vx::products
