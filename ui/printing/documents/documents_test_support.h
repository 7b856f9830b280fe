/*
 * Parses rendered markup into a gumbo tree and lets tests query it by tag, class and text.
 * ParsedHtml owns the markup and the tree, and its queries hand out Element values that only point
 * into that tree, so the ParsedHtml must outlive them. Searches run through one recursive walk,
 * and text is gathered by a second one that also decides where words are separated. The table
 * helpers build on both to turn rows into plain strings that are easy to compare. The fixtures
 * supply one store and one order whose figures agree with each other.
 */
#pragma once

// Test-only: documents read back with a real HTML parser (gumbo, the HTML5 algorithm browsers
// use), and a fixture order and store.

#include <gumbo.h>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vx::documents::testing {

// One element of a parsed document.
class Element {
public:
  // Keeps a bare pointer and owns nothing, so copies are cheap but dangle once the parse tree is
  // destroyed.
  explicit Element(const GumboNode* node) : node_(node) {}

  std::string tag() const {
    // Tags gumbo has no enum value for would otherwise give an empty name, so theirs is cut out of
    // the source markup, which must still be in memory.
    if (node_->v.element.tag != GUMBO_TAG_UNKNOWN)
      return gumbo_normalized_tagname(node_->v.element.tag);
    GumboStringPiece piece = node_->v.element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return std::string(piece.data, piece.length);
  }
  bool has(std::string_view name) const {
    // The string copy adds the terminating null that gumbo's C interface needs and a string_view
    // does not promise.
    return gumbo_get_attribute(&node_->v.element.attributes, std::string(name).c_str()) != nullptr;
  }
  std::string attr(std::string_view name) const {
    const GumboAttribute* a =
        gumbo_get_attribute(&node_->v.element.attributes, std::string(name).c_str());
    // A missing attribute and an empty one both give ""; has() tells them apart.
    return a ? a->value : "";
  }
  std::vector<std::string> attrNames() const {
    std::vector<std::string> out;
    const GumboVector& attrs = node_->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i)
      out.push_back(static_cast<const GumboAttribute*>(attrs.data[i])->name);
    return out;
  }
  bool hasClass(std::string_view klass) const {
    // The spaces on both sides make this a whole-word match: "num cod" has the class "cod", but
    // "total-row" does not have the class "total".
    std::string classes = " " + attr("class") + " ";
    return classes.find(" " + std::string(klass) + " ") != std::string::npos;
  }
  // The text inside, whitespace collapsed to single spaces (no-break spaces kept).
  std::string text() const {
    std::string raw;
    collect(node_, raw);
    std::string out;
    bool space = false;
    for (char c : raw) {
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        // A space is only noted here and written before the next visible character, so leading and
        // trailing whitespace vanish: "  a \n b " becomes "a b".
        space = !out.empty();
        continue;
      }
      if (space) out += ' ';
      space = false;
      out += c;
    }
    return out;
  }
  // Descendants (not this element) that match.
  template <class Pred> std::vector<Element> findAll(Pred pred) const {
    std::vector<Element> out;
    // The walk starts at this element itself, hence the check against node_. Matches come out in
    // document order, because a parent is visited before its children.
    walk(node_, [&](const GumboNode* n) {
      if (n != node_ && pred(Element(n))) out.emplace_back(n);
    });
    return out;
  }
  std::vector<Element> byTag(std::string_view tag) const {
    return findAll([&](const Element& e) { return e.tag() == tag; });
  }
  std::vector<Element> byClass(std::string_view klass) const {
    return findAll([&](const Element& e) { return e.hasClass(klass); });
  }
  const GumboNode* node() const { return node_; }

  template <class Fn> static void walk(const GumboNode* n, Fn&& fn) {
    // Template contents are searched too, although text() leaves them out.
    if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE) return;
    fn(n);
    const GumboVector& children = n->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
      walk(static_cast<const GumboNode*>(children.data[i]), fn);
  }

private:
  static void collect(const GumboNode* n, std::string& out) {
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE ||
        n->type == GUMBO_NODE_CDATA) {
      out += n->v.text.text;
      return;
    }
    // Comments, and templates with what they contain, add no text.
    if (n->type != GUMBO_NODE_ELEMENT) return;
    // Blocks and cells read as separate words; inline elements run on.
    GumboTag t = n->v.element.tag;
    // Any tag not listed counts as a block: two cells "a" and "b" read "a b", while two spans read
    // "ab". The extra spaces this adds are collapsed later in text().
    bool block = t != GUMBO_TAG_SPAN && t != GUMBO_TAG_STRONG && t != GUMBO_TAG_EM &&
                 t != GUMBO_TAG_A && t != GUMBO_TAG_B && t != GUMBO_TAG_SMALL;
    if (block) out += ' ';
    const GumboVector& children = n->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
      collect(static_cast<const GumboNode*>(children.data[i]), out);
    if (block) out += ' ';
  }
  const GumboNode* node_;
};

// A whole document (or a fragment, parsed as the body of one).
class ParsedHtml {
public:
  explicit ParsedHtml(std::string markup) : markup_(std::move(markup)) {
    // Parses the member and not the parameter, because the tree keeps pointers into the buffer it
    // was given.
    output_ = gumbo_parse_with_options(&kGumboDefaultOptions, markup_.data(), markup_.size());
  }
  // The destructor body runs before the members are destroyed, so the tree goes first and markup_
  // after it.
  ~ParsedHtml() { gumbo_destroy_output(&kGumboDefaultOptions, output_); }
  // A copy would hold the same output_ and destroy it a second time.
  ParsedHtml(const ParsedHtml&) = delete;
  ParsedHtml& operator=(const ParsedHtml&) = delete;

  Element root() const { return Element(output_->root); }
  std::vector<Element> byTag(std::string_view tag) const { return all(tag, ""); }
  std::vector<Element> byClass(std::string_view klass) const { return all("", klass); }
  // Elements of a class (and tag, when given), including the root's descendants only.
  std::vector<Element> all(std::string_view tag, std::string_view klass) const {
    // An empty tag or class means no condition on it, which is how byTag and byClass share this
    // search.
    return root().findAll([&](const Element& e) {
      return (tag.empty() || e.tag() == tag) && (klass.empty() || e.hasClass(klass));
    });
  }
  // The one element of the class; an empty optional-like check is done by the caller via size.
  Element one(std::string_view klass) const {
    auto found = byClass(klass);
    // Throws on none as well as on several, so a test stops with the count in the message and does
    // not read the wrong element.
    if (found.size() != 1) {
      throw std::runtime_error("expected one ." + std::string(klass) + ", found " +
                               std::to_string(found.size()));
    }
    return found.front();
  }
  std::string text() const { return root().text(); }
  const std::string& markup() const { return markup_; }

private:
  std::string markup_;
  GumboOutput* output_;
};

// The rows of a table as cell texts.
inline std::vector<std::vector<std::string>> rowsOf(const Element& table) {
  std::vector<std::vector<std::string>> rows;
  // Takes rows at any depth, so header, body and footer rows come in one list, along with those of
  // a nested table. A cell with a colspan counts once, which makes its row shorter than the
  // others.
  for (const auto& row : table.byTag("tr")) {
    std::vector<std::string> cells;
    for (const auto& cell :
         row.findAll([](const Element& e) { return e.tag() == "td" || e.tag() == "th"; })) {
      cells.push_back(cell.text());
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Label → value of a two-cell row table (the totals).
inline std::vector<std::pair<std::string, std::string>> pairsOf(const Element& table) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& row : rowsOf(table)) {
    // Rows with fewer than two cells are skipped; in longer rows the middle cells are ignored.
    // Repeated labels are kept, in table order.
    if (row.size() >= 2) out.emplace_back(row.front(), row.back());
  }
  return out;
}

inline const std::string kNbsp = "\u00a0";
// "Ksh 1,500" with the no-break space the en-KE format puts after the symbol.
inline std::string ksh(std::string_view amount, bool negative = false) {
  // The sign goes before the symbol: ksh("200", true) is "-Ksh 200", with the no-break space.
  return std::string(negative ? "-" : "") + "Ksh" + kNbsp + std::string(amount);
}

// Has both business_email and email, so a test can see which one is preferred, and a single
// location inside the array that sellerAddress reads.
inline nlohmann::json fixtureStore() {
  return {
      {"store_name", "Mama Mboga Fresh"},
      {"currency", "KES"},
      {"logo", {{"url", "https://cdn.example.test/logo.png"}}},
      {"business_email", "hello@mamamboga.test"},
      {"email", "owner@mamamboga.test"},
      {"phone", "+254 712 345 678"},
      {"tax_id", "P051234567X"},
      {"locations", {{{"address", "Moi Avenue 12"}, {"city", "Nairobi"}, {"country", "Kenya"}}}},
  };
}

// The sums agree: 2 x 1500 + 1 x 500 = 3500, less 200, plus 250 shipping and 0 tax, is 3550; keep
// them in step when changing a price. The two addresses use different key spellings, as do the
// items for variant and image, so that both readings are exercised.
inline nlohmann::json fixtureOrder() {
  return {
      {"_id", "65a1b2c3d4e5f60718293a4b"},
      {"order_number", "1042"},
      {"currency", "KES"},
      {"created_at", "2025-12-15T11:03:09Z"},
      {"notes", "Leave at the gate"},
      {"customer",
       {{"first_name", "Wanjiru"},
        {"last_name", "Kamau"},
        {"email", "wanjiru@example.test"},
        {"phone", "0712 000 111"}}},
      {"shipping_address",
       {{"full_name", "Wanjiru Kamau"},
        {"address_line_1", "Riverside Drive 12"},
        {"city", "Nairobi"},
        {"country", "Kenya"},
        {"phone", "0712 000 111"}}},
      {"billing_address",
       {{"first_name", "Acme"},
        {"last_name", "Traders"},
        {"address1", "Kenyatta Avenue 3"},
        {"city", "Nairobi"},
        {"province", "Nairobi County"},
        {"zip", "00100"},
        {"country", "Kenya"},
        {"tax_id", "A123456789B"}}},
      {"payment", {{"status", "paid"}, {"method", "mpesa"}}},
      {"items",
       {{{"title", "Sukuma wiki bunch"},
         {"variant_title", "Large"},
         {"sku", "SKU-001"},
         {"quantity", 2},
         {"price", 1500},
         {"image", "https://cdn.example.test/sukuma.jpg"}},
        {{"title", "Maize flour 2kg"},
         {"variant_name", "Jogoo"},
         {"sku", "SKU-002"},
         {"quantity", 1},
         {"price", 500},
         {"image", {{"url", "https://cdn.example.test/flour.jpg"}}}}}},
      {"subtotal", 3500},
      {"discount", 200},
      {"shipping_cost", 250},
      {"tax", 0},
      {"total", 3550},
      {"etims_cu_number", "KRACU0100001234"},
      {"etims_invoice_number", "0100001234000042"},
      {"etims_qr_url", "https://etims.kra.go.ke/verify?inv=0100001234000042"},
      {"etims_synced_at", "2025-12-15T11:05:00Z"},
  };
}

} // namespace vx::documents::testing
