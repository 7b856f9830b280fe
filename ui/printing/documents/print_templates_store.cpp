/*
 * Keeps a cached list of template records in step with the backend. Writes go to the backend first
 * and touch the cache after it reports success, while lookups read the cache alone and answer
 * copies. Records stay raw JSON, so small readers turn a missing or mistyped field into an empty
 * string or false. Create and update also clear the default mark on other cached templates of the
 * same type.
 */
#include "ui/printing/documents/print_templates_store.h"

#include "ui/core/api/api.h"

#include <exception>

namespace vx::documents {

using nlohmann::json;

namespace {

std::string idOf(const json& record) {
  auto it = record.is_object() ? record.find("_id") : record.end();
  return record.is_object() && it != record.end() && it->is_string() ? it->get<std::string>()
                                                                     : std::string();
}

std::string typeOf(const json& record) {
  if (!record.is_object()) return {};
  auto it = record.find("type");
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool isDefault(const json& record) {
  if (!record.is_object()) return false;
  auto it = record.find("is_default");
  // Only a JSON true counts; 1 or "true" reads as not default.
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

// The created record: the answer itself, or the record it holds under `template`.
json createdRecord(const json& answer) {
  if (answer.is_object()) {
    auto it = answer.find("template");
    if (it != answer.end() && it->is_object()) return *it;
  }
  return answer;
}

// Only one template of a type carries the default mark: the one with this id.
void clearOtherDefaults(std::vector<json>& templates, const std::string& type,
                        const std::string& keepId) {
  for (auto& t : templates) {
    if (typeOf(t) == type && idOf(t) != keepId && isDefault(t)) t["is_default"] = false;
  }
}

std::string fetchErrorText(const api::Error& error) {
  return error.bodyText("error").value_or("Failed to load templates");
}

json defaultMark() {
  // Both pairs of braces matter: they build the object {"is_default": true}, where a single pair
  // would build a two-element array.
  return json{{"is_default", true}};
}

} // namespace

ui::Task<void> PrintTemplatesStore::fetch(std::optional<std::string> type) {
  // Each call takes its own number before it waits. If a second fetch starts while number 1 is
  // waiting, the counter becomes 2, so the first answer finds 1 != 2 and is dropped, error or not;
  // loading then stays on until the second one ends.
  std::uint64_t generation = ++fetchGeneration_;
  set([](PrintTemplatesState& s) {
    s.isLoading = true;
    s.error.reset();
  });
  auto answer = co_await api::printTemplateAPI::list(type);
  if (generation != fetchGeneration_) co_return; // a later fetch decides
  if (!answer) {
    std::string message = fetchErrorText(answer.error());
    set([&](PrintTemplatesState& s) {
      s.error = message;
      s.isLoading = false;
    });
    co_return;
  }
  std::vector<json> templates;
  json& list = *answer;
  if (list.is_array()) {
    for (auto& t : list) {
      // Entries that are not objects are dropped here, so a fetched list holds objects only.
      if (t.is_object()) templates.push_back(std::move(t));
    }
  }
  set([&](PrintTemplatesState& s) {
    s.templates = std::move(templates);
    // Set on success alone: after a failed first fetch it is still false, which tells "never
    // loaded" from "loaded and empty".
    s.hasFetched = true;
    s.isLoading = false;
  });
}

ui::Task<api::Result<json>> PrintTemplatesStore::create(json record) {
  auto answer = co_await api::printTemplateAPI::create(record);
  if (!answer) co_return answer.error();
  json created = createdRecord(*answer);
  // An answer that is not an object falls back to the record that was sent, which then enters the
  // cache as it was given.
  if (!created.is_object()) created = record;
  set([&](PrintTemplatesState& s) {
    if (isDefault(created)) clearOtherDefaults(s.templates, typeOf(created), idOf(created));
    s.templates.insert(s.templates.begin(), created);
  });
  co_return created;
}

ui::Task<api::Result<void>> PrintTemplatesStore::update(std::string id, json changes) {
  auto saved = co_await api::printTemplateAPI::update(id, changes);
  if (!saved) co_return saved;
  set([&](PrintTemplatesState& s) {
    std::string type;
    for (auto& t : s.templates) {
      if (idOf(t) != id) continue;
      if (changes.is_object()) {
        // The merge is one level deep: a changed `settings` replaces the whole old `settings`,
        // while keys not named in the changes stay.
        for (auto it = changes.begin(); it != changes.end(); ++it)
          t[it.key()] = it.value();
      }
      // Read after the merge, so a change of type clears the marks of the new type. It stays empty
      // when the id is not cached, and then no mark is touched.
      type = typeOf(t);
    }
    if (isDefault(changes) && !type.empty()) clearOtherDefaults(s.templates, type, id);
  });
  co_return saved;
}

ui::Task<api::Result<void>> PrintTemplatesStore::remove(std::string id) {
  auto removed = co_await api::printTemplateAPI::delete_(id);
  if (!removed) co_return removed;
  set([&](PrintTemplatesState& s) {
    std::erase_if(s.templates, [&](const json& t) { return idOf(t) == id; });
  });
  co_return removed;
}

ui::Task<api::Result<void>> PrintTemplatesStore::setDefault(std::string id) {
  json changes = defaultMark();
  co_return co_await update(std::move(id), std::move(changes));
}

std::optional<json> PrintTemplatesStore::getById(std::string_view id) const {
  for (const auto& t : state().templates) {
    if (idOf(t) == id) return t;
  }
  return std::nullopt;
}

std::vector<json> PrintTemplatesStore::getByType(std::string_view backendType) const {
  std::vector<json> out;
  for (const auto& t : state().templates) {
    if (typeOf(t) == backendType) out.push_back(t);
  }
  return out;
}

std::optional<json> PrintTemplatesStore::getDefault(std::string_view backendType) const {
  const json* first = nullptr;
  for (const auto& t : state().templates) {
    if (typeOf(t) != backendType) continue;
    if (isDefault(t)) return t;
    // Remembers the first match but keeps looking, since a marked template further on wins over
    // it.
    if (!first) first = &t;
  }
  if (first) return *first;
  return std::nullopt;
}

std::optional<json> PrintTemplatesStore::templateFor(TemplateKind kind) const {
  return getDefault(BACKEND_TYPE(kind));
}

} // namespace vx::documents
