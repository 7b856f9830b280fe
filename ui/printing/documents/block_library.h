#pragma once

// The kinds of custom block a merchant can add to a document, with their initial fields.

#include "ui/printing/documents/document_settings.h"

#include <array>
#include <string_view>

namespace vx::documents {

struct BlockKindInfo {
  std::string_view kind; // "bank_details"
  std::string_view label;
  std::string_view hint;
  nlohmann::json (*initialFields)();
};

extern const std::array<BlockKindInfo, 10> BLOCK_LIBRARY;

const BlockKindInfo* blockKindInfo(std::string_view kind);

// A new block of that kind with the library's initial fields and a fresh id ("blk_" and eight
// random base-36 characters). An unknown kind throws std::invalid_argument
// "Unknown block kind: <kind>".
Block makeBlock(std::string_view kind);

// The pixel sizes of the QR block's sizes; an unknown size is medium.
int qrBlockSizePx(std::string_view size);

} // namespace vx::documents
