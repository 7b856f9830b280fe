/*
 * Runs the asset packer as a separate process and checks what it leaves behind: exit status,
 * stderr, the generated C++ table and the binary blob. Each test writes its input files into a
 * temporary folder, hands pack() a manifest naming them and examines the Result. unpack()
 * decompresses the slice of the blob a row points at, which checks table and blob against each
 * other.
 */
#include <brotli/decode.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// One entry of the generated table: offset and compressedSize cut a slice out of the blob, size is
// its unpacked length. The field order must follow the regex groups in pack(), which fills the
// struct by position.
struct Row {
  std::string mime;
  unsigned offset, compressedSize, size, content;
};

// table and blob stay empty unless status is 0; status is -1 when the command did not exit
// normally.
struct Result {
  int status = -1;
  std::string output; // stderr of the tool
  std::map<std::string, Row> table;
  std::string blob;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class PackAssets : public testing::Test {
protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("pack_assets_test_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Result pack(const std::string& manifest) {
    writeFile(dir_ / "manifest", manifest);
    std::string command = std::string(PACK_ASSETS_EXE) + " " + (dir_ / "manifest").string() + " " +
                          (dir_ / "table.cpp").string() + " " + (dir_ / "blob.bin").string() +
                          " 2>" + (dir_ / "stderr").string();
    Result result;
    int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: on Linux, exit code 1 arrives as 256
    // and WEXITSTATUS turns it back into 1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = readFile(dir_ / "stderr");
    if (result.status != 0) return result;
    auto table = readFile(dir_ / "table.cpp");
    // Matches entries such as {"/a", "text/html", 0u, 12u, 5000u, 0u}. Other text is skipped, so
    // an entry in another form goes missing without an error here; a check on table.size() reveals
    // it.
    std::regex row(R"re(\{"([^"]*)", "([^"]*)", (\d+)u, (\d+)u, (\d+)u, (\d+)u\})re");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row);
         it != std::sregex_iterator(); ++it) {
      auto& m = *it;
      result.table[m[1]] = Row{m[2], unsigned(std::stoul(m[3])), unsigned(std::stoul(m[4])),
                               unsigned(std::stoul(m[5])), unsigned(std::stoul(m[6]))};
    }
    result.blob = readFile(dir_ / "blob.bin");
    return result;
  }

  std::string file(const std::string& name, const std::string& bytes) {
    writeFile(dir_ / name, bytes);
    return (dir_ / name).string();
  }

  static std::string unpack(const Result& result, const Row& row) {
    std::string out(row.size, '\0');
    // Holds the buffer's capacity on the way in and the decoded length on the way out.
    std::size_t size = out.size();
    auto status = BrotliDecoderDecompress(
        row.compressedSize, reinterpret_cast<const uint8_t*>(result.blob.data() + row.offset),
        &size, reinterpret_cast<uint8_t*>(out.data()));
    EXPECT_EQ(status, BROTLI_DECODER_RESULT_SUCCESS);
    EXPECT_EQ(size, row.size);
    return out;
  }

  fs::path dir_;
};

TEST_F(PackAssets, EqualFilesAreStoredOnceAndEveryPathUnpacksToItsFile) {
  std::string text(5000, 'a');
  auto a = file("a.html", text);
  auto b = file("b.html", text);
  auto c = file("c.css", "body{}");
  auto empty = file("empty.txt", "");
  // The second entry ends in \r\n with a blank line after it, so the tool must accept both for
  // four rows to come out.
  auto result = pack("/index.html\ttext/html\t" + a + "\n/zz/copy.html\ttext/html\t" + b +
                     "\r\n\n/s.css\ttext/css\t" + c + "\n/empty.txt\ttext/plain\t" + empty + "\n");
  ASSERT_EQ(result.status, 0) << result.output;
  ASSERT_EQ(result.table.size(), 4u);
  const auto& index = result.table["/index.html"];
  const auto& copy = result.table["/zz/copy.html"];
  EXPECT_EQ(index.content, copy.content);
  EXPECT_EQ(index.offset, copy.offset);
  EXPECT_NE(result.table["/s.css"].content, index.content);
  EXPECT_EQ(index.mime, "text/html");
  // Three distinct contents laid end to end.
  unsigned total = 0;
  // The copy shares its slice with /index.html; counting it too would exceed the blob's size.
  for (auto& [path, row] : result.table)
    if (path != "/zz/copy.html") total += row.compressedSize;
  EXPECT_EQ(result.blob.size(), total);
  EXPECT_EQ(unpack(result, index), text);
  EXPECT_EQ(unpack(result, result.table["/s.css"]), "body{}");
  EXPECT_EQ(unpack(result, result.table["/empty.txt"]), "");
}

TEST_F(PackAssets, BadManifestsFailWithTheReason) {
  auto a = file("a.js", "x");
  struct Case {
    std::string manifest;
    std::string reason;
  };
  // The fourth manifest has two fields, the fifth has three with an empty one in the middle: a
  // missing field and an empty mime type are reported differently.
  for (const auto& [manifest, reason] : {
           Case{"/a.js\ttext/javascript\t" + a + "\n/a.js\ttext/javascript\t" + a + "\n",
                "path listed twice: /a.js"},
           Case{"/a.js\ttext/javascript\t" + (dir_ / "missing.js").string() + "\n", "cannot read"},
           Case{"a.js\ttext/javascript\t" + a + "\n", "path must start with /"},
           Case{"/a.js\t" + a + "\n", "expected <path>"},
           Case{"/a.js\t\t" + a + "\n", "missing mime type"},
       }) {
    auto result = pack(manifest);
    EXPECT_EQ(result.status, 1) << manifest;
    EXPECT_THAT(result.output, testing::HasSubstr(reason)) << manifest;
  }
}

} // namespace
