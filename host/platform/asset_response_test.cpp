/*
 * Calls assetResponse directly, with the real asset table and one shared policy, and compares
 * status, type, body and headers. The expected bodies come from the same table, so the tests hold
 * when the packed files change. Error answers are checked for the headers as well as successful
 * ones.
 */
#include "host/platform/asset_response.h"
#include "ui/web/assets.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

// A missing header gives "(none)", which differs from the expected values and shows up in the
// failure message.
std::string header(const AssetResponse& r, const std::string& name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "(none)";
}

// A development backend on loopback, whose uploads are http images.
const web::ContentPolicy policy("http://127.0.0.1:8080");

TEST(AssetResponse, EveryRoutePathGetsTheSameDocumentAsIndexHtml) {
  const std::string document = policy.document(web::decompress(*web::findAsset("/index.html")));
  // Checks the policy in the text itself, since the comparison below uses the same policy.document
  // call on both sides and would not notice a missing backend address.
  EXPECT_NE(document.find("img-src 'self' https: data: blob: http://127.0.0.1:8080;"),
            std::string::npos);
  for (const char* path :
       {"/", "/index.html", "/orders", "/order/65a1f0c2e4b0a1b2c3d4e5f6", "/(app)/(tabs)/orders",
        "/%28app%29/settings", "/__dev/typing?x=1", "/invite/abc123"}) {
    AssetResponse r = assetResponse("GET", path, policy);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.mimeType, "text/html; charset=utf-8") << path;
    EXPECT_EQ(r.body, document) << path;
  }
}

TEST(AssetResponse, FilesMissingFilesAndMethods) {
  AssetResponse script = assetResponse("GET", "/glue.js", policy);
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.mimeType, "text/javascript; charset=utf-8");
  EXPECT_EQ(script.body, web::decompress(*web::findAsset("/glue.js")));

  EXPECT_EQ(assetResponse("GET", "/missing.js", policy).status, 404);
  // The path is only looked up as a name in the asset table, so the ".." parts lead nowhere.
  EXPECT_EQ(assetResponse("GET", "/../../etc/passwd.txt", policy).status, 404);
  // "zz" is not hexadecimal, and "%00" below would put a NUL into the path; both fail in the
  // decoding, before the lookup.
  EXPECT_EQ(assetResponse("GET", "/%zz.js", policy).status, 400);
  EXPECT_EQ(assetResponse("GET", "/a%00.js", policy).status, 400);

  AssetResponse head = assetResponse("HEAD", "/glue.js", policy);
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  // The page sends nothing by POST: its data goes through the message handler.
  AssetResponse post = assetResponse("POST", "/index.html", policy);
  EXPECT_EQ(post.status, 405);

  for (const auto& r : {script, head, post, assetResponse("GET", "/missing.js", policy)}) {
    EXPECT_EQ(header(r, "Content-Security-Policy"), policy.header());
    EXPECT_EQ(header(r, "X-Frame-Options"), "DENY");
    EXPECT_EQ(header(r, "X-Content-Type-Options"), "nosniff");
  }
}

} // namespace
} // namespace vx::platform
