/*
 * Turns the seller and staff records into the names, initials and image URLs the bars show.
 * currentIdentity picks the records from the session state and identityOf does the rest without
 * touching any store. Each field falls back step by step, so the store name and both initials are
 * never empty.
 */
#include "ui/screens/shell/identity.h"

#include "ui/core/session/auth_store.h"
#include "ui/runtime/record_text.h"

#include <cctype>

namespace vx::shell {

using nlohmann::json;

namespace {

// The first character, upper-cased when it is a plain letter (a whole UTF-8 sequence
// otherwise).
std::string initialOf(const std::string& text) {
  std::string t = trimmed(text);
  if (t.empty()) return {};
  unsigned char c = static_cast<unsigned char>(t[0]);
  if (c < 0x80) return std::string(1, static_cast<char>(std::toupper(c)));
  // The lead byte gives the length of the UTF-8 sequence: "É" starts with 0xC3, and 0xC3 >> 5 is
  // 6, so two bytes are taken. Cutting after one byte would leave invalid text.
  std::size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
  return t.substr(0, std::min(len, t.size()));
}

// An image field: a URL text, or an object holding `url`.
std::string imageOf(const json& o, const char* key) {
  if (!o.is_object()) return {};
  auto it = o.find(key);
  if (it == o.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_object()) return textOf(*it, "url");
  return {};
}

} // namespace

Identity identityOf(const json& seller, const json& staff) {
  Identity id;
  const std::string ownerFirst = trimmed(textOf(seller, "first_name"));
  const std::string storeName = trimmed(textOf(seller, "store_name"));
  id.storeName = !storeName.empty()    ? storeName
                 : !ownerFirst.empty() ? ownerFirst + "'s Store"
                                       : std::string("My Store");
  // Starts from the raw store name, not from `id.storeName`, so a seller with neither name gets
  // "R" and not the "M" of "My Store".
  id.businessInitial = initialOf(storeName);
  if (id.businessInitial.empty()) id.businessInitial = initialOf(ownerFirst);
  if (id.businessInitial.empty()) id.businessInitial = "R";
  id.logoUrl = imageOf(seller, "logo");

  // A null `staff` is not an object, which is how the owner's case reaches the seller record.
  const json& person = staff.is_object() ? staff : seller;
  const std::string first = trimmed(textOf(person, "first_name"));
  // The outer trim removes the joining space when either name is missing.
  id.personName = trimmed(first + " " + trimmed(textOf(person, "last_name")));
  id.personInitial = initialOf(first);
  if (id.personInitial.empty()) id.personInitial = "U";
  id.email = textOf(person, "email");
  id.avatarUrl = imageOf(person, "avatar");
  if (id.avatarUrl.empty()) id.avatarUrl = imageOf(person, "profile_image");
  return id;
}

Identity currentIdentity() {
  const auto& s = session::useAuthStore().state();
  return identityOf(s.seller, s.isStaff ? s.staff : json());
}

} // namespace vx::shell
