/*
 * Provides small screens on which a browser test can exercise the runtime and read the outcome
 * from the page. On the interactive ones a handler changes a field and render writes that field
 * back as text, so an event that is lost or handled twice shows in an echo or a counter. The
 * routes build the screens, and the one for long lists takes its size and mode from the query.
 */
#include "ui/screens/dev/dev_screens.h"

#include "ui/runtime/keyboard_wedge.h"
#include "ui/runtime/screen.h"
#include "ui/runtime/windowed_list.h"

#include <cctype>

namespace vx::screens {

using namespace html;

namespace {

// An input that re-renders on every keystroke, and a KRA PIN field that upper-cases as typed.
class TypingScreen final : public ui::Screen {
public:
  Node render() override {
    return div(
        cls("column gap-md pad-xl"), style("background:#fff;min-height:100%"),
        label(forId("name"), cls("label"), "Name"),
        input(id("name"), cls("input"), value(name_),
              onInput([this](const Event& e) { name_ = e.value; })),
        p(testId("echo"), "Typed: " + name_), label(forId("pin"), cls("label"), "KRA PIN"),
        input(id("pin"), cls("input"), value(pin_), forceValue(), onInput([this](const Event& e) {
                // The event carries the field's whole value, so the PIN is rebuilt, not appended
                // to: "a1b" becomes "A1B". The state then differs from what was typed, which is
                // the case this field is for.
                pin_.clear();
                for (char c : e.value)
                  pin_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
              })),
        p(testId("pin-echo"), "PIN: " + pin_),
        button(id("press"), cls("btn btn-secondary"),
               "Pressed " + std::to_string(presses_) + " times", onClick([this] { ++presses_; })));
  }

private:
  std::string name_, pin_;
  int presses_ = 0;
};

// A focused button under a wedge listener: a burst must be one scan and no click.
class ScanScreen final : public ui::Screen {
public:
  Node render() override {
    // Joined with commas, so two scans "A" and "B" read "A,B" and cannot pass for one long code.
    std::string scans;
    for (const auto& s : scans_)
      scans += (scans.empty() ? "" : ",") + s;
    return div(cls("column gap-md pad-xl"), style("background:#fff;min-height:100%"),
               ui::wedgeConfig(),
               ui::onScan([this](const std::string& code) { scans_.push_back(code); }),
               button(id("pay"), cls("btn btn-primary"), "Pay", onClick([this] { ++clicks_; })),
               input(id("search"), cls("input"), placeholder("Search")),
               p(testId("clicks"), "Clicks: " + std::to_string(clicks_)),
               p(testId("scans"), "Scans: " + scans));
  }

private:
  int clicks_ = 0;
  std::vector<std::string> scans_;
};

// The markup is handed over without the description sanitiser. Its image handler, script element
// and link each set the same page variable to a different word, so the value tells which of them
// ran.
class TrustedMarkupScreen final : public ui::Screen {
public:
  Node render() override {
    return div(testId("trusted"),
               trustedMarkup(
                   "<p>Trusted</p><img src=\"/missing.png\" onerror=\"window.__pwned='onerror'\">"
                   "<script>window.__pwned='inline'</script>"
                   "<a href=\"javascript:window.__pwned='link'\" id=\"bad-link\">link</a>"));
  }
};

// A filter box over many rows: plain (every row in the DOM) or windowed.
class RowsScreen final : public ui::Screen {
public:
  RowsScreen(std::size_t count, bool windowed) : count_(count), windowed_(windowed) {}
  Node render() override {
    Node list;
    // Both modes use this one function, so a plain and a windowed list differ in how rows are
    // supplied and not in what a row holds. Each button keeps its own copy of `i`.
    auto row = [this](std::size_t i) {
      return div(cls("row gap-md"), span("Product " + std::to_string(i)),
                 button(cls("btn btn-ghost btn-sm"), "Open", onClick([this, i] { opened_ = i; })));
    };
    if (windowed_) {
      ui::WindowedListOptions options;
      options.key = "dev-rows";
      options.count = count_;
      options.rowHeight = 40;
      list = windowedList(options, row);
    } else {
      list = div(testId("rows"));
      // Builds all the rows again on every render, so the work of one keystroke grows with count_.
      for (std::size_t i = 0; i < count_; ++i)
        list.append(row(i));
    }
    return div(cls("column gap-md pad-xl"), style("background:#fff;height:100%"),
               input(id("filter"), cls("input"), value(filter_),
                     onInput([this](const Event& e) { filter_ = e.value; })),
               p(testId("filtered"), "Filter: " + filter_),
               p(testId("opened"), "Opened: " + std::to_string(opened_)), std::move(list));
  }

private:
  std::size_t count_;
  bool windowed_;
  std::string filter_;
  std::size_t opened_ = 0;
};

// S needs a default constructor. Each call of the factory makes a new screen, so its counters and
// texts start afresh.
template <class S> ui::RouteTable::ScreenFactory make() {
  return [](const ui::RouteMatch&) { return std::make_unique<S>(); };
}

} // namespace

void defineDevRoutes(ui::RouteTable& routes) {
  routes.add("(dev)/__dev/typing", make<TypingScreen>());
  routes.add("(dev)/__dev/scan", make<ScanScreen>());
  routes.add("(dev)/__dev/trusted", make<TrustedMarkupScreen>());
  routes.add("(dev)/__dev/rows", [](const ui::RouteMatch& m) {
    // Stays in force when `count` is absent or not a number: stoul throws before the assignment,
    // and the empty catch goes on with 1000.
    std::size_t count = 1000;
    try {
      if (!m.queryParam("count").empty()) count = std::stoul(m.queryParam("count"));
    } catch (...) {
    }
    // The cap bounds what a query can ask for: 500000 becomes 100000, and so does "-1", which
    // stoul wraps to a huge value.
    return std::make_unique<RowsScreen>(std::min<std::size_t>(count, 100000),
                                        m.queryParam("windowed") == "1");
  });
}

} // namespace vx::screens
