#pragma once

#include "ui/core/sync/row_map.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vx::pos {

// Customer rows whose display name, email or phone contains the query (without regard to case),
// sorted by display name, at most `limit`.
std::vector<sync::RowPtr> matchingCustomers(const std::vector<sync::RowPtr>& rows,
                                            std::string_view query, std::size_t limit);

// The new-customer form's fields as the picker fills them from its search text: text holding
// "@" is the email; "+" or a digit followed by digits, spaces, brackets or hyphens, 7 characters
// or more, is the phone; anything else gives the first word as first name, the rest as last name.
struct CustomerDraft {
  std::string firstName;
  std::string lastName;
  std::string email;
  std::string phone;
  std::string kraPin;

  bool operator==(const CustomerDraft&) const = default;
};
CustomerDraft draftFromSearch(std::string_view search);

// The first problem of a draft, in the form's order, or "" when it can be saved.
std::string draftProblem(const CustomerDraft& draft);

// The record sent to the backend (and to the offline writer): first_name, last_name, email, and
// phone and kra_pin when not empty.
nlohmann::json customerRecordOf(const CustomerDraft& draft);

// The new customer's id in the backend's answer: `_id` of `customer`, else of `buyer`, else `_id`.
std::string createdCustomerId(const nlohmann::json& body);

} // namespace vx::pos
