#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx::ui {

// A file the page sent (dropped or chosen); its bytes arrived in chunks before the event.
struct PageFile {
  std::string transfer;
  std::string name;
  std::string type;
  std::int64_t size = 0;
  bool tooLarge = false;
  std::string bytes; // filled in by the runtime from the transfer's chunks
};

// What the person did, as the page reported it (decoded in page_message.h). Fields not used by
// an event type stay empty.
struct Event {
  std::string type;
  std::string value;
  bool checked = false;
  std::string key;
  std::string code;
  bool shift = false, ctrl = false, alt = false, meta = false;
  std::string text;  // paste
  std::string combo; // hotkey
  double top = 0, height = 0, scrollHeight = 0;
  std::vector<PageFile> files;
  std::uint64_t number = 0; // the page's event number
};

} // namespace vx::ui
