#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace vx::printing {

// The answer of a host command in its wire form: a JSON result on success, or the plain message
// string the call is rejected with.
class [[nodiscard]] CommandResult {
public:
  static CommandResult success(nlohmann::ordered_json value) {
    return CommandResult(std::move(value), std::nullopt);
  }
  static CommandResult failure(std::string message) {
    return CommandResult(nullptr, std::move(message));
  }

  bool ok() const noexcept { return !error_.has_value(); }
  // Null when the call failed.
  const nlohmann::ordered_json& value() const noexcept { return value_; }
  // Empty when the call succeeded.
  const std::string& error() const noexcept {
    static const std::string none;
    return error_ ? *error_ : none;
  }

private:
  CommandResult(nlohmann::ordered_json value, std::optional<std::string> error)
      : value_(std::move(value)), error_(std::move(error)) {}

  nlohmann::ordered_json value_;
  std::optional<std::string> error_;
};

} // namespace vx::printing
