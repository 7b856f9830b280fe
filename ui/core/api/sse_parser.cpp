/*
 * Cuts a byte stream into lines and lines into events, keeping half-read state in members between
 * calls. feed() gathers bytes in pending_ and passes each finished line to line(), which stores
 * fields until a blank line emits the event. Use one parser per stream, since the last id and the
 * byte-order-mark check are not reset.
 */
#include "ui/core/api/sse_parser.h"

namespace vx::api {

std::vector<ServerSentEvent> SseParser::feed(std::string_view chunk) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::vector<ServerSentEvent> out;
  for (const char c : chunk) {
    if (!bomChecked_) {
      // A byte-order mark may open the stream; it is not part of the first field name.
      if (c == kBom[bomMatched_]) {
        if (++bomMatched_ == kBom.size()) bomChecked_ = true;
        continue;
      }
      bomChecked_ = true;
      // The bytes matched so far were no mark after all, so they go back into the line.
      pending_.append(kBom.substr(0, bomMatched_));
    }
    if (skipLf_) {
      skipLf_ = false;
      if (c == '\n') continue;
    }
    if (c == '\r' || c == '\n') {
      line(pending_, out);
      pending_.clear();
      // CR ends the line at once; without the flag, the LF of a CRLF would count as a blank line
      // and end the event early.
      skipLf_ = c == '\r';
    } else {
      pending_ += c;
    }
  }
  return out;
}

void SseParser::line(std::string_view text, std::vector<ServerSentEvent>& out) {
  if (text.empty()) {
    if (hasData_) {
      ServerSentEvent event;
      if (!event_.empty()) event.event = event_;
      event.data = std::move(data_);
      event.id = lastId_;
      out.push_back(std::move(event));
    }
    event_.clear();
    data_.clear();
    hasData_ = false;
    return;
  }
  if (text.front() == ':') return;
  std::string_view field = text;
  std::string_view value;
  if (auto colon = text.find(':'); colon != std::string_view::npos) {
    field = text.substr(0, colon);
    value = text.substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
  }
  if (field == "event") {
    event_ = value;
  } else if (field == "data") {
    // The flag, not data_.empty(), decides: two empty data lines give "\n".
    if (hasData_) data_ += '\n';
    data_ += value;
    hasData_ = true;
  } else if (field == "id") {
    if (value.find('\0') == std::string_view::npos) lastId_ = value;
  }
  // "retry" and unknown fields: the caller owns reconnection timing.
}

} // namespace vx::api
