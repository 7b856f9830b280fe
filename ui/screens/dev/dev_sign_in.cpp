#include "ui/core/session/auth_store.h"
#include "ui/runtime/app.h"
#include "ui/runtime/screen.h"
#include "ui/screens/dev/dev_screens.h"

namespace vx::screens {

using namespace html;

namespace {

// Marks the session signed in without a backend, then goes to `next` (an in-app path), so that
// browser tests and screenshots can reach the signed-in screens.
class DevSignInScreen final : public ui::Screen {
public:
  explicit DevSignInScreen(std::string next) : next_(std::move(next)) {}

  Node render() override {
    return div(cls("column gap-md pad-xl"), style("background:#fff;min-height:100%"),
               p("Test sign-in: no backend is asked."),
               button(cls("btn btn-primary"), "Sign in for testing", onClick([this] {
                        session::useAuthStore().set([](session::AuthState& s) {
                          s.isReady = true;
                          s.isAuthenticated = true;
                          s.seller = {{"store_name", "Test shop"}};
                        });
                        ui::App::current().router().reset(next_);
                      })));
  }

private:
  std::string next_;
};

} // namespace

void defineDevSignInRoute(ui::RouteTable& routes) {
  routes.add("(dev)/__dev/sign-in", [](const ui::RouteMatch& m) {
    std::string next = m.queryParam("next");
    if (next.empty() || next[0] != '/' || next.starts_with("//")) next = "/";
    return std::make_unique<DevSignInScreen>(std::move(next));
  });
}

} // namespace vx::screens
