#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/runtime/effects.h"
#include "ui/runtime/handler_table.h"
#include "ui/runtime/html.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/page_message.h"
#include "ui/runtime/page_state.h"
#include "ui/runtime/route_table.h"
#include "ui/runtime/router.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace vx::ui {

// The running interface: routes, dialogs and effects rendered into one view. It renders again
// once per loop turn after anything changed, keeps at most one render in flight (changes made
// meanwhile merge into the next one, sent when the page acknowledges), and dispatches the
// page's events to the closures that were rendered.
class App {
public:
  App(Loop& loop, View& view, const RouteTable& routes);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  static App& current();
  static App* currentOrNull();

  Loop& loop() { return loop_; }
  Router& router() { return router_; }
  DialogHost& dialogs() { return dialogs_; }
  Effects& effects() { return effects_; }
  PageStore& page() { return page_; }
  // App-wide tasks (not tied to one screen).
  void spawn(Task<void> task) { scope_->spawn(std::move(task)); }

  // Something shown may have changed: render on this loop turn.
  void invalidate();
  // A page message (JSON text), on the loop thread. One that does not fit the view protocol is
  // dropped with a log line.
  void onPageMessage(const std::string& text);

  // The document title for the shown route ("Orders · Vendrix Seller").
  void setTitleProvider(std::function<std::string(const RouteMatch&)> provider);
  // Extra layers above the routes and dialogs (toasts); rendered on every render.
  void addOverlay(std::function<html::Node()> overlay);
  // Camera frames (RGBA bytes) for the scanner.
  void onFrame(std::function<void(int width, int height, std::string rgba)> listener);

  void sendEffect(nlohmann::json effect, Completion<nlohmann::json>::Resolver reply);

  // What the last render sent showed, with the id each rendered handler got (test harness).
  const html::Node& lastTree() const { return *lastTree_; }
  std::string handlerIdOf(const html::Handler* handler) const;
  std::uint64_t renderCount() const { return renderSeq_; }
  bool renderInFlight() const { return inFlight_; }
  std::uint64_t lastEventNumber() const { return lastEventN_; }

  // Largest file the page may send, in bytes.
  static constexpr std::int64_t kMaxFileBytes = 50 * 1024 * 1024;

private:
  void renderNow();
  void flushEffects();
  void dispatch(DecodedPageMessage decoded);
  void on(page::Hello& m);
  void on(page::Ack& m);
  void on(page::EventMessage& m);
  void on(page::Size& m);
  void on(page::Visibility& m);
  void on(page::History& m);
  void on(page::Pointer& m);
  void on(page::Fonts& m);
  void on(page::FileChunk& m);
  void on(page::EffectResult& m);
  void on(page::Frame& m);
  void on(page::ScriptError& m);
  html::Node buildRoot();

  Loop& loop_;
  View& view_;
  WeakRefFactory refs_; // invalidated first thing in the destructor
  PageStore page_;
  DialogHost dialogs_; // before the router: screens' tasks remove their dialogs as they die
  Effects effects_;
  HandlerTable handlers_;
  Router router_;
  std::unique_ptr<Scope> scope_;

  bool pageReady_ = false;
  bool dirty_ = false;
  bool renderPosted_ = false;
  bool inFlight_ = false;
  std::uint64_t renderSeq_ = 0;
  std::uint64_t inFlightSeq_ = 0;
  std::uint64_t lastEventN_ = 0;
  std::uint64_t lastSentReflects_ = 0;
  std::string lastMarkup_;
  std::string lastTitle_;
  std::string lastRoute_;
  std::shared_ptr<const html::Node> lastTree_ = std::make_shared<html::Node>();
  std::unordered_map<const html::Handler*, std::string> handlerIds_;
  std::vector<std::string> sentIds_; // ids of the last render sent, in document order

  std::vector<nlohmann::json> queuedEffects_;
  std::map<std::uint64_t, Completion<nlohmann::json>::Resolver> pendingEffects_;
  std::uint64_t nextEffectId_ = 1;

  struct Incoming {
    std::string bytes;
    bool complete = false;
  };
  std::map<std::string, Incoming> transfers_;
  std::int64_t transferBytes_ = 0;

  std::function<std::string(const RouteMatch&)> titleProvider_;
  std::vector<std::function<html::Node()>> overlays_;
  std::function<void(int, int, std::string)> frameListener_;
  App* previous_;
};

} // namespace vx::ui
