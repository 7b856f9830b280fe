#include "host/platform/desktop_view.h"

#include "host/platform/page_messages.h"
#include "ui/runtime/base64.h"
#include "ui/runtime/effects.h"

#include <mutex>
#include <optional>

namespace vx::platform {

using nlohmann::json;

// What the shell holds: it outlives the view, and forwards only while the view exists.
class DesktopView::Link final : public PageClient, public std::enable_shared_from_this<Link> {
public:
  Link(ui::Loop& loop, DesktopView& view) : loop_(&loop), view_(&view) {}

  // On the interface thread, from the view's destructor.
  void detach() {
    std::lock_guard lock(mutex_);
    loop_ = nullptr;
    view_ = nullptr;
  }

  bool pageMessage(std::string text) override {
    auto type = admitPageMessage(text);
    if (!type || !attached()) return false;
    if (*type == "hello") {
      // The page cannot tell whether the window has the focus; the shell can.
      std::optional<bool> front;
      {
        std::lock_guard lock(mutex_);
        front = front_;
      }
      if (front) {
        auto m = json::parse(text);
        m["front"] = *front;
        text = m.dump();
      }
    }
    toInterface(std::move(text));
    return true;
  }

  void windowFront(bool front) override {
    {
      std::lock_guard lock(mutex_);
      if (front_ == front) return;
      front_ = front;
    }
    toInterface(json{{"t", "visibility"}, {"front", front}}.dump());
  }

  // A reply that reaches the interface only while the view exists.
  Reply guard(Reply reply) {
    return [self = shared_from_this(), reply = std::move(reply)](json result) {
      std::lock_guard lock(self->mutex_);
      if (self->loop_) reply(std::move(result));
    };
  }

private:
  bool attached() const {
    std::lock_guard lock(mutex_);
    return loop_ != nullptr;
  }

  void toInterface(std::string text) {
    std::lock_guard lock(mutex_);
    if (!loop_) return;
    loop_->post([self = shared_from_this(), text = std::move(text)]() mutable {
      // On the interface thread, like the destructor, so view_ cannot change underneath.
      if (self->view_) self->view_->deliverFromPage(std::move(text));
    });
  }

  mutable std::mutex mutex_;
  ui::Loop* loop_;
  DesktopView* view_;
  std::optional<bool> front_;
};

DesktopView::DesktopView(ui::Loop& loop, Shell& shell)
    : shell_(shell), link_(std::make_shared<Link>(loop, *this)) {
  shell_.setPageClient(link_);
}

DesktopView::~DesktopView() {
  link_->detach();
}

void DesktopView::send(std::string message) {
  shell_.postToPage(std::move(message));
}

namespace {

json outcome(bool ok, json value = nullptr) {
  return json{{"ok", ok}, {"value", std::move(value)}};
}

std::string stringField(const json& effect, const char* key) {
  auto it = effect.find(key);
  return it != effect.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const char* saveValue(SaveOutcome o) {
  switch (o) {
  case SaveOutcome::Saved:
    return "saved";
  case SaveOutcome::Cancelled:
    return "cancelled";
  case SaveOutcome::Failed:
    break;
  }
  return "failed";
}

} // namespace

bool DesktopView::handleEffect(const json& effect, Reply reply) {
  const std::string kind = stringField(effect, "kind");
  Shell* shell = &shell_;
  if (kind == "camera") {
    // The page starts the camera itself; the shell lets it only while the scanner is open.
    // Posted before the effect itself goes to the page, so the permission is there in time.
    auto on = effect.find("on");
    bool allowed = on != effect.end() && on->is_boolean() && on->get<bool>();
    shell_.post([shell, allowed] { shell->setCameraAllowed(allowed); });
    return false;
  }
  if (kind != "open" && kind != "copy" && kind != "notify" && kind != "notifyPermission" &&
      kind != "notifyRequest" && kind != "save" && kind != "print") {
    return false;
  }
  Reply answer = reply ? link_->guard(std::move(reply)) : Reply([](json) {});

  if (kind == "open") {
    std::string url = stringField(effect, "url");
    if (!ui::Effects::isExternalUrlAllowed(url)) {
      answer(outcome(false, "refused"));
      return true;
    }
    shell_.post([shell, url, answer] { answer(outcome(shell->openExternal(url))); });
  } else if (kind == "copy") {
    std::string text = stringField(effect, "text");
    shell_.post([shell, text, answer] { answer(outcome(shell->copyText(text))); });
  } else if (kind == "notify") {
    std::string title = stringField(effect, "title");
    std::string body = stringField(effect, "body");
    shell_.post([shell, title, body, answer] {
      if (!shell->notificationsAvailable()) {
        answer(outcome(false, "denied"));
        return;
      }
      answer(outcome(shell->showNotification(title, body)));
    });
  } else if (kind == "notifyPermission" || kind == "notifyRequest") {
    // Granted exactly when the desktop has a notification service to show them.
    shell_.post([shell, answer] {
      answer(outcome(true, shell->notificationsAvailable() ? "granted" : "denied"));
    });
  } else if (kind == "save") {
    auto bytes = base64Decode(stringField(effect, "base64"));
    if (!bytes) {
      answer(outcome(false, "failed"));
      return true;
    }
    std::string name = stringField(effect, "name");
    std::string mime = stringField(effect, "mime");
    shell_.post([shell, name, mime, bytes = std::move(*bytes), answer]() mutable {
      shell->saveFile(name, mime, std::move(bytes), [answer](SaveOutcome o) {
        answer(outcome(o != SaveOutcome::Failed, saveValue(o)));
      });
    });
  } else if (kind == "print") {
    std::string html = stringField(effect, "html");
    std::string paper = stringField(effect, "paper");
    shell_.post([shell, html, paper, answer]() mutable {
      shell->printDocument(std::move(html), std::move(paper),
                           [answer](bool printed) { answer(outcome(printed)); });
    });
  }
  return true;
}

} // namespace vx::platform
