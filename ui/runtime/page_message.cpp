/*
 * Turns the page's JSON text into typed messages, or into one line saying which field did not fit.
 * The text is parsed, its t picks a decoder from a table, and the decoder reads its fields through
 * a PageFields, which remembers the first problem. Decoders do not stop at a bad field: they put
 * in a fallback and go on, and decodePageMessage discards the result unless every read fitted. A
 * new kind of message needs a struct in the PageMessage variant, a decoder and a table row.
 */
#include "ui/runtime/page_message.h"

#include "ui/runtime/base64.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace vx::ui {

using nlohmann::json;

namespace {

enum class Need { Required, Optional };

// The largest signed 64-bit value, so a count can be cast to std::int64_t, as fileEntryFrom does
// with size, without turning negative.
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::int64_t>::max();

// Reads the fields of one message object. Each read either gives the field's value or records
// the first field that did not fit; an optional field may be absent or null.
class PageFields {
public:
  // Only refers to object, so the JSON must outlive the reader. The where text starts each
  // problem, for example size or event.files[0].
  PageFields(const json& object, std::string where) : object_(object), where_(std::move(where)) {}

  // An empty result can mean absent or wrong; fits() tells whether a problem was recorded. A
  // required field that is absent is a problem, an optional one is not.
  std::optional<std::string> text(const char* key, Need need = Need::Required) {
    const json* v = field(key, need, "a string");
    if (!v) return std::nullopt;
    if (!v->is_string()) return wrong(key, "a string");
    return v->get<std::string>();
  }

  std::optional<bool> flag(const char* key, Need need = Need::Required) {
    const json* v = field(key, need, "true or false");
    if (!v) return std::nullopt;
    if (!v->is_boolean()) return wrong(key, "true or false");
    return v->get<bool>();
  }

  // A whole number from 0 to max.
  std::optional<std::uint64_t> count(const char* key, std::uint64_t max = kMaxCount,
                                     Need need = Need::Required) {
    const json* v = field(key, need, "a whole number");
    if (!v) return std::nullopt;
    // The parser stores 800 as unsigned and -800 as signed, so the second branch accepts only
    // signed values that are not negative, such as a json built in code from an int. 800.5 and
    // 1e300 are floating point, match neither branch and end in the error, as does a whole number
    // above max.
    if (v->is_number_unsigned()) {
      auto n = v->get<std::uint64_t>();
      if (n <= max) return n;
    } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
      auto n = static_cast<std::uint64_t>(v->get<std::int64_t>());
      if (n <= max) return n;
    }
    return wrong(key, "a whole number from 0 to " + std::to_string(max));
  }

  std::optional<int> pixels(const char* key, Need need = Need::Required) {
    // count keeps the value within kMaxPixels, 65536, so the cast to int below cannot overflow.
    auto n = count(key, page::kMaxPixels, need);
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
  }

  // Optional unless told otherwise, unlike text, flag, count and pixels. The finite check is for
  // JSON built in code, since JSON text has no way to write infinity or NaN.
  std::optional<double> number(const char* key, Need need = Need::Optional) {
    const json* v = field(key, need, "a number");
    if (!v) return std::nullopt;
    if (!v->is_number() || !std::isfinite(v->get<double>())) return wrong(key, "a number");
    return v->get<double>();
  }

  // Any JSON value (null when absent).
  json any(const char* key) const {
    auto it = object_.find(key);
    return it == object_.end() ? json() : *it;
  }

  // The pointer leads into the message itself and is valid only as long as that is.
  const json* array(const char* key, Need need = Need::Optional) {
    const json* v = field(key, need, "a list");
    if (!v) return nullptr;
    if (!v->is_array()) {
      wrong(key, "a list");
      return nullptr;
    }
    return v;
  }

  void fail(std::string what) {
    // Only the first problem is kept, so the order of reads in a decoder decides the report: a
    // size with both fields wrong is reported as size.width.
    if (problem_.empty()) problem_ = std::move(what);
  }
  const std::string& where() const { return where_; }
  bool fits() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }

private:
  const json* field(const char* key, Need need, const char* expected) {
    auto it = object_.find(key);
    // Null counts as absent: it passes an optional read and is reported as missing by a required
    // one.
    if (it == object_.end() || it->is_null()) {
      if (need == Need::Required) fail(where_ + "." + key + " is missing (" + expected + ")");
      return nullptr;
    }
    return &*it;
  }

  // Returns nullopt_t so that each typed read can end in one return statement, whatever type its
  // optional holds.
  std::nullopt_t wrong(const char* key, const std::string& expected) {
    fail(where_ + "." + key + " must be " + expected);
    return std::nullopt;
  }

  const json& object_;
  std::string where_;
  std::string problem_;
};

// The optional values of a read are only taken when every field fitted, so the fallbacks below
// never reach a handler with a wrong meaning.

PageMessage helloFrom(PageFields& f) {
  page::Hello m;
  m.path = f.text("path", Need::Optional).value_or("/");
  // Size and front stay optional in the message, so a handler can tell a value that was not given
  // from a real one.
  m.width = f.pixels("width", Need::Optional);
  m.height = f.pixels("height", Need::Optional);
  m.front = f.flag("front", Need::Optional);
  // Read for its check alone: a historyIndex of the wrong type makes the whole hello fail, but the
  // number is not passed on.
  f.count("historyIndex", kMaxCount, Need::Optional);
  return m;
}

PageMessage ackFrom(PageFields& f) {
  return page::Ack{f.count("seq").value_or(0)};
}

// Reads one entry of an event's files with a reader of its own, so problems carry the entry's
// place, as in event.files[1].tooLarge. The problem must be handed to outer, because
// decodePageMessage asks only that reader whether the message fits.
std::optional<PageFile> fileEntryFrom(const json& entry, std::string where, PageFields& outer) {
  if (!entry.is_object()) {
    outer.fail(where + " must be an object");
    return std::nullopt;
  }
  PageFields f(entry, std::move(where));
  PageFile file;
  file.transfer = f.text("transfer").value_or("");
  file.name = f.text("name", Need::Optional).value_or("");
  file.type = f.text("type", Need::Optional).value_or("");
  file.size = static_cast<std::int64_t>(f.count("size").value_or(0));
  file.tooLarge = f.flag("tooLarge", Need::Optional).value_or(false);
  f.flag("failed", Need::Optional);
  if (!f.fits()) {
    outer.fail(f.problem());
    return std::nullopt;
  }
  return file;
}

PageMessage eventFrom(PageFields& f) {
  page::EventMessage m;
  m.handler = f.text("h").value_or("");
  Event& e = m.event;
  e.number = f.count("n").value_or(0);
  e.type = f.text("type").value_or("");
  e.value = f.text("value", Need::Optional).value_or("");
  e.checked = f.flag("checked", Need::Optional).value_or(false);
  e.key = f.text("key", Need::Optional).value_or("");
  e.code = f.text("code", Need::Optional).value_or("");
  e.shift = f.flag("shift", Need::Optional).value_or(false);
  e.ctrl = f.flag("ctrl", Need::Optional).value_or(false);
  e.alt = f.flag("alt", Need::Optional).value_or(false);
  e.meta = f.flag("meta", Need::Optional).value_or(false);
  e.text = f.text("text", Need::Optional).value_or("");
  e.combo = f.text("combo", Need::Optional).value_or("");
  e.top = f.number("top").value_or(0);
  e.height = f.number("height").value_or(0);
  e.scrollHeight = f.number("scrollHeight").value_or(0);
  if (const json* files = f.array("files")) {
    // Stops at the first problem, also one from a field read earlier, since the event will be
    // dropped anyway.
    for (std::size_t i = 0; i < files->size() && f.fits(); ++i) {
      auto file = fileEntryFrom((*files)[i], f.where() + ".files[" + std::to_string(i) + "]", f);
      if (file) e.files.push_back(std::move(*file));
    }
  }
  return m;
}

PageMessage sizeFrom(PageFields& f) {
  page::Size m;
  m.width = f.pixels("width").value_or(0);
  m.height = f.pixels("height").value_or(0);
  return m;
}

PageMessage visibilityFrom(PageFields& f) {
  return page::Visibility{f.flag("front").value_or(true)};
}

PageMessage historyFrom(PageFields& f) {
  return page::History{f.count("index").value_or(0)};
}

// Reads no fields, so whatever else the message carries is ignored.
PageMessage pointerFrom(PageFields&) {
  return page::Pointer{};
}

PageMessage fontsFrom(PageFields&) {
  return page::Fonts{};
}

PageMessage fileFrom(PageFields& f) {
  page::FileChunk m;
  m.transfer = f.text("transfer").value_or("");
  // text accepts an empty string, so an empty transfer is refused here. A missing one has already
  // been reported as missing.
  if (f.fits() && m.transfer.empty()) f.fail("file.transfer must not be empty");
  m.seq = f.count("seq", kMaxCount, Need::Optional).value_or(0);
  m.last = f.flag("last", Need::Optional).value_or(false);
  m.failed = f.flag("failed", Need::Optional).value_or(false);
  // Required in every chunk, even one marked failed.
  auto data = f.text("data");
  if (data) {
    auto bytes = base64Decode(*data);
    if (bytes)
      m.bytes = std::move(*bytes);
    else
      f.fail("file.data must be base64");
  }
  return m;
}

PageMessage effectResultFrom(PageFields& f) {
  page::EffectResult m;
  m.id = f.count("id").value_or(0);
  // An answer without ok counts as not ok.
  m.ok = f.flag("ok", Need::Optional).value_or(false);
  m.value = f.any("value");
  return m;
}

PageMessage frameFrom(PageFields& f) {
  page::Frame m;
  m.transfer = f.text("transfer").value_or("");
  m.width = f.pixels("width").value_or(0);
  m.height = f.pixels("height").value_or(0);
  return m;
}

PageMessage errorFrom(PageFields& f) {
  return page::ScriptError{f.text("message").value_or("")};
}

using Decoder = PageMessage (*)(PageFields&);
// One row for each of the twelve alternatives of PageMessage. The count is part of the array's
// type, so another row does not compile until it is raised.
constexpr std::array<std::pair<std::string_view, Decoder>, 12> kPageMessages = {{
    {"hello", helloFrom},
    {"ack", ackFrom},
    {"event", eventFrom},
    {"size", sizeFrom},
    {"visibility", visibilityFrom},
    {"history", historyFrom},
    {"pointer", pointerFrom},
    {"fonts", fontsFrom},
    {"file", fileFrom},
    {"effectResult", effectResultFrom},
    {"frame", frameFrom},
    {"error", errorFrom},
}};

// The comparison is exact, so resize does not match size and gives null.
Decoder decoderFor(std::string_view t) {
  for (const auto& [kind, decoder] : kPageMessages) {
    if (kind == t) return decoder;
  }
  return nullptr;
}

DecodedPageMessage notUnderstood(std::string problem) {
  return DecodedPageMessage{std::nullopt, std::move(problem)};
}

} // namespace

// Uses the same table as decoding, so a kind admitted here has a decoder.
bool isPageMessageKind(std::string_view t) {
  return decoderFor(t) != nullptr;
}

DecodedPageMessage decodePageMessage(const json& message) {
  if (!message.is_object()) return notUnderstood("the message is not a JSON object");
  auto t = message.find("t");
  if (t == message.end() || !t->is_string()) return notUnderstood("t must be a string");
  const auto& kind = t->get_ref<const std::string&>();
  Decoder decoder = decoderFor(kind);
  // The unknown t is left out of the text, as it may be anything the page holds.
  if (!decoder) return notUnderstood("t names no message the page sends");
  PageFields fields(message, kind);
  PageMessage decoded = decoder(fields);
  // Until this check passes, decoded may hold fallbacks in place of fields that did not fit.
  if (!fields.fits()) return notUnderstood(fields.problem());
  return DecodedPageMessage{std::move(decoded), {}};
}

DecodedPageMessage decodePageMessageText(std::string_view text) {
  // The false turns parse exceptions off, so bad text gives a discarded value. The text null is
  // valid JSON; it passes here and is then refused as not an object.
  json message = json::parse(text, nullptr, false);
  if (message.is_discarded()) return notUnderstood("the message is not JSON");
  return decodePageMessage(message);
}

} // namespace vx::ui
