#pragma once

// Shared by this folder's tests: the real runtime on a virtual clock with the in-memory view
// (for notifications and components), a profile database of its own, and a scripted sync backend
// on loopback.

#include "testing/screen_harness.h"
#include "ui/core/api/requester.h"
#include "ui/core/api/test_backend.h"
#include "ui/core/storage/database.h"
#include "ui/core/storage/test_profile.h"
#include "ui/core/sync/sync.h"
#include "ui/runtime/screen.h"
#include "ui/screens/sync/sync_components.h"

#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vx::sync::testing {

using nlohmann::json;

// A screen showing every status component, so tests read what a person sees.
class StatusScreen final : public ui::Screen {
public:
  html::Node render() override {
    SyncEmptyOptions empty;
    return html::div(OfflineToggle(), OfflineModeSwitch(), SyncStatusPill(), OfflineSalesBanner(),
                     SyncEmpty(empty));
  }
};

inline void statusRoutes(ui::RouteTable& routes) {
  routes.add("status", [](const ui::RouteMatch&) { return std::make_unique<StatusScreen>(); });
}

// What the scripted backend answers and what it received. Guarded: the server thread reads the
// script while the test thread writes it.
class ScriptedSync {
public:
  using PushAnswer = std::function<json(const json& mutations)>;

  // Each pull answers the next page; after the last one, an empty complete page.
  void setPullPages(std::vector<json> pages) {
    std::lock_guard lock(mutex_);
    pages_ = std::move(pages);
    nextPage_ = 0;
  }
  void setPullStatus(int status) {
    std::lock_guard lock(mutex_);
    pullStatus_ = status;
  }
  // The default answers "ok" with the row as server_row for every mutation.
  void setPushAnswer(PushAnswer answer) {
    std::lock_guard lock(mutex_);
    pushAnswer_ = std::move(answer);
  }
  void setPushStatus(int status) {
    std::lock_guard lock(mutex_);
    pushStatus_ = status;
  }

  std::vector<json> pushes() const {
    std::lock_guard lock(mutex_);
    return pushes_;
  }
  std::vector<api::testing::RecordedRequest> pulls() const {
    std::lock_guard lock(mutex_);
    return pulls_;
  }
  std::size_t streamRequests() const {
    std::lock_guard lock(mutex_);
    return streams_;
  }

  void install(api::testing::TestBackend& backend) {
    backend.setHandler(
        [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
  }

  static json okFor(const json& mutations) {
    json results = json::array();
    for (const auto& m : mutations)
      results.push_back({{"id", m["id"]}, {"status", "ok"}, {"server_row", m["row"]}});
    return {{"results", results}};
  }

private:
  void serve(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    if (req.path.ends_with("/sync/pull")) {
      api::testing::RecordedRequest r;
      r.method = req.method;
      r.path = req.path;
      r.params = req.params;
      r.headers = req.headers;
      pulls_.push_back(std::move(r));
      if (pullStatus_ != 200) {
        res.status = pullStatus_;
        res.set_content(R"({"error":"no"})", "application/json");
        return;
      }
      json page = nextPage_ < pages_.size() ? pages_[nextPage_++]
                                            : json{{"changes", json::object()},
                                                   {"server_time", "2025-12-15T11:00:00.000Z"},
                                                   {"has_more", false},
                                                   {"next_cursor", nullptr}};
      res.set_content(page.dump(), "application/json");
    } else if (req.path.ends_with("/sync/push")) {
      json body = json::parse(req.body, nullptr, false);
      json mutations = body.value("mutations", json::array());
      pushes_.push_back(mutations);
      if (pushStatus_ != 200) {
        res.status = pushStatus_;
        res.set_content(R"({"error":"no"})", "application/json");
        return;
      }
      json answer = pushAnswer_ ? pushAnswer_(mutations) : okFor(mutations);
      res.set_content(answer.dump(), "application/json");
    } else if (req.path.ends_with("/sync/stream")) {
      ++streams_;
      res.status = 503; // the stream is not what these tests are about
    } else {
      res.status = 404;
    }
  }

  mutable std::mutex mutex_;
  std::vector<json> pages_;
  std::size_t nextPage_ = 0;
  int pullStatus_ = 200;
  int pushStatus_ = 200;
  PushAnswer pushAnswer_;
  std::vector<json> pushes_;
  std::vector<api::testing::RecordedRequest> pulls_;
  std::size_t streams_ = 0;
};

// The running interface with its own profile. The backend is declared before the harness, so the
// loop and its transfers go before the server stops.
class SyncFixture : public ::testing::Test {
protected:
  SyncFixture() : h(statusRoutes) {
    h.context().put(std::make_shared<storage::Database>(profile.dir()));
    api::api().setBackendUrl(backend.url());
    script.install(backend);
    h.open("/status");
  }

  // Moves virtual time in steps, letting loopback answers arrive between them, so that no
  // request's time limit passes while its answer is on the way.
  void advance(ui::Millis ms) {
    while (ms > 0) {
      const ui::Millis step = std::min<ui::Millis>(ms, 10000);
      h.advance(step);
      h.settle();
      ms -= step;
    }
  }

  // Waits in real time for something another thread does (a stream request arriving).
  bool waitFor(const std::function<bool()>& done) { return h.loop().runUntil(done, 10000); }
  // Requests the backend has received (a held one included), by path ending.
  std::size_t received(const std::string& pathEnd) {
    std::size_t n = 0;
    for (const auto& r : backend.requests())
      n += r.path.ends_with(pathEnd) ? 1 : 0;
    return n;
  }

  SyncOptions options(std::string account = "665000000000000000000001") {
    SyncOptions o;
    o.getToken = [this] { return token; };
    o.accountId = std::move(account);
    return o;
  }

  // Starts the engine and lets the first pull and push finish.
  void start(SyncOptions o) {
    startSync(std::move(o));
    h.settle();
  }
  void start() { start(options()); }

  // Runs a task to its end (real time for loopback answers).
  template <class T> T run(ui::Task<T> task) {
    auto out = std::make_shared<std::optional<T>>();
    auto wrap = [](ui::Task<T> t, std::shared_ptr<std::optional<T>> o) -> ui::Task<void> {
      o->emplace(co_await t);
    };
    h.app().spawn(wrap(std::move(task), out));
    h.settle();
    EXPECT_TRUE(out->has_value()) << "the task did not finish";
    return out->value_or(T());
  }
  void runVoid(ui::Task<void> task) {
    h.app().spawn(std::move(task));
    h.settle();
  }

  json row(const std::string& table, const std::string& id) {
    RowPtr r = getTableStore(table).getSnapshot()->rows.find(id);
    return r ? *r : json();
  }

  storage::testing::TempProfile profile;
  ScriptedSync script; // outlives the backend's thread
  api::testing::TestBackend backend;
  vx::testing::ScreenHarness h;
  std::optional<std::string> token = std::string("token-a");
};

inline json page(json changes, std::string serverTime, bool hasMore, json nextCursor = nullptr) {
  return {{"changes", std::move(changes)},
          {"server_time", std::move(serverTime)},
          {"has_more", hasMore},
          {"next_cursor", std::move(nextCursor)}};
}

inline json product(const std::string& id, const std::string& updatedAt, const std::string& title) {
  return {{"_id", id}, {"title", title}, {"updated_at", updatedAt}, {"status", "active"}};
}

} // namespace vx::sync::testing
