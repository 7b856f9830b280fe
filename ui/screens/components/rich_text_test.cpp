// The description editor's rules (what is kept of what the page sends, link addresses) and the
// editor itself, driven through the runtime as a person uses it.
#include "testing/screen_harness.h"
#include "ui/runtime/app.h"
#include "ui/runtime/screen.h"
#include "ui/screens/components/description_sanitizer.h"
#include "ui/screens/components/rich_text.h"
#include "ui/screens/components/rich_text_editor.h"

#include <gtest/gtest.h>

namespace vx::components {
namespace {

using namespace html;
using testing::ScreenHarness;

// Compares the kept markup character for character, so a change in the order or spelling of the
// attributes the sanitiser writes fails here too.
TEST(RichText, WhatThePageSendsIsSanitisedBeforeItIsKept) {
  struct Case {
    const char* name;
    const char* sent;
    const char* kept;
  };
  // The refused parts go in different ways: a script goes with its content, an image without a
  // usable source goes whole, and a javascript link loses its address but keeps its tag and text.
  // In the white-space case "&nbsp;" cannot reach showsContent as written, since its "&" would
  // count as text.
  const Case cases[] = {
      {"formatting the toolbar makes",
       "<h2>Fresh</h2><p><b>Warm</b> <i>bread</i></p><ul><li>a</li></ul><ol><li>b</li></ol>",
       "<h2>Fresh</h2><p><b>Warm</b> <i>bread</i></p><ul><li>a</li></ul><ol><li>b</li></ol>"},
      {"a pasted script", "<p>Hi</p><script>fetch('//x')</script>", "<p>Hi</p>"},
      {"an image with onerror", "<img src=\"https://cdn.example.com/a.jpg\" onerror=\"alert(1)\">",
       "<img src=\"https://cdn.example.com/a.jpg\">"},
      {"an image that is only a handler", "<p>x<img src=x onerror=alert(1)></p>", "<p>x</p>"},
      {"a javascript link", "<a href=\"javascript:alert(1)\">pay</a>", "<a>pay</a>"},
      {"mail and phone links",
       "<a href=\"mailto:duka@example.com\">mail</a><a href=\"tel:+254712345678\">call</a>",
       "<a href=\"mailto:duka@example.com\" target=\"_blank\" rel=\"noopener noreferrer "
       "nofollow\">mail</a><a href=\"tel:+254712345678\" target=\"_blank\" rel=\"noopener "
       "noreferrer nofollow\">call</a>"},
      {"pasted styles",
       "<p style=\"color:red;background:url(javascript:x)\"><span "
       "style=\"font-weight:700\">Sale</span></p>",
       "<p><span>Sale</span></p>"},
      {"an emptied editor", "<p><br></p>", ""},
      {"white space only", "<p>&nbsp; </p><div><br></div>", ""},
  };
  for (const auto& c : cases) {
    std::optional<std::string> kept = richTextFromPage(c.sent);
    // Stops before the dereference below, which is undefined on nullopt. It also checks that an
    // emptied editor yields a value, the empty string, and not a refusal.
    ASSERT_TRUE(kept) << c.name;
    EXPECT_EQ(*kept, c.kept) << c.name;
  }
  // One byte over the limit and free of tags, so the length alone causes the refusal.
  EXPECT_FALSE(richTextFromPage(std::string(kMaxDescriptionBytes + 1, 'a')))
      << "too long to parse: nothing of it is kept";
}

TEST(RichText, AnUneditedDescriptionIsSavedExactlyAsTheRecordHadIt) {
  // The text must differ from its sanitised form, or the test could not tell which of the two
  // toSave returned.
  const std::string stored =
      "<h2 class=\"x\">Care</h2><p>See <a href=\"https://duka.example.com/care\">the guide</a>, "
      "<em>gently</em>.</p><img src=\"https://cdn.example.com/a.jpg\" alt=\"Mug\">";
  RichText value = RichText::fromRecord(stored);
  EXPECT_EQ(value.markup, sanitizeDescription(stored)) << "the editor shows the sanitised text";
  EXPECT_EQ(value.toSave(), stored);
  // The page sends back what it was given (the browser's serialisation of it): still unchanged.
  value.markup = *richTextFromPage(value.markup);
  // Holds only if sanitising markup that is already sanitised changes nothing, because toSave
  // compares `markup` with `loaded` exactly.
  EXPECT_EQ(value.toSave(), stored);
  // One added paragraph makes the two differ, and from then on the whole edited markup is saved in
  // place of the record's text.
  value.markup += "<p>More</p>";
  EXPECT_EQ(value.toSave(), value.markup);
  EXPECT_FALSE(RichText::fromRecord(std::string(kMaxDescriptionBytes + 1, 'a')).editable());
}

TEST(RichText, LinkAddressesAreWebMailOrPhone) {
  struct Case {
    const char* typed;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {"https://duka.example.com/a?b=1", "https://duka.example.com/a?b=1"},
      {"  HTTP://duka.example.com  ", "HTTP://duka.example.com"},
      {"duka.example.com/sale", "https://duka.example.com/sale"},
      {"njeri@duka.example.com", "mailto:njeri@duka.example.com"},
      {"mailto:njeri@duka.example.com", "mailto:njeri@duka.example.com"},
      {"+254 712 345 678", "tel:+254712345678"},
      {"tel:0712345678", "tel:0712345678"},
      {"javascript:alert(1)", std::nullopt},
      {"JavaScript:alert(1)//.com", std::nullopt},
      {"data:text/html,<script>x</script>", std::nullopt},
      {"vbscript:x", std::nullopt},
      {"https://", std::nullopt},
      {"https://duka example.com", std::nullopt},
      {"sale", std::nullopt},
      {"12", std::nullopt},
      {"", std::nullopt},
  };
  // Comparing the optionals themselves keeps a refusal apart from an empty address: nullopt equals
  // only nullopt.
  for (const auto& c : cases)
    EXPECT_EQ(linkAddress(c.typed), c.link) << c.typed;
}

// A form with one description, as the product and collection forms hold it.
class DescriptionForm final : public ui::Screen {
public:
  RichText value = RichText::fromRecord("<p>Soft <em>cotton</em></p>");
  // Kept beside the value, not made in render, so that an open link bar, its draft and an error
  // last from one render to the next.
  RichTextEditor editor;
  Node render() override {
    // The callback replaces only `markup`; `stored` and `loaded` stay as the record gave them, as
    // toSave needs.
    return editor.render(
        {"desc", "Description", [this](std::string markup) { value.markup = std::move(markup); }},
        value);
  }
};
// Borrowed pointer to the screen that the route made last, through which tests read its value; it
// is valid only while that screen lives.
DescriptionForm* form = nullptr;

class Editor : public ::testing::Test {
protected:
  Editor()
      : h([](ui::RouteTable& routes) {
          routes.add("form", [](const ui::RouteMatch&) {
            auto s = std::make_unique<DescriptionForm>();
            // Taken before the return, which moves ownership out of `s`.
            form = s.get();
            return s;
          });
        }) {
    h.open("/form");
  }
  // The markup the editable region was rendered with.
  std::string shown() {
    // The region's attributes and markup are separate; the markup is the child of kind Trusted,
    // and "" means that there was none.
    for (const auto& child : h.byLabel("Description").node().children()) {
      if (child.kind() == Node::Kind::Trusted) return child.textValue();
    }
    return "";
  }
  std::vector<nlohmann::json> edits() { return h.view().effectsOfKind("edit"); }
  ScreenHarness h;
};

TEST_F(Editor, ShowsTheSanitisedDescriptionAndKeepsOnlySafeEdits) {
  EXPECT_EQ(shown(), "<p>Soft <em>cotton</em></p>");
  EXPECT_EQ(h.byLabel("Description").attr("contenteditable"), "true");
  // Sends the region's whole new markup as one input event, as the page does after an edit.
  h.byLabel("Description")
      .fill("<p>Soft <em>cotton</em></p><p onclick=\"x()\">Now <img "
            "src=\"https://cdn.example.com/b.png\" onerror=\"alert(1)\"><a "
            "href=\"javascript:alert(1)\">pay</a></p><script>x()</script>");
  EXPECT_EQ(form->value.markup, "<p>Soft <em>cotton</em></p><p>Now <img "
                                "src=\"https://cdn.example.com/b.png\"><a>pay</a></p>");
  EXPECT_EQ(shown(), form->value.markup) << "the next render carries only what was kept";
}

TEST_F(Editor, TheToolbarRunsItsCommandInThePageAtTheSelection) {
  // Link is left out because its button opens the bar and sends no command by itself.
  const std::pair<const char*, const char*> tools[] = {{"Bold", "bold"},
                                                       {"Italic", "italic"},
                                                       {"Heading", "heading"},
                                                       {"Bulleted list", "bulletList"},
                                                       {"Numbered list", "numberedList"},
                                                       {"Remove formatting", "clear"}};
  for (const auto& [name, command] : tools) {
    h.button(name).click();
    // back() on an empty vector is undefined, so the test has to stop here if no command was sent.
    ASSERT_FALSE(edits().empty()) << name;
    EXPECT_EQ(edits().back()["selector"], "#desc");
    EXPECT_EQ(edits().back()["command"], command);
  }
  EXPECT_EQ(h.byRole("toolbar").attr("data-keep-focus"), "")
      << "pressing a tool must not take the focus (and the selection) from the text";
  EXPECT_EQ(form->value.markup, "<p>Soft <em>cotton</em></p>")
      << "the value changes only when the page sends the edited markup";
}

TEST_F(Editor, ALinkTakesOnlyAnAddressADescriptionKeeps) {
  h.button("Link").click();
  ASSERT_TRUE(h.byLabel("Link address").exists());
  EXPECT_EQ(h.view().effectsOfKind("focus").back()["selector"], "#desc-link");
  h.byLabel("Link address").fill("javascript:alert(document.cookie)");
  h.button("Add link").click();
  EXPECT_TRUE(h.sees("Enter a web address (https://…), an e-mail address or a phone number."));
  EXPECT_TRUE(edits().empty()) << "nothing reached the page";
  // The field can be filled again without another press of Link, because a refused address leaves
  // the bar open.
  h.byLabel("Link address").fill("duka.example.com/sale");
  h.byLabel("Link address").press("Enter");
  // Exactly one: the refused address sent nothing, and Enter sent the command once. It also guards
  // the indexing below.
  ASSERT_EQ(edits().size(), 1u);
  EXPECT_EQ(edits()[0]["command"], "link");
  EXPECT_EQ(edits()[0]["value"], "https://duka.example.com/sale");
  EXPECT_FALSE(h.byLabel("Link address").exists()) << "the link bar closes";
}

TEST_F(Editor, AnEditTooLongToKeepIsRefusedAndSaid) {
  // The letters alone just fill the limit; the seven characters of the two tags take the markup
  // over it.
  h.byLabel("Description").fill("<p>" + std::string(kMaxDescriptionBytes, 'a') + "</p>");
  EXPECT_EQ(form->value.markup, "<p>Soft <em>cotton</em></p>") << "the last good value stays";
  EXPECT_FALSE(form->editor.error().empty());
  EXPECT_TRUE(h.sees("the last change was not kept"));
  // A later edit that fits must both clear the error and reach the form, so a refusal does not
  // lock the editor.
  h.byLabel("Description").fill("<p>Short</p>");
  EXPECT_TRUE(form->editor.error().empty());
  EXPECT_EQ(form->value.markup, "<p>Short</p>");
}

} // namespace
} // namespace vx::components
