/*
 * Composes document titles from the route table and has the app ask for one per route match.
 */
#include "ui/screens/shell/page_title.h"

#include "ui/runtime/app.h"

namespace vx::shell {

std::string documentTitleFor(const ui::RouteTable& routes, std::string_view path) {
  std::string title = routes.titleFor(path);
  return title.empty() ? std::string("Vendrix Seller") : title + " · Vendrix Seller";
}

void installPageTitle(ui::App& app) {
  const ui::RouteTable& routes = app.router().routes();
  // The provider keeps a reference to the route table, so the table must outlive it.
  app.setTitleProvider(
      [&routes](const ui::RouteMatch& match) { return documentTitleFor(routes, match.path); });
}

} // namespace vx::shell
