/*
 * Checks rules that individual API operations add to plain requests, such as which filters are
 * sent, how ids are encoded and how uploads are assembled. A test sets a handler on the fixture's
 * backend where it needs a particular answer, drives a task to its end with run, then compares the
 * result and the recorded requests. Requests add up within a test, so clear comes before a count
 * that covers only the latest step.
 */
#include "ui/core/api/api.h"
#include "ui/core/api/api_test_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vx::api {
namespace {

using namespace vx::api::testing;
using Json = nlohmann::json;

constexpr const char* kId = "65a1b2c3d4e5f6a7b8c9d0e1";

using OperationRulesTest = ApiFixture;

// Empty strings, null and empty lists are left out, while false is a real value and is sent. The
// filters travel in the query of a POST with an empty body, where the two tags become
// vip,wholesale.
TEST_F(OperationRulesTest, ExportCsvSendsOnlyFilledFiltersAndReturnsTheBytes) {
  const std::string csv("email,name\r\na@b.co,\xC3\xA9\0x\n", 20);
  backend.setHandler(
      [&](const httplib::Request&, httplib::Response& res) { res.set_content(csv, "text/csv"); });
  Json filters = {{"status", ""},      {"tags", {"vip", "wholesale"}},
                  {"page", 2},         {"search", nullptr},
                  {"segment_id", kId}, {"verified", false}};
  auto out = run(customerAPI::exportCsv(filters));
  ASSERT_FALSE(out.error) << messageOf(out.error);
  auto sent = backend.last();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/api/v1/buyers/export");
  EXPECT_EQ(sent.body, "");
  EXPECT_EQ(sent.param("tags"), "vip,wholesale");
  EXPECT_EQ(sent.param("page"), "2");
  EXPECT_EQ(sent.param("segment_id"), kId);
  EXPECT_EQ(sent.param("verified"), "false");
  EXPECT_EQ(sent.params.count("status"), 0u);
  EXPECT_EQ(sent.params.count("search"), 0u);
  EXPECT_EQ(out.value->body, csv);
  // A text/csv answer isn't parsed as JSON, so data stays null and the bytes are found only in
  // body.
  EXPECT_TRUE(out.value->data.is_null());

  // One case has no filters, the other has filters that all drop out; both must give the same bare
  // URL.
  for (const Json& empty : {Json::object(), Json{{"status", ""}, {"tags", Json::array()}}}) {
    ASSERT_FALSE(run(customerAPI::exportCsv(empty)).error);
    EXPECT_EQ(backend.last().target, "/api/v1/buyers/export"); // no "?"
  }
}

// Duplicating is one GET of the list, then one POST of a cleaned record with (Copy) after its name
// and is_active false, even when the source is active.
TEST_F(OperationRulesTest, DuplicateCreatesAnInactiveCopyOfThePriceList) {
  // Ids appear both as plain strings and as $oid objects, and must come out as strings: the object
  // holding b2 becomes b2. The buyer without an id is dropped, as are _id, created_at and the
  // rule's note.
  const Json weekend = {
      {"_id", kId},
      {"name", "Weekend"},
      {"is_active", true},
      {"valid_from", "2025-12-20"},
      {"valid_to", nullptr},
      {"customer_tags", {"vip"}},
      {"specific_buyers", {"b1", {{"$oid", "b2"}}, {{"name", "no id"}}}},
      {"rules",
       {{{"product_id", {{"$oid", "p1"}}},
         {"adjustment_type", "percent"},
         {"adjustment_value", 10},
         {"min_quantity", 2},
         {"note", "dropped"}},
        {{"product_id", "p2"}, {"adjustment_type", "fixed"}, {"adjustment_value", 50}}}},
      {"created_at", "2025-12-01T10:00:00Z"}};
  const Json expected = {
      {"name", "Weekend (Copy)"},
      {"is_active", false},
      {"valid_from", "2025-12-20"},
      {"valid_to", nullptr},
      {"customer_tags", {"vip"}},
      {"specific_buyers", {"b1", "b2"}},
      {"rules",
       {{{"product_id", "p1"},
         {"adjustment_type", "percent"},
         {"adjustment_value", 10},
         {"min_quantity", 2}},
        {{"product_id", "p2"}, {"adjustment_type", "fixed"}, {"adjustment_value", 50}}}}};
  // With only a name to copy, the three lists are sent as empty arrays, but valid_from and
  // valid_to stay absent. The fuller record has valid_to as null, and that null is sent.
  const Json bare = {{"name", "Weekend"}};
  const Json bareCopy = {{"name", "Weekend (Copy)"},
                         {"is_active", false},
                         {"customer_tags", Json::array()},
                         {"specific_buyers", Json::array()},
                         {"rules", Json::array()}};
  struct Case {
    Json answer;
    Json sent;
  };
  // The list may come as the record itself or under `price_list`.
  const Case cases[] = {
      {weekend, expected}, {Json{{"price_list", weekend}}, expected}, {bare, bareCopy}};
  for (const auto& c : cases) {
    backend.clear();
    backend.setHandler([&](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.method == "GET" ? c.answer.dump() : R"({"_id":"new"})",
                      "application/json");
    });
    auto out = run(priceListAPI::duplicate(kId));
    ASSERT_FALSE(out.error) << messageOf(out.error);
    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, std::string("/api/v1/price-lists/") + kId);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/api/v1/price-lists");
    EXPECT_EQ(Json::parse(requests[1].body), c.sent);
    EXPECT_EQ(out.value->data["_id"], "new");
  }

  // A failed read creates nothing.
  backend.clear();
  backend.setHandler([](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  EXPECT_TRUE(run(priceListAPI::duplicate(kId)).error);
  // The one request is the failed GET, so no POST followed it.
  EXPECT_EQ(backend.count(), 1u);
}

// Reserved characters in an id must be percent-encoded, or they could open a new segment, query or
// fragment. For a?b the target holds a%3Fb.
TEST_F(OperationRulesTest, HostileIdsStayOnePathSegment) {
  struct Case {
    const char* id;
    const char* encoded;
  };
  const Case cases[] = {
      {"../auth/x", "..%2Fauth%2Fx"}, {"a?b", "a%3Fb"}, {"a#b", "a%23b"}, {"50%", "50%25"},
      {"a b&c=d", "a%20b%26c%3Dd"},   {"ü", "%C3%BC"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto out = run(orderAPI::markPaid(c.id));
    ASSERT_FALSE(out.error) << messageOf(out.error);
    auto sent = backend.last();
    EXPECT_EQ(sent.target, std::string("/api/v1/orders/") + c.encoded + "/mark-paid");
    // target is the URL as sent and path its decoded form, so the encoded id must decode back to
    // the original.
    EXPECT_EQ(sent.path, std::string("/api/v1/orders/") + c.id + "/mark-paid");
    EXPECT_TRUE(sent.params.empty());
  }
  // Ids that would name another resource even when encoded are refused before anything is sent.
  backend.clear();
  // Encoding can't help here: dots are unreserved characters, and path normalisation removes these
  // segments, while an empty id would leave no segment to name the order.
  for (const char* bad : {"", ".", ".."}) {
    auto out = run(discard(orderAPI::get(bad)));
    EXPECT_TRUE(out.error);
    // A refusal must not look like a lost connection, since nothing was sent.
    EXPECT_FALSE(isNetworkError(out.error));
  }
  EXPECT_EQ(backend.count(), 0u);
}

// An upload is one multipart POST, followed by a PATCH only when there is alt text and the answer
// gave an id. The result is the PATCH's body if that succeeds, else the record taken or built from
// the upload's answer.
TEST_F(OperationRulesTest, MediaUploadSendsTheFileAndMakesTheMediaRecord) {
  // The explicit length is needed because of the embedded NUL, where a pointer-only constructor
  // would stop. The dashes and blank line resemble multipart syntax and must still arrive as
  // content.
  const std::string bytes("\x89PNG\r\n\x1a\n\0\x01--boundary?\r\n\r\n", 26);
  struct Case {
    const char* name;
    std::optional<std::string> alt;
    std::string uploadAnswer;
    int patchStatus; // 0: no PATCH expected
    Json expected;
  };
  // The record built when the answer holds just an id and a URL; name, type and size come from the
  // uploaded file. The answers carry no uploaded_at, so that value has to come from the client's
  // side.
  const Json built = {{"_id", "u-1"},
                      {"seller_id", ""},
                      {"blob_url", "https://cdn.example/logo.png"},
                      {"container", "theme-assets"},
                      {"filename", "logo.png"},
                      {"content_type", "image/png"},
                      {"size", bytes.size()},
                      {"alt", ""},
                      {"uploaded_at", "2025-12-15T11:03:09.000Z"}};
  Json builtWithAlt = built;
  builtWithAlt["alt"] = "Shop logo";
  // When a record is built, uuid becomes _id, and either url or blob_url fills blob_url. An asset
  // object in the answer is returned as it is.
  const Case cases[] = {
      {"record made from the answer", std::nullopt,
       R"({"uuid":"u-1","url":"https://cdn.example/logo.png"})", 0, built},
      {"the answer's asset", std::nullopt, R"({"asset":{"_id":"a-9","blob_url":"x"}})", 0,
       Json{{"_id", "a-9"}, {"blob_url", "x"}}},
      {"alt text set afterwards", "Shop logo",
       R"({"uuid":"u-1","blob_url":"https://cdn.example/logo.png"})", 200,
       Json{{"media", {{"_id", "u-1"}, {"alt", "Shop logo"}}}}},
      {"alt text failing keeps the record", "Shop logo",
       R"({"uuid":"u-1","blob_url":"https://cdn.example/logo.png"})", 500, builtWithAlt},
      {"no id: alt text not sent", "Shop logo", R"({"url":"u"})", 0,
       Json{{"_id", ""},
            {"seller_id", ""},
            {"blob_url", "u"},
            {"container", "theme-assets"},
            {"filename", "logo.png"},
            {"content_type", "image/png"},
            {"size", bytes.size()},
            {"alt", "Shop logo"},
            {"uploaded_at", "2025-12-15T11:03:09.000Z"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend.clear();
    backend.setHandler([&](const httplib::Request& req, httplib::Response& res) {
      if (req.method == "POST") {
        res.set_content(c.uploadAnswer, "application/json");
      } else {
        // With status 500 the body still holds a media object, so a client that ignored the status
        // would return it and fail the comparison.
        res.status = c.patchStatus;
        res.set_content(R"({"media":{"_id":"u-1","alt":"Shop logo"}})", "application/json");
      }
    });
    auto out = run(mediaAPI::upload(UploadFile("logo.png", "image/png", bytes), c.alt));
    ASSERT_FALSE(out.error) << messageOf(out.error);
    EXPECT_EQ(*out.value, c.expected);

    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), c.patchStatus ? 2u : 1u);
    const auto& upload = requests[0];
    EXPECT_EQ(upload.target, "/api/v1/storage/upload?container=theme-assets");
    EXPECT_THAT(upload.header("Content-Type"),
                ::testing::StartsWith("multipart/form-data; boundary="));
    ASSERT_EQ(upload.files.size(), 1u);
    const auto& file = upload.files.find("file")->second;
    EXPECT_EQ(file.filename, "logo.png");
    EXPECT_EQ(file.content_type, "image/png");
    EXPECT_EQ(file.content, bytes);
    if (c.patchStatus) {
      EXPECT_EQ(requests[1].method, "PATCH");
      EXPECT_EQ(requests[1].target, "/api/v1/sellers/me/media/u-1");
      EXPECT_EQ(Json::parse(requests[1].body), (Json{{"alt", "Shop logo"}}));
    }
  }
}

// A plain field is a part without a filename, unlike a file part. The mapping travels as one JSON
// string and must arrive unchanged.
TEST_F(OperationRulesTest, MultipartFormsCarryFieldsAndFiles) {
  MultipartForm form;
  form.emplace_back("mapping", R"({"email":"Email"})");
  form.push_back(FormPart::file("file", "buyers.csv", "text/csv", "email\nw@duka.co.ke\n"));
  ASSERT_FALSE(run(customerAPI::importPreflight(form)).error);
  auto sent = backend.last();
  ASSERT_EQ(sent.files.size(), 2u);
  EXPECT_EQ(sent.files.find("mapping")->second.content, R"({"email":"Email"})");
  EXPECT_EQ(sent.files.find("mapping")->second.filename, "");
  EXPECT_EQ(sent.files.find("file")->second.filename, "buyers.csv");
  EXPECT_EQ(sent.files.find("file")->second.content, "email\nw@duka.co.ke\n");
}

// A successful product write is handed to the subscriber together with the means to check the
// session and read the product again. The subscriber runs before the task resolves, so writes is
// already filled when run returns.
TEST_F(OperationRulesTest, ProductWritesAreHandedToTheSubscriberBeforeResolving) {
  std::vector<ProductWrite> writes;
  // A session is judged by token and generation together, so each is changed on its own further
  // down.
  std::uint64_t generation = 7;
  api().setGetCacheGeneration([&] { return generation; });
  setOnProductWrite([&](const ProductWrite& w) { writes.push_back(w); });
  token = "tok-a";
  backend.setHandler([](const httplib::Request& req, httplib::Response& res) {
    // A delete answered with an empty body must still reach the subscriber.
    if (req.method == "DELETE") return res.set_content("", "application/json");
    res.set_content(R"({"product":{"_id":"65a1b2c3d4e5f6a7b8c9d0e1","title":"Kikoy"}})",
                    "application/json");
  });

  ASSERT_FALSE(run(productAPI::update(kId, Json{{"price", 900}})).error);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].kind, "update");
  EXPECT_EQ(writes[0].productId, kId);
  EXPECT_EQ(writes[0].fields, (Json{{"price", 900}}));
  EXPECT_EQ(writes[0].response["product"]["title"], "Kikoy");
  EXPECT_TRUE(writes[0].isSameSession());

  // The read-back asks for the product again.
  auto readBack = run(writes[0].readBack(kId));
  ASSERT_FALSE(readBack.error);
  EXPECT_EQ(backend.last().method, "GET");
  EXPECT_EQ(backend.last().target, std::string("/api/v1/products/") + kId);

  // Another account, or tables cleared by a sign-out: no longer the same session.
  token = "tok-b";
  EXPECT_FALSE(writes[0].isSameSession());
  token = "tok-a";
  // The token is back to its first value, so only the generation differs from the one the write
  // was made under.
  generation = 8;
  EXPECT_FALSE(writes[0].isSameSession());

  ASSERT_FALSE(run(productAPI::create(Json{{"title", "Kikoy"}})).error);
  ASSERT_FALSE(run(productAPI::delete_(kId)).error);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[1].kind, "create");
  // A create has no id to report up front, so the subscriber finds it in the response.
  EXPECT_FALSE(writes[1].productId);
  EXPECT_TRUE(writes[1].fields.is_null());
  EXPECT_EQ(writes[2].kind, "delete");
  EXPECT_EQ(writes[2].productId, kId);

  // A subscriber that cannot apply the write fails the operation, though the backend saved it.
  setOnProductWrite([](const ProductWrite&) {
    throw std::runtime_error("Saved product response is missing its ID");
  });
  backend.clear();
  auto failed = run(productAPI::create(Json{{"title", "Kikoy"}}));
  // The exception's text must reach the caller unchanged as the operation's error.
  EXPECT_EQ(messageOf(failed.error), "Saved product response is missing its ID");
  EXPECT_EQ(backend.count(), 1u);

  // A failed write is not handed over at all.
  writes.clear();
  setOnProductWrite([&](const ProductWrite& w) { writes.push_back(w); });
  backend.setHandler([](const httplib::Request&, httplib::Response& res) { res.status = 422; });
  EXPECT_TRUE(run(productAPI::update(kId, Json{{"price", 1}})).error);
  EXPECT_TRUE(writes.empty());
}

TEST_F(OperationRulesTest, BodyGroupsNormaliseMissingFields) {
  backend.setHandler([](const httplib::Request& req, httplib::Response& res) {
    // Only the inbox path ends this way. The unread-count and mark-read paths lie below it and get
    // the other body, which has none of the expected fields.
    if (req.path.ends_with("/notifications"))
      return res.set_content(R"({"items":[{"_id":"n1"}],"unread_count":3})", "application/json");
    res.set_content(R"({"other":1})", "application/json");
  });
  auto page = run(notificationsAPI::list());
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.value->items.size(), 1u);
  EXPECT_EQ(page.value->unreadCount, 3);
  EXPECT_EQ(*run(notificationsAPI::unreadCount()).value, 0);
  auto marked = run(notificationsAPI::markAllRead());
  EXPECT_EQ(marked.value->modified, 0);
  // These two lists take one field from the body, so its absence gives an empty array, while
  // menuAPI::list hands over this body as it came.
  EXPECT_EQ(*run(whatsappRecipientsAPI::list()).value, Json::array());
  EXPECT_EQ(*run(printTemplateAPI::list()).value, Json::array());
  EXPECT_EQ(*run(menuAPI::list()).value, (Json{{"other", 1}}));
}

} // namespace
} // namespace vx::api
