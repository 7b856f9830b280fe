#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/runtime/latest_load.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vx::shell {

// A fixed place the palette can jump to.
struct PaletteDestination {
  std::string title;
  std::string subtitle;
  std::vector<std::string> keywords; // lower case
  std::string target;
  std::string icon;
};

// Every fixed destination: the places of the app, then one per tool of the catalogue.
const std::vector<PaletteDestination>& paletteDestinations();
// The destinations whose title or subtitle contains the query (ignoring case), or whose
// keywords do. An empty query keeps all.
std::vector<const PaletteDestination*> filterDestinations(const std::string& query);

// One search result.
struct PaletteResult {
  std::string title;
  std::string detail;
  std::string target;
};
std::vector<PaletteResult> productResults(const nlohmann::json& body);
// Up to five orders whose number, customer name or shipping name contains the query.
std::vector<PaletteResult> orderResults(const nlohmann::json& body, const std::string& query);
std::vector<PaletteResult> customerResults(const nlohmann::json& body);

inline constexpr ui::Millis kPaletteDebounceMs = 250;

// `CommandPalette`: a centred panel for searching and jumping. Answers with the route chosen,
// or nothing when it was closed. Typing filters the destinations at once; 250 ms after the last
// keystroke, with at least two characters, products, orders and customers are searched side by
// side. Arrow keys move one selection through every section, Enter opens it, Escape (or
// Cmd/Ctrl+K again) closes.
class CommandPalette final : public ui::Sheet<std::string> {
public:
  html::Node render() override;

  const std::string& query() const { return query_; }

private:
  struct Row {
    std::string section;
    std::string title;
    std::string detail;
    std::string target;
    std::string icon;
  };
  std::vector<Row> rows() const;
  void setQuery(std::string query);
  void move(int step);
  void choose(const std::string& target);
  ui::Task<void> searchAfterPause(std::string query);
  ui::Task<void> searchProducts(std::string query);
  ui::Task<void> searchOrders(std::string query);
  ui::Task<void> searchCustomers(std::string query);
  void finished();

  std::string query_;
  std::vector<PaletteResult> products_, orders_, customers_;
  ui::LatestLoad search_; // a keystroke cancels the searches of the text before it
  int running_ = 0;       // searches of the current text still out
  int selected_ = 0;
};

} // namespace vx::shell
