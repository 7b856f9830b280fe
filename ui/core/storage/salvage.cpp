/*
 * Recovers rows from a SQLite profile without opening it through SQLite. It reads the database
 * file and its write-ahead log as bytes, settles the page size, maps page numbers to bytes and
 * lays committed log frames over them. It then scans every page in turn and does not follow the
 * b-trees, so a broken link between pages hides nothing. Rows are recognised by the shape of their
 * columns, and queue entries must also carry JSON with a matching id. A standard exception gives
 * an empty result.
 */
#include "ui/core/storage/salvage.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>

namespace vx::storage {
namespace {

using Bytes = std::vector<unsigned char>;
using Page = std::span<const unsigned char>;

// B-tree page types of the SQLite format. A WITHOUT ROWID table is stored as an index b-tree,
// whose interior pages hold rows too; interior pages of an ordinary table hold only rowids and
// child links.
constexpr unsigned char kIndexInterior = 0x02;
constexpr unsigned char kTableInterior = 0x05;
constexpr unsigned char kIndexLeaf = 0x0a;
constexpr unsigned char kTableLeaf = 0x0d;
constexpr std::size_t kMaxPayload = 64u << 20; // far above any row of ours

// A file that cannot be opened reads as empty, so a missing log simply adds no pages.
Bytes readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Neither this nor be32() checks bounds: the caller must know that the bytes are there.
std::uint32_t be16(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 8) | p[1];
}

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// A power of two has no bit in common with the number below it: 4096 & 4095 is 0, while 5000 &
// 4999 is 4992.
bool validPageSize(std::uint32_t size) {
  return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// A varint of the file format: 1 to 9 bytes, big-endian, 7 bits each except a full ninth byte.
std::optional<std::uint64_t> varint(Page data, std::size_t& at) {
  // `at` moves past the bytes used. For example 0x81 0x00 gives 1, then 1 * 128 + 0 = 128; input
  // that ends too early gives nullopt.
  std::uint64_t value = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= data.size()) return std::nullopt;
    const unsigned char byte = data[at++];
    if (i == 8) return (value << 8) | byte;
    value = (value << 7) | (byte & 0x7f);
    if (!(byte & 0x80)) return value;
  }
  return value;
}

// `integer` is set for Integer and `bytes` for Text and Blob; a Real keeps only its kind, not its
// number.
struct Value {
  enum class Kind { Null, Integer, Real, Text, Blob } kind = Kind::Null;
  std::int64_t integer = 0;
  std::string bytes;
};

// A record's columns; nullopt when the record does not parse.
std::optional<std::vector<Value>> parseRecord(Page record) {
  std::size_t at = 0;
  auto headerSize = varint(record, at);
  // The header size counts its own varint, so a value below `at` is as impossible as one beyond
  // the record.
  if (!headerSize || *headerSize > record.size() || *headerSize < at) return std::nullopt;
  std::vector<std::uint64_t> types;
  while (at < *headerSize) {
    auto type = varint(record, at);
    if (!type) return std::nullopt;
    types.push_back(*type);
  }
  std::size_t body = *headerSize;
  std::vector<Value> values;
  for (std::uint64_t type : types) {
    Value v;
    std::size_t size = 0;
    if (type == 0) {
    } else if (type <= 6) {
      // Indexed by serial type; the widths skip from 4 to 6 and 8 bytes, so type 5 is 6 bytes and
      // type 6 is 8.
      static constexpr std::size_t kSizes[] = {0, 1, 2, 3, 4, 6, 8};
      size = kSizes[type];
      if (body + size > record.size()) return std::nullopt;
      std::uint64_t raw = 0;
      for (std::size_t i = 0; i < size; ++i)
        raw = (raw << 8) | record[body + i];
      // The value is pushed to the top and shifted back down with its sign: the single byte 0xff
      // has shift 56 and becomes -1.
      const int shift = 64 - static_cast<int>(size) * 8; // sign-extend
      v.kind = Value::Kind::Integer;
      v.integer = static_cast<std::int64_t>(raw << shift) >> shift;
    } else if (type == 7) {
      size = 8;
      v.kind = Value::Kind::Real;
    } else if (type == 8 || type == 9) {
      v.kind = Value::Kind::Integer;
      v.integer = type == 9 ? 1 : 0;
    } else if (type >= 12) {
      // Odd types are text and even ones blobs: 19 is text of (19 - 12) / 2 = 3 bytes, 18 a blob
      // of 3 bytes.
      size = static_cast<std::size_t>((type - 12) / 2);
      v.kind = type % 2 ? Value::Kind::Text : Value::Kind::Blob;
      if (body + size > record.size()) return std::nullopt;
      v.bytes.assign(reinterpret_cast<const char*>(record.data() + body), size);
    } else {
      return std::nullopt; // 10 and 11 are reserved
    }
    if (body + size > record.size()) return std::nullopt;
    body += size;
    values.push_back(std::move(v));
  }
  return values;
}

// The serial types of a record's header alone (its start may be all that is left of it).
std::vector<std::uint64_t> headerTypes(Page record) {
  // Column contents are not looked at, so a row whose body is lost can still be recognised. A
  // header that is itself cut off gives an empty list.
  std::size_t at = 0;
  std::vector<std::uint64_t> types;
  auto headerSize = varint(record, at);
  if (!headerSize || *headerSize > record.size()) return types;
  while (at < *headerSize) {
    auto type = varint(record, at);
    if (!type) return {};
    types.push_back(*type);
  }
  return types;
}

bool isText(std::uint64_t type) {
  return type >= 13 && type % 2 == 1;
}

// 8 and 9 stand for the constants 0 and 1 and take no bytes in the body.
bool isInteger(std::uint64_t type) {
  return (type >= 1 && type <= 6) || type == 8 || type == 9;
}

// `pages_` holds views into `main_` and `wal_`, so neither vector may change once the constructor
// has filled the map.
class Reader {
public:
  Reader(const std::filesystem::path& database, const std::filesystem::path& wal) {
    main_ = readAll(database);
    wal_ = readAll(wal);
    pageSize_ = choosePageSize();
    usable_ = pageSize_ - reserved_;
    // Page numbers start at 1, and an incomplete page at the end of the file is left out.
    for (std::size_t n = 0; (n + 1) * pageSize_ <= main_.size(); ++n)
      pages_[static_cast<std::uint32_t>(n + 1)] = Page(main_.data() + n * pageSize_, pageSize_);
    overlayWal();
  }

  SalvagedProfile read() {
    SalvagedProfile out;
    // Keyed maps remove duplicates, as a scan can meet an old copy of a row. Pages are visited in
    // number order and the copy met last is kept.
    std::map<std::string, SalvagedProfile::OutboxRow> outbox;
    std::map<std::pair<std::string, std::string>, SalvagedProfile::AsideRow> aside;
    std::map<std::string, std::string> keyValues;
    for (const auto& [number, page] : pages_) {
      // Page 1 begins with the 100-byte file header, and its b-tree header follows.
      const std::size_t start = number == 1 ? 100 : 0;
      const unsigned char type = page[start];
      // Overflow and free pages usually land here as well, so the skipped count is not a count of
      // damaged pages.
      if (type != kTableLeaf && type != kIndexLeaf && type != kIndexInterior &&
          type != kTableInterior) {
        ++out.pagesSkipped;
        continue;
      }
      ++out.pagesRead;
      if (type == kTableInterior) continue;
      forEachCell(page, start, type, [&](std::int64_t rowid, Page record, bool whole) {
        // Incomplete table rows are passed on so that lost outbox entries can be counted;
        // incomplete key-value rows are dropped.
        if (type == kTableLeaf)
          takeTableRow(rowid, record, whole, outbox, aside, out.unreadableOutboxRows);
        else if (whole)
          takeKeyValue(record, keyValues);
      });
    }
    for (auto& [id, row] : outbox)
      out.outbox.push_back(std::move(row));
    // The map is ordered by id, so the queue order has to be restored from `seq`.
    std::sort(out.outbox.begin(), out.outbox.end(),
              [](const auto& a, const auto& b) { return a.seq < b.seq; });
    for (auto& [key, row] : aside)
      out.aside.push_back(std::move(row));
    for (auto& kv : keyValues)
      out.keyValues.emplace_back(kv.first, std::move(kv.second));
    return out;
  }

private:
  // Tries the database header, then the log header, then a default. It also sets `reserved_`, so
  // it must run before `usable_` is worked out.
  std::uint32_t choosePageSize() {
    static constexpr char kMagic[] = "SQLite format 3";
    // The comparison covers 16 bytes, since the terminating zero is part of the file's signature.
    if (main_.size() >= 100 && std::memcmp(main_.data(), kMagic, sizeof kMagic) == 0) {
      std::uint32_t size = be16(main_.data() + 16);
      // 65536 does not fit the 16-bit field, so the format writes it as 1.
      if (size == 1) size = 65536;
      // Byte 20 is the space reserved at the end of each page. The limit leaves at least 512 - 63
      // = 449 usable bytes, so the subtractions in payload() cannot wrap.
      if (validPageSize(size) && main_[20] < 64) {
        reserved_ = main_[20];
        return size;
      }
    }
    if (wal_.size() >= 32) {
      const std::uint32_t magic = be32(wal_.data());
      const std::uint32_t size = be32(wal_.data() + 8);
      if ((magic == 0x377f0682 || magic == 0x377f0683) && validPageSize(size)) return size;
    }
    return 4096; // this profile's page size unless someone changed it
  }

  // Committed frames of the current WAL generation replace the file's pages; later ones win.
  void overlayWal() {
    if (wal_.size() < 32 || be32(wal_.data() + 8) != pageSize_) return;
    const unsigned char* salts = wal_.data() + 16;
    std::map<std::uint32_t, Page> pending;
    // A frame is a 24-byte header and a page, after the 32-byte log header: with 4096-byte pages
    // they start at 32, 4152 and so on. A cut-off last frame is not read.
    for (std::size_t at = 32; at + 24 + pageSize_ <= wal_.size(); at += 24 + pageSize_) {
      const unsigned char* frame = wal_.data() + at;
      if (std::memcmp(frame + 8, salts, 8) != 0) break; // a frame of an older generation
      const std::uint32_t number = be32(frame);
      if (number == 0) break;
      // Held back until a commit frame arrives, so pages of a transaction that never committed are
      // discarded.
      pending[number] = Page(frame + 24, pageSize_);
      if (be32(frame + 4) != 0) { // a commit
        for (auto& [n, page] : pending)
          pages_[n] = page;
        pending.clear();
      }
    }
  }

  // Calls take(rowid, record, whole) for each cell's record. `whole` is false when part of it
  // (an overflow page) is lost; `record` is then what is left.
  template <class Take>
  void forEachCell(Page page, std::size_t start, unsigned char type, Take&& take) {
    // An interior header is 4 bytes longer, as it also holds the right-most child's page number.
    const bool leaf = type == kTableLeaf || type == kIndexLeaf;
    const std::size_t header = start + (leaf ? 8 : 12);
    if (header > usable_) return;
    const std::uint32_t cells = be16(page.data() + start + 3);
    if (header + 2 * cells > usable_) return;
    const Page body = page.first(usable_);
    for (std::uint32_t i = 0; i < cells; ++i) {
      std::size_t at = be16(page.data() + header + 2 * i);
      // An offset into the header or the cell pointers, or past the usable area, is damaged; only
      // that cell is lost.
      if (at < header + 2 * cells || at >= usable_) continue;
      // If this passes the end, varint() returns nullopt and the cell is skipped.
      if (type == kIndexInterior) at += 4; // the left child
      auto size = varint(body, at);
      // A damaged size could otherwise demand a huge buffer.
      if (!size || *size > kMaxPayload) continue;
      std::int64_t rowid = 0;
      if (type == kTableLeaf) {
        auto id = varint(body, at);
        if (!id) continue;
        rowid = static_cast<std::int64_t>(*id);
      }
      Bytes record;
      const bool whole = payload(body, at, static_cast<std::size_t>(*size), type, record);
      take(rowid, Page(record), whole);
    }
  }

  // The cell's payload: its part on the page and then the chain of overflow pages.
  bool payload(Page body, std::size_t at, std::size_t size, unsigned char type, Bytes& out) {
    const std::size_t u = usable_;
    const std::size_t maxLocal = type == kTableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
    const std::size_t minLocal = (u - 12) * 32 / 255 - 23;
    std::size_t local = size;
    if (size > maxLocal) {
      // Chooses the local part so that the rest fills whole overflow pages where it can. With u =
      // 4096 and a table leaf, maxLocal is 4061 and minLocal 489; a size of 5000 gives 489 + 4511
      // % 4092 = 908 here and 4092 on one overflow page.
      const std::size_t k = minLocal + (size - minLocal) % (u - 4);
      local = k <= maxLocal ? k : minLocal;
    }
    const std::size_t onPage = std::min(local, body.size() - std::min(at, body.size()));
    out.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
               body.begin() + static_cast<std::ptrdiff_t>(at + onPage));
    if (onPage < local) return false;
    if (local == size) return true;
    // The first overflow page's number takes the 4 bytes right after the local part.
    if (at + local + 4 > body.size()) return false;
    std::uint32_t next = be32(body.data() + at + local);
    // Stops a damaged chain that leads back to itself.
    std::set<std::uint32_t> seen;
    while (out.size() < size) {
      auto it = pages_.find(next);
      if (next == 0 || it == pages_.end() || !seen.insert(next).second) return false;
      const Page overflow = it->second;
      // Each overflow page starts with the next page's number, so it carries at most u - 4 bytes;
      // the last may carry fewer.
      const std::size_t take = std::min(size - out.size(), u - 4);
      out.insert(out.end(), overflow.begin() + 4, overflow.begin() + 4 + take);
      next = be32(overflow.data());
    }
    return true;
  }

  // Rows of `outbox` (seq as rowid, id, json) and `outbox_aside` (seq as rowid, account, id,
  // json, set_aside_at), told apart from each other and from the schema table by their shape.
  static void
  takeTableRow(std::int64_t rowid, Page record, bool whole,
               std::map<std::string, SalvagedProfile::OutboxRow>& outbox,
               std::map<std::pair<std::string, std::string>, SalvagedProfile::AsideRow>& aside,
               std::size_t& unreadable) {
    const auto types = headerTypes(record);
    // The first column is NULL because SQLite keeps an INTEGER PRIMARY KEY only as the rowid,
    // which is where `seq` is taken from.
    const bool outboxShape =
        types.size() == 3 && types[0] == 0 && isText(types[1]) && isText(types[2]);
    const bool asideShape = types.size() == 5 && types[0] == 0 && isText(types[1]) &&
                            isText(types[2]) && isText(types[3]) && isInteger(types[4]);
    if (!outboxShape && !asideShape) return;
    auto values = whole ? parseRecord(record) : std::nullopt;
    if (!values) {
      // Only outbox rows are counted as unreadable; a lost aside row is dropped without a count.
      if (outboxShape) ++unreadable;
      return;
    }
    auto& v = *values;
    if (outboxShape) {
      // The JSON must carry the same id as its column, which rejects damaged text and rows that
      // only look alike.
      if (!isEntryOf(v[2].bytes, v[1].bytes)) {
        ++unreadable;
        return;
      }
      outbox[v[1].bytes] = {rowid, v[1].bytes, v[2].bytes};
    } else if (isEntryOf(v[3].bytes, v[2].bytes)) {
      aside[{v[1].bytes, v[2].bytes}] = {v[1].bytes, v[2].bytes, v[3].bytes, v[4].integer};
    }
  }

  // Rows of the WITHOUT ROWID `local_kv`: exactly two text columns.
  static void takeKeyValue(Page record, std::map<std::string, std::string>& keyValues) {
    const auto types = headerTypes(record);
    if (types.size() != 2 || !isText(types[0]) || !isText(types[1])) return;
    auto values = parseRecord(record);
    if (!values || (*values)[0].bytes.empty()) return;
    keyValues[(*values)[0].bytes] = (*values)[1].bytes;
  }

  static bool isEntryOf(const std::string& text, const std::string& id) {
    // Text that is not JSON parses to a discarded value, which is not an object either, so one
    // check covers both.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) return false;
    auto it = parsed.find("id");
    return it != parsed.end() && it->is_string() && it->get_ref<const std::string&>() == id;
  }

  Bytes main_;
  Bytes wal_;
  std::uint32_t pageSize_ = 4096;
  std::uint32_t reserved_ = 0;
  std::size_t usable_ = 4096;
  std::map<std::uint32_t, Page> pages_;
};

} // namespace

SalvagedProfile salvageProfile(const std::filesystem::path& database,
                               const std::filesystem::path& wal) {
  try {
    return Reader(database, wal).read();
  } catch (const std::exception&) {
    return {}; // out of memory on a huge file: nothing is better than a crash at start
  }
}

} // namespace vx::storage
