/*
 * Turns libserialport's null-terminated port list into SerialPrinter records, translating the
 * library's transport value into a SerialKind on the way.
 */
#include "host/printing/serial_ports.h"

#include <libserialport.h>

namespace vx::printing {
namespace {

SerialKind kindOf(sp_transport transport) {
  switch (transport) {
  case SP_TRANSPORT_USB:
    return SerialKind::Usb;
  case SP_TRANSPORT_BLUETOOTH:
    return SerialKind::Bluetooth;
  case SP_TRANSPORT_NATIVE:
    break;
  }
  // Native ports and any transport value without a case above end up here.
  return SerialKind::Other;
}

} // namespace

std::vector<SerialPrinter> list_serial_ports() {
  sp_port** ports = nullptr;
  if (sp_list_ports(&ports) != SP_OK || ports == nullptr) return {};
  std::vector<SerialPrinter> result;
  for (sp_port** port = ports; *port != nullptr; ++port) {
    const char* name = sp_get_port_name(*port);
    // Nothing could address a port without a name.
    if (name == nullptr) continue;
    result.push_back({name, kindOf(sp_get_port_transport(*port))});
  }
  sp_free_port_list(ports);
  return result;
}

} // namespace vx::printing
