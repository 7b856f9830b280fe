#include "ui/printing/receipt/receipt_layout.h"
#include "ui/printing/receipt/receipt_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vx::printing::layout {
namespace {

std::u32string spaces(std::size_t n) {
  return std::u32string(n, U' ');
}

// Printable UTF-8 for failure messages.
std::string show(const std::u32string& text) {
  return '"' + toUtf8(text) + '"';
}

TEST(ReceiptRow, PutsTheLabelLeftAndTheValueRight) {
  const std::u32string line32(32, U'9');
  const std::u32string line40(40, U'9');
  struct Case {
    std::u32string label;
    std::u32string value;
    int width;
    std::u32string want;
  };
  const Case cases[] = {
      {U"Order", U"A1", 48, U"Order" + spaces(41) + U"A1"},
      // As long as the line: the label goes, one space stays, the row is one longer.
      {U"Total", line32, 32, U" " + line32},
      // Longer than the line: cut to it first.
      {U"Total", line40, 32, U" " + line32},
      // One short of the line: room for no label at all.
      {U"Total", line32.substr(0, 31), 32, U" " + line32.substr(0, 31)},
      // The label gives way to the value, keeping one space.
      {U"Customer", U"Margaret Wairimu Njoroge-Kamau", 32, U"C Margaret Wairimu Njoroge-Kamau"},
      {U"Payment", U"", 16, U"Payment" + spaces(9)},
      // Characters, not bytes: "ũ" is one column.
      {U"Customer", U"Wanjirũ Njoroge", 32, U"Customer" + spaces(9) + U"Wanjirũ Njoroge"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(row(c.label, c.value, c.width), c.want)
        << show(c.label) << " / " << show(c.value) << " in " << c.width;
}

TEST(ReceiptCentre, PadsOnTheLeftOnly) {
  EXPECT_EQ(centre(U"Thank you!", 32), spaces(11) + U"Thank you!");
  EXPECT_EQ(centre(U"odd", 32), spaces(14) + U"odd"); // floor(29 / 2)
  EXPECT_EQ(centre(U"Café Ñandú", 16), spaces(3) + U"Café Ñandú");
  const std::u32string exact(32, U'x');
  EXPECT_EQ(centre(exact, 32), exact);
  EXPECT_EQ(centre(exact + U"yz", 32), exact);
}

TEST(ReceiptRule, FillsTheLine) {
  EXPECT_EQ(rule(32), std::u32string(32, U'-'));
  EXPECT_EQ(rule(48).size(), 48u);
}

TEST(ReceiptWrap, FillsLinesByWords) {
  using Lines = std::vector<std::u32string>;
  // 60 characters on 58 mm paper.
  EXPECT_EQ(wrap(U"Organic Unga wa Ugali Premium Sifted Maize Meal Family Packs", 32),
            (Lines{U"Organic Unga wa Ugali Premium", U"Sifted Maize Meal Family Packs"}));
  // A 40-character word keeps its first 32 characters; the rest is not printed.
  const std::u32string word = U"Supercalifragilisticexpialidocious-Ultra";
  ASSERT_EQ(word.size(), 40u);
  EXPECT_EQ(wrap(word + U" end", 32), (Lines{word.substr(0, 32), U"end"}));
  // A word that exactly fills the line stays on it.
  EXPECT_EQ(wrap(U"abc " + std::u32string(28, U'd') + U" e", 32),
            (Lines{U"abc " + std::u32string(28, U'd'), U"e"}));
  // Runs of any white space separate words; empty pieces vanish.
  EXPECT_EQ(wrap(U"  Pay\t\tat\ncounter\u00A0two  ", 32), (Lines{U"Pay at counter two"}));
  EXPECT_EQ(wrap(U"   ", 32), Lines{});
  EXPECT_EQ(wrap(U"", 32), Lines{});
  // Characters, not bytes.
  EXPECT_EQ(wrap(U"ééééé ééééé", 11), (Lines{U"ééééé ééééé"}));
}

TEST(PrintableText, TurnsControlCharactersIntoSpaces) {
  const std::string_view hostile("Soap\x1bp\x00\x19 bar\x7f!\n\t", 16);
  EXPECT_EQ(printableText(hostile), U"Soap p   bar !  ");
  EXPECT_EQ(printableText("Wanjir\xC5\xA9"), U"Wanjirũ");
  // Malformed UTF-8 (a stray byte, a truncated sequence, an overlong ESC) is not passed on.
  EXPECT_EQ(printableText("a\xFF"
                          "b\xE2\x82"),
            U"a\uFFFDb\uFFFD");
  EXPECT_EQ(printableText("\xC0\x9B"), U"\uFFFD\uFFFD");
}

} // namespace
} // namespace vx::printing::layout
