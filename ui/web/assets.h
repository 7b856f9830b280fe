#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The page's files (ui/web/ plus the front-end packages), compiled into the executable as a
// table of Brotli-compressed contents. Equal files share one content.
namespace vx::web {

struct Asset {
  std::string_view path;     // URL path, e.g. "/index.html"
  std::string_view mimeType; // the Content-Type to answer with
  std::uint32_t offset;      // of the compressed bytes in the packed blob
  std::uint32_t compressedSize;
  std::uint32_t size;    // of the original file
  std::uint32_t content; // index of the distinct content; equal files share it

  // The Brotli stream, for a client that accepts `Content-Encoding: br` as it is.
  std::string_view compressed() const;
};

// The asset for a request path. The query string (and fragment) are ignored; "/" and every
// route path (no file extension in its last segment, e.g. "/order/123" or
// "/(app)/(tabs)/orders") give the asset of "/index.html", so any route can be loaded directly.
// A file path that is not packed gives nullptr, as does a path not starting with "/".
const Asset* findAsset(std::string_view path);

// The original bytes of an asset.
std::string decompress(const Asset& asset);

// Every packed asset, sorted by path.
std::span<const Asset> assets();

// The number of distinct contents.
std::size_t contentCount();

} // namespace vx::web
