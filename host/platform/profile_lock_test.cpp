#include "host/platform/profile_lock.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vx::platform {
namespace {

namespace fs = std::filesystem;
using Outcome = ProfileLock::Outcome;

class ProfileLockTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vendrix-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_F(ProfileLockTest, OneHolderAtATimeAndFreeAgainOnceReleased) {
  Outcome outcome;
  std::string error;
  auto first = ProfileLock::acquire(dir_, outcome, error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(outcome, Outcome::Acquired);
  EXPECT_TRUE(fs::exists(dir_ / ProfileLock::kFileName));

  // A second open of the same file is what another process does: refused while held.
  EXPECT_FALSE(ProfileLock::acquire(dir_, outcome, error));
  EXPECT_EQ(outcome, Outcome::HeldElsewhere);

  // Another profile is not affected.
  fs::create_directory(dir_ / "other");
  EXPECT_TRUE(ProfileLock::acquire(dir_ / "other", outcome, error));

  first.reset();
  // The file left behind is not a stale lock.
  EXPECT_TRUE(ProfileLock::acquire(dir_, outcome, error));
  EXPECT_EQ(outcome, Outcome::Acquired);
}

TEST_F(ProfileLockTest, AProfileThatCannotHoldTheFileIsAFailureWithItsReason) {
  Outcome outcome;
  std::string error;
  EXPECT_FALSE(ProfileLock::acquire(dir_ / "missing", outcome, error));
  EXPECT_EQ(outcome, Outcome::Failed);
  EXPECT_NE(error.find((dir_ / "missing").string()), std::string::npos) << error;

  // A symlink planted where the lock file goes is not followed.
  fs::create_symlink(dir_ / "elsewhere", dir_ / ProfileLock::kFileName);
  error.clear();
  EXPECT_FALSE(ProfileLock::acquire(dir_, outcome, error));
  EXPECT_EQ(outcome, Outcome::Failed);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace vx::platform
