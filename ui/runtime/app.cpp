#include "ui/runtime/app.h"

#include "ui/runtime/log.h"

#include <variant>

namespace vx::ui {

using nlohmann::json;

namespace {
thread_local App* currentApp = nullptr;

// Collects handlers while a tree is written, leaving a marker where each id goes; the real ids
// are given only if the render is sent.
class MarkerSink final : public html::HandlerSink {
public:
  std::string add(const html::Handler& handler) override {
    handlers.push_back(&handler);
    return "\x01";
  }
  std::vector<const html::Handler*> handlers;
};
} // namespace

App::App(Loop& loop, View& view, const RouteTable& routes)
    : loop_(loop), view_(view), effects_(*this), router_(routes),
      scope_(std::make_unique<Scope>(loop)), previous_(currentApp) {
  currentApp = this;
  setStateChangedHook([this] { invalidate(); });
  // The view may call from another thread: only the loop reads the reference.
  view_.setReceiver([self = refs_.make(this), &loop](std::string message) {
    loop.post([self, message = std::move(message)] {
      if (auto* app = self.get()) app->onPageMessage(message);
    });
  });
}

App::~App() {
  refs_.invalidate();
  view_.setReceiver(nullptr);
  setStateChangedHook(nullptr);
  scope_.reset();
  if (currentApp == this) currentApp = previous_;
}

App& App::current() {
  if (!currentApp) throw std::logic_error("no interface app on this thread");
  return *currentApp;
}

App* App::currentOrNull() {
  return currentApp;
}

void App::setTitleProvider(std::function<std::string(const RouteMatch&)> provider) {
  titleProvider_ = std::move(provider);
  invalidate();
}

void App::addOverlay(std::function<html::Node()> overlay) {
  overlays_.push_back(std::move(overlay));
  invalidate();
}

void App::onFrame(std::function<void(int, int, std::string)> listener) {
  frameListener_ = std::move(listener);
}

void App::invalidate() {
  dirty_ = true;
  if (renderPosted_) return;
  renderPosted_ = true;
  loop_.post([self = refs_.make(this)] {
    App* app = self.get();
    if (!app) return;
    app->renderPosted_ = false;
    app->renderNow();
  });
}

html::Node App::buildRoot() {
  html::Node root = html::fragment();
  root.append(router_.render());
  root.append(dialogs_.render());
  for (auto& overlay : overlays_)
    root.append(overlay());
  return root;
}

void App::renderNow() {
  if (!pageReady_ || inFlight_ || !dirty_) return;
  dirty_ = false;

  html::Node root;
  try {
    root = buildRoot();
  } catch (const std::exception& e) {
    logError("render failed: {}", e.what());
    root = html::div(html::cls("render-error"), html::role("alert"),
                     html::p("Something went wrong showing this screen."));
  }
  MarkerSink sink;
  std::string markup = html::toHtml(root, &sink);
  const RouteMatch* match = router_.current();
  std::string title =
      titleProvider_ && match ? titleProvider_(*match) : std::string("Vendrix Seller");
  json route = {{"path", match ? match->href() : std::string("/")}, {"index", router_.index()}};
  std::string routeText = route.dump();

  // A render that would show the same thing is not sent: the page keeps the handler ids it has,
  // and they still lead to the closures rendered with them. Only a forced value needs the
  // newer event number to be sent again.
  bool forced = markup.find("data-force-value") != std::string::npos;
  if (markup == lastMarkup_ && title == lastTitle_ && routeText == lastRoute_ &&
      (!forced || lastSentReflects_ == lastEventN_)) {
    // The page keeps the ids it has; they now lead to this render's closures.
    auto tree = std::make_shared<const html::Node>(std::move(root));
    handlers_.rebindLast(tree, sink.handlers);
    handlerIds_.clear();
    for (std::size_t i = 0; i < sink.handlers.size() && i < sentIds_.size(); ++i) {
      handlerIds_.emplace(sink.handlers[i], sentIds_[i]);
    }
    lastTree_ = std::move(tree);
    flushEffects();
    return;
  }

  ++renderSeq_;
  // The tree moves into shared ownership; its handlers keep their addresses (vector buffers
  // move with it), which is what the marker sink recorded.
  auto tree = std::make_shared<const html::Node>(std::move(root));
  handlers_.beginRender(tree);
  handlerIds_.clear();
  handlerIds_.reserve(sink.handlers.size());
  sentIds_.clear();
  sentIds_.reserve(sink.handlers.size());
  std::string finalHtml;
  finalHtml.reserve(markup.size() + sink.handlers.size() * 6);
  std::size_t next = 0;
  std::size_t from = 0;
  for (std::size_t at = markup.find('\x01'); at != std::string::npos;
       at = markup.find('\x01', from)) {
    finalHtml.append(markup, from, at - from);
    from = at + 1;
    if (next >= sink.handlers.size()) continue;
    std::string id = handlers_.add(sink.handlers[next]);
    finalHtml += id;
    handlerIds_.emplace(sink.handlers[next], id);
    sentIds_.push_back(std::move(id));
    ++next;
  }
  finalHtml.append(markup, from, std::string::npos);
  handlers_.prune();
  lastMarkup_ = std::move(markup);
  lastTitle_ = title;
  lastRoute_ = routeText;
  lastSentReflects_ = lastEventN_;
  lastTree_ = std::move(tree);

  json message = {{"t", "render"},           {"seq", renderSeq_},
                  {"reflects", lastEventN_}, {"html", std::move(finalHtml)},
                  {"title", title},          {"route", route}};
  inFlight_ = true;
  inFlightSeq_ = renderSeq_;
  view_.send(message.dump(-1, ' ', false, json::error_handler_t::replace));
  flushEffects();
}

std::string App::handlerIdOf(const html::Handler* handler) const {
  auto it = handlerIds_.find(handler);
  return it == handlerIds_.end() ? std::string() : it->second;
}

void App::sendEffect(json effect, Completion<json>::Resolver reply) {
  std::uint64_t id = nextEffectId_++;
  effect["t"] = "effect";
  effect["id"] = id;
  effect["reply"] = static_cast<bool>(reply);
  if (reply) pendingEffects_[id] = reply;
  // Effects the host carries out itself never reach the page.
  bool handled =
      view_.handleEffect(effect, [self = refs_.make(this), &loop = loop_, id](json result) {
        loop.post([self, id, result = std::move(result)] {
          App* app = self.get();
          if (!app) return;
          // The host's answer takes the page's road, so it is checked the same way.
          json m = result.is_object() ? result : json::object();
          m["t"] = "effectResult";
          m["id"] = id;
          app->dispatch(decodePageMessage(m));
        });
      });
  if (handled) return;
  queuedEffects_.push_back(std::move(effect));
  // An effect may name an element that the state change just made (and whose render is not
  // even scheduled yet): effects always go out right after the next render.
  invalidate();
}

void App::flushEffects() {
  if (!pageReady_) return;
  auto effects = std::move(queuedEffects_);
  queuedEffects_.clear();
  for (auto& e : effects)
    view_.send(e.dump(-1, ' ', false, json::error_handler_t::replace));
}

void App::onPageMessage(const std::string& text) {
  dispatch(decodePageMessageText(text));
}

void App::dispatch(DecodedPageMessage decoded) {
  if (!decoded.message) {
    logWarn("page message dropped: {}", decoded.problem);
    return;
  }
  std::visit([this](auto& m) { on(m); }, *decoded.message);
}

void App::on(page::Ack& m) {
  if (m.seq != inFlightSeq_) return;
  inFlight_ = false;
  if (dirty_) invalidate();
}

void App::on(page::Size& m) {
  page_.set([&](PageState& s) {
    s.width = m.width;
    s.height = m.height;
  });
}

void App::on(page::Visibility& m) {
  page_.set([&](PageState& s) { s.front = m.front; });
}

void App::on(page::History& m) {
  router_.onPageHistory(static_cast<std::size_t>(m.index));
  lastRoute_.clear(); // the page's history must be put back in step
  invalidate();
}

void App::on(page::Pointer&) {
  page_.set([](PageState& s) { ++s.pointerPresses; });
}

void App::on(page::Fonts&) {
  page_.set([](PageState& s) { s.fontsReady = true; });
}

void App::on(page::ScriptError& m) {
  logWarn("page script error: {}", m.message);
}

void App::on(page::Hello& m) {
  pageReady_ = true;
  inFlight_ = false;
  // A new page numbers its events from 1 again.
  lastEventN_ = 0;
  lastSentReflects_ = 0;
  lastMarkup_.clear();
  lastRoute_.clear();
  transfers_.clear();
  transferBytes_ = 0;
  // Effects sent to an earlier page will never be answered.
  auto pending = std::move(pendingEffects_);
  pendingEffects_.clear();
  for (auto& [id, resolver] : pending)
    resolver.resolve(json{{"ok", false}, {"value", nullptr}});
  queuedEffects_.clear();
  page_.set([&](PageState& s) {
    s.width = m.width.value_or(s.width);
    s.height = m.height.value_or(s.height);
    s.front = m.front.value_or(s.front);
    s.connected = true;
    ++s.loads;
  });
  // A page loaded at another address (typed, or a link) goes there; a page reloaded where the
  // router already is (the web view's process restarted) keeps the whole stack.
  const std::string& path = m.path;
  const RouteMatch* current = router_.current();
  try {
    if (!router_.started()) {
      router_.start(path);
    } else if (!current || (path != current->href() && path != current->path)) {
      router_.reset(path);
    }
  } catch (const std::exception& e) {
    logError("could not open the start page: {}", e.what());
  }
  dirty_ = true;
  invalidate();
}

void App::on(page::EventMessage& m) {
  Event& event = m.event;
  if (event.number > lastEventN_) lastEventN_ = event.number;
  const html::Handler* handler = handlers_.find(m.handler, event.type);
  for (auto& file : event.files) {
    auto it = transfers_.find(file.transfer);
    if (it != transfers_.end()) {
      transferBytes_ -= static_cast<std::int64_t>(it->second.bytes.size());
      file.bytes = std::move(it->second.bytes);
      transfers_.erase(it);
    }
    if (!file.tooLarge && static_cast<std::int64_t>(file.bytes.size()) != file.size) {
      file.tooLarge = file.size > kMaxFileBytes;
    }
  }
  if (!handler) {
    invalidate(); // the page still waits for a render that reflects this event
    return;
  }
  // Copy the closure: the handler may cause renders that prune the table entry it lives in.
  auto fn = handler->fn;
  try {
    fn(event);
  } catch (const std::exception& e) {
    logError("event handler failed: {}", e.what());
  }
  invalidate();
}

void App::on(page::FileChunk& m) {
  auto& incoming = transfers_[m.transfer];
  const auto size = static_cast<std::int64_t>(m.bytes.size());
  if (transferBytes_ + size > kMaxFileBytes * 2 ||
      static_cast<std::int64_t>(incoming.bytes.size()) + size > kMaxFileBytes) {
    logWarn("page sent more file data than allowed; dropped");
    transferBytes_ -= static_cast<std::int64_t>(incoming.bytes.size());
    transfers_.erase(m.transfer);
    return;
  }
  transferBytes_ += size;
  incoming.bytes += m.bytes;
  incoming.complete = m.last;
}

void App::on(page::Frame& m) {
  auto it = transfers_.find(m.transfer);
  if (it == transfers_.end()) return;
  std::string bytes = std::move(it->second.bytes);
  transferBytes_ -= static_cast<std::int64_t>(bytes.size());
  transfers_.erase(it);
  if (frameListener_) frameListener_(m.width, m.height, std::move(bytes));
}

void App::on(page::EffectResult& m) {
  auto it = pendingEffects_.find(m.id);
  if (it == pendingEffects_.end()) return;
  auto resolver = it->second;
  pendingEffects_.erase(it);
  resolver.resolve(json{{"ok", m.ok}, {"value", std::move(m.value)}});
}

} // namespace vx::ui
