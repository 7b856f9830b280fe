#include "ui/screens/shell/placeholder_screen.h"

#include "ui/runtime/app.h"

namespace vx::shell {

using namespace html;

Node PlaceholderScreen::render() {
  return div(cls("placeholder-screen column center gap-md"),
             iconNode("construct-outline", "icon-xl placeholder-icon"), h1(title_),
             p(cls("muted"), kNotAvailableYet),
             button(cls("btn btn-secondary"), "Go to home",
                    onClick([] { ui::App::current().router().push("/(app)/(tabs)"); })));
}

ui::RouteTable::ScreenFactory placeholderScreen(std::string title) {
  // The factory owns the title and copies it into each screen, so it can run many times.
  return [title = std::move(title)](const ui::RouteMatch&) {
    return std::make_unique<PlaceholderScreen>(title.empty() ? "Coming soon" : title);
  };
}

} // namespace vx::shell
