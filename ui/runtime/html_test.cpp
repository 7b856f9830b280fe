/*
 * Pins down how the html builders turn records into markup. Each test builds a small tree from
 * elements, attributes and text, then compares the exact string from toHtml, so attribute order
 * and escaping are part of the contract. Bad names are refused with an exception while the tree is
 * built, whereas a bad link address is quietly swapped for a harmless one.
 */
#include "ui/runtime/html.h"

#include <gtest/gtest.h>

namespace vx::html {
namespace {

TEST(Html, RecordTextIsShownNotRun) {
  const std::string hostile = "<img src=x onerror=alert(1)>";
  Node n = div(cls("tile"), attr("data-title", hostile), hostile);
  EXPECT_EQ(toHtml(n), "<div class=\"tile\" data-title=\"&lt;img src=x onerror=alert(1)&gt;\">"
                       "&lt;img src=x onerror=alert(1)&gt;</div>");
  // Escaping happens only on output: the node itself still holds the original text.
  EXPECT_EQ(n.textContent(), hostile);
}

TEST(Html, AttributeValuesCannotBreakOut) {
  // The double quote would end the attribute early, so it must come out as &quot;, and the single
  // quote as &#39;.
  Node n = input(value("\" autofocus onfocus=\"alert(1)"), placeholder("'x'"));
  EXPECT_EQ(
      toHtml(n),
      "<input value=\"&quot; autofocus onfocus=&quot;alert(1)\" placeholder=\"&#39;x&#39;\">");
}

TEST(Html, UnsafeUrlsAreReplaced) {
  struct Case {
    const char* url;
    bool safe;
  } cases[] = {
      {"https://shop.example/p/1", true},
      {"http://x", true},
      {"/order/123", true},
      {"?page=2", true},
      {"#top", true},
      {"mailto:a@b.c", true},
      {"tel:+254712345678", true},
      {"data:image/png;base64,AAAA", true},
      {"blob:vendrix://app/1", true},
      {"javascript:alert(1)", false},
      {" JaVaScRiPt:alert(1)", false},
      {"java\tscript:alert(1)", false},
      {"data:text/html,<script>", false},
      {"data:image/svg+xml,<svg onload=alert(1)>", false},
      {"vbscript:msgbox", false},
      {"//evil.example/x", false},
  };
  // The refused cases cover a leading space, mixed case, a tab inside the scheme, and an address
  // starting with two slashes, which a browser reads as another host. A data address passes for a
  // PNG but not for HTML or SVG, which can carry script.
  for (const auto& c : cases) {
    EXPECT_EQ(isSafeUrl(c.url), c.safe) << c.url;
    Node link = a(href(c.url), "x");
    EXPECT_EQ(*link.attr("href"), c.safe ? std::string(c.url) : "about:blank") << c.url;
  }
}

TEST(Html, EventAttributesAndActiveElementsCannotBeWritten) {
  EXPECT_THROW(div(attr("onclick", "alert(1)")), std::invalid_argument);
  // Upper case must not slip past the check, since HTML attribute names ignore case.
  EXPECT_THROW(div(attr("ONMOUSEOVER", "x")), std::invalid_argument);
  EXPECT_THROW(div(attr("a b", "x")), std::invalid_argument);
  EXPECT_THROW(el("script"), std::invalid_argument);
  EXPECT_THROW(el("iframe"), std::invalid_argument);
  EXPECT_THROW(img(attr("srcset", "x")), std::invalid_argument);
}

TEST(Html, TrustedMarkupIsTheOnlyRawPath) {
  Node n = div(trustedMarkup("<b>bold</b>"), "<b>not bold</b>");
  EXPECT_EQ(toHtml(n), "<div><b>bold</b>&lt;b&gt;not bold&lt;/b&gt;</div>");
}

TEST(Html, BooleanAttributesClassesAndVoidElements) {
  // Two cls calls merge into one class attribute, disabled(false) writes nothing, and a button
  // without a type gets type="button" so that it does not submit a form.
  Node b = button(cls("btn"), cls("btn-primary"), disabled(false), "Pay");
  EXPECT_EQ(toHtml(b), "<button type=\"button\" class=\"btn btn-primary\">Pay</button>");
  Node i = input(type("checkbox"), checked(true));
  EXPECT_EQ(toHtml(i), "<input type=\"checkbox\" checked>");
  Node s = button(type("submit"), "Go");
  EXPECT_EQ(toHtml(s), "<button type=\"submit\">Go</button>");
}

TEST(Html, FormsLeaveValidationToTheScreens) {
  // An e-mail field in a form: the browser would check it on submit and show its own bubble.
  Node f = form(cls("column"), input(type("email")), button(type("submit"), "Continue"));
  EXPECT_EQ(toHtml(f), "<form novalidate class=\"column\"><input type=\"email\">"
                       "<button type=\"submit\">Continue</button></form>");
}

TEST(Html, ControlCharactersNeverReachThePage) {
  // The length 8 counts every character given: the \x01 and \x1b bytes are dropped, while the tab,
  // the newline and the printable "[" stay.
  EXPECT_EQ(escape(std::string("a\x01\x1b[b\tc\n", 8)), "a[b\tc\n");
}

} // namespace
} // namespace vx::html
