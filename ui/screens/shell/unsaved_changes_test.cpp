/*
 * Drives small form screens through the shell and checks that the bar, the store, back navigation
 * and the quit question agree about which forms are dirty. A click on "Edit" or "Finish" changes a
 * screen's flag, the following render passes it to the guard, and the guard updates the store that
 * the bar reads. Screens report what was saved or discarded through one shared log. Saves take 100
 * ms of the harness's clock, so a test must advance it to see one finish.
 */
#include "ui/core/api/api_test_fixture.h"
#include "ui/runtime/app.h"
#include "ui/screens/shell/shell_test_support.h"
#include "ui/screens/shell/unsaved_changes.h"

#include <gtest/gtest.h>

namespace vx::shell {
namespace {

using namespace html;

struct FormLog {
  std::vector<std::string> saved;
  std::vector<std::string> discarded;
  bool failSave = false;
};
// The route table builds the screens and gives them nothing but a name, so they reach the running
// test's log through this pointer. The fixture sets it before a form is opened and clears it when
// the test ends.
FormLog* formLog = nullptr;

// A form screen as the catalogue and settings screens write one.
class FormScreen final : public ui::Screen {
public:
  explicit FormScreen(std::string name) : name_(std::move(name)) {}

  Node render() override {
    unsaved_.use(
        dirty_, [this] { return save(); },
        [this] {
          formLog->discarded.push_back(name_);
          // Both flags are lowered: the guard drops its entry at once, and the next render passes
          // false to use(), which then finds nothing changed. Were dirty_ left true, that render
          // would register the form again.
          dirty_ = false;
          unsaved_.setDirty(false);
        });
    return div(h1("Form " + name_), button("Edit " + name_, onClick([this] { dirty_ = true; })),
               button("Finish " + name_, onClick([this] { dirty_ = false; })));
  }
  void onShow() override { unsaved_.onShow(); }
  bool onBack() override { return unsaved_.onBack(); }

private:
  ui::Task<void> save() {
    // The wait gives tests a moment in which the save has begun but not ended, so that isSaving
    // can be seen as true.
    co_await ui::delay(100);
    // Throwing before the log and the flags are touched leaves the form dirty, as a refused save
    // would.
    if (formLog->failSave) throw std::runtime_error("Could not save");
    formLog->saved.push_back(name_);
    dirty_ = false;
    unsaved_.setDirty(false); // it may be covered by another screen: no render tells the guard
  }

  std::string name_;
  bool dirty_ = false;
  UnsavedChanges unsaved_;
};

void formRoutes(ui::RouteTable& routes) {
  routes.add("(app)/form/[name]",
             [](const ui::RouteMatch& m) { return std::make_unique<FormScreen>(m.param("name")); });
}

class UnsavedChangesTest : public testing::ShellFixture {
protected:
  // The body runs after `log` is constructed, so the pointer refers to a live object.
  UnsavedChangesTest() : ShellFixture(formRoutes) { formLog = &log; }
  ~UnsavedChangesTest() override { formLog = nullptr; }
  void SetUp() override {
    signIn();
    h.open("/form/a");
  }
  const UnsavedChangesState& store() { return useUnsavedChangesStore().state(); }
  FormLog log;
};

TEST_F(UnsavedChangesTest, TheBarReplacesTheSearchWhileAFormIsDirty) {
  EXPECT_TRUE(h.button("Search or jump to…").exists());
  EXPECT_FALSE(h.sees("Unsaved changes"));
  h.button("Edit a").click();
  EXPECT_TRUE(h.sees("Unsaved changes"));
  EXPECT_FALSE(h.button("Search or jump to…").exists());
  EXPECT_TRUE(h.bySelector("div", "data-confirm-unload").exists());
  h.button("Discard").click();
  EXPECT_EQ(log.discarded, std::vector<std::string>{"a"});
  EXPECT_FALSE(h.sees("Unsaved changes"));
  EXPECT_FALSE(store().isDirty());
}

TEST_F(UnsavedChangesTest, TwoDirtyScreensStackedTheBarActsOnTheNewest) {
  h.button("Edit a").click();
  h.open("/form/b");
  h.button("Edit b").click();
  ASSERT_EQ(store().stack.size(), 2u);

  // b was registered last, so its save runs. Its setDirty(false) removes b's entry alone, which
  // leaves a's as the newest.
  h.button("Save").click();
  EXPECT_TRUE(store().isSaving);
  EXPECT_TRUE(h.button("Save").disabled());
  EXPECT_TRUE(h.button("Discard").disabled());
  h.advance(100);
  EXPECT_EQ(log.saved, std::vector<std::string>{"b"});
  EXPECT_FALSE(store().isSaving);
  EXPECT_TRUE(h.sees("Unsaved changes")) << "the other form's entry remains";
  ASSERT_EQ(store().stack.size(), 1u);

  // a is still covered by b, so its entry goes through the setDirty(false) inside its own save and
  // not through a render.
  h.button("Save").click();
  h.advance(100);
  EXPECT_EQ(log.saved, (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(h.sees("Unsaved changes"));
}

// runSave catches the error, lowers isSaving and then throws it on. The form never reached
// setDirty(false), so its entry stays and "Save" can be pressed again.
TEST_F(UnsavedChangesTest, AFailingSaveLeavesIsSavingFalseAndTheEntryInPlace) {
  log.failSave = true;
  h.button("Edit a").click();
  h.button("Save").click();
  EXPECT_TRUE(store().isSaving);
  h.advance(100);
  EXPECT_FALSE(store().isSaving);
  EXPECT_EQ(store().stack.size(), 1u);
  EXPECT_TRUE(log.saved.empty());
  EXPECT_FALSE(h.button("Save").disabled());
}

TEST_F(UnsavedChangesTest, BackIsAbsorbedWhileDirtyAndOneBackLeavesOnceClean) {
  h.open("/form/b");
  h.button("Edit b").click();
  h.pageBack();
  EXPECT_EQ(h.currentPath(), "/form/b");
  // The router's own back must be absorbed just like the page's back control above.
  h.app().router().back();
  h.idle();
  EXPECT_EQ(h.currentPath(), "/form/b");

  h.button("Finish b").click();
  EXPECT_FALSE(store().isDirty());
  h.pageBack();
  EXPECT_EQ(h.currentPath(), "/form/a");
}

TEST_F(UnsavedChangesTest, AScreenBackOnTopRegistersAgainAndALeftScreenIsReleased) {
  h.button("Edit a").click();
  h.open("/form/b");
  h.button("Edit b").click();
  h.open("/form/c");
  h.app().router().back(); // c is clean: it goes, b shows again
  h.idle();
  EXPECT_EQ(h.currentPath(), "/form/b");
  // b's onShow registered it a second time, yet there are still two entries, because setUnsaved
  // removes the owner's old one first.
  ASSERT_EQ(store().stack.size(), 2u);
  h.button("Finish b").click();
  h.app().router().back();
  h.idle();
  EXPECT_EQ(h.currentPath(), "/form/a");
  ASSERT_EQ(store().stack.size(), 1u);
  // Owner ids are random, so the test remembers a's to recognise its entry later.
  const std::string aOwner = store().stack.back().owner;
  h.open("/form/d");
  h.button("Edit d").click();
  EXPECT_NE(store().stack.back().owner, aOwner);
  h.button("Finish d").click();
  h.app().router().back();
  h.idle();
  EXPECT_EQ(store().stack.back().owner, aOwner) << "a is the newest entry again";
}

TEST_F(UnsavedChangesTest, QuittingAsksOnlyWhileAFormIsDirty) {
  using api::testing::Outcome;
  auto clean = std::make_shared<Outcome<bool>>();
  // With no dirty form the coroutine answers true without opening a dialog, so no button has to be
  // pressed.
  h.app().spawn(api::testing::capture(confirmQuitWithUnsavedChanges(), clean));
  h.idle();
  ASSERT_TRUE(clean->done);
  EXPECT_TRUE(*clean->value);

  h.button("Edit a").click();
  auto kept = std::make_shared<Outcome<bool>>();
  h.app().spawn(api::testing::capture(confirmQuitWithUnsavedChanges(), kept));
  h.idle();
  EXPECT_TRUE(h.sees("You have unsaved changes."));
  h.button("Keep editing").click();
  ASSERT_TRUE(kept->done);
  EXPECT_FALSE(*kept->value);

  // "Keep editing" left the form dirty and the earlier answer is not remembered, so the question
  // comes again.
  auto quit = std::make_shared<Outcome<bool>>();
  h.app().spawn(api::testing::capture(confirmQuitWithUnsavedChanges(), quit));
  h.idle();
  h.button("Quit anyway").click();
  ASSERT_TRUE(quit->done);
  EXPECT_TRUE(*quit->value);
}

TEST(UnsavedChangesStore, SetUnsavedReplacesTheOwnersEntryAndAnEmptyStackIsNotSaving) {
  ui::VirtualClock clock;
  ui::Loop loop(clock);
  ui::Context context;
  UnsavedChangesStore store;
  store.setUnsaved(true, nullptr, nullptr, "a");
  store.setUnsaved(true, nullptr, nullptr); // the legacy owner
  // The stack goes from [a, legacy] to [legacy, a]: the old entry for a is removed from the bottom
  // and a new one is pushed on top.
  store.setUnsaved(true, nullptr, nullptr, "a");
  ASSERT_EQ(store.state().stack.size(), 2u);
  EXPECT_EQ(store.state().stack.back().owner, "a");
  store.setSaving(true);
  EXPECT_TRUE(store.state().isSaving);
  store.release("a");
  // Omitting the owner means the legacy one, the last entry left. Removing it empties the stack,
  // which also lowers the isSaving set above.
  store.setUnsaved(false, nullptr, nullptr);
  EXPECT_FALSE(store.state().isDirty());
  EXPECT_FALSE(store.state().isSaving);
  EXPECT_EQ(newUnsavedOwnerId().rfind("unsaved-", 0), 0u);
  EXPECT_NE(newUnsavedOwnerId(), newUnsavedOwnerId());
}

} // namespace
} // namespace vx::shell
