/*
 * Takes a record through the rules of its collection on the way to the store. writeRecord builds
 * the full record, merged or replaced, and prepare checks and completes it in place; a returned
 * text refuses the write before the record is saved. Once it is saved, afterWrite applies what the
 * change means for other records, comparing the saved record with the one from before.
 */
#include "sandbox/record_rules.h"

#include "sandbox/core.h"
#include "sandbox/http_util.h"
#include "sandbox/ids.h"
#include "sandbox/order_book.h"

#include <cctype>
#include <regex>

namespace vx::sandbox {
namespace {

using Problem = std::optional<std::string>;

bool blank(const json& doc, const char* key) {
  return trimmed(textField(doc, key)).empty();
}

// A value of another JSON type, such as the string "5", gives the fallback instead of a throw.
// Callers pick one that suits their check: prepareOrder uses -1 so that a missing price is
// refused.
double numberOr(const json& object, const char* key, double fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

std::string upperCase(std::string text) {
  // std::toupper is undefined for negative values, which bytes above 127 are where char is signed,
  // hence the cast.
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Accepts capitals only, so the caller has to upper-case the text first.
bool isKraPin(const std::string& pin) {
  static const std::regex form("^[AP][0-9]{9}[A-Z]$");
  return std::regex_match(pin, form);
}

// Works on p in place, so a refusal can leave it half completed. That does no harm because
// writeRecord then drops the record.
Problem prepareProduct(Core& core, json& p) {
  if (blank(p, "title")) return "Title is required";
  p["title"] = trimmed(textField(p, "title"));
  if (p.contains("price") && (!p["price"].is_number() || p["price"].get<double>() < 0))
    return "Price must be a number of at least 0";
  if (!p.contains("status")) p["status"] = "active";
  if (!p.contains("currency")) p["currency"] = "KES";
  if (auto images = p.find("images");
      images != p.end() && images->is_array() && !images->empty() && !p.contains("thumbnail"))
    p["thumbnail"] = (*images)[0];

  // Variants take precedence over inventory_locations, and either one replaces a stock the caller
  // sent. With neither list filled, the stock stays as it came.
  auto variants = p.find("variants");
  if (variants != p.end() && variants->is_array() && !variants->empty()) {
    double total = 0;
    for (auto& v : *variants) {
      if (!v.is_object()) return "Each variant must be an object";
      std::string id = textField(v, "_id");
      // An id of 24 zeros counts as no id, so the variant gets a new one just as with a malformed
      // id.
      if (!isRecordId(id) || id == std::string(24, '0')) v["_id"] = newRecordId(core.now());
      if (!v.contains("is_active")) v["is_active"] = true;
      // value() gives null for a missing key, so v["options"] is only reached when it is an object
      // and is never added by accident. Options {"Color": "Red", "Size": "M"} give the name "Red /
      // M".
      if (blank(v, "name") && v.value("options", json()).is_object()) {
        std::string name;
        for (const auto& [key, value] : v["options"].items()) {
          if (!value.is_string()) continue;
          name += (name.empty() ? "" : " / ") + value.get<std::string>();
        }
        v["name"] = name;
      }
      if (!v.contains("stock")) v["stock"] = 0;
      total += numberOr(v, "stock", 0);
    }
    // The sum is a double, so variants with 3 and 4 in stock are saved as 7.0, not as an integer.
    p["stock"] = total;
  } else if (auto rows = p.find("inventory_locations");
             rows != p.end() && rows->is_array() && !rows->empty()) {
    double total = 0;
    // A malformed row adds 0, whereas a malformed variant refuses the whole write.
    for (const auto& row : *rows)
      total += row.is_object() ? numberOr(row, "available", 0) : 0;
    p["stock"] = total;
  }
  return std::nullopt;
}

Problem prepareOrder(Core& core, const std::string& sellerId, json& order, const json* before) {
  const json& items = order.value("items", json());
  if (!items.is_array() || items.empty()) return "An order needs at least one item";
  for (const auto& item : items) {
    // is_object comes first because value() throws on anything else. A price of 0 passes, but a
    // quantity that is 0, missing or not a number is refused.
    if (!item.is_object() || !item.value("price", json()).is_number() ||
        numberOr(item, "price", -1) < 0 || numberOr(item, "quantity", 0) <= 0)
      return "Each item needs a price and a quantity above 0";
  }
  if (order.contains("total") && !order["total"].is_number()) return "The total must be a number";
  // completeNewOrder runs only when no order is stored under this id, so a later edit does not
  // complete it a second time.
  if (before) {
    notePaymentChange(order, before);
  } else {
    completeNewOrder(core, sellerId, order);
  }
  return std::nullopt;
}

Problem prepareCustomer(json& c) {
  if (c.contains("email")) c["email"] = lowerCase(trimmed(textField(c, "email")));
  if (blank(c, "first_name") && blank(c, "last_name") && blank(c, "name") && blank(c, "email") &&
      blank(c, "phone"))
    return "A customer needs a name, an email address or a phone number";
  std::string pin = upperCase(trimmed(textField(c, "kra_pin")));
  // An empty PIN is accepted, which lets a caller clear a stored one. Otherwise the trimmed,
  // upper-cased form is checked and kept.
  if (!pin.empty() && !isKraPin(pin)) return "KRA PIN looks wrong - expected e.g. P051234567X";
  if (c.contains("kra_pin")) c["kra_pin"] = pin;
  return std::nullopt;
}

Problem prepareVoucher(Core& core, const std::string& sellerId, json& v) {
  static const std::regex form("^[A-Z0-9-]{3,32}$");
  std::string code = upperCase(trimmed(textField(v, "code")));
  if (!std::regex_match(code, form)) return "Code must be 3 to 32 letters, digits or dashes";
  // The record's own id is skipped so that an update can keep its code. Stored codes are
  // upper-cased too, so save10 and SAVE10 clash within one seller.
  for (const auto& other : core.store->list("vouchers", sellerId)) {
    if (textField(other, "_id") != textField(v, "_id") &&
        upperCase(textField(other, "code")) == code)
      return "A voucher with this code already exists";
  }
  v["code"] = code;
  if (!v.contains("used_count")) v["used_count"] = 0;
  if (!v.contains("is_active")) v["is_active"] = true;
  // A limit that is missing, not a number or below 1 becomes 1.
  if (numberOr(v, "per_customer", 0) < 1) v["per_customer"] = 1;
  return std::nullopt;
}

Problem prepareLocation(Core& core, const std::string& sellerId, json& location) {
  if (blank(location, "name")) return "Location name is required";
  location["name"] = trimmed(textField(location, "name"));
  if (!location.contains("active")) location["active"] = true;
  bool others = false;
  // Looks for a location other than this one. A seller's sole location therefore becomes the
  // default again on each write, even if the caller switched that off.
  for (const auto& l : core.store->list("locations", sellerId))
    others = others || textField(l, "_id") != textField(location, "_id");
  if (!others) location["default"] = true; // the first location is the primary one
  return std::nullopt;
}

// Collections without a rule here are accepted as they come.
Problem prepare(Core& core, const std::string& collection, const std::string& sellerId, json& doc,
                const json* before) {
  if (collection == "products") return prepareProduct(core, doc);
  if (collection == "orders") return prepareOrder(core, sellerId, doc, before);
  if (collection == "customers") return prepareCustomer(doc);
  if (collection == "vouchers") return prepareVoucher(core, sellerId, doc);
  if (collection == "locations") return prepareLocation(core, sellerId, doc);
  if (collection == "suppliers" && blank(doc, "company")) return "Company name is required";
  if (collection == "segments" && blank(doc, "name")) return "Segment name is required";
  if (collection == "collections" && blank(doc, "title")) return "Title is required";
  return std::nullopt;
}

void afterWrite(Core& core, const std::string& collection, const std::string& sellerId,
                const json& doc, const json* before) {
  if (collection == "orders") orderWritten(core, sellerId, doc, before);
  if (collection == "locations" && doc.value("default", false)) {
    // One primary location: choosing a new one releases the old.
    for (auto other : core.store->list("locations", sellerId)) {
      if (textField(other, "_id") != textField(doc, "_id") && other.value("default", false)) {
        other["default"] = false;
        // Saves directly instead of through writeRecord, so the released location is not prepared
        // again and afterWrite does not call itself.
        core.save("locations", sellerId, other);
      }
    }
  }
}

} // namespace

WriteResult writeRecord(Core& core, const std::string& collection, const std::string& sellerId,
                        json doc, bool merge) {
  // Throws when _id is missing or not a string, so callers must set it first.
  std::string id = doc.at("_id").get<std::string>();
  auto before = core.store->get(collection, sellerId, id);
  if (before) {
    // Merging is shallow: a nested object or list in doc replaces the stored one whole, and a null
    // is kept as a value. Without merge, stored fields that doc leaves out are lost, apart from
    // created_at.
    json next = merge ? *before : doc;
    if (merge) {
      for (auto& [key, value] : doc.items())
        next[key] = value;
    }
    // The record's identity and birth stay the backend's.
    next["_id"] = id;
    if (before->contains("created_at")) next["created_at"] = (*before)["created_at"];
    doc = std::move(next);
  }
  // The rules see the merged record, so a partial update may leave out required fields that are
  // already stored.
  if (auto problem = prepare(core, collection, sellerId, doc, before ? &*before : nullptr))
    return {std::nullopt, *problem, false};
  json saved = core.save(collection, sellerId, std::move(doc));
  // Uses saved because doc has been moved from.
  afterWrite(core, collection, sellerId, saved, before ? &*before : nullptr);
  return {saved, {}, !before};
}

} // namespace vx::sandbox
