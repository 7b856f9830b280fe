#pragma once

// The page a merchant prints to check that a printer is reached.

#include "ui/core/money/intl.h"
#include "ui/printing/receipt/escpos_commands.h"

namespace vx::printing {

// "Vendrix POS test" large and bold, then "Printer OK - " and the date and time of `now`, then a
// cut. No drawer kick, no QR code. Pure.
EscposBytes testPageBytes(money::EpochMillis now);

} // namespace vx::printing
