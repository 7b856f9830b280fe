/*
 * Checks the store against a scripted backend: each test sets an answer, runs one store operation
 * to its end, then looks at the request that was sent and at the cached state. Tests of writes
 * seed the cache directly and also cover a refused request, which must leave the cache as it was.
 * The lookup test needs no backend and works on a hand-made list.
 */
#include "ui/core/api/api_test_fixture.h"
#include "ui/printing/documents/print_templates_store.h"

#include <gtest/gtest.h>

namespace vx::documents {
namespace {

using api::testing::ApiFixture;
using nlohmann::json;

// A complete record as the backend would give it; tests vary the id, type, default mark and name,
// and the fixed `updated_at` serves to show that a merge keeps untouched fields.
json templateRecord(const char* id, const char* type, bool isDefault, const char* name = "T") {
  return {{"_id", id},
          {"type", type},
          {"name", name},
          {"is_default", isDefault},
          {"settings", json::object()},
          {"updated_at", "2025-12-01T08:00:00Z"}};
}

class PrintTemplatesStoreTest : public ApiFixture {
protected:
  PrintTemplatesStore& store = usePrintTemplatesStore();

  void answer(int status, json body) {
    // Status and body are captured by value because the handler runs later, after this call has
    // returned.
    backend.setHandler([status, body](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body.dump(), "application/json");
    });
  }
  void seed(std::vector<json> templates) {
    // Replaces the list without a request, so the last recorded request still belongs to the
    // operation under test.
    store.set([&](PrintTemplatesState& s) { s.templates = std::move(templates); });
  }
  // The default marks in cache order, so one comparison checks both the marks and the position of
  // the records.
  std::vector<bool> defaults() const {
    std::vector<bool> out;
    for (const auto& t : store.state().templates)
      out.push_back(t.value("is_default", false));
    return out;
  }
};

TEST_F(PrintTemplatesStoreTest, FetchListsTheTemplatesAndKeepsThemWhenItFails) {
  answer(200, {{"templates",
                {templateRecord("a", "invoice", false), templateRecord("b", "receipt", true)}}});
  std::vector<bool> loadingSeen;
  auto sub = store.subscribe([&](const PrintTemplatesState& next, const PrintTemplatesState&) {
    loadingSeen.push_back(next.isLoading);
  });
  auto out = run(store.fetch("invoice"));
  ASSERT_TRUE(out.done);
  EXPECT_FALSE(out.error);
  EXPECT_EQ(backend.last().path, "/api/v1/sellers/me/print-templates");
  EXPECT_EQ(backend.last().param("type"), "invoice");
  EXPECT_EQ(store.state().templates.size(), 2u);
  EXPECT_TRUE(store.state().hasFetched);
  EXPECT_FALSE(store.state().isLoading);
  // Exactly two state changes are expected: one that turns loading on and clears the error, and
  // one that stores the list and turns loading off together.
  EXPECT_EQ(loadingSeen, (std::vector<bool>{true, false}));

  // The backend's sentence when it gives one, else the fixed one; the list stays.
  answer(500, {{"error", "Templates are resting"}});
  run(store.fetch());
  EXPECT_FALSE(backend.last().params.count("type"));
  EXPECT_EQ(store.state().error, "Templates are resting");
  EXPECT_EQ(store.state().templates.size(), 2u);
  EXPECT_FALSE(store.state().isLoading);

  // The body has text, but not under `error`, so the fixed sentence must be used.
  answer(503, {{"message", "not the error field"}});
  run(store.fetch());
  EXPECT_EQ(store.state().error, "Failed to load templates");
  // The same fixed sentence is expected when the backend cannot be reached.
  offline = true;
  run(store.fetch());
  EXPECT_EQ(store.state().error, "Failed to load templates");
  offline = false;
  // A successful empty list replaces the two cached templates, unlike a failure, which keeps them.
  answer(200, {{"templates", json::array()}});
  run(store.fetch());
  EXPECT_EQ(store.state().error, std::nullopt) << "a new fetch clears the error";
  EXPECT_TRUE(store.state().templates.empty());
}

TEST_F(PrintTemplatesStoreTest, CreateAddsTheAnswerFirstAndMovesTheDefaultMark) {
  seed({templateRecord("a", "invoice", true), templateRecord("b", "receipt", true)});
  answer(200, templateRecord("c", "invoice", true, "Invoice with logo"));
  // The record has no `_id`; the "c" expected below can only come from the backend's answer.
  json record = {{"type", "invoice"}, {"name", "Invoice with logo"}, {"is_default", true}};
  auto out = run(store.create(record));
  ASSERT_TRUE(out.value);
  EXPECT_EQ((*out.value)["_id"], "c");
  EXPECT_EQ(backend.last().method, "POST");
  EXPECT_EQ(json::parse(backend.last().body)["name"], "Invoice with logo");
  ASSERT_EQ(store.state().templates.size(), 3u);
  EXPECT_EQ(store.state().templates[0]["_id"], "c");
  // The order is now c, a, b: c is the new default, a lost its mark as an invoice, and b keeps its
  // own as a receipt.
  EXPECT_EQ(defaults(), (std::vector<bool>{true, false, true})) << "only the invoice lost it";

  // A failed create throws and adds nothing.
  answer(422, {{"error", "Name taken"}});
  auto failed = run(store.create(record));
  EXPECT_TRUE(failed.error);
  EXPECT_EQ(store.state().templates.size(), 3u);
}

TEST_F(PrintTemplatesStoreTest, UpdateMergesAndSavingAsDefaultClearsTheOthersOfItsType) {
  seed({templateRecord("a", "invoice", true, "Old"), templateRecord("b", "invoice", false),
        templateRecord("c", "receipt", true)});
  json changes = {
      {"name", "Renamed"}, {"is_default", true}, {"settings", {{"footer", json::object()}}}};
  auto out = run(store.update("b", changes));
  EXPECT_FALSE(out.error);
  EXPECT_EQ(backend.last().method, "PUT");
  EXPECT_EQ(backend.last().path, "/api/v1/sellers/me/print-templates/b");
  EXPECT_EQ(store.getById("b")->at("name"), "Renamed");
  EXPECT_EQ(store.getById("b")->at("updated_at"), "2025-12-01T08:00:00Z") << "a merge, not a swap";
  // In the order a, b, c the marks go from true, false, true to false, true, true; c is a receipt
  // and is not affected.
  EXPECT_EQ(defaults(), (std::vector<bool>{false, true, true}));

  run(store.setDefault("a"));
  // The whole body is compared: setting the default sends the mark and no other field.
  EXPECT_EQ(json::parse(backend.last().body), (json{{"is_default", true}}));
  EXPECT_EQ(defaults(), (std::vector<bool>{true, false, true}));

  answer(500, {{"error", "nope"}});
  auto failed = run(store.update("a", {{"name", "Never"}}));
  EXPECT_TRUE(failed.error);
  // "Old" is the seeded name, so the refused change never reached the cache.
  EXPECT_EQ(store.getById("a")->at("name"), "Old");
}

TEST_F(PrintTemplatesStoreTest, RemoveDropsItOnlyAfterTheBackendDid) {
  seed({templateRecord("a", "invoice", false), templateRecord("b", "invoice", false)});
  answer(500, {{"error", "locked"}});
  EXPECT_TRUE(run(store.remove("a")).error);
  // The refused delete leaves both records in place.
  EXPECT_EQ(store.state().templates.size(), 2u);
  answer(200, json::object());
  run(store.remove("a"));
  EXPECT_EQ(backend.last().method, "DELETE");
  ASSERT_EQ(store.state().templates.size(), 1u);
  EXPECT_EQ(store.state().templates[0]["_id"], "b");
}

// No backend here: lookups read the cached list only.
TEST(PrintTemplatesStore, LookupsPickTheDefaultElseTheFirstOfAType) {
  ui::Context context;
  PrintTemplatesStore& store = usePrintTemplatesStore();
  store.set([](PrintTemplatesState& s) {
    // The receipt stands first so that a lookup ignoring the type would fail, and the marked
    // packing slip stands second so that taking just the first of its type would fail too.
    s.templates = {templateRecord("r1", "receipt", false), templateRecord("i1", "invoice", false),
                   templateRecord("i2", "invoice", false),
                   templateRecord("p1", "packing_slip", false),
                   templateRecord("p2", "packing_slip", true)};
  });
  EXPECT_EQ(store.getDefault("invoice")->at("_id"), "i1") << "two, neither default: the first";
  EXPECT_EQ(store.templateFor(TemplateKind::packingSlip)->at("_id"), "p2");
  // No record of this type is in the list, so there is no first one to fall back on.
  EXPECT_EQ(store.templateFor(TemplateKind::deliveryNote), std::nullopt);
  EXPECT_EQ(store.getByType("invoice").size(), 2u);
  EXPECT_EQ(store.getById("zz"), std::nullopt);
}

} // namespace
} // namespace vx::documents
