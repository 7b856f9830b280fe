#pragma once

#include "ui/core/api/result.h"
// The merchant's saved document templates, cached from the backend for the order printer, the
// order screen and the till's receipt fallback.

#include "ui/printing/documents/template_kinds.h"
#include "ui/runtime/context.h"
#include "ui/runtime/store.h"
#include "ui/runtime/task.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::documents {

struct PrintTemplatesState {
  // Saved templates as the backend gives them: `_id`, `type` (backend type), `name`,
  // `settings`, `is_default`, `updated_at`.
  std::vector<nlohmann::json> templates;
  bool isLoading = false;
  bool hasFetched = false;
  std::optional<std::string> error;

  bool operator==(const PrintTemplatesState&) const = default;
};

class PrintTemplatesStore : public ui::Store<PrintTemplatesState> {
public:
  // Lists the templates (of one backend type when given). A failure sets `error` to the
  // backend's `error` text, else "Failed to load templates", and keeps the list. When fetches
  // overlap, the one started last decides the list.
  ui::Task<void> fetch(std::optional<std::string> type = std::nullopt);

  // Operations that fail resolve with the backend's error and change nothing here; the screens
  // show their own message with it.

  // Creates the template and puts the answer first; a new default takes the mark from the
  // other templates of its type. Answers the created template.
  ui::Task<api::Result<nlohmann::json>> create(nlohmann::json record);
  // Saves the changed fields and merges them into the cached template; marking it default
  // takes the mark from the other templates of its type.
  ui::Task<api::Result<void>> update(std::string id, nlohmann::json changes);
  ui::Task<api::Result<void>> remove(std::string id);
  ui::Task<api::Result<void>> setDefault(std::string id);

  std::optional<nlohmann::json> getById(std::string_view id) const;
  std::vector<nlohmann::json> getByType(std::string_view backendType) const;
  // The template of that type marked default, else the first of that type.
  std::optional<nlohmann::json> getDefault(std::string_view backendType) const;
  // The template a kind prints with: getDefault of the kind's backend type (nullopt: use the
  // built-in kind).
  std::optional<nlohmann::json> templateFor(TemplateKind kind) const;

private:
  std::uint64_t fetchGeneration_ = 0;
};

inline PrintTemplatesStore& usePrintTemplatesStore() {
  return ui::use<PrintTemplatesStore>();
}

} // namespace vx::documents
