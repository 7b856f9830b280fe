/*
 * Keeps the changes the backend refused and turns them into text for the merchant. The store reads
 * its list from storage on first use. A change to the list is made on a copy, which replaces the
 * one in memory only after storage has taken it, so a failed write leaves memory and storage as
 * they were. Listeners and the interface hear of it after that swap. The free functions use the
 * running interface's one store, take the account from the outbox, and build CSV or JSON from the
 * result.
 */
#include "ui/core/sync/rejected_changes.h"

#include "ui/core/sync/outbox.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/runtime/context.h"
#include "ui/runtime/invalidate.h"
#include "ui/runtime/log.h"

#include <fmt/format.h>
#include <set>

namespace vx::sync {

using nlohmann::json;

json RejectedChange::toJson() const {
  json j = json::object();
  j["entry"] = entry.toJson();
  j["reason"] = reason;
  j["rejected_at"] = rejectedAt;
  return j;
}

std::optional<RejectedChange> RejectedChange::fromJson(const json& value) {
  if (!value.is_object()) return std::nullopt;
  // An item whose entry is missing or unreadable yields nothing as a whole, and load() then skips
  // just that item.
  auto entry = QueueEntry::fromJson(value.value("entry", json()));
  if (!entry) return std::nullopt;
  RejectedChange c;
  c.entry = std::move(*entry);
  c.reason = textOf(value, "reason");
  c.rejectedAt = textOf(value, "rejected_at");
  return c;
}

RejectedChanges::RejectedChanges() : RejectedChanges(ui::use<storage::SyncStorage>()) {
}

void RejectedChanges::load() {
  // Set before the read, so a missing or malformed stored value counts as an empty list and is not
  // read again.
  if (loaded_) return;
  loaded_ = true;
  json stored = storage_->get(kKey);
  if (!stored.is_array()) return;
  for (const auto& item : stored) {
    if (auto c = RejectedChange::fromJson(item)) all_.push_back(std::move(*c));
  }
}

bool RejectedChanges::store(const std::vector<RejectedChange>& all) {
  json value = json::array();
  for (const auto& c : all)
    value.push_back(c.toJson());
  return storage_->set(kKey, value);
}

bool RejectedChanges::add(std::span<const RejectedChange> changes) {
  load();
  if (changes.empty()) return true;
  auto next = all_;
  for (const auto& c : changes) {
    auto it = std::find_if(next.begin(), next.end(),
                           [&](const RejectedChange& o) { return o.entry.id == c.entry.id; });
    // A known mutation id is overwritten in place and keeps its position: adding b again to a, b,
    // c gives a, new b, c. Since the search runs over the copy, this also holds for an id that
    // occurs twice in one call.
    if (it != next.end()) {
      *it = c;
    } else {
      next.push_back(c);
    }
  }
  if (!store(next)) return false;
  all_ = std::move(next);
  notify();
  return true;
}

std::vector<RejectedChange> RejectedChanges::list(const std::string& account) {
  load();
  if (account.empty()) return all_;
  std::vector<RejectedChange> mine;
  for (const auto& c : all_) {
    // Entries made without a session belong to no account and are shown to whoever is signed in:
    // of entries tagged A, empty and B, account A gets the first two.
    if (c.entry.account.empty() || c.entry.account == account) mine.push_back(c);
  }
  return mine;
}

std::size_t RejectedChanges::count(const std::string& account) {
  return list(account).size();
}

bool RejectedChanges::dismiss(std::span<const std::string> mutationIds) {
  load();
  std::set<std::string> gone(mutationIds.begin(), mutationIds.end());
  auto next = all_;
  std::erase_if(next, [&](const RejectedChange& c) { return gone.count(c.entry.id) > 0; });
  // When no id matched, the call succeeds without a write or a notification.
  if (next.size() == all_.size()) return true;
  if (!store(next)) return false;
  all_ = std::move(next);
  notify();
  return true;
}

ui::Subscription RejectedChanges::subscribe(std::function<void()> listener) {
  return changed_.connect(std::move(listener));
}

void RejectedChanges::notify() {
  // A failing listener must not keep the list from being stored or the others from hearing.
  changed_.emitGuarded([](const std::exception*) {});
  ui::notifyStateChanged();
}

RejectedChanges& rejectedChangesStore() {
  return ui::use<RejectedChanges>();
}

std::vector<RejectedChange> rejectedChanges() {
  return rejectedChangesStore().list(outbox().account());
}

bool dismissRejectedChanges(std::span<const std::string> mutationIds) {
  return rejectedChangesStore().dismiss(mutationIds);
}

std::string rejectedChangesText(std::size_t count) {
  if (count == 1) return "1 change was rejected by the server";
  return fmt::format("{} changes were rejected by the server", count);
}

namespace {

// The formula guard comes before the quoting, so the apostrophe ends up inside the quotes: =1,2
// first becomes '=1,2 and then "'=1,2".
std::string csvCell(std::string text, bool guardFormula = true) {
  // A cell beginning with one of these is run as a formula by spreadsheet programs.
  if (guardFormula && !text.empty() &&
      std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) {
    std::string guarded = "'"; // (not text.insert: g++ 12 warns falsely on it at -O2)
    guarded += text;
    text = std::move(guarded);
  }
  bool quote = text.find_first_of(",\"\n\r") != std::string::npos;
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) {
    // A quote inside a quoted cell is doubled, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Numbers bypass the formula guard: a total of -5 stays a number in the spreadsheet, where csvCell
// would make it the text '-5. Anything but a number gives an empty cell.
std::string numberCell(const json& value) {
  if (!value.is_number()) return "";
  return value.dump();
}

} // namespace

std::string exportRejectedChangesCsv(std::span<const RejectedChange> changes) {
  std::string out = "rejected_at,table,op,record_id,mutation_id,order_number,total,reason,row\n";
  for (const auto& c : changes) {
    const auto& row = c.entry.row;
    // The cells must follow the order of the header above. The total is looked up only in an
    // object because value() throws on other JSON types, and the row is dumped with invalid UTF-8
    // replaced, so one damaged text cannot stop the whole export.
    out += csvCell(c.rejectedAt) + "," + csvCell(c.entry.table) + "," + csvCell(c.entry.op) + "," +
           csvCell(c.entry.rowId()) + "," + csvCell(c.entry.id) + "," +
           csvCell(textOf(row, "order_number")) + "," +
           numberCell(row.is_object() ? row.value("total", json()) : json()) + "," +
           csvCell(c.reason) + "," +
           csvCell(row.dump(-1, ' ', false, json::error_handler_t::replace)) + "\n";
  }
  return out;
}

std::string exportRejectedChangesJson(std::span<const RejectedChange> changes) {
  json list = json::array();
  for (const auto& c : changes) {
    json item = json::object();
    item["rejected_at"] = c.rejectedAt;
    item["reason"] = c.reason;
    item["mutation_id"] = c.entry.id;
    item["table"] = c.entry.table;
    item["op"] = c.entry.op;
    item["row"] = c.entry.row;
    item["client_time"] = c.entry.clientTime;
    list.push_back(std::move(item));
  }
  return list.dump(2, ' ', false, json::error_handler_t::replace);
}

std::string exportRejectedChangesCsv() {
  auto list = rejectedChanges();
  return exportRejectedChangesCsv(list);
}

std::string exportRejectedChangesJson() {
  auto list = rejectedChanges();
  return exportRejectedChangesJson(list);
}

} // namespace vx::sync
