/*
 * Tests persisted stores against a real database in a temporary profile. LocalStorage plants and
 * inspects the raw text behind a store's back, and a second store on the same database plays the
 * part of the next run. The cases cover rejected shapes, reading only once, writing before other
 * listeners hear of a change, the three key kinds and the merge over defaults.
 */
#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/persisted_store.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/core/storage/test_profile.h"

#include <gtest/gtest.h>

namespace vx::storage {
namespace {

using nlohmann::json;
using testing::TempProfile;

// An example persisted store: the pinned tools of the shell, an array of tool slugs.
using Pins = std::vector<std::string>;

// Supplies a default list, a strict parser and a serializer; hydration and write-through come from
// the base class.
class PinnedToolsStore : public PersistedStore<Pins> {
public:
  explicit PinnedToolsStore(Database& db)
      : PersistedStore(db, PersistedKey::plain("pinned_tools"), Pins{"order-printer"}, parse,
                       [](const Pins& pins) { return json(pins); }) {}

  void pin(const std::string& slug) {
    set([&](Pins& pins) { pins.push_back(slug); });
  }

private:
  // One element that is not a string rejects the whole array: ["pos", 3] gives nullopt at the 3,
  // so the store keeps its default and not a partial list.
  static std::optional<Pins> parse(const json& stored, const Pins&) {
    if (!stored.is_array()) return std::nullopt;
    Pins pins;
    for (const auto& slug : stored) {
      if (!slug.is_string()) return std::nullopt;
      pins.push_back(slug.get<std::string>());
    }
    return pins;
  }
};

class PersistedStoreTest : public ::testing::Test {
protected:
  // The profile comes first so that it outlives the database opened in its directory; `local`
  // refers to `db`.
  TempProfile tmp;
  Database db{tmp.dir()};
  LocalStorage local{db};
};

TEST_F(PersistedStoreTest, AValueOfTheWrongShapeIsIgnoredAndStillCountsAsHydrated) {
  // The object, the mixed array and the bare string are valid JSON that parse() rejects. The
  // cut-off array is not JSON, so readPersisted() already returns null and parse() is not called.
  for (const char* stored : {"{}", "[\"pos\", 3]", "\"pos\"", "[\"po", ""}) {
    local.setItem("pinned_tools", stored);
    PinnedToolsStore pins(db);
    EXPECT_FALSE(pins.isHydrated());
    pins.hydrate();
    EXPECT_TRUE(pins.isHydrated()) << stored;
    EXPECT_EQ(pins.state(), Pins{"order-printer"}) << stored;
    EXPECT_EQ(local.getItem("pinned_tools"), stored) << "hydrating writes nothing back";
  }
  // With the key absent, hydrating must finish without storing the default.
  local.removeItem("pinned_tools");
  PinnedToolsStore absent(db);
  absent.hydrate();
  EXPECT_TRUE(absent.isHydrated());
  EXPECT_FALSE(local.getItem("pinned_tools"));
}

TEST_F(PersistedStoreTest, HydrateReadsItsKeyOnce) {
  local.setItem("pinned_tools", R"(["pos", "orders"])");
  PinnedToolsStore pins(db);
  int changes = 0;
  // Subscribed after the store's own write-through listener; it hears the one replacement that
  // hydrating makes.
  auto sub = pins.subscribe([&](const Pins&, const Pins&) { ++changes; });
  pins.hydrate();
  EXPECT_EQ(pins.state(), (Pins{"pos", "orders"}));
  EXPECT_EQ(changes, 1);
  // Changed behind the store's back: the second hydrate() returns early, so the state must stay
  // the same.
  local.setItem("pinned_tools", R"(["finance"])");
  pins.hydrate();
  EXPECT_EQ(pins.state(), (Pins{"pos", "orders"}));
}

TEST_F(PersistedStoreTest, EveryChangeWritesTheWholeValueThroughBeforeListenersRun) {
  PinnedToolsStore pins(db);
  pins.hydrate();
  // Records what is stored at the moment the listener runs. If it never ran, this would stay empty
  // and the comparison below would fail.
  std::optional<std::string> storedWhenHeard;
  auto sub = pins.subscribe(
      [&](const Pins&, const Pins&) { storedWhenHeard = local.getItem("pinned_tools"); });
  pins.pin("pos");
  EXPECT_EQ(local.getItem("pinned_tools"), R"(["order-printer","pos"])");
  EXPECT_EQ(storedWhenHeard, local.getItem("pinned_tools"));

  PinnedToolsStore nextRun(db);
  nextRun.hydrate();
  EXPECT_EQ(nextRun.state(), (Pins{"order-printer", "pos"}));
}

TEST_F(PersistedStoreTest, KeysOfEveryKindRoundTrip) {
  using Text = std::string;
  const PersistedKey keys[] = {PersistedKey::plain("kiosk_theme_colors"),
                               PersistedKey::plainText("kiosk_exit_pin"),
                               PersistedKey::sync("pos.last_method")};
  auto parse = [](const json& stored, const Text&) -> std::optional<Text> {
    if (!stored.is_string()) return std::nullopt;
    return stored.get<Text>();
  };
  auto serialize = [](const Text& text) { return json(text); };
  for (const auto& key : keys) {
    PersistedStore<Text> first(db, key, "", parse, serialize);
    first.hydrate();
    first.replace("mpesa");
    // This store is only hydrated, never changed, so its value has to come from what the first one
    // wrote.
    PersistedStore<Text> second(db, key, "", parse, serialize);
    second.hydrate();
    EXPECT_EQ(second.state(), "mpesa") << key.key();
  }
  // The same value has two raw forms: plain text is kept bare, plain JSON keeps its quotes.
  EXPECT_EQ(local.getItem("kiosk_exit_pin"), "mpesa");
  EXPECT_EQ(local.getItem("kiosk_theme_colors"), "\"mpesa\"");
  EXPECT_EQ(SyncStorage(db).get("pos.last_method"), "mpesa");
}

TEST(PersistedStoreMerge, StoredFieldsGoOverTheDefaults) {
  // `enabled` comes from the stored object, `paperWidth` and `copies` from the defaults, and
  // `host`, unknown to the defaults, is kept.
  const json defaults = {{"enabled", false}, {"paperWidth", 80}, {"copies", 1}};
  EXPECT_EQ(mergeOverDefaults(defaults, json{{"enabled", true}, {"host", "127.0.0.50"}}),
            (json{{"enabled", true}, {"paperWidth", 80}, {"copies", 1}, {"host", "127.0.0.50"}}));
  EXPECT_EQ(mergeOverDefaults(defaults, json::array()), std::nullopt);
  EXPECT_EQ(mergeOverDefaults(defaults, json("x")), std::nullopt);
}

} // namespace
} // namespace vx::storage
