/*
 * Checks the event parser on its own, then whole streams against a test backend. Parser cases are
 * fed in two pieces at each possible cut and again byte by byte, and the result must not change.
 * The stream tests share a fixture whose handlers record openings, events and the end, and they
 * run the loop until those records or the backend's count show the awaited state. A Gate holds the
 * server between chunks so that the client sees the intended splits.
 */
#include "ui/core/api/change_stream.h"
#include "ui/core/api/event_stream.h"
#include "ui/core/api/requester.h"
#include "ui/core/api/sse_parser.h"
#include "ui/core/api/test_backend.h"
#include "ui/runtime/context.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace vx::api {
namespace {

using testing::TestBackend;

struct Expected {
  std::string event;
  std::string data;
};

std::vector<Expected> simplify(const std::vector<ServerSentEvent>& events) {
  std::vector<Expected> out;
  for (const auto& e : events)
    out.push_back({e.event, e.data});
  return out;
}

// This and PrintTo are found by argument-dependent lookup, from std::vector's comparison and from
// gtest, so both must stay in Expected's namespace.
bool operator==(const Expected& a, const Expected& b) {
  return a.event == b.event && a.data == b.data;
}
void PrintTo(const Expected& e, std::ostream* os) {
  *os << "{" << e.event << ", \"" << e.data << "\"}";
}

TEST(SseParser, EventsComeOutWholeHoweverTheStreamIsCut) {
  struct Case {
    const char* name;
    std::string stream;
    std::vector<Expected> events;
  };
  // A blank line ends an event, so the unfinished last case yields just its first event. The CR
  // case ends in a bare CR and must still deliver, without waiting to see whether an LF follows.
  const std::vector<Case> cases = {
      {"named event",
       "event: change\ndata: {\"table\":\"orders\"}\n\n",
       {{"change", "{\"table\":\"orders\"}"}}},
      {"data lines joined",
       "data: a\ndata: b\n\ndata:c\n\n",
       {{"message", "a\nb"}, {"message", "c"}}},
      {"CRLF and CR endings",
       "data: a\r\n\r\nevent: x\rdata: b\r\r",
       {{"message", "a"}, {"x", "b"}}},
      {"comments and unknown fields",
       ": ping\n\nretry: 10\nfoo: bar\ndata: d\n\n",
       {{"message", "d"}}},
      {"event without data dropped", "event: change\n\ndata: after\n\n", {{"message", "after"}}},
      {"name does not carry over",
       "event: change\ndata: 1\n\ndata: 2\n\n",
       {{"change", "1"}, {"message", "2"}}},
      {"only one leading blank removed", "data:  two\n\n", {{"message", " two"}}},
      {"field without colon", "data\n\n", {{"message", ""}}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "data: x\n\n",
       {{"message", "x"}}},
      {"unfinished event held back", "data: done\n\ndata: half", {{"message", "done"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bounds include 0 and the full size, where one piece is empty: the 6 characters of
    // "data\n\n" give 7 cuts, each with a new parser.
    for (std::size_t cut = 0; cut <= c.stream.size(); ++cut) {
      SseParser parser;
      auto events = parser.feed(std::string_view(c.stream).substr(0, cut));
      auto rest = parser.feed(std::string_view(c.stream).substr(cut));
      events.insert(events.end(), rest.begin(), rest.end());
      EXPECT_EQ(simplify(events), c.events) << "cut at " << cut;
    }
    SseParser bytewise;
    std::vector<ServerSentEvent> events;
    for (char ch : c.stream) {
      auto got = bytewise.feed(std::string_view(&ch, 1));
      events.insert(events.end(), got.begin(), got.end());
    }
    EXPECT_EQ(simplify(events), c.events) << "byte by byte";
  }
}

// Lets the test decide when the server writes the next chunk, so the chunks reach the client
// apart, in the middle of a field name and between a CR and its LF.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  // Waiters test `step >= s`, so a step opened before the server reaches its wait is not missed.
  int step = 0;
  void open(int s) {
    {
      std::lock_guard lock(mutex);
      step = s;
    }
    changed.notify_all();
  }
  void waitFor(int s) {
    std::unique_lock lock(mutex);
    // The 10 s limit keeps a failed test from blocking the server's handler forever; the outcome
    // is ignored and the handler carries on.
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return step >= s; });
  }
};

struct StreamFixture : ::testing::Test {
  StreamFixture() { api().setBackendUrl(backend.url()); }

  TestBackend backend;
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  ui::Context context;
  std::vector<ServerSentEvent> events;
  int opened = 0;
  std::optional<StreamEnd> ended;

  EventStream::Handlers handlers() {
    EventStream::Handlers h;
    h.onOpen = [this] { ++opened; };
    h.onEvent = [this](const ServerSentEvent& e) { events.push_back(e); };
    h.onClosed = [this](const StreamEnd& e) { ended = e; };
    return h;
  }
  HttpRequest request() {
    HttpRequest r;
    r.url = backend.url() + "/api/v1/sync/stream";
    r.query = {{"token", "tok/1"}};
    return r;
  }
};

TEST_F(StreamFixture, ChunksSplitInsideEventsArriveAsWholeEventsInTheBackground) {
  auto gate = std::make_shared<Gate>();
  backend.setHandler([gate](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/event-stream", [gate](size_t, httplib::DataSink& sink) {
      // The first cut falls inside "change", the second between a CR and its LF. If that LF
      // counted as a blank line, "a" and "b" would come out as two events instead of "a\nb".
      const std::string chunks[] = {": hello\n\ndata: one\n\nevent: chan",
                                    "ge\ndata: {\"table\":\"orders\"}\n\ndata: a\r",
                                    "\ndata: b\r\n\r\n"};
      for (int i = 0; i < 3; ++i) {
        if (i > 0) gate->waitFor(i);
        sink.write(chunks[i].data(), chunks[i].size());
      }
      // Holds the response open so that the checks on a running stream happen before the server
      // ends it.
      gate->waitFor(3);
      sink.done();
      return true;
    });
  });

  auto stream = openChangeStream(loop, "tok/1", handlers());
  ASSERT_TRUE(loop.runUntil([&] { return events.size() == 1; }));
  EXPECT_EQ(opened, 1);
  gate->open(1);
  ASSERT_TRUE(loop.runUntil([&] { return events.size() == 2; }));
  gate->open(2);
  ASSERT_TRUE(loop.runUntil([&] { return events.size() == 3; }));
  EXPECT_EQ(simplify(events),
            (std::vector<Expected>{
                {"message", "one"}, {"change", "{\"table\":\"orders\"}"}, {"message", "a\nb"}}));

  // An open stream is background work: settling does not wait for it.
  EXPECT_TRUE(loop.settle(2000));
  EXPECT_TRUE(stream->isOpen());
  EXPECT_FALSE(ended);

  gate->open(3);
  ASSERT_TRUE(loop.runUntil([&] { return ended.has_value(); }));
  EXPECT_FALSE(ended->status);
  EXPECT_EQ(ended->reason, "The stream ended");
  EXPECT_FALSE(stream->isOpen());

  auto sent = backend.last();
  EXPECT_EQ(sent.param("token"), "tok/1");
  EXPECT_EQ(sent.target, "/api/v1/sync/stream?token=tok%2F1");
  EXPECT_EQ(sent.header("Accept"), "text/event-stream");
}

TEST_F(StreamFixture, ARefusedStreamEndsWithItsStatusAndAClosedOneIsSilent) {
  backend.setHandler([](const httplib::Request&, httplib::Response& res) {
    res.status = 401;
    // A well-formed event under a 401: it must be ignored because of the status, not because it
    // fails to parse.
    res.set_content("data: not an event\n\n", "text/event-stream");
  });
  {
    EventStream refused(loop, request(), handlers());
    ASSERT_TRUE(loop.runUntil([&] { return ended.has_value(); }));
  }
  EXPECT_EQ(ended->status, 401);
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(events.empty());

  ended.reset();
  backend.hold();
  EventStream closed(loop, request(), handlers());
  // Waits until the second request has reached the server, so close() acts on a live transfer
  // whose answer is held back.
  ASSERT_TRUE(loop.runUntil([&] { return backend.count() == 2; }));
  closed.close();
  backend.release();
  // Goes past the default 20000 ms connect limit, so a time-out reported after close() would show
  // up in `ended`.
  loop.advance(60000);
  EXPECT_TRUE(loop.settle(2000));
  EXPECT_FALSE(ended);
  EXPECT_EQ(opened, 0);
}

} // namespace
} // namespace vx::api
