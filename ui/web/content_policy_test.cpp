#include "ui/web/assets.h"
#include "ui/web/content_policy.h"

#include <gtest/gtest.h>

namespace vx::web {
namespace {

std::string directive(const std::string& policy, const std::string& name) {
  auto at = policy.find(name + " ");
  if (at == std::string::npos) return "(none)";
  return policy.substr(at, policy.find(';', at) - at);
}

TEST(ContentPolicy, PolicyAllowsNoEvalAndNoInlineScript) {
  for (const ContentPolicy& policy : {ContentPolicy(), ContentPolicy("http://127.0.0.1:8080")}) {
    for (const std::string& text : {policy.meta(), policy.header()}) {
      EXPECT_EQ(text.find("unsafe-eval"), std::string::npos);
      EXPECT_EQ(directive(text, "script-src"), "script-src 'self'"); // no inline, nonce, host
      EXPECT_EQ(directive(text, "default-src"), "default-src 'self'");
      EXPECT_EQ(directive(text, "object-src"), "object-src 'none'");
      EXPECT_EQ(directive(text, "base-uri"), "base-uri 'none'");
    }
    // A meta policy cannot forbid framing (browsers ignore it there and say so in the console).
    EXPECT_EQ(policy.meta().find("frame-ancestors"), std::string::npos);
    EXPECT_EQ(policy.header(), policy.meta() + "; frame-ancestors 'none'");
  }
}

TEST(ContentPolicy, IndexHtmlCarriesTheBasePolicyAndNoInlineScript) {
  auto html = decompress(*findAsset("/index.html"));
  EXPECT_NE(html.find("http-equiv=\"Content-Security-Policy\" content=\"" +
                      std::string(ContentPolicy::base()) + "\""),
            std::string::npos);
  EXPECT_EQ(ContentPolicy().meta(), ContentPolicy::base());
  std::size_t at = 0;
  while ((at = html.find("<script", at)) != std::string::npos) {
    auto end = html.find('>', at);
    EXPECT_NE(html.substr(at, end - at).find(" src=\""), std::string::npos)
        << "inline script in index.html";
    EXPECT_EQ(html.compare(end + 1, 9, "</script>"), 0) << "script element with a body";
    at = end;
  }
}

TEST(ContentPolicy, ImagesMayComeFromExactlyTheBackendsOrigin) {
  ContentPolicy policy("http://127.0.0.1:43117/api/v1");
  EXPECT_EQ(directive(policy.meta(), "img-src"),
            "img-src 'self' https: data: blob: http://127.0.0.1:43117");
  EXPECT_EQ(directive(ContentPolicy().meta(), "img-src"), "img-src 'self' https: data: blob:");
  // Only images: scripts, connections and frames stay with the page's own origin.
  EXPECT_EQ(policy.meta().find("43117"), policy.meta().rfind("43117"));

  auto html = decompress(*findAsset("/index.html"));
  auto document = policy.document(html);
  EXPECT_NE(document.find("content=\"" + policy.meta() + "\""), std::string::npos);
  EXPECT_EQ(document.find(std::string(ContentPolicy::base())), std::string::npos);
  EXPECT_EQ(document.size(), html.size() + std::string_view(" http://127.0.0.1:43117").size());
  EXPECT_THROW(policy.document("<html><head></head></html>"), std::logic_error);
}

TEST(ContentPolicy, TheOriginIsSchemeHostAndPortOfAPlainHttpAddress) {
  struct Case {
    const char* url;
    const char* origin;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.0.0.1:8080/api/v1/", "http://127.0.0.1:8080"},
      {"HTTPS://API.Vendrix.co.ke", "https://api.vendrix.co.ke"},
      {"http://localhost:9?x=1#y", "http://localhost:9"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"http://shop-1.example", "http://shop-1.example"},
      // Anything that could add a source, a directive or an attribute gives no origin.
      {"http://127.0.0.1:9; script-src *", ""},
      {"http://127.0.0.1:9 'unsafe-inline'", ""},
      {"http://127.0.0.1,evil.example", ""},
      {"http://a\"b", ""},
      {"http://127.0.0.1:9\tx", ""},
      {"http://user:pass@127.0.0.1:9", ""},
      {"http://*.example", ""},
      {"http://", ""},
      {"http://:80", ""},
      {"http://a..b", ""},
      {"http://127.0.0.1:0", ""},
      {"http://127.0.0.1:65536", ""},
      {"http://127.0.0.1:", ""},
      {"http://127.0.0.1:8a", ""},
      {"http://[::1%eth0]:80", ""},
      {"http://[::1]x", ""},
      {"javascript:alert(1)", ""},
      {"data:text/html,x", ""},
      {"ftp://127.0.0.1", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(policyOrigin(c.url), c.origin) << c.url;
    if (!*c.origin) {
      EXPECT_EQ(ContentPolicy(c.url).meta(), ContentPolicy::base()) << c.url;
    }
  }
}

} // namespace
} // namespace vx::web
