#include "ui/web/assets.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace vx::web {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// path → source file, from the manifest the table was packed from.
std::map<std::string, std::string> manifestSources() {
  std::ifstream in(VX_WEB_MANIFEST);
  std::map<std::string, std::string> sources;
  std::string line;
  while (std::getline(in, line)) {
    auto first = line.find('\t');
    auto second = line.find('\t', first + 1);
    sources[line.substr(0, first)] = line.substr(second + 1);
  }
  return sources;
}

TEST(Assets, EveryAssetDecompressesToItsSourceFile) {
  auto sources = manifestSources();
  ASSERT_FALSE(sources.empty());
  ASSERT_EQ(assets().size(), sources.size());
  std::set<std::uint32_t> contents;
  for (const auto& asset : assets()) {
    SCOPED_TRACE(std::string(asset.path));
    auto source = sources.find(std::string(asset.path));
    ASSERT_NE(source, sources.end());
    auto bytes = decompress(asset);
    EXPECT_EQ(bytes.size(), std::filesystem::file_size(source->second));
    EXPECT_EQ(bytes.size(), asset.size);
    EXPECT_TRUE(bytes == readFile(source->second)) << "content differs from the source file";
    EXPECT_FALSE(asset.mimeType.empty());
    contents.insert(asset.content);
  }
  EXPECT_EQ(contents.size(), contentCount());
}

TEST(Assets, RoutesGiveTheDocumentAndFilesGiveThemselves) {
  const Asset* index = findAsset("/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->mimeType, "text/html; charset=utf-8");
  for (const char* route : {"/", "/order/123", "/(app)/(tabs)/orders", "/orders/", "/pos?x=1.5",
                            "/index.html?tab=x", "/settings/myaccount#top"}) {
    EXPECT_EQ(findAsset(route), index) << route;
  }

  struct Case {
    const char* path;
    const char* expected; // nullptr: not found
  };
  for (auto [path, expected] : {
           Case{"/glue.js?v=2", "/glue.js"},
           Case{"/styles.css", "/styles.css"},
           Case{"/vendor/morphdom.js", "/vendor/morphdom.js"},
           Case{"/icons/cart-outline.svg", "/icons/cart-outline.svg"},
           Case{"/icons/cart.svg", "/icons/cart.svg"},
           Case{"/fonts/plus-jakarta-sans-latin-800-normal.woff2",
                "/fonts/plus-jakarta-sans-latin-800-normal.woff2"},
           Case{"/icons/cart-sharp.svg", nullptr},
           Case{"/missing.js", nullptr},
           Case{"/icons/../index.html", nullptr},
           Case{"/CMakeLists.txt", nullptr},
           Case{"/assets.cpp", nullptr},
           Case{"index.html", nullptr},
           Case{"", nullptr},
       }) {
    const Asset* asset = findAsset(path);
    if (!expected) {
      EXPECT_EQ(asset, nullptr) << path;
    } else {
      ASSERT_NE(asset, nullptr) << path;
      EXPECT_EQ(asset->path, expected);
    }
  }
}

TEST(Assets, IconStylesheetCoversEveryPackedIcon) {
  const Asset* css = findAsset("/icons.css");
  ASSERT_NE(css, nullptr);
  auto text = decompress(*css);
  int icons = 0;
  for (const auto& asset : assets()) {
    if (!asset.path.starts_with("/icons/")) continue;
    ++icons;
    auto name = asset.path.substr(7, asset.path.size() - 7 - 4);
    EXPECT_NE(text.find("[data-icon=\"" + std::string(name) + "\"]{--icon:url(" +
                        std::string(asset.path) + ")}"),
              std::string::npos)
        << name;
  }
  EXPECT_GT(icons, 800); // outline and filled variants of the whole set
}

} // namespace
} // namespace vx::web
