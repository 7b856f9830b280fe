/*
 * Compares sanitizeDescription()'s output with exact strings for a table of markup, and feeds each
 * expected result back in to see that it stays the same. Two further tests cover the limits:
 * nesting just under the tag limit must still be written, and input over either limit must give an
 * empty string.
 */
#include "ui/screens/components/description_sanitizer.h"

#include <gtest/gtest.h>

namespace vx::components {
namespace {

// The name is printed when a case fails, since the markup alone is hard to tell apart.
struct Case {
  const char* name;
  const char* input;
  const char* expected;
};

TEST(DescriptionSanitizer, KeepsFormattingAndRemovesEverythingActive) {
  // Some results come from the parser, not the allowlist: it closes the open li elements, adds the
  // missing tbody, and reopens b and i after the paragraph that cut them off. The hidden scheme is
  // written as an entity, which the parser turns into a tab before the address is checked, so the
  // link loses its href.
  const Case cases[] = {
      {"plain formatting", "<p>Soft <strong>cotton</strong><br>made in <em>Kenya</em></p>",
       "<p>Soft <strong>cotton</strong><br>made in <em>Kenya</em></p>"},
      {"lists", "<ul><li>One<li>Two</ul>", "<ul><li>One</li><li>Two</li></ul>"},
      {"script", "<p>Hi</p><script>alert(1)</script>", "<p>Hi</p>"},
      {"script inside svg", "<svg><script>alert(1)</script><circle onload=alert(2)></svg>ok", "ok"},
      {"math", "<math><mi xlink:href=\"javascript:alert(1)\">x</mi></math>after", "after"},
      {"javascript link", "<a href=\"javascript:alert(1)\">pay</a>", "<a>pay</a>"},
      {"link with a hidden scheme", "<a href=\"jav&#x09;ascript:alert(1)\">x</a>", "<a>x</a>"},
      {"upper-case scheme", "<a href=\"JAVASCRIPT:alert(1)\">x</a>", "<a>x</a>"},
      {"data link", "<a href=\"data:text/html,<script>x</script>\">x</a>", "<a>x</a>"},
      {"mail link", "<a href=\"MAILTO:duka@example.com\">m</a>",
       "<a href=\"MAILTO:duka@example.com\" target=\"_blank\" rel=\"noopener noreferrer "
       "nofollow\">m</a>"},
      {"phone link with a space", "<a href=\"tel:+254 712\">t</a>", "<a>t</a>"},
      {"image from a phone number", "<img src=\"tel:0712\">t", "t"},
      {"web link", "<a href=\"https://example.com/a?b=1&amp;c=2\" onclick=\"x()\">shop</a>",
       "<a href=\"https://example.com/a?b=1&amp;c=2\" target=\"_blank\" "
       "rel=\"noopener noreferrer nofollow\">shop</a>"},
      {"image with onerror", "<img src=x onerror=alert(1)>", ""},
      {"web image",
       "<img src=\"https://cdn.example.com/a.jpg\" alt=\"A &quot;b&quot;\" onerror=\"x\">",
       "<img src=\"https://cdn.example.com/a.jpg\" alt=\"A &quot;b&quot;\">"},
      {"style attribute and element",
       "<p style=\"background:url(javascript:x)\">Hi</p><style>p{color:red}</style>", "<p>Hi</p>"},
      {"event attributes and classes", "<div onmouseover=\"x()\" class=\"a\" id=\"b\">t</div>",
       "<div>t</div>"},
      {"iframe and object", "<iframe src=\"https://evil\"></iframe><object data=x></object>t", "t"},
      {"form controls", "<form action=\"https://x\"><input value=\"a\"><button>b</button></form>c",
       "c"},
      {"unknown elements keep their text", "<font color=red><marquee>Sale</marquee></font>",
       "Sale"},
      {"comments", "a<!-- <script>x</script> -->b", "ab"},
      {"broken markup", "<p>Open <b>bold <i>both</p> after",
       "<p>Open <b>bold <i>both</i></b></p><b><i> after</i></b>"},
      {"text that looks like markup", "5 &lt; 6 &amp; \"quotes\"",
       "5 &lt; 6 &amp; &quot;quotes&quot;"},
      {"attribute breaking out", "<img src=\"https://a.b/x.png\" alt='\"><script>x</script>'>",
       "<img src=\"https://a.b/x.png\" alt=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\">"},
      {"base and meta", "<base href=\"https://evil/\"><meta http-equiv=refresh content=0>t", "t"},
      {"table cells keep spans", "<table><tr><td colspan=\"2\" onclick=x>a</td></tr></table>",
       "<table><tbody><tr><td colspan=\"2\">a</td></tr></tbody></table>"},
      {"template", "<template><img src=x onerror=alert(1)></template>t", "t"},
      {"noscript", "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>t",
       "<p>t</p>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitizeDescription(c.input), c.expected) << c.name;
    // The editor's markup is sanitised every time it comes back: doing it again changes nothing.
    EXPECT_EQ(sanitizeDescription(c.expected), c.expected) << c.name << " (again)";
  }
}

TEST(DescriptionSanitizer, DeepNestingIsWalkedWithoutRecursion) {
  std::string deep;
  // 1990 rounds of two tags make 3980, and the script's two bring the count to 3982, just under
  // the limit of 4000. A few more rounds would give an empty string and fail the test for the
  // wrong reason.
  for (int i = 0; i < 1990; ++i)
    deep += "<span><i>";
  deep += "x<script>y</script>";
  std::string out = sanitizeDescription(deep);
  // The text sits at the innermost level, so finding it shows that the walk reached the bottom.
  EXPECT_NE(out.find('x'), std::string::npos);
  EXPECT_EQ(out.find("<script"), std::string::npos);
}

TEST(DescriptionSanitizer, AnOversizedDescriptionIsNotShown) {
  // One byte over the limit and no tags, so only the size check can refuse it.
  EXPECT_EQ(sanitizeDescription(std::string(kMaxDescriptionBytes + 1, 'a')), "");
  std::string manyTags;
  // The loop includes the limit itself and so writes 4001 tags. At three bytes each that is 12003
  // bytes, far below the size limit, which leaves the tag count as the reason for refusal.
  for (std::size_t i = 0; i <= kMaxDescriptionTags; ++i)
    manyTags += "<b>";
  EXPECT_EQ(sanitizeDescription(manyTags), "") << "parsing it would stall the interface";
}

} // namespace
} // namespace vx::components
