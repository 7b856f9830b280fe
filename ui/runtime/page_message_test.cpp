/*
 * Sends raw page text into a running interface and checks what comes of it: a message that does
 * not fit leaves one log line and changes nothing, a good one takes effect. The echo screen prints
 * the page state, so a message accepted by mistake would show in its text. LogLines collects what
 * is logged meanwhile. Since pageSendText only hands the text over, each test calls h.idle()
 * before it looks at the outcome.
 */
#include "testing/screen_harness.h"
#include "ui/runtime/app.h"
#include "ui/runtime/log.h"

#include <gtest/gtest.h>

namespace vx::ui {
namespace {

using namespace html;
using testing::ScreenHarness;

// Shows what the page told the interface, and counts presses of its button.
class PageEchoScreen final : public Screen {
public:
  // Kept in the screen object, so a count that goes on rising also shows that the same screen is
  // still in place.
  int presses = 0;
  Node render() override {
    const PageState& page = App::current().page().state();
    // The tests look for these sentences literally, for example Width 1024 height 700, so a change
    // of wording here has to be made there too.
    return div(p("Width " + std::to_string(page.width) + " height " + std::to_string(page.height)),
               p(page.front ? "In front" : "Behind"), p("Presses " + std::to_string(presses)),
               button("Press", onClick([this] { ++presses; })));
  }
};

// The path / shows the echo screen and /other a plain text without a button. A message that
// wrongly moved the interface to /other would be noticed by the path and by the missing button.
void defineEcho(RouteTable& routes) {
  routes.add("index", [](const RouteMatch&) { return std::make_unique<PageEchoScreen>(); });
  routes.add("other", [](const RouteMatch&) {
    struct Other final : Screen {
      Node render() override { return p("Other screen"); }
    };
    return std::make_unique<Other>();
  });
}

// Captures the log lines written while it lives.
struct LogLines {
  std::vector<std::string> lines;
  LogLines() {
    // The sink holds this, so the object has to stay where it was made; a copy would not receive
    // the lines.
    setLogSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
  }
  // Clears the sink instead of putting an earlier one back, so two of these must not overlap: the
  // end of one would also stop the other's capture.
  ~LogLines() { setLogSink(nullptr); }
  std::size_t count(std::string_view part) const {
    std::size_t n = 0;
    for (const auto& l : lines)
      n += l.find(part) != std::string::npos;
    return n;
  }
};

// The why text only labels a failing case; text is sent exactly as written, because some cases are
// not even JSON.
struct Malformed {
  const char* why;
  std::string text;
};

// Messages of each kind whose fields do not have the view protocol's types, lack what is
// required, or are not messages at all.
const std::vector<Malformed>& malformedMessages() {
  // Built once, on the first call. Similar rows take different paths: 1e300 fails as a
  // floating-point value, while 99999999999 is a whole number that fails only against kMaxPixels.
  // The hello rows name a path or size unlike the one on screen where they can, so that acting on
  // part of such a message would be seen.
  static const std::vector<Malformed> cases = {
      // Not a message.
      {"not JSON", "not json"},
      {"empty text", ""},
      {"an array", R"([{"t":"size","width":1,"height":1}])"},
      {"a number", "5"},
      {"a string", R"("size")"},
      {"null", "null"},
      {"no t", R"({"width":1})"},
      {"t a number", R"({"t":5})"},
      {"t null", R"({"t":null})"},
      {"t an object", R"({"t":{"t":"size"}})"},
      {"unknown t", R"({"t":"resize","width":1})"},
      {"interface-to-page t", R"({"t":"render","seq":1,"html":"<p>x</p>"})"},
      {"a host command as t", R"({"t":"print_escpos","host":"127.0.0.1"})"},
      // size
      {"size.width a string", R"({"t":"size","width":"x","height":600})"},
      {"size.width a string, alone", R"({"t":"size","width":"x"})"},
      {"size.height a string", R"({"t":"size","width":800,"height":"600"})"},
      {"size.width a boolean", R"({"t":"size","width":true,"height":600})"},
      {"size.width a fraction", R"({"t":"size","width":800.5,"height":600})"},
      {"size.width negative", R"({"t":"size","width":-800,"height":600})"},
      {"size.width huge", R"({"t":"size","width":1e300,"height":600})"},
      {"size.width too large", R"({"t":"size","width":99999999999,"height":600})"},
      {"size.height missing", R"({"t":"size","width":800})"},
      // ack
      {"ack.seq a string", R"({"t":"ack","seq":"1"})"},
      {"ack.seq missing", R"({"t":"ack"})"},
      {"ack.seq negative", R"({"t":"ack","seq":-1})"},
      // history
      {"history.index a string", R"({"t":"history","index":"0"})"},
      {"history.index missing", R"({"t":"history"})"},
      {"history.index negative", R"({"t":"history","index":-1})"},
      {"history.index an object", R"({"t":"history","index":{}})"},
      // visibility
      {"visibility.front a string", R"({"t":"visibility","front":"false"})"},
      {"visibility.front a number", R"({"t":"visibility","front":0})"},
      {"visibility.front missing", R"({"t":"visibility"})"},
      // hello
      {"hello.width a string", R"({"t":"hello","path":"/other","width":"x","height":600})"},
      {"hello.height an array", R"({"t":"hello","path":"/other","width":800,"height":[600]})"},
      {"hello.path a number", R"({"t":"hello","path":7,"width":800,"height":600})"},
      {"hello.front a string", R"({"t":"hello","path":"/other","front":"true"})"},
      {"hello.historyIndex a string", R"({"t":"hello","path":"/other","historyIndex":"2"})"},
      // file
      {"file.transfer a number", R"({"t":"file","transfer":3,"seq":0,"last":true,"data":"QQ=="})"},
      {"file.transfer missing", R"({"t":"file","seq":0,"last":true,"data":"QQ=="})"},
      {"file.transfer empty", R"({"t":"file","transfer":"","seq":0,"last":true,"data":"QQ=="})"},
      {"file.last a string", R"({"t":"file","transfer":"f1","seq":0,"last":"yes","data":"QQ=="})"},
      {"file.seq a string", R"({"t":"file","transfer":"f1","seq":"0","last":true,"data":"QQ=="})"},
      {"file.data a number", R"({"t":"file","transfer":"f1","seq":0,"last":true,"data":65})"},
      {"file.data not base64", R"({"t":"file","transfer":"f1","seq":0,"last":true,"data":"*%"})"},
      {"file.data missing", R"({"t":"file","transfer":"f1","seq":0,"last":true})"},
      {"file.failed a string",
       R"({"t":"file","transfer":"f1","last":true,"data":"","failed":"1"})"},
      // effectResult
      {"effectResult.id a string", R"({"t":"effectResult","id":"1","ok":true,"value":null})"},
      {"effectResult.id missing", R"({"t":"effectResult","ok":true})"},
      {"effectResult.id a fraction", R"({"t":"effectResult","id":1.5,"ok":true})"},
      {"effectResult.ok a string", R"({"t":"effectResult","id":1,"ok":"true"})"},
      // frame
      {"frame.transfer a number", R"({"t":"frame","transfer":9,"width":640,"height":480})"},
      {"frame.width a string", R"({"t":"frame","transfer":"camera1","width":"640","height":480})"},
      {"frame.height missing", R"({"t":"frame","transfer":"camera1","width":640})"},
      // error
      {"error.message a number", R"({"t":"error","message":42})"},
      {"error.message an object", R"({"t":"error","message":{"text":"x"}})"},
      {"error.message missing", R"({"t":"error"})"},
      // event
      {"event.n a string", R"({"t":"event","n":"1","h":"h1","type":"click"})"},
      {"event.n missing", R"({"t":"event","h":"h1","type":"click"})"},
      {"event.n negative", R"({"t":"event","n":-3,"h":"h1","type":"click"})"},
      {"event.h a number", R"({"t":"event","n":1,"h":1,"type":"click"})"},
      {"event.h missing", R"({"t":"event","n":1,"type":"click"})"},
      {"event.type a number", R"({"t":"event","n":1,"h":"h1","type":3})"},
      {"event.type missing", R"({"t":"event","n":1,"h":"h1"})"},
      {"event.value a number", R"({"t":"event","n":1,"h":"h1","type":"input","value":12})"},
      {"event.checked a string", R"({"t":"event","n":1,"h":"h1","type":"change","checked":"on"})"},
      {"event.key a number", R"({"t":"event","n":1,"h":"h1","type":"keydown","key":13})"},
      {"event.shift a string", R"({"t":"event","n":1,"h":"h1","type":"keydown","shift":"no"})"},
      {"event.text an array", R"({"t":"event","n":1,"h":"h1","type":"paste","text":["a"]})"},
      {"event.combo a boolean", R"({"t":"event","n":1,"h":"h1","type":"hotkey","combo":true})"},
      {"event.top a string", R"({"t":"event","n":1,"h":"h1","type":"scroll","top":"10"})"},
      {"event.files an object", R"({"t":"event","n":1,"h":"h1","type":"drop","files":{}})"},
      {"event.files[0] a number", R"({"t":"event","n":1,"h":"h1","type":"drop","files":[5]})"},
      {"event.files[].transfer a number",
       R"({"t":"event","n":1,"h":"h1","type":"drop","files":[{"transfer":3,"size":1}]})"},
      {"event.files[].size a string",
       R"({"t":"event","n":1,"h":"h1","type":"drop","files":[{"transfer":"f1","size":"1"}]})"},
      {"event.files[].size negative",
       R"({"t":"event","n":1,"h":"h1","type":"drop","files":[{"transfer":"f1","size":-1}]})"},
      {"event.files[].size missing",
       R"({"t":"event","n":1,"h":"h1","type":"drop","files":[{"transfer":"f1"}]})"},
      {"event.files[1].tooLarge a string",
       R"({"t":"event","n":1,"h":"h1","type":"drop","files":[{"transfer":"f1","size":1},)"
       R"({"transfer":"f2","size":2,"tooLarge":"yes"}]})"},
  };
  return cases;
}

// One harness serves all the cases, so each starts from the state the earlier ones left, and the
// checks on size, front and path hold only if none of them changed anything.
TEST(PageMessages, AMessageThatDoesNotFitIsDroppedWithOneLineAndTheNextIsAnswered) {
  ScreenHarness h(defineEcho);
  // Two entries, so that a history message taken as "index 0" would go back.
  h.open("/other", 1024, 700);
  h.open("/");
  // An assertion that ends the test, since every round below relies on this screen and its button.
  ASSERT_TRUE(h.sees("Presses 0"));

  int presses = 0;
  for (const auto& c : malformedMessages()) {
    // Names the case in each failure below, which would otherwise look the same for every row.
    SCOPED_TRACE(c.why);
    // Made anew in each round, so its counts start at zero and cover one message only.
    LogLines log;
    // Read again in each round, because the button press that ended the previous one may have
    // added renders.
    std::size_t renders = h.view().renders.size();
    h.view().pageSendText(c.text);
    h.idle();
    EXPECT_EQ(log.count("page message dropped"), 1u) << "one line for each dropped message";
    // Together with the count above, this shows that the dropped message was the only thing
    // logged, with no further error from a handler.
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(h.view().renders.size(), renders) << "nothing the page would see changed";
    // The size given when /other was opened. Rows that carry 800 or 600 would change it if any
    // part of them were used.
    EXPECT_TRUE(h.sees("Width 1024 height 700"));
    EXPECT_TRUE(h.sees("In front"));
    // The hello rows ask for /other, and a history row taken as index 0 would lead there too.
    EXPECT_EQ(h.currentPath(), "/");
    // The interface still runs and answers the next good message.
    h.button("Press").click();
    // The expected number is raised before it is compared: the first row expects Presses 1, the
    // second Presses 2, and so on across all rows.
    EXPECT_TRUE(h.sees("Presses " + std::to_string(++presses)));
  }
  // A good message of a kind that was refused before. It also proves that the screen does follow
  // the page's size, without which the unchanged texts above would mean little.
  h.view().pageSendText(R"({"t":"size","width":800,"height":600})");
  h.idle();
  EXPECT_TRUE(h.sees("Width 800 height 600"));
}

TEST(PageMessages, TheLogLineNamesTheFieldNotItsContent) {
  ScreenHarness h(defineEcho);
  h.open("/");
  LogLines log;
  // The message is an object where a string is required, so the report may name error.message but
  // must not repeat anything inside the object.
  h.view().pageSendText(R"({"t":"error","message":{"secret":"0712345678"}})");
  // The entry has a size but no transfer. Decoding fails before any handler is looked up, so it
  // does not matter whether h1 exists.
  h.view().pageSendText(R"({"t":"event","n":1,"h":"h1","type":"drop","files":[{"size":1}]})");
  h.idle();
  // Compares whole lines instead of searching for a part, so any content added to a report would
  // fail here, and so would a changed order.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "page message dropped: error.message must be a string",
                           "page message dropped: event.files[0].transfer is missing (a string)"}));
}

TEST(PageMessages, OptionalFieldsMayBeNullOrAbsentAndUnknownOnesAreIgnored) {
  ScreenHarness h(defineEcho);
  h.open("/");
  LogLines log;
  // The visibility decoder asks only for front, so the extra list is never looked at.
  h.view().pageSendText(R"({"t":"visibility","front":false,"extra":[1,2]})");
  h.view().pageSendText(R"({"t":"pointer","at":"anywhere"})");
  // A null last is read as false and the absent seq as 0, while transfer and data are required and
  // present.
  h.view().pageSendText(R"({"t":"file","transfer":"f1","data":"QUJD","last":null})");
  h.idle();
  EXPECT_TRUE(h.sees("Behind"));
  // The pointer message counts as one press although it carries a field its decoder does not read.
  EXPECT_EQ(h.app().page().state().pointerPresses, 1u);
  // A page that reloads with its optional fields null keeps what the interface knew.
  h.view().pageSendText(
      R"({"t":"hello","path":"/","width":null,"height":null,"front":true,"historyIndex":null})");
  h.idle();
  // Null width and height reach the handler as not given, so the size stays at 1280 by 800, which
  // are also the defaults of PageState. The front field does have a value and turns Behind into In
  // front.
  EXPECT_TRUE(h.sees("Width 1280 height 800"));
  EXPECT_TRUE(h.sees("In front"));
  // The log was opened before the first message, so this covers all four of them.
  EXPECT_EQ(log.count("page message dropped"), 0u);
}

// Whatever the handling of a page message throws stays inside the loop's turn.
TEST(PageMessages, AHandlerThatThrowsDoesNotEndTheInterface) {
  ScreenHarness h(defineEcho);
  h.open("/");
  auto subscription = h.app().page().subscribe([](const PageState& now, const PageState& before) {
    // Throws only when the width changes, so the size message below sets it off once and later
    // changes of other fields do not.
    if (now.width != before.width) throw std::runtime_error("size listener broke");
  });
  h.app().onFrame([](int, int, std::string) { throw std::logic_error("frame listener broke"); });
  LogLines log;
  h.view().pageSendText(R"({"t":"size","width":900,"height":800})");
  // The chunk is sent ahead of the frame, and both name the same transfer, camera1.
  h.view().pageSendText(R"({"t":"file","transfer":"camera1","data":"AAAA","last":true})");
  h.view().pageSendText(R"({"t":"frame","transfer":"camera1","width":1,"height":1})");
  h.idle();
  // Each error is found in exactly one line: it was neither lost nor repeated. That the second one
  // appears at all shows that the frame was still handled after the size listener had thrown.
  EXPECT_EQ(log.count("size listener broke"), 1u);
  EXPECT_EQ(log.count("frame listener broke"), 1u);
  // A press that still reaches its handler and the screen shows that the loop and rendering go on
  // after both errors.
  h.button("Press").click();
  EXPECT_TRUE(h.sees("Presses 1"));
}

} // namespace
} // namespace vx::ui
