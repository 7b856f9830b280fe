#pragma once

// Helpers shared by this folder's tests only.

#include "testing/temp_dir.h"
#include "ui/runtime/log.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vx::storage::testing {

// A throwaway profile directory, removed with everything in it.
class TempProfile {
public:
  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path dir() const { return root_.path() / "profile"; }

private:
  vx::testing::TempDir root_;
};

// Collects log lines (from any thread) while it lives.
class LogCapture {
public:
  LogCapture() {
    setLogSink([this](LogLevel, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() { setLogSink(nullptr); }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::size_t count(std::string_view part) const {
    std::size_t n = 0;
    for (const auto& line : lines())
      n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

} // namespace vx::storage::testing
