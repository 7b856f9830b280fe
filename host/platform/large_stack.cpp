/*
 * Runs a callable to its end on a joinable thread with a stack size the caller picks, blocking
 * until it returns.
 */
#include "host/platform/large_stack.h"

#include <pthread.h>

namespace vx::platform {

namespace {
void* runBody(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}
} // namespace

bool runOnLargeStack(const std::function<void()>& fn, std::size_t bytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, bytes) == 0;
  pthread_t thread;
  // The thread borrows the caller's fn by address, which holds only because the join below keeps
  // this call waiting.
  ok = ok && pthread_create(&thread, &attr, runBody, const_cast<std::function<void()>*>(&fn)) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  pthread_join(thread, nullptr);
  return true;
}

} // namespace vx::platform
