/*
 * Keeps the open dialogs as an owned stack and renders them as overlay layers. Opening pushes a
 * dialog and suspends the caller; a button or dismiss() resolves the answer, and the caller's
 * guard then removes the dialog. Removal and destruction are separate steps, because a dialog may
 * be closed from inside its own handler.
 */
#include "ui/runtime/dialogs.h"

#include <algorithm>

namespace vx::ui {

using namespace html;

namespace {

class AlertDialog final : public Sheet<bool> {
public:
  AlertDialog(std::string title, std::string message, std::string ok)
      : title_(std::move(title)), message_(std::move(message)), ok_(std::move(ok)) {}
  Node render() override {
    return div(cls("dialog"), role("alertdialog"), attr("aria-modal", "true"),
               when(!title_.empty(), h2(cls("dialog-title"), title_)),
               when(!message_.empty(), p(cls("dialog-message"), message_)),
               div(cls("dialog-actions"),
                   button(cls("btn btn-primary"), ok_, onClick([this] { close(true); }))));
  }
  // An alert has nothing to refuse, so dismissing it counts as OK; alert() ignores the value
  // anyway.
  void dismiss() override { close(true); }

private:
  std::string title_, message_, ok_;
};

class ConfirmDialog final : public Sheet<bool> {
public:
  explicit ConfirmDialog(ConfirmOptions o) : o_(std::move(o)) {}
  Node render() override {
    return div(
        cls("dialog"), role("alertdialog"), attr("aria-modal", "true"),
        o_.title.empty() ? nothing() : h2(cls("dialog-title"), o_.title),
        o_.message.empty() ? nothing() : p(cls("dialog-message"), o_.message),
        div(cls("dialog-actions"),
            button(cls("btn btn-secondary"), o_.cancelLabel, onClick([this] { close(false); })),
            button(cls(o_.destructive ? "btn btn-danger" : "btn btn-primary"), o_.confirmLabel,
                   onClick([this] { close(true); }))));
  }
  void dismiss() override { close(false); }

private:
  ConfirmOptions o_;
};

} // namespace

DialogHost::~DialogHost() {
  // Destroying a dialog destroys its tasks; one waiting on a dialog it opened asks this host to
  // remove that one. The host is going away with all of them: those requests change nothing.
  dying_ = true;
  refs_.invalidate();
  // The stack is emptied first and the dialogs then die newest first, so an inner dialog goes
  // before the one that opened it.
  auto dialogs = std::move(stack_);
  stack_.clear();
  while (!dialogs.empty())
    dialogs.pop_back();
}

Dialog* DialogHost::push(std::unique_ptr<Dialog> dialog) {
  dialog->host_ = this;
  Dialog* raw = dialog.get();
  stack_.push_back(std::move(dialog));
  notifyStateChanged();
  return raw;
}

void DialogHost::remove(Dialog* dialog) {
  if (dying_) return;
  auto it = std::find_if(stack_.begin(), stack_.end(),
                         [dialog](const auto& d) { return d.get() == dialog; });
  // A dialog can be removed twice: clear() takes it out, and later the guard in open() asks again.
  if (it == stack_.end()) return;
  std::unique_ptr<Dialog> owned = std::move(*it);
  stack_.erase(it);
  // The dialog's own closure or task may still be running further up the call stack, so it is
  // destroyed on a later loop turn.
  retireLater(std::move(owned));
  notifyStateChanged();
}

void DialogHost::clear() {
  // Each call takes one dialog off the stack, so the loop ends.
  while (!stack_.empty())
    remove(stack_.back().get());
}

void DialogHost::dismissTop() {
  if (!stack_.empty()) stack_.back()->dismiss();
}

Task<void> DialogHost::alert(std::string title, std::string message, std::string okLabel) {
  co_await open<bool>(
      std::make_unique<AlertDialog>(std::move(title), std::move(message), std::move(okLabel)));
}

Task<bool> DialogHost::confirm(ConfirmOptions options) {
  auto answer = co_await open<bool>(std::make_unique<ConfirmDialog>(std::move(options)));
  // A dialog closed without a value counts as a no.
  co_return answer.value_or(false);
}

Node DialogHost::render() {
  if (stack_.empty()) return nothing();
  Node layers = fragment();
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    Dialog* d = stack_[i].get();
    // Stays in scope for the whole iteration, so it covers the overlay's handlers as well as the
    // dialog's content.
    RenderingOwner owner(d->weakRef());
    // Only the newest dialog takes presses outside it and Escape.
    bool topmost = i + 1 == stack_.size();
    // With two dialogs open, only layer 1 gets working handlers. They compare top() with d again
    // when they run, because the stack may have changed since this render; if d has gone, only its
    // address is compared.
    layers.append(div(cls("overlay"), attr("data-layer", std::to_string(i)),
                      topmost ? onClick([this, d] {
                        if (top() == d) d->dismiss();
                      })
                              : Handler("click", nullptr),
                      topmost ? hotkeys("Escape") : Attr{"data-hotkeys", "", false},
                      topmost ? onHotkey([this, d](const Event&) {
                        if (top() == d) d->dismiss();
                      })
                              : Handler("hotkey", nullptr),
                      div(cls("overlay-content"), attr("data-stop-click", ""), d->render())));
  }
  return layers;
}

} // namespace vx::ui
