/*
 * Turns typed text into customer matches, and a new-customer draft into the record to send. A
 * search runs over the synced rows, and the same text can also seed a draft, which is then
 * checked, built into JSON, and matched with an id read from the answer. The functions share no
 * state. The check and the record each trim and normalize the draft for themselves, so the two
 * must stay in step.
 */
#include "ui/screens/pos/customer_search.h"

#include "ui/screens/pos/catalogue.h"

#include <algorithm>
#include <cctype>

namespace vx::pos {

using nlohmann::json;

std::vector<sync::RowPtr> matchingCustomers(const std::vector<sync::RowPtr>& rows,
                                            std::string_view query, std::size_t limit) {
  // A blank query skips the filter below, so every object row is a hit.
  const std::string needle = lowered(trimmed(query));
  std::vector<std::pair<std::string, sync::RowPtr>> hits;
  for (const auto& row : rows) {
    if (!row || !row->is_object()) continue;
    const records::Customer customer = records::Customer::decode(*row);
    std::string name = customer.displayName();
    if (!needle.empty()) {
      const bool hit = lowered(name).find(needle) != std::string::npos ||
                       lowered(customer.email).find(needle) != std::string::npos ||
                       lowered(customer.phone).find(needle) != std::string::npos;
      if (!hit) continue;
    }
    hits.emplace_back(lowered(name), row);
  }
  // Sorting comes before the cut, so `limit` keeps the first names in order. Rows with equal names
  // stay in table order.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<sync::RowPtr> out;
  for (std::size_t i = 0; i < hits.size() && i < limit; ++i)
    out.push_back(hits[i].second);
  return out;
}

CustomerDraft draftFromSearch(std::string_view search) {
  CustomerDraft d;
  const std::string text = trimmed(search);
  if (text.empty()) return d;
  if (text.find('@') != std::string::npos) {
    d.email = text;
    return d;
  }
  const bool phoneStart = text[0] == '+' || std::isdigit(static_cast<unsigned char>(text[0]));
  const bool phoneRest = std::all_of(text.begin() + 1, text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '(' || c == ')' ||
           c == '-';
  });
  // "0712345" has 7 characters and becomes the phone; "071234" has 6 and falls through to the
  // first name.
  if (phoneStart && phoneRest && text.size() >= 7) {
    d.phone = text;
    return d;
  }
  // Without a space `find` gives npos and the whole text is the first name. "Mary Ann Otieno"
  // gives "Mary" and "Ann Otieno".
  const auto space = text.find(' ');
  d.firstName = text.substr(0, space);
  if (space != std::string::npos) d.lastName = trimmed(text.substr(space + 1));
  return d;
}

std::string draftProblem(const CustomerDraft& d) {
  if (trimmed(d.firstName).empty()) return "First name is required";
  const std::string email = lowered(trimmed(d.email));
  if (email.empty() || email.find('@') == std::string::npos) return "A valid email is required";
  const std::string pin = normalizeKraPin(d.kraPin);
  // The PIN is optional, so an empty one passes.
  if (!pin.empty() && !isValidKraPin(pin)) return "KRA PIN looks wrong - expected e.g. P051234567X";
  return {};
}

json customerRecordOf(const CustomerDraft& d) {
  json r = {{"first_name", trimmed(d.firstName)},
            {"last_name", trimmed(d.lastName)},
            {"email", lowered(trimmed(d.email))}};
  const std::string phone = trimmed(d.phone);
  if (!phone.empty()) r["phone"] = phone;
  const std::string pin = normalizeKraPin(d.kraPin);
  if (!pin.empty()) r["kra_pin"] = pin;
  return r;
}

std::string createdCustomerId(const json& body) {
  if (!body.is_object()) return {};
  for (const char* wrapper : {"customer", "buyer"}) {
    auto it = body.find(wrapper);
    if (it != body.end() && it->is_object()) {
      std::string id = displayTextOf(*it, "_id");
      // A wrapper without an id does not end the search; the next one is tried.
      if (!id.empty()) return id;
    }
  }
  return displayTextOf(body, "_id");
}

} // namespace vx::pos
