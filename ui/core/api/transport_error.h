#pragma once

#include <stdexcept>
#include <string>

namespace vx::api {

// A request that got no answer: no connection, the time limit passed, aborted, or refused before
// it was sent (forced offline). Screens that can work offline take their offline path on it.
class TransportError : public std::runtime_error {
public:
  enum class Kind { Connection, Timeout, Aborted, Refused };
  TransportError(Kind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

private:
  Kind kind_;
};

} // namespace vx::api
