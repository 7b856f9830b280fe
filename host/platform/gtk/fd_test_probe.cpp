/*
 * Speaks newline-delimited JSON over an inherited socket. The main loop watches the descriptor,
 * complete lines are cut out of a buffer, and a JSON object goes to the handler registered for its
 * "cmd". Replies and events share one Channel whose lock is held for a whole line, so lines from
 * different threads do not mix. A reply repeats the request's id so that the test can match the
 * two.
 */
#include "host/platform/gtk/fd_test_probe.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::platform::gtk {

FdTestProbe::FdTestProbe(int fd) {
  channel_->fd = fd;
  watch_ = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                         reinterpret_cast<GUnixFDSourceFunc>(onReadable), this);
}

FdTestProbe::~FdTestProbe() {
  if (watch_) g_source_remove(watch_);
  std::lock_guard lock(channel_->mutex);
  ::close(channel_->fd);
  // A reply still held elsewhere keeps the Channel alive; with -1 its write sends nothing instead
  // of reaching a descriptor number that may have been reused.
  channel_->fd = -1;
}

void FdTestProbe::handle(std::string command, Handler handler) {
  handlers_[std::move(command)] = std::move(handler);
}

void FdTestProbe::event(nlohmann::json event) {
  channel_->write(event);
}

void FdTestProbe::Channel::write(const nlohmann::json& message) {
  std::string line = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mutex);
  std::size_t sent = 0;
  while (fd >= 0 && sent < line.size()) {
    // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE, which ends the process by default.
    ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

int FdTestProbe::onReadable(int fd, unsigned condition, void* self) {
  auto* probe = static_cast<FdTestProbe*>(self);
  char chunk[65536];
  ssize_t n = (condition & G_IO_IN) ? ::read(fd, chunk, sizeof chunk) : 0;
  if (n <= 0) {
    if (n < 0 && errno == EINTR) return G_SOURCE_CONTINUE;
    probe->watch_ = 0; // the test went away
    return G_SOURCE_REMOVE;
  }
  probe->buffer_.append(chunk, static_cast<std::size_t>(n));
  // One read can end in mid-line or carry several lines; an unfinished tail stays in the buffer
  // until its newline arrives.
  std::size_t end;
  while ((end = probe->buffer_.find('\n')) != std::string::npos) {
    std::string line = probe->buffer_.substr(0, end);
    probe->buffer_.erase(0, end + 1);
    probe->dispatch(line);
  }
  return G_SOURCE_CONTINUE;
}

void FdTestProbe::dispatch(const std::string& line) {
  auto request = nlohmann::json::parse(line, nullptr, false);
  if (!request.is_object()) return;
  nlohmann::json id = request.value("id", nlohmann::json());
  std::string command = request.value("cmd", std::string());
  Reply reply = [channel = channel_, id](nlohmann::json result) {
    if (!result.is_object()) result = nlohmann::json{{"value", std::move(result)}};
    result["id"] = id;
    channel->write(result);
  };
  auto it = handlers_.find(command);
  if (it == handlers_.end()) {
    reply(nlohmann::json{{"ok", false}, {"error", "unknown command " + command}});
    return;
  }
  it->second(request, reply);
}

std::unique_ptr<FdTestProbe> probeFromEnvironment() {
  if (!VENDRIX_TEST_HOOKS) return nullptr;
  const char* testing = std::getenv("VENDRIX_TESTING");
  const char* text = std::getenv("VENDRIX_TEST_PROBE_FD");
  if (!testing || !*testing || !text) return nullptr;
  int fd = -1;
  std::string_view view(text);
  auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), fd);
  // The whole text must be a number: "7x" stops at the x and gives null. Numbers below 3 are the
  // standard streams.
  if (ec != std::errc() || end != view.data() + view.size() || fd < 3) return nullptr;
  return std::make_unique<FdTestProbe>(fd);
}

} // namespace vx::platform::gtk
