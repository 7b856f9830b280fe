/*
 * Decides what of a description may be kept, and makes link addresses out of what a person types.
 * A record's text is sanitised once on loading and held twice, so that a later comparison tells an
 * edited text from an untouched one. Markup from the page passes the limit check, then the
 * sanitiser, then the content check, which relies on sanitised input. Link addresses take a
 * separate path that picks a scheme from the form of the text.
 */
#include "ui/screens/components/rich_text.h"

#include "ui/runtime/record_text.h"
#include "ui/screens/components/description_sanitizer.h"

#include <algorithm>
#include <cctype>

namespace vx::components {

namespace {

bool isSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimmedView(std::string_view s) {
  while (!s.empty() && isSpace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && isSpace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

} // namespace

RichText RichText::fromRecord(std::string_view stored) {
  RichText r;
  r.stored = std::string(stored);
  r.loaded = sanitizeDescription(stored);
  // Starting out equal to `loaded` is what makes toSave return the stored text until an edit
  // arrives.
  r.markup = r.loaded;
  return r;
}

bool RichText::editable() const {
  return isShowableDescription(stored);
}

bool showsContent(std::string_view s) {
  // In sanitised markup every "<" opens a tag (text has its own escaped), so text is what lies
  // between the tags.
  bool inTag = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (inTag) {
      if (c == '>') inTag = false;
      continue;
    }
    if (c == '<') {
      if (s.compare(i, 4, "<img") == 0) return true;
      inTag = true;
      continue;
    }
    if (isSpace(static_cast<unsigned char>(c))) continue;
    // A no-break space (U+00A0, what an editor types for a run of spaces) is white space too.
    if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < s.size() &&
        static_cast<unsigned char>(s[i + 1]) == 0xA0) {
      // Steps over the second byte as well; otherwise 0xA0 would be read next and count as text.
      ++i;
      continue;
    }
    return true;
  }
  return false;
}

std::optional<std::string> richTextFromPage(std::string_view html) {
  if (!isShowableDescription(html)) return std::nullopt;
  std::string safe = sanitizeDescription(html);
  if (!showsContent(safe)) return std::string();
  return safe;
}

std::optional<std::string> linkAddress(std::string_view typed) {
  std::string_view t = trimmedView(typed);
  if (t.empty()) return std::nullopt;
  // Only this copy is lowered, to match the scheme; the address returned keeps its typed case.
  std::string lower = lowered(t);
  for (std::string_view scheme : {"https://", "http://", "mailto:", "tel:"}) {
    if (lower.rfind(scheme, 0) == 0) {
      if (isDescriptionLinkUrl(t)) return std::string(t);
      return std::nullopt;
    }
  }
  // A phone number: digits with the usual separators, at least a few of them.
  bool phoneChars = std::all_of(t.begin(), t.end(), [](unsigned char c) {
    return std::isdigit(c) || c == '+' || c == ' ' || c == '-' || c == '(' || c == ')';
  });
  if (phoneChars) {
    std::string number;
    for (char c : t) {
      // A "+" counts only in front: "07+12 3" gives "tel:07123".
      if (std::isdigit(static_cast<unsigned char>(c)) || (c == '+' && number.empty())) number += c;
    }
    if (std::count_if(number.begin(), number.end(),
                      [](unsigned char c) { return std::isdigit(c); }) < 3)
      return std::nullopt;
    return "tel:" + number;
  }
  // Any other scheme ("javascript:", "data:") is not for a description.
  std::size_t colon = t.find(':'), slash = t.find('/');
  // A colon after the first slash belongs to the path, so "shop.example.com/a:b" goes on.
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash))
    return std::nullopt;
  std::string candidate;
  std::size_t at = t.find('@');
  if (at != std::string_view::npos && slash == std::string_view::npos) {
    if (at == 0 || t.find('.', at) == std::string_view::npos) return std::nullopt;
    candidate = "mailto:" + std::string(t);
  } else {
    // With a leading slash the host is empty; find then fails first, so front() is not called on
    // an empty view.
    std::string_view host = t.substr(0, std::min(slash, t.size()));
    if (host.find('.') == std::string_view::npos || host.front() == '.') return std::nullopt;
    candidate = "https://" + std::string(t);
  }
  if (!isDescriptionLinkUrl(candidate)) return std::nullopt;
  return candidate;
}

} // namespace vx::components
