/*
 * Checks the upload endpoint by storing files over HTTP and fetching them back from the address
 * the answer gives. A JPEG must return byte for byte under its own type, while an HTML page must
 * come back as an opaque attachment. The rest covers refusals: no token, a body that is not
 * multipart, and a file that does not exist.
 */
#include "sandbox/sandbox_test_support.h"

namespace vx::sandbox {
namespace {

using testing::bodyOf;

httplib::Result upload(testing::Harness& h, const std::string& token, const std::string& name,
                       const std::string& type, const std::string& bytes) {
  httplib::MultipartFormDataItems items = {{"file", bytes, name, type}};
  httplib::Headers auth;
  // With an empty token no Authorization header is sent at all, which is how the 401 case is
  // reached.
  if (!token.empty()) auth = {{"Authorization", "Bearer " + token}};
  return h.client->Post("/api/v1/storage/upload?container=seller-assets", auth, items);
}

TEST(Uploads, AStoredPictureIsServedOnLoopbackAndOtherFilesOnlyDownloaded) {
  testing::Harness h;
  const std::string owner = h.signIn();
  ASSERT_FALSE(owner.empty());

  // The explicit length counts two raw bytes and the four letters, matching the size of 6 expected
  // below.
  auto r = upload(h, owner, "product-image.jpg", "image/jpeg", std::string("\xff\xd8jpeg", 6));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  json media = bodyOf(r)["media"];
  std::string url = media["url"];
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(url.rfind("http://127.0.0.1:" + std::to_string(h.sandbox.port()) + "/uploads/", 0), 0u);
  EXPECT_EQ(media["blob_url"], url);
  EXPECT_EQ(media["size"], 6);
  auto shown = h.client->Get(url.substr(url.find("/uploads/")).c_str());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->status, 200);
  EXPECT_EQ(shown->body, std::string("\xff\xd8jpeg", 6));
  EXPECT_EQ(shown->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(shown->get_header_value("X-Content-Type-Options"), "nosniff");

  auto page = upload(h, owner, "x.html", "text/html", "<script>alert(1)</script>");
  std::string pageUrl = bodyOf(page)["media"]["url"];
  auto served = h.client->Get(pageUrl.substr(pageUrl.find("/uploads/")).c_str());
  EXPECT_EQ(served->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(served->get_header_value("Content-Disposition"), "attachment");

  EXPECT_EQ(upload(h, "", "a.jpg", "image/jpeg", "x")->status, 401);
  EXPECT_EQ(h.post("/storage/upload", {{"file", "x"}}, owner)->status, 400) << "not multipart";
  EXPECT_EQ(
      h.client->Get("/uploads/665000000000000000000001/665000000000000000000009/a.jpg")->status,
      404);
}

} // namespace
} // namespace vx::sandbox
