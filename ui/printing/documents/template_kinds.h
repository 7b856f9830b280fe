#pragma once

// The seven kinds of order document, in the order the screens list them, and the mapping
// between a kind's key and the type the backend stores with a saved template.

#include <array>
#include <optional>
#include <string_view>

namespace vx::documents {

enum class TemplateKind {
  invoice,
  quotation,
  packingSlip,
  pickList,
  receipt,
  deliveryNote,
  deliveryManifest,
};

struct TemplateInfo {
  TemplateKind kind;
  std::string_view key;         // "packingSlip"
  std::string_view backendType; // "packing_slip"
  std::string_view name;        // "Packing slip"
  std::string_view description;
  std::string_view icon; // an icon name of the packed icon set
};

extern const std::array<TemplateInfo, 7> TEMPLATES;

const TemplateInfo& templateInfo(TemplateKind kind);
std::string_view kindKey(TemplateKind kind);
std::optional<TemplateKind> kindFromKey(std::string_view key);

std::string_view BACKEND_TYPE(TemplateKind kind);
std::optional<TemplateKind> FROM_BACKEND_TYPE(std::string_view backendType);

} // namespace vx::documents
