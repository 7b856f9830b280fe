#pragma once

// A completed sale as the byte stream of a thermal receipt in ESC/POS, for 58 or 80 mm paper.
// Pure: the same records and time always give the same bytes.
//
// Text goes to the printer as UTF-8 and no code page is selected, so characters outside ASCII
// print as the printer's code page shows those bytes. Every text from a record passes through
// printableText() first: the only control bytes in the stream are the encoder's own commands.

#include "ui/core/money/intl.h"
#include "ui/printing/receipt/escpos_commands.h"
#include "ui/printing/receipt/receipt_records.h"

namespace vx::printing {

// Characters on a line: 32 on 58 mm paper, 48 on 80 mm (and on any other width).
int receiptLineWidth(int paperWidth);

// `now` stands in for the sale's creation time when it has none. Never fails.
EscposBytes encodeReceipt(const ReceiptOrder& order, const ReceiptStore& store,
                          const ReceiptOptions& options, money::EpochMillis now);

} // namespace vx::printing
