/*
 * Keeps a chain of contexts per thread: constructing one makes it current, and destroying it
 * restores the one before.
 */
#include "ui/runtime/context.h"

namespace vx::ui {
namespace {
thread_local Context* currentContext = nullptr;
}

Context::Context() : previous_(currentContext) {
  currentContext = this;
}

Context::~Context() {
  // Popping from the back fixes the destruction order, newest first, while older instances remain
  // reachable.
  while (!instances_.empty())
    instances_.pop_back();
  if (currentContext == this) currentContext = previous_;
}

Context& Context::current() {
  if (!currentContext) throw std::logic_error("no interface context on this thread");
  return *currentContext;
}

Context* Context::currentOrNull() {
  return currentContext;
}

} // namespace vx::ui
