/*
 * Built only when the loop checks are on: names the state touched from a wrong thread, then
 * aborts.
 */
#include "ui/runtime/loop_affinity.h"

#include "ui/runtime/log.h"

#include <cstdlib>

namespace vx::ui {

#if VENDRIX_LOOP_CHECKS
void LoopAffinity::fail(const char* what) {
  logError("{} belongs to the interface loop's thread and was touched from another one (hand "
           "the work over with Loop::post)",
           what);
  std::abort();
}
#endif

} // namespace vx::ui
