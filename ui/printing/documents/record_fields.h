#pragma once

// Reading the order and store records the way the documents need them: absent or mistyped fields
// read as empty, never as an error. The field readers are the runtime's (record_text.h).

#include "ui/runtime/record_text.h"

#include <nlohmann/json.hpp>

namespace vx::documents {

// An object with at least one field (an address that is there).
bool hasFields(const nlohmann::json& record);

} // namespace vx::documents
