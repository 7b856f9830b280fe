#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::shell {

enum class ToolStatus { Live, Beta, ComingSoon };

// One tool of the tools catalogue.
struct Tool {
  std::string slug;
  std::string name;
  std::string category; // a key of CATEGORY_LABELS
  ToolStatus status = ToolStatus::ComingSoon;
  std::string href;
  std::string description;
  std::string icon; // outline icon
  std::vector<std::string> keywords;
};

// Every tool, in catalogue order.
const std::vector<Tool>& TOOLS();
// Category keys and their labels, in display order.
const std::vector<std::pair<std::string, std::string>>& CATEGORY_LABELS();
std::string categoryLabel(std::string_view key);

// The tool with this slug, or null.
const Tool* findTool(std::string_view slug);
// The tools that are not "coming soon".
std::vector<const Tool*> liveTools();

// The first sentence of a description ("Print invoices, packing slips, pick lists and
// receipts.").
std::string firstSentence(std::string_view text);

} // namespace vx::shell
