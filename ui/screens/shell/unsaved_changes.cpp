#include "ui/screens/shell/unsaved_changes.h"

#include "ui/runtime/app.h"

#include <random>

namespace vx::shell {

std::string newUnsavedOwnerId() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::uint64_t n = rng();
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[n % 36]);
    n /= 36;
  } while (n > 0);
  return "unsaved-" + digits;
}

UnsavedChanges::UnsavedChanges()
    : owner_(newUnsavedOwnerId()), context_(ui::Context::currentOrNull()) {
}

UnsavedChanges::~UnsavedChanges() {
  release();
}

void UnsavedChanges::release() {
  // The context may be going away with the screen (the interface closing): then so is the store.
  if (!context_ || ui::Context::currentOrNull() != context_) return;
  if (!context_->has<UnsavedChangesStore>()) return;
  context_->get<UnsavedChangesStore>().release(owner_);
}

namespace {

// Free coroutines rather than capturing lambdas: the entry holding the lambda may be replaced
// while the save runs, and a coroutine frame must not point into it.
ui::Task<void> runSave(std::weak_ptr<UnsavedChanges::Latest> latest) {
  auto& store = useUnsavedChangesStore();
  // A copy: the screen may hand new actions over (it renders) while this one runs.
  SaveAction save;
  if (auto l = latest.lock()) save = l->save;
  store.setSaving(true);
  std::exception_ptr failure;
  try {
    if (save) co_await save();
  } catch (...) {
    failure = std::current_exception();
  }
  store.setSaving(false);
  if (failure) std::rethrow_exception(failure);
}

} // namespace

// The save wrapper marks the store as saving for as long as the screen's save runs, whether it
// succeeds or fails; a failure is passed on to whoever pressed "Save".
void UnsavedChanges::registerNow() {
  std::weak_ptr<Latest> latest = latest_;
  SaveAction save = [latest] { return runSave(latest); };
  DiscardAction discard = [latest] {
    auto l = latest.lock();
    if (!l || !l->discard) return;
    DiscardAction fn = l->discard;
    fn();
  };
  useUnsavedChangesStore().setUnsaved(dirty_, std::move(save), std::move(discard), owner_);
}

bool UnsavedChanges::use(bool isDirty, SaveAction onSave, DiscardAction onDiscard) {
  latest_->save = std::move(onSave);
  latest_->discard = std::move(onDiscard);
  setDirty(isDirty);
  return isDirty;
}

void UnsavedChanges::setDirty(bool isDirty) {
  if (used_ && isDirty == dirty_) return;
  used_ = true;
  dirty_ = isDirty;
  registerNow();
}

bool UnsavedChanges::onBack() const {
  return dirty_ && useUnsavedChangesStore().state().isDirty();
}

void UnsavedChanges::onShow() {
  if (dirty_) registerNow();
}

namespace {
ui::ConfirmOptions quitQuestion() {
  return ui::ConfirmOptions("Quit Vendrix?",
                            "You have unsaved changes. If you quit now they will be lost.",
                            "Quit anyway", "Keep editing", true);
}
} // namespace

ui::Task<bool> confirmQuitWithUnsavedChanges() {
  if (!useUnsavedChangesStore().state().isDirty()) co_return true;
  ui::ConfirmOptions question = quitQuestion();
  co_return co_await ui::App::current().dialogs().confirm(std::move(question));
}

} // namespace vx::shell
