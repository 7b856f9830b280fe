#pragma once

#include "ui/runtime/html.h"
#include "ui/runtime/owner.h"
#include "ui/runtime/task.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::ui {

class DialogHost;

// A modal surface rendered by the interface inside the page: alert, confirmation or sheet.
class Dialog : public Owner {
public:
  ~Dialog() override = default;
  virtual html::Node render() = 0;
  // A press outside the dialog or Escape: close without an answer, if the dialog allows it.
  virtual void dismiss() {}

protected:
  friend class DialogHost;
  DialogHost* host_ = nullptr;
};

// A dialog that answers with a value; close() delivers it to whoever opened the sheet.
template <class R> class Sheet : public Dialog {
public:
  void close(std::optional<R> result = std::nullopt) {
    if (resolver_) std::exchange(resolver_, {}).resolve(std::move(result));
  }
  void dismiss() override { close(std::nullopt); }

private:
  friend class DialogHost;
  typename Completion<std::optional<R>>::Resolver resolver_;
};

// Has a constructor on purpose: g++ 12 corrupts aggregate-initialised temporaries inside
// coroutine bodies, and confirm({...}) is always written inside one.
struct ConfirmOptions {
  ConfirmOptions(std::string title, std::string message, std::string confirmLabel = "OK",
                 std::string cancelLabel = "Cancel", bool destructive = false)
      : title(std::move(title)), message(std::move(message)), confirmLabel(std::move(confirmLabel)),
        cancelLabel(std::move(cancelLabel)), destructive(destructive) {}
  std::string title;
  std::string message;
  std::string confirmLabel;
  std::string cancelLabel;
  bool destructive;
};

class DialogHost {
public:
  DialogHost() = default;
  ~DialogHost();

  Task<void> alert(std::string title, std::string message, std::string okLabel = "OK");
  Task<bool> confirm(ConfirmOptions options);

  template <class R> Task<std::optional<R>> open(std::unique_ptr<Sheet<R>> sheet) {
    Completion<std::optional<R>> answer;
    sheet->resolver_ = answer.resolver();
    Dialog* raw = push(std::move(sheet));
    RemoveOnExit guard{refs_.make(this), raw};
    co_return co_await answer;
  }

  // The overlay with every open dialog, newest on top; empty when none is open.
  html::Node render();
  bool empty() const { return stack_.empty(); }
  std::size_t size() const { return stack_.size(); }
  Dialog* top() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  void dismissTop();
  void remove(Dialog* dialog);
  void clear();

private:
  // A task's frame can outlive the host (a retired dialog is destroyed on a later loop turn):
  // it then has nothing to remove.
  struct RemoveOnExit {
    WeakRef<DialogHost> host;
    Dialog* dialog;
    ~RemoveOnExit() {
      if (auto* h = host.get()) h->remove(dialog);
    }
  };
  Dialog* push(std::unique_ptr<Dialog> dialog);

  std::vector<std::unique_ptr<Dialog>> stack_;
  bool dying_ = false;
  WeakRefFactory refs_; // last: refs turn false before the stack goes
};

} // namespace vx::ui
