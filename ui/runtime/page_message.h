#pragma once

#include "ui/runtime/event.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vx::ui {

// The page → interface messages of docs/view-protocol.md, as types. The page is outside the
// interface: a message is used only once every field it carries has the protocol's type and
// range, so nothing that handles it has to check again (or can throw on a wrong type).
namespace page {

struct Hello {
  std::string path = "/";
  std::optional<int> width, height;
  std::optional<bool> front;
};
struct Ack {
  std::uint64_t seq = 0;
};
struct EventMessage {
  std::string handler; // the `h` the element had
  Event event;
};
struct Size {
  int width = 0, height = 0;
};
struct Visibility {
  bool front = true;
};
struct History {
  std::uint64_t index = 0;
};
struct Pointer {};
struct Fonts {};
struct FileChunk {
  std::string transfer;
  std::uint64_t seq = 0;
  bool last = false;
  bool failed = false;
  std::string bytes; // `data`, decoded from base64
};
struct EffectResult {
  std::uint64_t id = 0;
  bool ok = false;
  nlohmann::json value; // any JSON; null when the page gave none
};
struct Frame {
  std::string transfer;
  int width = 0, height = 0;
};
struct ScriptError {
  std::string message;
};

// The largest width or height (pixels) a size, hello or camera frame may give.
inline constexpr int kMaxPixels = 1 << 16;

} // namespace page

using PageMessage =
    std::variant<page::Hello, page::Ack, page::EventMessage, page::Size, page::Visibility,
                 page::History, page::Pointer, page::Fonts, page::FileChunk, page::EffectResult,
                 page::Frame, page::ScriptError>;

// A decoded message, or why the text is not one: the first field that does not fit, named as
// "size.width" (never the field's content, which may be anything the page holds).
struct DecodedPageMessage {
  std::optional<PageMessage> message;
  std::string problem;
};

DecodedPageMessage decodePageMessageText(std::string_view text);
DecodedPageMessage decodePageMessage(const nlohmann::json& message);

// Whether `t` names a message the page may send (what a bridge admits before decoding).
bool isPageMessageKind(std::string_view t);

} // namespace vx::ui
