#include <gtest/gtest.h>

#include <string>

#include "AppFixture.h"

namespace {

using TextCommandTest = testsupport::AppFixture;

// The page as `text` prints it, for `bytes` opened in document type `type` at 300 x 400 (21
// full-width cells a line).
class PageText : public TextCommandTest {
 protected:
  std::string Text(const std::string& bytes, int type, const std::string& moves = "") {
    testsupport::StoreBuiltInDefaultVal();  // horizontal, 14 pixels, no kinsoku area
    const std::string book = Book("book.txt", bytes);
    EXPECT_EQ(Run("open " + book + "\nsize 300 400\ncommand docsettings\ndialog ok 1010=" +
                  std::to_string(type) + "\ncommand firstline\n" + moves + "text\n"),
              0)
        << err.str();
    return out.str();
  }
};

// One small book per annotation form: what the page shows, line by line.
TEST_F(PageText, EachAnnotationFormGivesItsLines) {
  struct Case {
    const char* form;
    std::string book;
    std::string text;
  };
  const Case cases[] = {
      {"N字下げ", "［＃２字下げ］甲\n乙", "0\t2\t甲\n1\t0\t乙\n"},
      {"block indent", "［＃ここから３字下げ］\n甲\n乙\n［＃ここで字下げ終わり］\n丙",
       "0\t3\t甲\n1\t3\t乙\n2\t0\t丙\n"},
      {"block indent with a wrap",
       "［＃ここから１字下げ、折り返して３字下げ］\nあいうえおかきくけこさしすせそたちつてとなにぬ"
       "\n"
       "［＃ここで字下げ終わり］",
       "0\t1\tあいうえおかきくけこさしすせそたちつてと\n1\t3\tなにぬ\n2\t0\t\n"},
      {"折り返してN字下げ", "［＃折り返して２字下げ］あいうえおかきくけこさしすせそたちつてとなに",
       "0\t0\tあいうえおかきくけこさしすせそたちつてとな\n1\t2\tに\n"},
      {"地付き", "［＃地付き］地付き", "0\t18\t地付き\n"},
      {"地からN字上げ", "［＃地から２字上げ］上げ", "0\t17\t上げ\n"},
      {"an indent larger than a line", "［＃９９字下げ］甲乙", "0\t20\t甲\n1\t20\t乙\n2\t20\t\n"},
      {"heading", "見出し［＃「見出し」は中見出し］\n本文", "0\t0\t見出し\n1\t0\t本文\n"},
      {"外字, level 3", "外※［＃「口＋愛」、第3水準1-15-23］字", "0\t0\t外\xE5\x99\xAF字\n"},
      {"外字, U+", "符※［＃「りっしんべん＋（十／目）」、U+5FC4、12-1］号", "0\t0\t符忄号\n"},
      {"外字 beyond the BMP", "※［＃「口＋七」、U+20B9F］", "0\t0\t\xF0\xA0\xAE\x9F\n"},
      {"外字 without a code", "無※［＃「不明」］", "0\t0\t無〓\n"},
      {"外字 surrogate code", "無※［＃「x」、U+D800］", "0\t0\t無〓\n"},
      {"readings", "漢字《かんじ》と｜山川《やまかわ》", "0\t0\t漢字と山川\n"},
      {"a line of only annotations", "甲\n［＃ここから改段］［＃「x」に傍点］\n乙",
       "0\t0\t甲\n1\t0\t乙\n"},
      {"unclosed", "未閉［＃の行\n次", "0\t0\t未閉［＃の行\n1\t0\t次\n"},
      {"page break", "甲\n［＃改ページ］\n乙", "0\t0\t甲\n"},
      {"legend",
       "題\n------------\n【テキスト中に現れる記号について】\n《》：ルビ\n------------\n本文",
       "0\t0\t題\n1\t0\t本文\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(Text(c.book, 3), c.text);
  }
}

// `readings` prints each side text with the display line of its base, its side, base and text;
// types 1 and 2 have readings on the right only, type 2's base unknown.
TEST_F(PageText, ReadingsListEachSideTextWithItsLineSideAndBase) {
  struct Case {
    const char* form;
    std::string book;
    int type;
    std::string readings;
  };
  const Case cases[] = {
      {"ruby and left ruby",
       "甲\n紅《くれない》［＃「紅」の左に「べに」のルビ］と未［＃「未」の左に「いまダ」のルビ］",
       3, "1\tright\t紅\tくれない\n1\tleft\t紅\tべに\n1\tleft\t未\tいまダ\n"},
      {"notes and 傍記", "本［＃「本」に「ほん」の注記］［＃左に注記付き］同［＃左に「ママ」の注記付き終わり］伏"
       "［＃「伏」に「×」の傍記］",
       3, "0\tright\t本\tほん\n0\tleft\t同\tママ\n0\tright\t伏\t×\n"},
      {"kanbun", "自［＃二］女［＃（ノ）］王［＃一］", 3,
       "0\tleft\t自\t二\n0\tright\t女\tノ\n0\tleft\t王\t一\n"},
      // 21 cells a line: the base that would cross the line end starts the next one whole.
      {"a base kept whole", "ああああああああああああああああああああ漢字《かんじ》", 3,
       "1\tright\t漢字\tかんじ\n"},
      {"a page's lines only", "甲［＃「甲」の左に「こう」のルビ］\n［＃改ページ］\n乙《おつ》", 3,
       "0\tleft\t甲\tこう\n"},
      {"type 1", "《漢字》【かんじ】です", 1, "0\tright\t漢字\tかんじ\n"},
      {"type 2", "｜漢字《かんじ》です", 2, "0\tright\t\tかんじ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    out.str("");
    testsupport::StoreBuiltInDefaultVal();
    const std::string book = Book("book.txt", c.book);
    EXPECT_EQ(Run("open " + book + "\nsize 300 400\ncommand docsettings\ndialog ok 1010=" +
                  std::to_string(c.type) + "\ncommand firstline\nreadings\n"),
              0)
        << err.str();
    EXPECT_EQ(out.str(), c.readings);
  }
}

// After a page break the next page starts with the line after it.
TEST_F(PageText, APageTurnAtABreakShowsTheLinesAfterIt) {
  EXPECT_EQ(Text("甲\n［＃改丁］\n乙\n丙", 3, "key PageDown\n"), "1\t0\t乙\n2\t0\t丙\n");
}

// The other types print their lines as they draw them: markup their own, the rest as text.
TEST_F(PageText, EveryTypePrintsItsLinesAsDrawn) {
  const std::string book = "漢字《かんじ》［＃２字下げ］\n《本》【ほん】です";
  const std::string texts[] = {
      "0\t0\t漢字《かんじ》［＃２字下げ］\n1\t0\t《本》【ほん】です\n",
      "0\t0\t漢字かんじ［＃２字下げ］本です\n",
      "0\t0\t漢字［＃２字下げ］\n1\t0\t【ほん】です\n",
      "0\t0\t漢字\n1\t0\t【ほん】です\n",
  };
  for (int type = 0; type < 4; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Text(book, type), texts[type]);
  }
}

}  // namespace
