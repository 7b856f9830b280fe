#pragma once

#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>

namespace vx {

// One line per event on stderr. Callers never pass tokens, Authorization headers, passwords or
// request bodies; URLs go through redactUrl first.
enum class LogLevel { Debug, Info, Warn, Error };

void logLine(LogLevel level, std::string_view line);

// Tests capture log lines to check what was (and was not) written.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void setLogSink(LogSink sink); // empty sink restores stderr
void setLogLevel(LogLevel minimum);

template <class... Args> void logInfo(fmt::format_string<Args...> f, Args&&... args) {
  logLine(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void logWarn(fmt::format_string<Args...> f, Args&&... args) {
  logLine(LogLevel::Warn, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void logError(fmt::format_string<Args...> f, Args&&... args) {
  logLine(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void logDebug(fmt::format_string<Args...> f, Args&&... args) {
  logLine(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
}

// A URL safe to write to a log: the query string (which may hold a token) is replaced by "?…".
std::string redactUrl(std::string_view url);

} // namespace vx
