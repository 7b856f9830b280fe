#include "ui/printing/documents/qr_code.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/BitMatrixIO.h>
#include <ZXing/MultiFormatWriter.h>
#include <exception>
#include <fmt/format.h>

namespace vx::documents {

namespace {
// The writer's 0–8 scale: 3 and 4 are level M.
constexpr int kEccLevelM = 4;
} // namespace

std::optional<std::string> qrSvg(std::string_view content, int sizePx) {
  if (content.empty()) return std::nullopt;
  std::string svg;
  try {
    ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                  .setMargin(1)
                                  .setEccLevel(kEccLevelM)
                                  .encode(std::string(content), 0, 0);
    svg = ZXing::ToSVG(matrix);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // ToSVG writes an XML document; inline in HTML only the <svg> element belongs, and it gets
  // its size here. Everything in it was drawn from the bit matrix, none of it from the content.
  auto start = svg.find("<svg ");
  if (start == std::string::npos) return std::nullopt;
  svg.erase(0, start);
  svg.insert(4, fmt::format(" width=\"{0}\" height=\"{0}\" shape-rendering=\"crispEdges\" "
                            "role=\"img\" aria-label=\"QR code\"",
                            sizePx));
  while (!svg.empty() && (svg.back() == '\n' || svg.back() == ' '))
    svg.pop_back();
  return svg;
}

html::Node qrCode(std::string_view content, int sizePx) {
  using namespace html;
  std::string box = fmt::format("width:{0}px;height:{0}px", sizePx);
  if (auto svg = qrSvg(content, sizePx)) {
    return span(cls("qr-code"), style(box), trustedMarkup(std::move(*svg)));
  }
  return span(cls("qr-placeholder"), style(box), "QR");
}

} // namespace vx::documents
