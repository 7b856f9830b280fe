#pragma once

// The fixed words of the documents in English and Kiswahili.

#include <map>
#include <string>
#include <string_view>

namespace vx::documents {

using LabelSet = std::map<std::string, std::string, std::less<>>;

// Language code ("en", "sw") to its labels by key ("bill_to" -> "Bill to").
extern const std::map<std::string, LabelSet, std::less<>> LABELS;

// The label in the document's language, else in English, else the key itself.
std::string label(std::string_view language, std::string_view key);

} // namespace vx::documents
