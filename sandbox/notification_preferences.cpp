// Notification preferences: which channels each kind of notification goes to, kept for each
// signed-in person (owner and staff alike), and the catalogue of notification kinds they choose
// among. The whole record is read and written at once; a record that does not fit is refused
// whole, so nothing half-written is ever stored.
#include "sandbox/core.h"
#include "sandbox/http_util.h"
#include "sandbox/routes.h"
#include "sandbox/session.h"
#include "sandbox/store.h"

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vx::sandbox {
namespace {

constexpr const char* kCollection = "notification_preferences";
constexpr std::array<std::string_view, 4> kChannels = {"inbox", "push", "email", "whatsapp"};
constexpr std::array<std::string_view, 4> kOrderSources = {"online", "pos", "manual", "invoice"};

// One row of the catalogue. The id is also the only kind of key that a person's event_channels may
// hold, since knownEvent looks it up in the same list.
struct EventKind {
  const char* id;
  const char* group;
  std::vector<const char*> channels; // on by default
  const char* title;
  const char* description;
};

// Built on the first call and kept for the life of the program. The order of the rows is the order
// in which catalogue() sends them.
const std::vector<EventKind>& eventKinds() {
  static const std::vector<EventKind> all = {
      {"order.created",
       "orders",
       {"inbox", "push", "whatsapp"},
       "New order",
       "A customer placed an order online, at the till or by invoice."},
      {"order.cancelled",
       "orders",
       {"inbox", "push"},
       "Order cancelled",
       "An order was cancelled by the customer or by staff."},
      {"payment.received",
       "payments",
       {"inbox", "push"},
       "Payment received",
       "An M-Pesa, card or cash payment was recorded."},
      {"payment.failed",
       "payments",
       {"inbox", "push", "email"},
       "Payment failed",
       "A customer's payment did not go through."},
      {"payout.sent",
       "payments",
       {"inbox", "email"},
       "Payout sent",
       "Your settlement was sent to your bank or M-Pesa account."},
      {"inventory.low_stock",
       "inventory",
       {"inbox", "email"},
       "Low stock",
       "A product fell to its low-stock alert level."},
      {"inventory.out_of_stock",
       "inventory",
       {"inbox", "push", "email"},
       "Out of stock",
       "A product sold out."},
      {"product.review", "products", {"inbox"}, "New review", "A customer reviewed a product."},
      {"customer.created",
       "customers",
       {"inbox"},
       "New customer",
       "A customer created an account in your store."},
      {"fulfillment.delivered",
       "fulfillment",
       {"inbox"},
       "Order delivered",
       "A courier marked an order as delivered."},
      {"system.daily_summary",
       "system",
       {"email", "whatsapp"},
       "Daily summary",
       "Yesterday's sales, orders and stock in one message."},
      {"account.security",
       "account",
       {"inbox", "email"},
       "Security alert",
       "A new sign-in or a change to your account's security."},
  };
  return all;
}

json catalogue() {
  json events = json::array();
  for (const auto& e : eventKinds()) {
    json channels = json::array();
    for (const char* c : e.channels)
      channels.push_back(c);
    // The texts sit under a language key, so a client reads title.en and not title itself.
    events.push_back({{"id", e.id},
                      {"group", e.group},
                      {"default_channels", channels},
                      {"title", {{"en", e.title}}},
                      {"description", {{"en", e.description}}}});
  }
  return {{"events", events}};
}

// What a person has before choosing anything.
json defaultPreferences() {
  // Also the base that preferencesOf lays stored fields over, so a key added here shows up for
  // people whose stored record lacks it. Empty maps mean that nothing has been chosen.
  return {{"language", "en"},
          {"defaults", json::object()},
          {"event_channels", json::object()},
          {"quiet_hours",
           {{"enabled", false},
            {"start", ""},
            {"end", ""},
            {"timezone", ""},
            {"allow_critical", true}}},
          {"new_order_whatsapp_sources", json::array({"online"})}};
}

template <std::size_t N> bool oneOf(const std::array<std::string_view, N>& list, const json& v) {
  // The type is tested first because get<std::string>() throws on a value that is not a text.
  return v.is_string() && std::find(list.begin(), list.end(), v.get<std::string>()) != list.end();
}

bool knownEvent(const std::string& id) {
  const auto& all = eventKinds();
  return std::any_of(all.begin(), all.end(), [&](const EventKind& e) { return id == e.id; });
}

// An empty text passes as "no time set"; merged() decides whether quiet hours can do without one.
bool timeOfDay(const json& v) {
  // Static, so the pattern is compiled once. "06:30" and "23:59" match; "6:30" and "24:00" do not.
  static const std::regex hhmm("^([01][0-9]|2[0-3]):[0-5][0-9]$");
  return v.is_string() &&
         (v.get<std::string>().empty() || std::regex_match(v.get<std::string>(), hhmm));
}

// A map from channel to on/off; nothing when anything in it is not that.
std::optional<json> channelMap(const json& v) {
  // {"push": false} passes and so does an empty object; {"sms": true} fails on the channel and
  // {"push": "yes"} on the value.
  if (!v.is_object()) return std::nullopt;
  for (const auto& [channel, on] : v.items()) {
    if (!oneOf(kChannels, json(channel)) || !on.is_boolean()) return std::nullopt;
  }
  return v;
}

// The stored form of what was sent, over the person's current record (fields not sent stay);
// else the reason it was refused.
std::variant<json, std::string> merged(json current, const json& body) {
  // current is this function's own copy, so a refusal further down drops the fields already
  // changed: {"language": "ar", "defaults": "all"} sets the language here, then returns a sentence
  // in place of the record.
  if (body.contains("language")) {
    const json& l = body["language"];
    // The refusals are built as std::string because a bare literal converts to json just as well,
    // which would leave the variant's alternative ambiguous.
    if (!l.is_string() || (l != "en" && l != "ar"))
      return std::string("language must be \"en\" or \"ar\"");
    current["language"] = l;
  }
  if (body.contains("defaults")) {
    auto d = channelMap(body["defaults"]);
    if (!d) return std::string("defaults must map inbox, push, email or whatsapp to true or false");
    current["defaults"] = *d;
  }
  if (body.contains("event_channels")) {
    const json& events = body["event_channels"];
    if (!events.is_object()) return std::string("event_channels must be an object");
    // Starts empty, so the map sent replaces the stored one: an event left out of it loses its
    // earlier choice.
    json kept = json::object();
    for (const auto& [id, channels] : events.items()) {
      if (!knownEvent(id)) return "unknown notification " + id;
      auto c = channelMap(channels);
      if (!c) return "event_channels." + id + " must map channels to true or false";
      if (!c->empty()) kept[id] = *c; // an empty choice is no choice
    }
    current["event_channels"] = kept;
  }
  if (body.contains("quiet_hours")) {
    const json& q = body["quiet_hours"];
    if (!q.is_object()) return std::string("quiet_hours must be an object");
    // Unlike the maps above, quiet hours are merged field by field: {"enabled": false} alone keeps
    // the stored start, end and timezone.
    json hours = current.value("quiet_hours", defaultPreferences()["quiet_hours"]);
    for (const char* flag : {"enabled", "allow_critical"}) {
      if (!q.contains(flag)) continue;
      if (!q[flag].is_boolean())
        return std::string("quiet_hours.") + flag + " must be true or false";
      hours[flag] = q[flag];
    }
    for (const char* time : {"start", "end"}) {
      if (!q.contains(time)) continue;
      if (!timeOfDay(q[time])) return std::string("quiet_hours.") + time + " must be a time HH:MM";
      hours[time] = q[time];
    }
    if (q.contains("timezone")) {
      if (!q["timezone"].is_string()) return std::string("quiet_hours.timezone must be a text");
      hours["timezone"] = q["timezone"];
    }
    // Tested on the merged hours, not on what was sent. Sending only {"enabled": true} works when
    // both times are already stored, and clearing one time while the hours are on is refused.
    if (hours.value("enabled", false) &&
        (hours.value("start", "").empty() || hours.value("end", "").empty()))
      return std::string("Quiet hours need a start and an end time");
    current["quiet_hours"] = hours;
  }
  if (body.contains("new_order_whatsapp_sources")) {
    const json& s = body["new_order_whatsapp_sources"];
    if (!s.is_array()) return std::string("new_order_whatsapp_sources must be a list");
    json sources = json::array();
    for (const auto& v : s) {
      if (!oneOf(kOrderSources, v))
        return std::string("new_order_whatsapp_sources holds online, pos, manual or invoice");
      // Repeats are dropped and the first place is kept: ["pos", "online", "pos"] becomes ["pos",
      // "online"]. An empty list is accepted and stays empty.
      if (std::find(sources.begin(), sources.end(), v) == sources.end()) sources.push_back(v);
    }
    current["new_order_whatsapp_sources"] = sources;
  }
  return current;
}

json preferencesOf(Core& core, const Principal& who) {
  auto stored = core.store->get(kCollection, who.sellerId, who.userId);
  if (!stored) return defaultPreferences();
  json prefs = defaultPreferences();
  // Replaces top-level keys whole, without merging inside them: a stored quiet_hours takes the
  // place of the default one entirely, which works because merged() stores that object complete.
  prefs.update(*stored);
  // Storage fields are taken out so that the answer has the same shape as defaultPreferences() and
  // can be edited and sent straight back.
  for (const char* key : {"_id", "seller_id", "created_at", "updated_at"})
    prefs.erase(key);
  return prefs;
}

} // namespace

// The handlers hold core by reference and run long after this returns, so core has to outlive the
// server's use of them.
void registerNotificationPreferenceRoutes(httplib::Server& server, Core& core) {
  server.Get(
      api("/sellers/me/notification-preferences/events"),
      authed(core, [](const auto&, auto& res, const Principal&) { sendJson(res, catalogue()); }));
  server.Get(api("/sellers/me/notification-preferences"),
             authed(core, [&core](const auto&, auto& res, const Principal& who) {
               sendJson(res, preferencesOf(core, who));
             }));
  server.Put(api("/sellers/me/notification-preferences"),
             authed(core, [&core](const auto& req, auto& res, const Principal& who) {
               auto body = readJsonBody(req, res);
               if (!body) return;
               // Merging over preferencesOf, defaults included, means that even a first PUT with
               // one field stores a complete record.
               auto next = merged(preferencesOf(core, who), *body);
               if (auto* problem = std::get_if<std::string>(&next))
                 return sendError(res, 400, *problem);
               json doc = std::get<json>(next);
               // Set after the merge and from the signed-in person. merged() copies only the
               // fields it knows, so an _id or seller_id in the body has no effect. preferencesOf
               // looks up the same pair, which gives each person one record per seller.
               doc["_id"] = who.userId;
               doc["seller_id"] = who.sellerId;
               doc["updated_at"] = core.nowIso();
               // Not a synced table: stored without a change for the devices' pulls.
               core.store->put(kCollection, who.sellerId, doc, core.changeTime());
               // Read again from the store, so that a PUT answers exactly what the next GET would,
               // without the storage fields added above.
               sendJson(res, preferencesOf(core, who));
             }));
}

} // namespace vx::sandbox
