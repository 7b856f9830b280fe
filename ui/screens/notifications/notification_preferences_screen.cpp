/*
 * Draws the notification settings form from the store's draft and sends each edit straight back to
 * the store, so the sections keep no form values of their own. The first show starts a refresh,
 * and until a draft exists the screen is a spinner or an error with a retry. Saving first checks
 * the quiet hours in the draft, then awaits the store and keeps the outcome as a message. What a
 * checkbox shows is worked out from the draft, the event and the channel defaults together, so an
 * edit to one section can change what another shows.
 */
#include "ui/screens/notifications/notification_preferences_screen.h"

#include "ui/core/api/api_error.h"
#include "ui/core/notifications/notification_preferences.h"
#include "ui/core/notifications/notification_preferences_store.h"
#include "ui/core/notifications/time_zones.h"
#include "ui/runtime/record_text.h"

#include <map>
#include <vector>

namespace vx::notifications {

using namespace html;
using nlohmann::json;

namespace {

// Lays the stored fields over the empty record, so a key the draft lacks keeps its default while a
// stored one wins. update() copies a stored null as well, which is why callers still read the
// result through flag() and textOf().
json quietHoursOf(const json& prefs) {
  json q = emptyQuietHours();
  // operator[] on a const json must not be given a missing key, so contains() has to come first.
  if (prefs.is_object() && prefs.contains("quiet_hours") && prefs["quiet_hours"].is_object())
    q.update(prefs["quiet_hours"]);
  return q;
}

// find() gives end() for a value that is not an object, so a missing key, a wrong type and a
// non-object all end in the fallback.
bool flag(const json& o, const char* key, bool fallback) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Builds a one-key edit for setQuietHours(), so a control names only the field it changes and the
// others stay as the draft has them.
json oneField(const char* key, json value) {
  json f = json::object();
  f[key] = std::move(value);
  return f;
}

// The catalogue's localised texts: a map from language code to text, under either name.
json eitherOf(const json& event, const char* key, const char* plural) {
  // The singular key wins when an event has both; with neither, the result is a null json.
  if (event.contains(key)) return event[key];
  if (event.contains(plural)) return event[plural];
  return json();
}

// The event's channel as it would be without its own entry.
bool inheritedChannel(const json& draft, const json& event, const std::string& channel) {
  // std::nullopt takes the event's entry out of a copy of the record, so the answer comes from the
  // channel defaults and the event's own default_channels. The draft itself is not touched.
  json without = withEventChannel(draft, textOf(event, "id"), channel, std::nullopt);
  return effectiveChannel(without, event, channel);
}

// `changed` receives the box's new state, not the old one. It is moved into the handler, which
// outlives this call.
Node checkboxRow(std::string labelText, bool on, std::function<void(bool)> changed,
                 std::string extraClass = "") {
  // An extra class is added to "checkbox" and does not replace it.
  return label(
      cls(extraClass.empty() ? "checkbox" : "checkbox " + extraClass),
      input(type("checkbox"), checked(on),
            onChange([changed = std::move(changed)](const Event& e) { changed(e.checked); })),
      span(std::move(labelText)));
}

} // namespace

std::optional<std::string> quietHoursProblem(const json& prefs) {
  json q = quietHoursOf(prefs);
  // Missing times matter only while Do Not Disturb is on; a record that has it off can be saved
  // without them.
  if (!flag(q, "enabled", false)) return std::nullopt;
  // Only presence is checked: {"enabled": true, "start": "22:00"} is refused for its missing end,
  // while the order or distance of the two times is not looked at.
  if (textOf(q, "start").empty() || textOf(q, "end").empty())
    return std::string("Add start and end times for Do Not Disturb.");
  return std::nullopt;
}

// Loads once per screen object. The flag is set before the refresh is spawned, so showing the
// screen again neither starts a second load nor has this method refetch over unsaved edits.
void NotificationPreferencesScreen::onShow() {
  if (opened_) return;
  opened_ = true;
  spawn(useNotificationPreferencesStore().refresh());
}

Node NotificationPreferencesScreen::languageSection(const json& draft) {
  // A draft without a language counts as English. eventsSection() applies the same fallback, so
  // the event titles and this select agree.
  const std::string language = textOf(draft, "language").empty() ? "en" : textOf(draft, "language");
  return section(cls("card column gap-sm"), h3("Language"),
                 p(cls("muted text-sm"), "The language of notification titles and texts."),
                 select(cls("input"), ariaLabel("Language"), onChange([](const Event& e) {
                          useNotificationPreferencesStore().setLanguage(e.value);
                        }),
                        option(value("en"), selected(language == "en"), "English"),
                        option(value("ar"), selected(language == "ar"), "Arabic")));
}

// Each channel has three states: a stored true is "on", a stored false is "off", and no boolean at
// all is "event", which leaves the decision to each event.
Node NotificationPreferencesScreen::defaultsSection(const json& draft) {
  Node rows = div(cls("pref-defaults"));
  const json defaults =
      draft.is_object() && draft.contains("defaults") ? draft["defaults"] : json();
  for (const auto& [channel, channelLabel] : CHANNELS()) {
    std::string current = "event";
    // A value that is not a boolean is shown as "event" and never reaches get<bool>(), which would
    // throw on it.
    if (defaults.is_object() && defaults.contains(channel) && defaults[channel].is_boolean())
      current = defaults[channel].get<bool>() ? "on" : "off";
    rows.append(
        div(cls("row between gap-md"), span(cls("semibold"), channelLabel),
            select(cls("input pref-select"), ariaLabel(channelLabel + " default"),
                   onChange([channel](const Event& e) {
                     std::optional<bool> v;
                     // "event" matches neither test, so `v` stays empty and the channel's default
                     // is cleared instead of being stored as off.
                     if (e.value == "on") v = true;
                     if (e.value == "off") v = false;
                     useNotificationPreferencesStore().setDefaultsChannel(channel, v);
                   }),
                   option(value("event"), selected(current == "event"), "Each event's default"),
                   option(value("on"), selected(current == "on"), "On"),
                   option(value("off"), selected(current == "off"), "Off"))));
  }
  return section(cls("card column gap-sm"), h3("Default channels"),
                 p(cls("muted text-sm"), "Where notifications go unless an event says otherwise."),
                 std::move(rows));
}

void NotificationPreferencesScreen::toggleEventChannel(const json& event,
                                                       const std::string& channel, bool on) {
  auto& store = useNotificationPreferencesStore();
  // This refers into the store's own state, so the inherited value is worked out before
  // setEventChannel() changes the draft.
  const json& draft = store.state().draft;
  // A choice equal to what the event would inherit is no choice of its own: toggling back and
  // forth leaves the draft as it was.
  std::optional<bool> value;
  // With default_channels {"inbox"} and no channel defaults, email inherits off: ticking it stores
  // true, and unticking it matches the inherited off, so `value` stays empty and the entry goes
  // away.
  if (on != inheritedChannel(draft, event, channel)) value = on;
  store.setEventChannel(textOf(event, "id"), channel, value);
}

Node NotificationPreferencesScreen::eventsSection(const json& draft) {
  auto& store = useNotificationPreferencesStore();
  const std::string language = textOf(draft, "language").empty() ? "en" : textOf(draft, "language");
  // Groups in the order they first appear in the catalogue.
  std::vector<std::string> order;
  // A std::map iterates in key order, so it only collects the events; `order` decides how the
  // cards follow each other.
  std::map<std::string, std::vector<json>> groups;
  for (const auto& event : store.events()) {
    // The id is the key under which a choice is stored, so an event without one could not be
    // edited and gets no row.
    if (!event.is_object() || textOf(event, "id").empty()) continue;
    std::string group = textOf(event, "group");
    // Events without a group share one card with those whose group is literally "other".
    if (group.empty()) group = "other";
    // This must run before the push below, because groups[group] creates the key and the group
    // would then never enter `order`.
    if (!groups.count(group)) order.push_back(group);
    groups[group].push_back(event);
  }
  Node out = fragment();
  for (const auto& group : order) {
    Node card = section(cls("card column gap-sm"), h3(groupLabel(group)));
    for (const auto& event : groups[group]) {
      const std::string title = localizedText(eitherOf(event, "title", "titles"), language);
      const std::string description =
          localizedText(eitherOf(event, "description", "descriptions"), language);
      // The id stands in for an empty title, so the row and the labels of its checkboxes always
      // have a name.
      const std::string name = title.empty() ? textOf(event, "id") : title;
      Node channels = div(cls("row gap-md wrap"));
      for (const auto& [channel, channelLabel] : CHANNELS()) {
        // The box shows the effective value, which may be inherited, not just the event's own
        // entry. The handler holds copies of the event and channel because it runs after `groups`
        // and these loops are gone.
        channels.append(label(cls("checkbox"),
                              input(type("checkbox"), ariaLabel(name + ": " + channelLabel),
                                    checked(effectiveChannel(draft, event, channel)),
                                    onChange([this, event, channel = channel](const Event& e) {
                                      toggleEventChannel(event, channel, e.checked);
                                    })),
                              span(channelLabel)));
      }
      card.append(div(cls("pref-event column gap-xs"), strong(name),
                      when(!description.empty(), p(cls("muted text-sm"), description)),
                      std::move(channels)));
    }
    out.append(std::move(card));
  }
  return out;
}

// The switch is always drawn; the times, zone and critical option are built only while it is on.
// Turning it off hides those fields without clearing them from the draft.
Node NotificationPreferencesScreen::quietHoursSection(const json& draft) {
  const json q = quietHoursOf(draft);
  const bool enabled = flag(q, "enabled", false);
  const std::string start = textOf(q, "start");
  const std::string end = textOf(q, "end");
  std::string zone = textOf(q, "timezone");
  // The device's zone is only a display value here. The draft gets it when the switch is used or a
  // zone is picked.
  if (zone.empty()) zone = deviceTimeZone();

  Node body = fragment();
  if (enabled) {
    Node zones =
        select(cls("input"), id("dnd-zone"), onChange([](const Event& e) {
                 useNotificationPreferencesStore().setQuietHours(oneField("timezone", e.value));
               }));
    // A zone that is not in this list leaves no option marked as selected.
    for (const auto& z : availableTimeZones())
      zones.append(option(value(z), selected(z == zone), z));
    body.append(
        div(cls("row gap-md wrap"),
            div(cls("field"), label(forId("dnd-start"), cls("label"), "Start"),
                input(cls("input"), id("dnd-start"), type("time"), value(start),
                      onChange([](const Event& e) {
                        useNotificationPreferencesStore().setQuietHours(oneField("start", e.value));
                      }))),
            div(cls("field"), label(forId("dnd-end"), cls("label"), "End"),
                input(cls("input"), id("dnd-end"), type("time"), value(end),
                      onChange([](const Event& e) {
                        useNotificationPreferencesStore().setQuietHours(oneField("end", e.value));
                      }))),
            div(cls("field grow"), label(forId("dnd-zone"), cls("label"), "Time zone"),
                std::move(zones))));
    // The same condition as in quietHoursProblem(), but shown while editing; that function is what
    // actually stops the save.
    if (start.empty() || end.empty()) {
      body.append(p(cls("field-error"),
                    "Start and end times are required when Do Not Disturb is enabled."));
    }
    // With no stored boolean the box is ticked, so critical notifications count as let through
    // until the person says otherwise.
    body.append(checkboxRow(
        "Let critical notifications through", flag(q, "allow_critical", true), [](bool on) {
          useNotificationPreferencesStore().setQuietHours(oneField("allow_critical", on));
        }));
  }
  return section(
      cls("card column gap-sm"), h3("Do Not Disturb"),
      p(cls("muted text-sm"), "Pause non-critical notifications during your quiet hours."),
      checkboxRow("Do Not Disturb", enabled,
                  [zone](bool on) {
                    // The switch writes the zone together with the new state. The select below
                    // would otherwise show the device's zone while the draft still held an empty
                    // one, since it writes only when changed.
                    json fields = oneField("enabled", on);
                    // The device's zone is the suggestion until one is chosen.
                    fields["timezone"] = zone;
                    useNotificationPreferencesStore().setQuietHours(fields);
                  }),
      std::move(body));
}

// Ticks are read from whatsAppSources(), not from the raw field. An empty record gives {"online"}
// there, so the warning at the end appears only once the last source has been taken out.
Node NotificationPreferencesScreen::whatsAppSection(const json& draft) {
  const auto sources = whatsAppSources(draft);
  Node rows = div(cls("column gap-xs"));
  for (const auto& [source, sourceLabel] : WHATSAPP_SOURCES()) {
    const bool on = std::find(sources.begin(), sources.end(), source) != sources.end();
    rows.append(checkboxRow(sourceLabel, on, [source = source](bool value) {
      useNotificationPreferencesStore().toggleNewOrderWhatsAppSource(source, value);
    }));
  }
  return section(
      cls("card column gap-sm"), h3("WhatsApp alerts for new orders"),
      p(cls("muted text-sm"), "Which new orders send a WhatsApp alert."), std::move(rows),
      when(sources.empty(),
           p(cls("text-warning"), role("alert"),
             "No order sources selected — you won't get WhatsApp alerts for new orders.")));
}

// Runs as a spawned coroutine. It leaves either a refusal, the backend's error or a success in
// message_, with messageIsError_ set alongside to choose the colour.
ui::Task<void> NotificationPreferencesScreen::save() {
  auto& store = useNotificationPreferencesStore();
  // Cleared first so that the outcome of an earlier save is not on screen while this one is
  // running.
  message_.reset();
  // A refusal here ends the save before any request is sent, and the draft stays as it is.
  if (auto problem = quietHoursProblem(store.state().draft)) {
    message_ = *problem;
    messageIsError_ = true;
    co_return;
  }
  // While this is awaited, render() relies on the store's isSaving to show the spinner and disable
  // both buttons.
  auto saved = co_await store.save();
  if (!saved) {
    // Only the backend's own sentence; anything else gets this screen's.
    message_ =
        saved.error().bodyText("error").value_or("Couldn't save preferences. Please try again.");
    messageIsError_ = true;
  } else {
    message_ = "Notification preferences saved.";
    messageIsError_ = false;
  }
}

Node NotificationPreferencesScreen::render() {
  auto& store = useNotificationPreferencesStore();
  const auto& s = store.state();
  Node head = div(cls("column gap-2xs"), h1("Notifications"),
                  p(cls("muted"), "Choose where and when Vendrix tells you about your store."));
  // A null draft means nothing has been loaded yet, so there is no form to draw: an error gets a
  // retry button, anything else a spinner. Once a draft exists, an error appears as a banner above
  // the form and the edits stay visible.
  if (s.draft.is_null()) {
    if (s.error) {
      return div(cls("prefs-screen column gap-lg"), std::move(head),
                 div(cls("banner banner-error"), role("alert"), *s.error),
                 button(cls("btn btn-secondary"), "Try again",
                        onClick([this] { spawn(useNotificationPreferencesStore().refresh()); })));
    }
    return div(cls("prefs-screen column gap-lg"), std::move(head),
               div(cls("row center pad-2xl"),
                   span(cls("spinner"), role("status"), ariaLabel("Loading preferences"))));
  }
  const json& draft = s.draft;
  const bool dirty = store.isDirty();
  // The store's error gives way to message_, so a failed save is not reported twice. The arguments
  // of when() are built even if its condition is false, hence value_or() in place of a plain
  // dereference of an optional that may be empty.
  return div(cls("prefs-screen column gap-lg"), std::move(head),
             when(s.error.has_value() && !message_,
                  div(cls("banner banner-error"), role("alert"), s.error.value_or(""))),
             languageSection(draft), defaultsSection(draft), eventsSection(draft),
             quietHoursSection(draft), whatsAppSection(draft),
             div(cls("prefs-actions row gap-sm"),
                 when(message_.has_value(),
                      p(cls(messageIsError_ ? "text-error grow" : "text-success grow"),
                        role("status"), message_.value_or(""))),
                 button(cls("btn btn-secondary"), disabled(!dirty || s.isSaving), "Discard",
                        onClick([this] {
                          // The message spoke of a save of the draft that is now being dropped, so
                          // it goes too.
                          message_.reset();
                          useNotificationPreferencesStore().resetDraft();
                        })),
                 button(cls("btn btn-primary"), disabled(!dirty || s.isSaving),
                        s.isSaving ? span(cls("spinner spinner-white")) : nothing(),
                        s.isSaving ? "Saving…" : "Save", onClick([this] { spawn(save()); }))));
}

} // namespace vx::notifications
