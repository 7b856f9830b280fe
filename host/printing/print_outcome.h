#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vx::printing {

// What a print transport answers: done, or the sentence the person is shown.
class [[nodiscard]] PrintOutcome {
public:
  static PrintOutcome done() { return PrintOutcome(std::nullopt); }
  static PrintOutcome failed(std::string message) { return PrintOutcome(std::move(message)); }

  bool ok() const noexcept { return !error_.has_value(); }
  // Empty when ok().
  const std::string& error() const noexcept {
    static const std::string none;
    return error_ ? *error_ : none;
  }

private:
  explicit PrintOutcome(std::optional<std::string> error) : error_(std::move(error)) {}
  std::optional<std::string> error_;
};

} // namespace vx::printing
