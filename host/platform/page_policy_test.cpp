/*
 * Checks the load and permission decisions with tables of cases, run against a list that holds
 * just the application's origin. The load test then adds a second origin with a port.
 */
#include "host/platform/page_policy.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

const std::vector<std::string> kOrigins = {"vendrix://app"};

TEST(PagePolicy, OnlyTheApplicationsOwnPagesLoadInTheWebView) {
  struct Case {
    std::string url;
    bool loads;
  } cases[] = {
      {"vendrix://app/", true},
      {"vendrix://app/orders?tab=open", true},
      {"VENDRIX://APP/orders", true},
      {"vendrix://app.evil/", false},
      {"vendrix://other/", false},
      {"https://vendrix.co.ke/", false},
      {"http://127.0.0.1:8081/", false},
      {"javascript:alert(1)", false},
      {"about:blank", false},
      {"vendrix://user@app/", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mayLoadInWebView(c.url, kOrigins), c.loads) << c.url;
  // A development build adds its server's origin, and only that.
  std::vector<std::string> dev = {"vendrix://app", "http://127.0.0.1:8081"};
  // The port is part of the origin, so listing 8081 does not let 8082 in.
  EXPECT_TRUE(mayLoadInWebView("http://127.0.0.1:8081/orders", dev));
  EXPECT_FALSE(mayLoadInWebView("http://127.0.0.1:8082/", dev));
}

TEST(PagePolicy, TheCameraOnlyForTheAppsPageWhileTheScannerIsOpen) {
  // Each refused row differs from a granted one in a single respect: the scanner is closed, the
  // page is foreign, or the kind is another.
  struct Case {
    PermissionKind kind;
    std::string page;
    bool scannerOpen, granted;
  } cases[] = {
      {PermissionKind::Camera, "vendrix://app/pos", true, true},
      {PermissionKind::DeviceInfo, "vendrix://app/pos", true, true},
      {PermissionKind::Camera, "vendrix://app/pos", false, false},
      {PermissionKind::Camera, "https://example.com/", true, false},
      {PermissionKind::Microphone, "vendrix://app/pos", true, false},
      {PermissionKind::Other, "vendrix://app/pos", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grantPermission(c.kind, c.page, kOrigins, c.scannerOpen), c.granted)
        << static_cast<int>(c.kind) << " " << c.page << " " << c.scannerOpen;
  }
}

} // namespace
} // namespace vx::platform
