#include "ui/screens/shell/placeholder_screen.h"

#include "ui/runtime/app.h"
#include "ui/screens/shell/page_title.h"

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
  return [title = std::move(title)](const ui::RouteMatch& match) {
    std::string shown = title.empty() ? pageTitleFor(match.path) : title;
    if (shown.empty()) shown = "Coming soon";
    return std::make_unique<PlaceholderScreen>(std::move(shown));
  };
}

} // namespace vx::shell
