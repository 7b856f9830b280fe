// Packs the page's files into the asset table compiled into Vendrix.
//
//   pack_assets <manifest> <out.cpp> <out.bin>
//
// The manifest has one line per URL path: "<path>\t<mime type>\t<source file>". Each distinct
// content is compressed once with Brotli and written to out.bin; out.cpp holds the sorted table
// (path, mime type, offset, compressed size, original size, content index) and embeds out.bin
// with the assembler's .incbin, which costs nothing to compile whatever the blob's size.

#include <algorithm>
#include <brotli/encode.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Entry {
  std::string path;
  std::string mime;
  std::string source;
  std::size_t content = 0;
};

struct Content {
  std::uint64_t offset = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
};

struct Failure {
  std::string message;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure{"error reading " + path};
  return bytes;
}

std::vector<std::string> splitTabs(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    fields.emplace_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::vector<Entry> readManifest(const std::string& manifestPath) {
  std::istringstream in(readFile(manifestPath));
  std::vector<Entry> entries;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    auto fields = splitTabs(line);
    auto where = manifestPath + ":" + std::to_string(lineNumber) + ": ";
    if (fields.size() != 3) throw Failure{where + "expected <path>\\t<mime>\\t<source>"};
    if (fields[0].empty() || fields[0][0] != '/') throw Failure{where + "path must start with /"};
    if (fields[1].empty()) throw Failure{where + "missing mime type"};
    entries.push_back(Entry{fields[0], fields[1], fields[2]});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.path < b.path; });
  auto duplicate = std::adjacent_find(entries.begin(), entries.end(),
                                      [](auto& a, auto& b) { return a.path == b.path; });
  if (duplicate != entries.end()) throw Failure{"path listed twice: " + duplicate->path};
  return entries;
}

BrotliEncoderMode modeFor(std::string_view mime) {
  if (mime.starts_with("font/")) return BROTLI_MODE_FONT;
  if (mime.starts_with("text/") || mime.find("json") != std::string_view::npos ||
      mime.find("svg") != std::string_view::npos ||
      mime.find("javascript") != std::string_view::npos)
    return BROTLI_MODE_TEXT;
  return BROTLI_MODE_GENERIC;
}

std::string compress(const std::string& bytes, BrotliEncoderMode mode) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024; // 0 means "too large to tell"
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw Failure{"Brotli compression failed"};
  out.resize(size);
  return out;
}

// A C++ string literal for any bytes (octal escapes never swallow the next character).
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f || c == '?') {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The blob's path goes into an assembler string inside a C++ literal; a build directory with
// quotes, backslashes or control characters in its name is refused rather than escaped twice.
std::string asmPath(const std::string& path) {
  for (unsigned char c : path)
    if (c == '"' || c == '\\' || c < 0x20) throw Failure{"unsupported character in path " + path};
  return path;
}

void writeFile(const std::string& path, const std::string& bytes) {
  auto temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw Failure{"cannot write " + temporary};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw Failure{"error writing " + temporary};
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) throw Failure{"cannot replace " + path + ": " + error.message()};
}

std::string generateTable(const std::vector<Entry>& entries, const std::vector<Content>& contents,
                          const std::string& blobPath, const std::string& manifestPath) {
  std::ostringstream out;
  out << "// Generated by pack_assets from " << manifestPath << "; do not edit.\n"
      << "#include \"ui/web/assets.h\"\n\n"
      << "// The compressed contents, embedded by the assembler. The trailing byte keeps the\n"
      << "// symbol valid when the blob is empty.\n"
      << "__asm__(\n"
      << "    \"  .pushsection .rodata.vx_web_assets,\\\"a\\\",@progbits\\n\"\n"
      << "    \"  .balign 16\\n\"\n"
      << "    \"  .globl vx_web_assets_blob\\n\"\n"
      << "    \"  .hidden vx_web_assets_blob\\n\"\n"
      << "    \"vx_web_assets_blob:\\n\"\n"
      << "    \"  .incbin \\\"" << asmPath(blobPath) << "\\\"\\n\"\n"
      << "    \"  .byte 0\\n\"\n"
      << "    \"  .popsection\\n\");\n\n"
      << "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char "
         "vx_web_assets_blob[];\n\n"
      << "namespace vx::web::detail {\n\n"
      << "extern const unsigned char* const kBlob = vx_web_assets_blob;\n\n"
      << "extern const Asset kAssets[] = {\n";
  for (const auto& e : entries) {
    const auto& c = contents[e.content];
    out << "    {" << literal(e.path) << ", " << literal(e.mime) << ", " << c.offset << "u, "
        << c.compressedSize << "u, " << c.size << "u, " << e.content << "u},\n";
  }
  if (entries.empty()) out << "    {\"\", \"\", 0u, 0u, 0u, 0u},\n";
  out << "};\n\n"
      << "extern const std::size_t kAssetCount = " << entries.size() << ";\n"
      << "extern const std::size_t kContentCount = " << contents.size() << ";\n\n"
      << "}  // namespace vx::web::detail\n";
  return out.str();
}

void pack(const std::string& manifestPath, const std::string& cppPath,
          const std::string& blobPath) {
  auto entries = readManifest(manifestPath);
  std::map<std::string, std::size_t> indexByBytes; // distinct content → its index
  std::vector<Content> contents;
  std::string blob;
  for (auto& entry : entries) {
    auto bytes = readFile(entry.source);
    auto found = indexByBytes.find(bytes);
    if (found != indexByBytes.end()) {
      entry.content = found->second;
      continue;
    }
    auto compressed = compress(bytes, modeFor(entry.mime));
    if (blob.size() + compressed.size() > UINT32_MAX || bytes.size() > UINT32_MAX)
      throw Failure{"assets exceed 4 GiB"};
    contents.push_back(Content{blob.size(), compressed.size(), bytes.size()});
    blob += compressed;
    entry.content = contents.size() - 1;
    indexByBytes.emplace(std::move(bytes), entry.content);
  }
  auto absoluteBlob = std::filesystem::absolute(blobPath).string();
  writeFile(blobPath, blob);
  writeFile(cppPath, generateTable(entries, contents, absoluteBlob, manifestPath));
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: pack_assets <manifest> <out.cpp> <out.bin>\n";
    return 2;
  }
  try {
    pack(argv[1], argv[2], argv[3]);
  } catch (const Failure& failure) {
    std::cerr << "pack_assets: " << failure.message << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "pack_assets: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
