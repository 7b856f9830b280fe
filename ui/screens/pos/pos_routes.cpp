#include "ui/screens/pos/pos_routes.h"

#include "ui/runtime/screen.h"
#include "ui/screens/pos/pos_screen.h"

namespace vx::pos {

namespace {

// The till draws its own frame over the whole window: nothing around it.
class PosLayout final : public ui::Layout {};

} // namespace

void definePosRoutes(ui::RouteTable& routes) {
  routes.addLayout("(app)/pos", [] { return std::make_unique<PosLayout>(); });
  routes.add("(app)/pos/index",
             [](const ui::RouteMatch&) { return std::make_unique<PosScreen>(); });
}

} // namespace vx::pos
