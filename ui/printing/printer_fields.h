#pragma once

// What the manual-setup fields store for the text typed into them.

#include <string>
#include <string_view>

namespace vx::printer {

// "Printer IP address": the text trimmed.
std::string hostFromField(std::string_view text);

// "Port": the digits of the text ("91a00" is 9100); anything that is then no port number (empty,
// 0, above 65535) stores the default 9100.
int portFromField(std::string_view text);

// "COM port": trimmed; a Windows port name (COM followed by digits, in any case) is upper-cased,
// anything else (a device path such as /dev/rfcomm0) is kept as typed, since device paths are
// case-sensitive.
std::string comPortFromField(std::string_view text);

} // namespace vx::printer
