/*
 * Holds the registered routes, titles, layouts and navigation entries and answers which of them a
 * target or pattern names. Patterns and targets are both cut into segments, then split into groups
 * and plain words, so that match, declarationsFor and layoutsFor compare word lists instead of raw
 * strings. The lookups return pointers into the table's own vectors, and a later add or addLayout
 * can move those elements, so registration has to be finished before results are kept.
 */
#include "ui/runtime/route_table.h"

#include <algorithm>
#include <cctype>

namespace vx::ui {
namespace {

// Empty pieces vanish, so leading, trailing and doubled slashes make no difference. One final
// "index" is dropped: "(app)/order/index" gives "(app)", "order".
std::vector<std::string> splitPattern(std::string_view pattern) {
  std::vector<std::string> out;
  std::string current;
  for (char c : pattern) {
    if (c == '/') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  if (!out.empty() && out.back() == "index") out.pop_back();
  return out;
}

// The size check demands a name between the brackets, so "[]" is a literal word.
bool isParam(std::string_view s) {
  return s.size() > 2 && s.front() == '[' && s.back() == ']';
}

// Call it only on a segment isParam accepts, as it cuts both ends unchecked. "[id]" gives "id" and
// "[...rest]" gives "rest".
std::string paramName(std::string_view s) {
  s = s.substr(1, s.size() - 2);
  if (s.rfind("...", 0) == 0) s.remove_prefix(3);
  return std::string(s);
}

bool isCatchAll(std::string_view s) {
  return isParam(s) && s.substr(1, 3) == "...";
}

std::vector<std::string> groupsOf(const std::vector<std::string>& segments) {
  std::vector<std::string> out;
  for (const auto& s : segments) {
    if (isGroupSegment(s)) out.push_back(s);
  }
  return out;
}

std::vector<std::string> plainOf(const std::vector<std::string>& segments) {
  std::vector<std::string> out;
  for (const auto& s : segments) {
    if (!isGroupSegment(s)) out.push_back(s);
  }
  return out;
}

// Is `needle` a subsequence of `hay`?
bool containsInOrder(const std::vector<std::string>& hay, const std::vector<std::string>& needle) {
  // Walks hay once and moves on in needle at each hit; an empty needle is always contained, which
  // is how a target without groups reaches a route with them.
  std::size_t i = 0;
  for (const auto& h : hay) {
    if (i < needle.size() && h == needle[i]) ++i;
  }
  return i == needle.size();
}

std::string joinPath(const std::vector<std::string>& plain) {
  if (plain.empty()) return "/";
  std::string out;
  for (const auto& s : plain)
    out += "/" + s;
  return out;
}

} // namespace

bool isGroupSegment(std::string_view s) {
  return s.size() >= 2 && s.front() == '(' && s.back() == ')';
}

// A "%" without two hex digits after it is kept as it stands, so malformed input passes through
// instead of failing.
std::string percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      // Both digits were checked above, so std::stoi cannot throw here.
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {
std::string decodeQueryPart(std::string_view part) {
  std::string plus(part);
  // Plus signs turn into spaces before decoding, so an encoded plus survives: "a+b%2Bc" becomes "a
  // b+c".
  std::replace(plus.begin(), plus.end(), '+', ' ');
  return percentDecode(plus);
}
} // namespace

std::string percentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Reading bytes as unsigned keeps the shift below from giving a negative index for UTF-8: byte
  // C3 is written as "%C3".
  for (unsigned char c : text) {
    // Unreserved bytes as they are, by ASCII (std::isalnum would follow the locale).
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Splits first and decodes afterwards, so an encoded delimiter stays inside its part: "a%2Fb" is
// one segment, "a/b".
ParsedTarget parseTarget(std::string_view target) {
  ParsedTarget out;
  auto hash = target.find('#');
  // The fragment goes before the search for "?", so a question mark inside it does not start a
  // query.
  if (hash != std::string_view::npos) target = target.substr(0, hash);
  std::string_view path = target, query;
  auto q = target.find('?');
  if (q != std::string_view::npos) {
    path = target.substr(0, q);
    query = target.substr(q + 1);
  }
  std::string current;
  auto flush = [&] {
    if (!current.empty()) out.segments.push_back(percentDecode(current));
    current.clear();
  };
  for (char c : path) {
    if (c == '/') {
      flush();
    } else {
      current += c;
    }
  }
  flush();
  while (!out.segments.empty() && out.segments.back() == "index")
    out.segments.pop_back();
  std::size_t start = 0;
  // Takes one part between ampersands per turn. Empty parts, as in "a=1&&b=2", are skipped, and
  // the loop ends at the part with no ampersand after it.
  while (start <= query.size() && !query.empty()) {
    auto amp = query.find('&', start);
    auto part =
        query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    if (!part.empty()) {
      auto eq = part.find('=');
      // Without "=" eq is npos, so the whole part becomes the key and its value is empty.
      std::string key = decodeQueryPart(part.substr(0, eq));
      std::string val = eq == std::string_view::npos ? "" : decodeQueryPart(part.substr(eq + 1));
      // A repeated key keeps its last value: "a=1&a=2" gives "2". A part with no key is dropped.
      if (!key.empty()) out.query[key] = val;
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return out;
}

// An absent parameter and an empty one both give "".
std::string RouteMatch::param(const std::string& key) const {
  auto it = params.find(key);
  return it == params.end() ? "" : it->second;
}

std::string RouteMatch::queryParam(const std::string& key) const {
  auto it = query.find(key);
  return it == query.end() ? "" : it->second;
}

// The query is a sorted map, so its keys come out in sorted order, whatever order the target had.
std::string RouteMatch::href() const {
  std::string out = path;
  char sep = '?';
  for (const auto& [k, v] : query) {
    out += sep;
    out += percentEncode(k) + "=" + percentEncode(v);
    sep = '&';
  }
  return out;
}

void RouteTable::add(std::string pattern, ScreenFactory factory, std::string title,
                     std::vector<std::string> permissions, std::optional<NavEntry> nav) {
  // The pattern is only copied or read by these steps and is moved from in the last line, so that
  // line has to stay last.
  if (nav) addNavEntry(pattern, std::move(*nav));
  if (!title.empty() || !permissions.empty())
    addTitle(pattern, std::move(title), std::move(permissions));
  auto segments = splitPattern(pattern);
  routes_.push_back(Route{std::move(pattern), std::move(segments), std::move(factory), nullptr});
}

void RouteTable::addTitle(std::string pattern, std::string title,
                          std::vector<std::string> permissions) {
  // Groups are dropped here because declarationsFor compares with the plain words of a path.
  titles_.push_back(
      Title{plainOf(splitPattern(pattern)), std::move(title), std::move(permissions)});
}

void RouteTable::addNavEntry(const std::string& pattern, NavEntry entry) {
  if (entry.target.empty()) {
    // The address as navigated to: "(app)/(tabs)/index" is reached by "/(app)/(tabs)".
    std::string target = "/" + pattern;
    const std::string index = "/index";
    if (target.size() > index.size() && target.ends_with(index))
      target.resize(target.size() - index.size());
    entry.target = std::move(target);
  }
  navEntries_.push_back(std::move(entry));
}

// A declaration fits when it has as many words as the path and each is a parameter or equal to the
// path's word.
std::vector<const RouteTable::Title*> RouteTable::declarationsFor(std::string_view path) const {
  const auto words = plainOf(parseTarget(path).segments);
  auto fits = [&](const Title& t) {
    if (t.words.size() != words.size()) return false;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (!isParam(t.words[i]) && t.words[i] != words[i]) return false;
    }
    return true;
  };
  std::vector<const Title*> out;
  // Two passes put exact addresses first: for "/order/new", "order/new" comes before "order/[id]"
  // even if it was added later.
  for (bool withParams : {false, true}) {
    for (const auto& t : titles_) {
      const bool hasParam = std::any_of(t.words.begin(), t.words.end(),
                                        [](const std::string& w) { return isParam(w); });
      if (hasParam == withParams && fits(t)) out.push_back(&t);
    }
  }
  return out;
}

std::string RouteTable::titleFor(std::string_view path) const {
  for (const Title* t : declarationsFor(path)) {
    if (!t->title.empty()) return t->title;
  }
  return "";
}

// Searched apart from the title, so an exact address declared with only a title takes its
// permissions from a fitting parameter pattern, if one names any.
std::vector<std::string> RouteTable::permissionsFor(std::string_view path) const {
  for (const Title* t : declarationsFor(path)) {
    if (!t->permissions.empty()) return t->permissions;
  }
  return {};
}

void RouteTable::addRedirect(std::string pattern, RedirectFn redirect) {
  auto segments = splitPattern(pattern);
  // A redirect has no factory, and a route from add has no redirect; Router::resolve tells them
  // apart by the redirect.
  routes_.push_back(Route{std::move(pattern), std::move(segments), nullptr, std::move(redirect)});
}

void RouteTable::addLayout(std::string prefix, LayoutFactory factory, LayoutKind kind,
                           GuardFn guard) {
  auto segments = splitPattern(prefix);
  layouts_.push_back(LayoutDef{std::move(prefix), std::move(segments), std::move(factory), kind,
                               std::move(guard)});
  // Outermost first: shorter prefixes before longer ones.
  std::stable_sort(layouts_.begin(), layouts_.end(), [](const LayoutDef& a, const LayoutDef& b) {
    // The stable sort keeps layouts of equal depth in the order they were added. It moves
    // elements, so earlier LayoutDef pointers may then name another layout.
    return a.segments.size() < b.segments.size();
  });
}

void RouteTable::setNotFound(ScreenFactory factory) {
  notFound_ = std::move(factory);
}

// Every route is scored against the target and the best one is returned with its parameters, path
// and query filled in.
std::optional<std::pair<const RouteTable::Route*, RouteMatch>>
RouteTable::match(std::string_view target) const {
  ParsedTarget parsed = parseTarget(target);
  const auto targetGroups = groupsOf(parsed.segments);
  const auto targetPlain = plainOf(parsed.segments);

  const Route* best = nullptr;
  RouteMatch bestMatch;
  int bestScore = -1;
  for (const auto& route : routes_) {
    const auto routeGroups = groupsOf(route.segments);
    const auto routePlain = plainOf(route.segments);
    int groupScore;
    // The same groups score 2. Naming just some of the route's groups, or none, scores 1; a group
    // the route lacks rules it out.
    if (routeGroups == targetGroups) {
      groupScore = 2;
    } else if (containsInOrder(routeGroups, targetGroups)) {
      groupScore = 1;
    } else {
      continue;
    }
    RouteMatch m;
    bool ok = true;
    bool consumedAll = false;
    int literals = 0;
    for (std::size_t i = 0; i < routePlain.size() && ok; ++i) {
      const auto& seg = routePlain[i];
      if (isCatchAll(seg)) {
        // A catch-all takes all remaining words joined by "/", and needs at least one. Segments
        // after it in the pattern are not looked at.
        std::string rest;
        for (std::size_t j = i; j < targetPlain.size(); ++j) {
          rest += (rest.empty() ? "" : "/") + targetPlain[j];
        }
        ok = !rest.empty();
        m.params[paramName(seg)] = rest;
        consumedAll = true;
        break;
      }
      if (i >= targetPlain.size()) {
        ok = false;
      } else if (isParam(seg)) {
        m.params[paramName(seg)] = targetPlain[i];
      } else if (seg == targetPlain[i]) {
        ++literals;
      } else {
        ok = false;
      }
    }
    // Without a catch-all the lengths must agree, or "order" would also answer "/order/5".
    if (!ok || (!consumedAll && routePlain.size() != targetPlain.size())) continue;
    // Literal words beat parameters ("product/add" over "product/[id]"); then the groups the
    // target named; then table order.
    int score = literals * 4 + groupScore;
    // Strictly greater, so the route registered first keeps a tie.
    if (score > bestScore) {
      bestScore = score;
      best = &route;
      m.pattern = route.pattern;
      m.path = joinPath(targetPlain);
      m.query = parsed.query;
      bestMatch = std::move(m);
    }
  }
  if (!best) return std::nullopt;
  return std::make_pair(best, std::move(bestMatch));
}

// The result is outermost first because addLayout keeps layouts_ sorted by depth.
std::vector<const RouteTable::LayoutDef*> RouteTable::layoutsFor(const std::string& pattern) const {
  auto segments = splitPattern(pattern);
  std::vector<const LayoutDef*> out;
  for (const auto& layout : layouts_) {
    // This check also keeps std::equal from reading past the end of segments.
    if (layout.segments.size() > segments.size()) continue;
    // Compares whole segments, so the prefix "(app)/ord" does not enclose "(app)/order".
    if (std::equal(layout.segments.begin(), layout.segments.end(), segments.begin())) {
      out.push_back(&layout);
    }
  }
  return out;
}

} // namespace vx::ui
