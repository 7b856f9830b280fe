#pragma once

#include "ui/runtime/screen.h"
#include "ui/screens/shell/tools.h"

#include <string>
#include <vector>

namespace vx::shell {

// The tools matching a search (name, description, keywords or category label, ignoring case)
// within a category ("" for all).
std::vector<const Tool*> filterTools(const std::string& query, const std::string& category);

// `(app)/tools`: the tools catalogue, with search, category chips and pins.
class ToolsScreen final : public ui::Screen {
public:
  html::Node render() override;
  void onShow() override;

private:
  html::Node card(const Tool& tool);
  std::string query_;
  std::string category_;
};

} // namespace vx::shell
