#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace vx::shell {

// Who is signed in, as the bars show it. For a staff member the person is the staff record,
// for the owner the seller record; the business is always the seller record.
struct Identity {
  std::string storeName;       // `store_name`, else the owner's first name + "'s Store"
  std::string businessInitial; // of the store name, else of the first name, else "R"
  std::string logoUrl;         // the business's logo, "" for none
  std::string personName;      // first and last name
  std::string personInitial;   // of the first name, else "U"
  std::string email;
  std::string avatarUrl; // "" for none
};

Identity identityOf(const nlohmann::json& seller, const nlohmann::json& staff);
// From the session store.
Identity currentIdentity();

} // namespace vx::shell
