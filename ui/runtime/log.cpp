/*
 * Filters lines by an atomic minimum level, then writes each to the installed sink or to stderr
 * under one mutex, so lines from several threads do not mix.
 */
#include "ui/runtime/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace vx {
namespace {

// Created on first use, so logging also works while other static objects are being built.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& sink() {
  static LogSink s;
  return s;
}
std::atomic<int> minimumLevel{static_cast<int>(LogLevel::Info)};

const char* levelName(LogLevel level) {
  switch (level) {
  case LogLevel::Debug:
    return "debug";
  case LogLevel::Info:
    return "info";
  case LogLevel::Warn:
    return "warn";
  case LogLevel::Error:
    return "error";
  }
  return "?";
}

} // namespace

void logLine(LogLevel level, std::string_view line) {
  if (static_cast<int>(level) < minimumLevel.load()) return;
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    // The sink runs with the mutex held, so it must not log or replace the sink itself.
    sink()(level, line);
    return;
  }
  // The view need not end in a zero byte, so its length is passed as the precision.
  std::fprintf(stderr, "vendrix %s: %.*s\n", levelName(level), static_cast<int>(line.size()),
               line.data());
}

void setLogSink(LogSink s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

void setLogLevel(LogLevel minimum) {
  minimumLevel = static_cast<int>(minimum);
}

// For example, "/orders?page=2" becomes "/orders?…"; without a question mark the text is returned
// unchanged.
std::string redactUrl(std::string_view url) {
  auto q = url.find('?');
  if (q == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, q)) + "?…";
}

} // namespace vx
