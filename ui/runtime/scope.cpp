#include "ui/runtime/scope.h"

#include "ui/runtime/log.h"

#include <exception>

namespace vx::ui {

Scope::Scope() : Scope(*Loop::current()) {
}

Scope::Scope(Loop& loop) : state_(std::make_shared<State>()) {
  state_->loop = &loop;
  state_->token = std::make_shared<CancelState>();
}

Scope::~Scope() {
  state_->token->cancelled = true;
  // Move the frames out first: destroying one may run destructors that touch the scope.
  auto tasks = std::move(state_->tasks);
  state_->tasks.clear();
  tasks.clear();
}

void Scope::cancel() {
  state_->token->cancelled = true;
  state_->token = std::make_shared<CancelState>();
  // The cancelled frames can never resume; free them on the next turn, when none of them can be
  // the one that is running now.
  auto cancelled = std::make_shared<std::map<std::uint64_t, Task<void>>>(std::move(state_->tasks));
  state_->tasks.clear();
  state_->loop->post([cancelled] { cancelled->clear(); });
}

void Scope::spawn(Task<void> task) {
  if (!task) return;
  const std::uint64_t key = state_->next++;
  auto handle = task.handle();
  handle.promise().token = state_->token;
  std::weak_ptr<State> weak = state_;
  handle.promise().onFinished = [weak, key] {
    auto state = weak.lock();
    if (!state) return;
    // The frame is at its final suspension; free it from the loop's top level, not from here.
    state->loop->post([weak, key] {
      auto s = weak.lock();
      if (!s) return;
      auto it = s->tasks.find(key);
      if (it == s->tasks.end()) return;
      if (auto error = it->second.handle().promise().error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          logError("task failed: {}", e.what());
        } catch (...) {
          logError("task failed");
        }
      }
      s->tasks.erase(it);
    });
  };
  state_->tasks.emplace(key, std::move(task));
  handle.resume();
}

} // namespace vx::ui
