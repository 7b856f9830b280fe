#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vx::printer {

// What became of a print job: sent, or the reason it was not, as a sentence for the person
// (the host's message unchanged; the screen puts its own prefix in front).
class [[nodiscard]] PrintResult {
public:
  static PrintResult sent() { return PrintResult(std::nullopt); }
  static PrintResult failed(std::string message) { return PrintResult(std::move(message)); }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Empty when the job was sent.
  const std::string& error() const {
    static const std::string none;
    return error_ ? *error_ : none;
  }

private:
  explicit PrintResult(std::optional<std::string> error) : error_(std::move(error)) {}
  std::optional<std::string> error_;
};

} // namespace vx::printer
