/*
 * Reads Aozora Bunko markup held in a UTF-16 buffer and tells what is to be drawn. Scan, or
 * Scanner::At on lines with many brackets, finds the ］ that closes a ［＃ and hands the words
 * between to Classify, which matches them against fixed phrases; Scan then turns the offsets it
 * gets back into buffer positions. Drawn walks a piece of text once with these, dropping markup,
 * resolving 外字 notes and pairing readings with their base characters; DrawnText and DrawLineText
 * are its two entry points. The last functions look at whole lines to find the legend, the title
 * and author, and the colophon.
 */
#include "layout/AozoraNotation.h"

#include <algorithm>
#include <vector>

#include "layout/AccentDecomposition.h"
#include "layout/CharClass.h"
#include "layout/TextSize.h"
#include "platform/JisX0213.h"

namespace aozora {
namespace {

using View = std::u16string_view;

// Ends m_suffixMin as the minimum over no characters: it exceeds the kept depths, so a ［ with
// nothing after it compares as unclosed.
constexpr int kMaxDepth = 1 << 30;

// On a mismatch `s` is left as it was, so alternatives can be tried in turn. In a chain joined by
// && the words matched before a failure stay eaten; callers that need the text again work on a
// copy.
bool Eat(View& s, View word) {
  if (!s.starts_with(word)) return false;
  s.remove_prefix(word.size());
  return true;
}

// The position in kKanji is the digit's value, so 〇 must stay first and the order must not change.
int DigitValue(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'０' && ch <= u'９') return ch - u'０';
  constexpr View kKanji = u"〇一二三四五六七八九";
  const auto k = kKanji.find(ch);
  return k == View::npos ? -1 : int(k);
}

// A count in Western or full-width digits or in kanji (十五, 二十, 百), capped at kMaxCells.
bool EatNumber(View& s, int& value) {
  // `current` gathers digits until a unit multiplies them into `total`. 二十五 goes 2, then total 20,
  // then current 5, giving 25; 十五 has no digit before 十, which counts as 1, giving 15. Digits
  // written by place work too: 一〇 is 1, then 10.
  long long total = 0;
  long long current = 0;
  std::size_t k = 0;
  for (; k < s.size(); ++k) {
    const char16_t ch = s[k];
    const int digit = DigitValue(ch);
    if (digit >= 0) {
      // Capping at every digit keeps a long run of digits from overflowing.
      current = std::min<long long>(current * 10 + digit, kMaxCells);
    } else if (ch == u'十' || ch == u'百' || ch == u'千') {
      const int unit = ch == u'十' ? 10 : ch == u'百' ? 100 : 1000;
      total += (current == 0 ? 1 : current) * unit;
      current = 0;
    } else {
      break;
    }
    total = std::min<long long>(total, kMaxCells);
  }
  // Without a numeral at the front, `value` and `s` stay untouched.
  if (k == 0) return false;
  value = int(std::min<long long>(total + current, kMaxCells));
  s.remove_prefix(k);
  return true;
}

// N字下げ (or N字下げて), optionally followed by 、折り返してM字下げ; what follows a 、 is
// read no further (返り点 notes, 地よりN字上げ beside an indent).
bool EatIndent(View s, Annotation& a) {
  // `s` is a copy, so the caller's view does not move, but a.cells may already be written when
  // this returns false. Classify therefore resets or overwrites the annotation after a failure.
  if (!EatNumber(s, a.cells) || !Eat(s, u"字下げ")) return false;
  Eat(s, u"て");
  if (s.empty()) return true;
  if (!s.starts_with(u"、")) return false;
  // Read on a second copy, since a 、 followed by something else still leaves a valid indent.
  // ２字下げ、折り返して３字下げ gives cells 2 and wrapCells 3; ２字下げ、 with other words gives cells 2 and leaves
  // wrapCells alone.
  View wrapPart = s;
  int wrap = 0;
  if (Eat(wrapPart, u"、折り返して") && EatNumber(wrapPart, wrap) && Eat(wrapPart, u"字下げ"))
    a.wrapCells = wrap;
  return true;
}

// 大見出し, 中見出し or 小見出し after an optional 窓 or 同行; the level, or 0. `window` says
// whether it was a 窓 heading.
int EatHeadingLevel(View& s, bool* window = nullptr) {
  const bool inWindow = Eat(s, u"窓");
  if (window) *window = inWindow;
  if (!inWindow) Eat(s, u"同行");
  int level = 0;
  if (Eat(s, u"大"))
    level = 1;
  else if (Eat(s, u"中"))
    level = 2;
  else if (Eat(s, u"小"))
    level = 3;
  // `s` stays advanced even when the result is 0, so callers pass a copy or do not use the view
  // again. What follows 見出し is left in `s` for the caller to check.
  return level != 0 && Eat(s, u"見出し") ? level : 0;
}

// `mark` is the character drawn beside the text for an emphasis style, and 0 for the others;
// EmphasisMark and IsBeside rely on that 0.
struct StyleName {
  View name;
  Style style;
  char16_t mark;
};
// Names are compared whole, so 白丸傍点 is not taken for 丸傍点 and the order of rows does not matter to
// StyleNamed. A style may have several names; EmphasisMark takes the first row with the style, so
// such rows need the same mark.
constexpr StyleName kStyleNames[] = {
    {u"傍点", kSesame, u'﹅'},
    {u"白ゴマ傍点", kWhiteSesame, u'﹆'},
    {u"丸傍点", kBlackCircle, u'●'},
    {u"白丸傍点", kWhiteCircle, u'○'},
    {u"黒三角傍点", kBlackTriangle, u'▲'},
    {u"白三角傍点", kWhiteTriangle, u'△'},
    {u"二重丸傍点", kBullseye, u'◎'},
    {u"蛇の目傍点", kFisheye, u'◉'},
    {u"ばつ傍点", kSaltire, u'×'},
    {u"傍線", kSideLine, 0},
    {u"二重傍線", kDoubleSideLine, 0},
    {u"鎖線", kChainLine, 0},
    {u"破線", kDashedLine, 0},
    {u"波線", kWavyLine, 0},
    {u"太字", kBold, 0},
    {u"縦中横", kUpright, 0},
    {u"小書き", kSmall, 0},
    {u"行右小書き", kSmallRight, 0},
    {u"行左小書き", kSmallLeft, 0},
    {u"上付き小文字", kSmallRight, 0},  // raised in horizontal writing, on the right in vertical
    {u"下付き小文字", kSmallLeft, 0},
    {u"割り注", kSplitNote, 0},
    {u"罫囲み", kBox, 0},
    {u"斜体", kItalic, 0},
};

// N段階大きな文字 or N段階小さな文字 (with `counted`), or without its count (an end's form):
// the style, and its steps into `steps`; kNoStyle for anything else.
Style SizeNamed(View s, bool counted, int& steps) {
  // The count is read on a copy and kept only if 段階 follows it. ２段階小さな文字 gives kSmaller with steps
  // -2; an end without a count gives steps 0. A count of 0 is refused.
  int n = 0;
  if (View c = s; EatNumber(c, n) && n > 0 && Eat(c, u"段階"))
    s = c;
  else if (counted)
    return kNoStyle;
  const int capped = n > kMaxSizeSteps ? kMaxSizeSteps : n;
  if (s == u"大きな文字") {
    steps = capped;
    return kLarger;
  }
  if (s == u"小さな文字") {
    steps = -capped;
    return kSmaller;
  }
  return kNoStyle;
}

// The style the whole of `s` names, or kNoStyle.
Style StyleNamed(View s) {
  for (const StyleName& n : kStyleNames)
    if (s == n.name) return n.style;
  return kNoStyle;
}

// The 」 that closes the 「 at s[0], or npos.
std::size_t QuoteEnd(View s) {
  // Depth is counted so that a quotation inside the quoted text does not end it: in 「a「b」c」 the
  // first 」 brings the depth from 2 to 1 and the last one to 0.
  int depth = 0;
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (s[k] == u'「') ++depth;
    if (s[k] == u'」' && --depth == 0) return k;
  }
  return View::npos;
}

// Gives the index of the line's end character, or `length` when the last line has none. Callers go
// on from the result plus one, which can then be length + 1.
int LineEnd(const char16_t* text, int k, int length) {
  while (k < length && !EndsLine(text, k)) ++k;
  return k;
}

// The line text[begin .. end-1] without its CR and the spaces around it.
View Trimmed(const char16_t* text, int begin, int end) {
  // The result is a view into `text`, not a copy, so the buffer must outlive it. ReadHead uses
  // this to pass the view's data on to DrawnText.
  View s(text + begin, end - begin);
  while (!s.empty() && (s.back() == u'\r' || s.back() == u' ' || s.back() == u'　'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == u' ' || s.front() == u'　')) s.remove_prefix(1);
  return s;
}

bool IsHyphenLine(View s) {
  return s.size() >= 10 && std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u'-'; });
}

// Numbers n1-n2-n3 in `s` that no digit or hyphen extends, the first such.
bool FindPlaneRowCell(View s, int& plane, int& row, int& cell) {
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (std::size_t k = 0; k < s.size(); ++k) {
    // A number is tried only where it begins, so the tail of a longer number or chain is not read
    // as a code. In 第3水準1-84-5 the 3 fails for want of a hyphen, and the search goes on to find 1,
    // 84, 5.
    if (!isDigit(s[k]) || (k > 0 && (isDigit(s[k - 1]) || s[k - 1] == u'-'))) continue;
    int numbers[3] = {};
    std::size_t j = k;
    int found = 0;
    for (; found < 3; ++found) {
      if (found > 0) {
        if (j >= s.size() || s[j] != u'-') break;
        ++j;
      }
      const std::size_t digitsBegin = j;
      // At most three digits are taken, which bounds the value. A fourth digit then stands where a
      // hyphen or the end is expected, and the candidate is dropped.
      while (j < s.size() && isDigit(s[j]) && j - digitsBegin < 3)
        numbers[found] = numbers[found] * 10 + (s[j++] - u'0');
      if (j == digitsBegin) break;
    }
    // A further digit or hyphen means a longer chain such as 1-84-5-2, which is not a code.
    if (found == 3 && (j >= s.size() || (!isDigit(s[j]) && s[j] != u'-'))) {
      plane = numbers[0];
      row = numbers[1];
      cell = numbers[2];
      return true;
    }
  }
  return false;
}

// A style drawn beside its text, which the left side can take.
bool IsBeside(Style style) { return EmphasisMark(style) != 0 || IsSideLine(style); }

constexpr View kReturnMarks = u"レ一二三四上中下甲乙丙丁天地人";

// 返り点 (レ, 二, 一レ, 上レ...) or 訓点送り仮名 in parentheses, (ノ): a kanbun side text. The
// text it draws is the mark, or what the parentheses hold.
bool ClassifyKanbun(View s, Annotation& a) {
  // Length limits and the mark list keep ordinary annotation words out: up to three return marks,
  // or one to six characters in full-width parentheses. 一レ goes on the left with text [0, 2); （ノ）
  // goes on the right with text [1, 2), its parentheses left out. Offsets count from the start of
  // `s`.
  if (!s.empty() && s.size() <= 3 &&
      std::all_of(s.begin(), s.end(), [](char16_t c) { return kReturnMarks.find(c) != View::npos; })) {
    a.side = Side::kLeft;
    a.textBegin = 0;
    a.textEnd = int(s.size());
  } else if (s.size() >= 3 && s.size() <= 8 && s.front() == u'（' && s.back() == u'）' &&
             s.substr(1, s.size() - 2).find_first_of(u"（）「」、") == View::npos) {
    a.side = Side::kRight;
    a.textBegin = 1;
    a.textEnd = int(s.size()) - 1;
  } else {
    return false;
  }
  a.kind = Kind::kSideText;
  a.kanbun = true;
  return true;
}

// What a side text's kind word names: のルビ, の注記, の傍記 after its 「Y」.
bool IsSideTextWord(View s) { return s == u"のルビ" || s == u"の注記" || s == u"の傍記"; }
bool IsSideTextEndWord(View s) { return s == u"のルビ付き終わり" || s == u"の注記付き終わり"; }

// The offset of `part`, a view into `whole`, from its start.
int OffsetIn(View whole, View part) { return int(part.data() - whole.data()); }

}  // namespace

char16_t EmphasisMark(const Style style) {
  for (const StyleName& n : kStyleNames)
    if (n.style == style) return n.mark;
  return 0;
}

// A picture: 「X」の図（NAME、横W×縦H）入る, or any words before the brackets (挿絵,
// キャプション付きの図); X, when quoted, is its caption.
bool ClassifyPicture(View s, Annotation& a) {
  if (!s.ends_with(u"）入る")) return false;
  // The last （ is taken, so that parentheses in the caption or the words before it do not get in
  // the way. The name then runs to the first 、 inside and must not be empty.
  const std::size_t open = s.rfind(u'（');
  if (open == View::npos) return false;
  View inside = s.substr(open + 1, s.size() - open - 4);
  const std::size_t comma = inside.find(u'、');
  if (comma == View::npos || comma == 0) return false;
  View size = inside.substr(comma + 1);
  int width = 0, height = 0;
  if (!Eat(size, u"横") || !EatNumber(size, width) || !Eat(size, u"×") || !Eat(size, u"縦") ||
      !EatNumber(size, height) || !size.empty())
    return false;
  a.kind = Kind::kPicture;
  a.nameBegin = int(open + 1);
  a.nameEnd = int(open + 1 + comma);
  a.pictureWidth = width;
  a.pictureHeight = height;
  if (s.starts_with(u"「")) {
    const std::size_t close = QuoteEnd(s);
    // A quote is a caption only if it closes before the size brackets; otherwise the picture is
    // kept without one.
    if (close != View::npos && close < open) {
      a.quoteBegin = 1;
      a.quoteEnd = int(close);
    }
  }
  return true;
}

// `s` is what stands between ［＃ and its ］, and the offsets set here count from its start; Scan
// moves them. The order of the tests matters: a picture may begin with 「 like a note on quoted
// text, so it is tried first. Words that fit no form give back an annotation whose kind was not
// set.
Annotation Classify(View s) {
  Annotation a;
  if (ClassifyPicture(s, a)) return a;
  if (s.starts_with(u"「")) {
    const std::size_t close = QuoteEnd(s);
    if (close == View::npos) return a;
    View rest = s.substr(close + 1);
    if (IsSideTextEndWord(rest)) {
      a.kind = Kind::kSideTextEnd;
      a.textBegin = 1;
      a.textEnd = int(close);
      return a;
    }
    {
      // の左に puts a mark, a line or a side text on the left; に a side text on the right.
      View side = rest;
      // の左に is tried before に. With plain に, a mark or line is not settled here but by the table
      // test below; only a quoted side text is.
      const bool left = Eat(side, u"の左に");
      if (left || Eat(side, u"に")) {
        a.quoteBegin = 1;
        a.quoteEnd = int(close);
        a.side = left ? Side::kLeft : Side::kRight;
        if (const Style style = StyleNamed(side); left && IsBeside(style)) {
          a.kind = Kind::kStyle;
          a.style = style;
          return a;
        }
        if (side.starts_with(u"「")) {
          const std::size_t textClose = QuoteEnd(side);
          if (textClose != View::npos && IsSideTextWord(side.substr(textClose + 1))) {
            a.kind = Kind::kSideText;
            a.textBegin = OffsetIn(s, side) + 1;
            // textClose counts from the 「 of the second quote, so that quote's own offset in `s`
            // is added. For 「X」に「Y」のルビ the side view starts at 4, and Y is [5, 6).
            a.textEnd = OffsetIn(s, side) + int(textClose);
            return a;
          }
        }
        // Drops the quote and side set above, so that the tests below start from a blank
        // annotation.
        a = Annotation{};
      }
    }
    // Marks and lines go on their text (に); bold is what the text is (は).
    View styled = rest;
    // The particle has to suit the style: 「X」に傍点 and 「X」は太字 are accepted, 「X」は傍点 is not.
    const bool on = Eat(styled, u"に");
    const bool is = !on && Eat(styled, u"は");
    // A 割り注 has only its start and end form.
    if (const Style style = StyleNamed(styled);
        style != kNoStyle && style != kSplitNote &&
        (style == kBold || style == kItalic || style == kUpright || style == kBox ||
                 IsSmall(style)
             ? is
             : on)) {
      a.kind = Kind::kStyle;
      a.style = style;
      a.quoteBegin = 1;
      a.quoteEnd = int(close);
      return a;
    }
    if (View sized = rest; Eat(sized, u"は")) {
      if (const Style style = SizeNamed(sized, true, a.steps); style != kNoStyle) {
        a.kind = Kind::kStyle;
        a.style = style;
        a.quoteBegin = 1;
        a.quoteEnd = int(close);
        return a;
      }
    }
    if (Eat(rest, u"は")) {
      const int level = EatHeadingLevel(rest, &a.window);
      if (level != 0 && rest.empty()) {
        a.kind = Kind::kHeading;
        a.level = level;
        a.quoteBegin = 1;
        a.quoteEnd = int(close);
      }
    }
    return a;
  }
  View r = s;
  // Tried before the phrase tests, as a bare 上, 中 or 下 stands for a return mark here.
  if (ClassifyKanbun(s, a)) return a;
  {
    View left = s;
    if (Eat(left, u"左に")) {
      a.side = Side::kLeft;
      if (left == u"ルビ付き" || left == u"注記付き") {
        a.kind = Kind::kSideTextStart;
      } else if (left.starts_with(u"「")) {
        const std::size_t close = QuoteEnd(left);
        if (close != View::npos && IsSideTextEndWord(left.substr(close + 1))) {
          a.kind = Kind::kSideTextEnd;
          a.textBegin = OffsetIn(s, left) + 1;
          a.textEnd = OffsetIn(s, left) + int(close);
        }
      } else {
        // 終わり is cut off, three characters, so that start and end share one table lookup. A style
        // not drawn beside its text has no left form and stays unrecognised.
        const bool ending = left.ends_with(u"終わり");
        if (ending) left.remove_suffix(3);
        if (const Style style = StyleNamed(left); IsBeside(style)) {
          a.kind = ending ? Kind::kStyleEnd : Kind::kStyleStart;
          a.style = style;
        }
      }
      if (a.kind == Kind::kHidden) a = Annotation{};
      return a;
    }
    if (s == u"ルビ付き" || s == u"注記付き") {
      a.kind = Kind::kSideTextStart;
      return a;
    }
  }
  {
    View styled = s;
    // The prefix is eaten from a copy: if no style matches, the ここから and ここで branches below read
    // it again from `r`.
    const bool block = Eat(styled, u"ここから") || Eat(styled, u"ここで");
    const bool ending = styled.ends_with(u"終わり");
    if (ending) styled.remove_suffix(3);
    // ここから opens and ここで closes; without them a style opens or, with 終わり, closes.
    const bool fits = !block || (s.starts_with(u"ここから") ? !ending : ending);
    // A start must give its count of steps, while an end may leave it out, as in ここで大きな文字終わり.
    if (const Style style = SizeNamed(styled, !ending, a.steps); style != kNoStyle && fits) {
      a.kind = ending ? Kind::kStyleEnd : Kind::kStyleStart;
      a.style = style;
      return a;
    }
    if (const Style style = StyleNamed(styled); style != kNoStyle && fits) {
      a.kind = ending ? Kind::kStyleEnd : Kind::kStyleStart;
      // A box opened or closed with ここから or ここで gets a style of its own, apart from the box around
      // words within a line.
      a.style = block && style == kBox ? kBlockBox : style;
      return a;
    }
  }
  if (Eat(r, u"ここから")) {
    View h = r;
    // Read on a copy, so that `r` is still whole for the tests after it when this is no heading.
    if (const int level = EatHeadingLevel(h, &a.window); level != 0 && h.empty()) {
      a.kind = Kind::kHeadingStart;
      a.level = level;
    } else if (r == u"地付き") {
      a.kind = Kind::kBlockAlignEnd;
    } else if (Eat(r, u"地から") && EatNumber(r, a.cells) && r == u"字上げ") {
      a.kind = Kind::kBlockAlignEnd;
    } else if (Eat(r, u"改行天付き、折り返して") && EatNumber(r, a.wrapCells) && r == u"字下げ") {
      a.kind = Kind::kBlockIndent;
      // The first line of each paragraph stands at the top and its continuation lines are indented
      // by wrapCells.
      a.cells = 0;
    } else if (EatIndent(r, a)) {
      a.kind = Kind::kBlockIndent;
    } else if (EatNumber(r, a.cells) && r == u"字詰め" && a.cells > 0) {
      // EatIndent took `r` by value, so the count can be read again here. A measure of 0 cells is
      // refused, since no text would fit in it.
      a.kind = Kind::kBlockMeasure;
    } else {
      a = Annotation{};
    }
    return a;
  }
  if (Eat(r, u"ここで")) {
    View h = r;
    // Words after 終わり、 are accepted and ignored, as they are after the 、 of an indent's start.
    if (r == u"字下げ終わり" || r.starts_with(u"字下げ終わり、")) {
      a.kind = Kind::kBlockIndentEnd;
    } else if (r == u"地付き終わり" || r == u"字上げ終わり") {
      a.kind = Kind::kBlockAlignEndEnd;
    } else if (r == u"字詰め終わり") {
      a.kind = Kind::kBlockMeasureEnd;
    } else if (const int level = EatHeadingLevel(h); level != 0 && h == u"終わり") {
      a.kind = Kind::kHeadingEnd;
      a.level = level;
    }
    return a;
  }
  if (s == u"改ページ" || s == u"改丁" || s == u"改段" || s == u"改見開き") {
    a.kind = Kind::kPageBreak;
    return a;
  }
  if (s == u"ページの左右中央") {
    a.kind = Kind::kCentrePage;
    return a;
  }
  if (s == u"地付き") {
    a.kind = Kind::kAlignEnd;
    return a;
  }
  if (Eat(r, u"地から")) {
    if (EatNumber(r, a.cells) && r == u"字上げ")
      a.kind = Kind::kAlignEnd;
    else
      a = Annotation{};
    return a;
  }
  r = s;
  if (Eat(r, u"折り返して")) {
    if (EatNumber(r, a.cells) && r == u"字下げ")
      a.kind = Kind::kWrapIndent;
    else
      a = Annotation{};
    return a;
  }
  r = s;
  // 天から is optional, so the result is not looked at: 天から３字下げ and ３字下げ are the same indent.
  Eat(r, u"天から");
  if (EatIndent(r, a)) {
    a.kind = Kind::kIndent;
    return a;
  }
  // EatIndent may have stored a count before it failed; the heading test needs a blank annotation.
  a = Annotation{};
  r = s;
  if (const int level = EatHeadingLevel(r, &a.window); level != 0) {
    if (r.empty())
      a.kind = Kind::kHeadingStart;
    else if (r == u"終わり")
      a.kind = Kind::kHeadingEnd;
    if (a.kind != Kind::kHidden) a.level = level;
  }
  return a;
}

// text[pos] must be the ［ of a ［＃. Brackets are counted so that a 外字 note inside a quotation does
// not end the outer annotation: in ［＃「※［＃…］」に傍点］ the first ］ brings the depth from 2 to 1, the
// last to 0. Reaching a line end or `limit` first gives nullopt.
std::optional<Annotation> Scan(const char16_t* text, const int pos, const int limit) {
  int depth = 0;
  for (int k = pos; k < limit; ++k) {
    const char16_t ch = text[k];
    if (ch == u'\n' || ch == u'\r') return std::nullopt;
    if (ch == kOpen) {
      ++depth;
    } else if (ch == kClose && --depth == 0) {
      // Skips the two characters ［＃ and leaves out the ］. With pos 10 and the ］ at 15, the body is
      // the 3 characters from 12, and `end` is 16.
      Annotation a = Classify(View(text + pos + 2, k - pos - 2));
      a.begin = pos;
      a.end = k + 1;
      // Quote offsets are moved only for the kinds that may carry them; a kind added to Classify
      // with a quote must be listed here too, or its range would point to the start of the buffer.
      if (a.kind == Kind::kHeading || a.kind == Kind::kStyle || a.kind == Kind::kSideText ||
          a.kind == Kind::kPicture) {
        a.quoteBegin += pos + 2;
        a.quoteEnd += pos + 2;
      }
      a.textBegin += pos + 2;
      a.textEnd += pos + 2;
      if (a.kind == Kind::kPicture) {
        a.nameBegin += pos + 2;
        a.nameEnd += pos + 2;
      }
      return a;
    }
  }
  return std::nullopt;
}

// Keeps the bracket depths of a line after a failed scan, so that later ［＃ on it that cannot close
// are refused without walking on. The kept data is matched by position and `limit` alone, not by
// the text, so one Scanner must serve one unchanged buffer.
std::optional<Annotation> Scanner::At(const char16_t* text, const int pos, const int limit) {
  // The strict pos > m_from also keeps the index pos - 1 - m_from from going below 0.
  const bool kept = limit == m_limit && pos > m_from && pos < m_to;
  // Another ［＃ on the kept line closes only where the depth falls back to that before it.
  if (kept && m_suffixMin[pos + 1 - m_from] > m_depth[pos - 1 - m_from]) return std::nullopt;
  // The test above only rules brackets out; one that does close is still scanned to read its
  // words. For ［＃a［＃b］ the depths are 1 1 1 2 2 2 1: the second ［, at 3, has depth 1 before it and
  // a later minimum of 1, so it closes.
  std::optional<Annotation> a = Scan(text, pos, limit);
  if (a || kept) return a;
  m_from = pos;
  m_limit = limit;
  m_depth.clear();
  int depth = 0;
  int k = pos;
  // Must stop at the same characters as Scan, or the two would disagree on what closes.
  for (; k < limit && text[k] != u'\n' && text[k] != u'\r'; ++k) {
    if (text[k] == kOpen) ++depth;
    if (text[k] == kClose) --depth;
    m_depth.push_back(depth);
  }
  m_to = k;
  // One entry more than there are depths, because At looks up the place after `pos`, which may be
  // the end of the line.
  m_suffixMin.assign(m_depth.size() + 1, kMaxDepth);
  for (std::size_t j = m_depth.size(); j-- > 0;)
    m_suffixMin[j] = std::min(m_depth[j], m_suffixMin[j + 1]);
  return a;
}

// `body` is the note between ［＃ and ］. A U+ code is looked for first, then a plane-row-cell
// number; with neither, or with one that gives no character, the result is kGeta, so it is never
// empty.
std::u32string ResolveGaiji(View body) {
  const std::u32string geta(1, kGeta);
  // The description may hold anything; the codes follow it.
  const std::size_t quoteEnd = body.rfind(u'」');
  const View codes = quoteEnd == View::npos ? body : body.substr(quoteEnd + 1);
  for (std::size_t k = 0; k + 2 < codes.size(); ++k) {
    if ((codes[k] != u'U' && codes[k] != u'u') || codes[k + 1] != u'+') continue;
    unsigned long value = 0;
    std::size_t j = k + 2;
    // Eight digits at most, so `value` fits in 32 bits.
    for (; j < codes.size() && j - k - 2 < 8; ++j) {
      const char16_t c = codes[j];
      int digit = -1;
      if (c >= u'0' && c <= u'9')
        digit = c - u'0';
      else if (c >= u'A' && c <= u'F')
        digit = c - u'A' + 10;
      else if (c >= u'a' && c <= u'f')
        digit = c - u'a' + 10;
      if (digit < 0) break;
      value = value * 16 + unsigned(digit);
    }
    if (j == k + 2) continue;
    // Zero, surrogates and values past the Unicode range are no characters; the note then becomes
    // the geta without a try at its plane-row-cell number.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return geta;
    return std::u32string(1, char32_t(value));
  }
  int plane = 0, row = 0, cell = 0;
  if (FindPlaneRowCell(codes, plane, row, cell)) {
    std::u32string u = platform::JisX0213ToUnicode(plane, row, cell);
    return u.empty() ? geta : u;
  }
  return geta;
}

namespace {

// Above U+FFFF a character becomes a surrogate pair: U+20B9F less 0x10000 is 0x10B9F, whose upper
// bits 0x42 give D842 and lower ten bits 0x39F give DF9F.
void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    out += char16_t(0xD800 + ((c - 0x10000) >> 10));
    out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

// text[k] as vertical writing draws it: a part of the long repeat mark, or itself.
char16_t RepeatMarkPart(const char16_t* text, int k, int length) {
  // ／＼ becomes 〳〵 and ／″＼ becomes 〴〵, one unit for one unit. The ″ is skipped by Drawn, as 〴
  // already carries the voicing.
  const char16_t ch = text[k];
  if (ch == u'／' && k + 1 < length) {
    if (text[k + 1] == u'＼') return u'〳';
    if (k + 2 < length && text[k + 1] == u'″' && text[k + 2] == u'＼') return u'〴';
  }
  if (ch == u'＼' && k > 0 && (text[k - 1] == u'／' || (k > 1 && IsRepeatMarkVoicing(text, k - 1))))
    return u'〵';
  return ch;
}

}  // namespace

BaseKind BaseKindOf(const char32_t c) {
  // ヶ also lies in the katakana range tested below, so this test has to come first for it to join
  // a kanji base such as 一ヶ月.
  if (c == U'々' || c == U'〆' || c == U'ヶ' || c == U'〇' || (c >= 0x3400 && c <= 0x4DBF) ||
      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0x20000 && c <= 0x3FFFF))
    return BaseKind::kKanji;
  if ((c >= 0x3041 && c <= 0x3096) || c == U'ゝ' || c == U'ゞ') return BaseKind::kHiragana;
  // The gap at U+30FB leaves out the middle dot ・, which so ends a run of katakana; the long vowel
  // mark ー is inside the range.
  if ((c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FE) || (c >= 0xFF66 && c <= 0xFF9F))
    return BaseKind::kKatakana;
  if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
      (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
    return BaseKind::kLatin;
  return BaseKind::kNone;
}

namespace {

// The kind of body unit k; a 外字 stands for a kanji, and both halves of a pair are its
// character's.
BaseKind UnitKind(const DrawnLine& line, const char16_t* text, std::size_t k) {
  const std::u16string& body = line.body;
  // Drawn records the ※ as the source of the units that replaced it, so a ※ in the text with
  // another character in the body marks a resolved note.
  if (text[line.bodySource[k]] == kGaijiMark && body[k] != kGaijiMark) return BaseKind::kKanji;
  std::size_t high = k;
  if (charclass::IsLowSurrogate(body[k]) && k > 0) high = k - 1;
  const char16_t h = body[high];
  if (h >= 0xD800 && h <= 0xDBFF && high + 1 < body.size() &&
      charclass::IsLowSurrogate(body[high + 1]))
    return BaseKindOf(0x10000 + ((char32_t(h) - 0xD800) << 10) + (body[high + 1] - 0xDC00));
  return BaseKindOf(body[k]);
}

// The first body unit, `from` or later, of the run of one kind that ends the body so far.
int RunStart(const DrawnLine& line, const char16_t* text, const int from) {
  // Finds the base of a reading that has no ｜: after 私は東京 the run is 東京, from unit 2. `from` keeps
  // the base from reaching back over an earlier reading. Punctuation or nothing before the reading
  // gives the end of the body, an empty base.
  int j = static_cast<int>(line.body.size());
  if (j <= from) return j;
  const BaseKind kind = UnitKind(line, text, j - 1);
  if (kind == BaseKind::kNone) return j;
  while (j > from && UnitKind(line, text, j - 1) == kind) --j;
  return j;
}

// The line without its markup; readings are dropped unless `withReadings`. Inside a reading an
// annotation must close before the reading does, as the layout closes the reading at its 》.
DrawnLine Drawn(const char16_t* text, const int length, const bool resolveGaiji,
                const bool withReadings, const bool vertical, const int accentUntil = 0,
                const int readable = 0) {
  DrawnLine line;
  std::u16string* out = &line.body;
  int width = 0;
  bool inReading = false;
  std::vector<int> unitAt;  // the width before each body unit
  int barUnit = -1;         // the body units before a ｜ that waits for its reading
  int afterReading = 0;     // the body units before the last reading's end
  int sideFrom[2] = {-1, -1};  // by side, the body units before an open ルビ付き or 注記付き
  Scanner scanner;             // a line of many unclosed ［＃ is walked once
  // Whether the 《 at text[k] opens a reading: a 》 closes it on its line, else it is text. The
  // 》 found is kept, so that a line of many 《 is walked once.
  int closeFrom = -1, closeAt = -1;
  const auto readingCloses = [&](int k) {
    if (k < closeFrom || k > closeAt) {
      closeFrom = k;
      closeAt = k + 1;
      while (closeAt < length && text[closeAt] != u'》' && text[closeAt] != u'\n' &&
             text[closeAt] != u'\r')
        ++closeAt;
    }
    return closeAt < length && text[closeAt] == u'》';
  };
  const auto widthBefore = [&](std::size_t unit) {
    return unit < unitAt.size() ? unitAt[unit] : width;
  };
  const auto addSideText = [&](const Annotation& a) {
    const int units = static_cast<int>(line.body.size());
    // Side text may hold markup of its own. DrawnText drops readings and so does not come back to
    // this lambda.
    const std::u16string words = DrawnText(text + a.textBegin, a.textEnd - a.textBegin, true);
    DrawnLine::Reading r{0, width, 0, units, words, a.side, a.kanbun};
    int& from = sideFrom[a.side == Side::kLeft ? 1 : 0];
    if (a.kind == Kind::kSideTextStart) {
      // A second start on the same side while one is open is ignored; the first keeps its place
      // until the end annotation.
      if (from < 0) from = units;
      return;
    }
    if (a.kind == Kind::kSideTextEnd) {
      if (from < 0) return;
      r.baseFirstUnit = from;
      from = -1;
    } else if (a.kanbun) {
      if (units == 0) return;
      r.baseFirstUnit = units - 1;
      if (units > 1 && charclass::IsLowSurrogate(line.body[units - 1])) --r.baseFirstUnit;
    } else {
      // The quoted words are searched in the body as drawn, so their markup is removed first. The
      // last match is taken, being the nearest before the annotation; with no match the side text
      // is dropped.
      const std::u16string base =
          DrawnText(text + a.quoteBegin, a.quoteEnd - a.quoteBegin, true);
      const std::size_t at = base.empty() ? std::u16string::npos : line.body.rfind(base);
      if (at == std::u16string::npos) return;
      r.baseFirstUnit = static_cast<int>(at);
      r.baseEndUnit = static_cast<int>(at + base.size());
      r.baseEnd = widthBefore(r.baseEndUnit);
    }
    r.baseBegin = widthBefore(r.baseFirstUnit);
    line.readings.push_back(std::move(r));
  };
  // Body, bodySource and unitAt grow together here and must stay the same length. Text of a
  // reading has no source positions, and with `out` null the characters are discarded.
  const auto put = [&](char16_t c, int source, int at) {
    if (!out) return;
    out->push_back(c);
    if (out != &line.body) return;
    line.bodySource.push_back(source);
    unitAt.push_back(at);
  };
  // With accentUntil above 0 the text starts inside an accent block that was opened before it; the
  // default 0 gives -1, no block.
  int accentClose = accentUntil - 1;  // the 〕 of the accent block the text is in, or -1
  for (int k = 0; k < length;) {
    const char16_t ch = text[k];
    if (accentClose >= 0 && !inReading) {
      if (k == accentClose) {
        accentClose = -1;
        ++k;
        continue;
      }
      // Inside the block each step goes through ComposeAt, so no reading or annotation is
      // recognised until the 〕. A composed character may use up several source characters and
      // records the first as its source.
      const Composed c = ComposeAt(text, k, accentClose);
      put(c.ch, k, width);
      width += charclass::Width(c.ch);
      k += c.length;
      continue;
    }
    if (ch == kAccentOpen && !inReading) {
      // The closing 〕 may stand past this piece of text, on a later display line, so the search
      // reaches to `readable`. If none is found, the 〔 is drawn like other text.
      if (const int end = AccentBlockEnd(text, k, std::max(length, readable)); end > 0) {
        accentClose = end - 1;
        ++k;
        continue;
      }
    }
    if (ch == u'｜' || ch == u'\r' || ch == u'\n') {
      if (ch == u'｜' && !inReading) barUnit = static_cast<int>(line.body.size());
      ++k;
    } else if (ch == u'《' && !inReading && readingCloses(k)) {
      inReading = true;
      const int units = static_cast<int>(line.body.size());
      // A waiting ｜ sets where the base starts, whatever kinds of characters follow it; otherwise
      // the run before the 《 is the base. The bar is then cleared so that it serves one reading.
      const int first = barUnit >= 0 ? barUnit : RunStart(line, text, afterReading);
      barUnit = -1;
      line.readings.push_back({first < units ? unitAt[first] : width, width, first, units, {}});
      // Points into line.readings, so nothing may be added to that vector until the 》; addSideText
      // is not called inside a reading for this reason as well.
      out = withReadings ? &line.readings.back().text : nullptr;
      ++k;
    } else if (ch == u'》' && inReading) {
      inReading = false;
      // The entry was added only to keep the two modes alike and is taken off again when readings
      // are not wanted.
      if (!withReadings) line.readings.pop_back();
      out = &line.body;
      afterReading = static_cast<int>(line.body.size());
      ++k;
    } else if (k + 1 < length && StartsAnnotation(text, k)) {
      int limit = length;
      if (inReading) {
        limit = k;
        while (limit < length && text[limit] != u'》') ++limit;
      }
      const std::optional<Annotation> a =
          inReading ? Scan(text, k, limit) : scanner.At(text, k, limit);
      // An unclosed ［＃ is ordinary text: the ［ is drawn and the walk goes on with the next
      // character.
      if (!a) {
        put(ch, k, width);
        if (!inReading) width += charclass::Width(ch);
        ++k;
        continue;
      }
      // The ※ was put when it was met and is now replaced. `width` is not changed and the new
      // units take the ※'s position, so the note keeps one cell even if it resolves to several
      // units.
      if (resolveGaiji && out && k > 0 && text[k - 1] == kGaijiMark && !out->empty() &&
          out->back() == kGaijiMark) {
        out->pop_back();
        int at = width;
        if (out == &line.body) {
          line.bodySource.pop_back();
          at = unitAt.back();
          unitAt.pop_back();
        }
        std::u16string units;
        for (const char32_t c : ResolveGaiji(View(text + k + 2, a->end - k - 3)))
          AppendCodePoint(units, c);
        for (const char16_t unit : units) put(unit, k - 1, at);
      }
      const bool side = a->kind == Kind::kSideText || a->kind == Kind::kSideTextStart ||
                        a->kind == Kind::kSideTextEnd;
      if (side && withReadings && !inReading) addSideText(*a);
      k = a->end;
    } else if (vertical && k + 1 < length && IsRepeatMarkVoicing(text, k)) {
      ++k;
    } else {
      put(vertical ? RepeatMarkPart(text, k, length) : ch, k, width);
      if (!inReading) width += charclass::Width(ch);
      ++k;
    }
  }
  if (inReading && !withReadings) line.readings.pop_back();
  // Side texts found by their annotations stand among the readings in the order of their bases.
  std::stable_sort(line.readings.begin(), line.readings.end(),
                   [](const DrawnLine::Reading& a, const DrawnLine::Reading& b) {
                     // Stable, so that readings on the same base, one on each side perhaps, keep
                     // the order in which they were found.
                     return a.baseFirstUnit < b.baseFirstUnit;
                   });
  return line;
}

}  // namespace

std::u16string DrawnText(const char16_t* text, const int length, const bool resolveGaiji) {
  return Drawn(text, length, resolveGaiji, false, false).body;
}

DrawnLine DrawLineText(const char16_t* text, const int length, const bool vertical,
                       const int accentUntil, const int readable) {
  return Drawn(text, length, true, true, vertical, accentUntil, readable);
}

std::optional<Range> FindLegend(const char16_t* text, const int length) {
  int begin = -1;
  bool titled = false;
  int lineNumber = 0;
  // The limit has two stages: the opening rule must come within the first kLegendHeadLines lines,
  // and the count then starts again for the kLegendLines in which the closing rule must come.
  for (int k = 0; k < length && lineNumber < (begin < 0 ? kLegendHeadLines : kLegendLines);
       ++lineNumber) {
    const int end = LineEnd(text, k, length);
    const View line = Trimmed(text, k, end);
    const int next = end + 1;
    if (begin < 0) {
      if (IsHyphenLine(line)) {
        begin = k;
        lineNumber = 0;
      }
    } else if (!titled) {
      if (!line.empty()) {
        // The first non-empty line after the rule decides: another heading means that the rule
        // belongs to the work itself, and no later rule is tried.
        if (!line.starts_with(u"【テキスト中に現れる記号について】")) return std::nullopt;
        titled = true;
      }
    } else if (IsHyphenLine(line)) {
      // A closing rule without a line end after it is not accepted, so the range returned stays
      // within the text and covers the rule's line end.
      if (next > length) return std::nullopt;
      return Range{begin, next};
    }
    k = next;
  }
  return std::nullopt;
}

Head ReadHead(const char16_t* text, const int length) {
  constexpr int kMaxHeadLines = 10;
  const std::optional<Range> legend = FindLegend(text, length);
  const int stop = legend ? legend->begin : length;
  std::vector<View> lines;
  for (int k = 0; k < stop && int(lines.size()) < kMaxHeadLines;) {
    const int end = std::min(LineEnd(text, k, length), stop);
    const View line = Trimmed(text, k, end);
    if (line.empty()) {
      // Without a legend nothing else marks the end of the head, so the first empty line after
      // some text ends it; with one, empty lines are passed over up to the legend.
      if (!legend && !lines.empty()) break;
    } else {
      lines.push_back(line);
    }
    k = end + 1;
  }
  Head head;
  if (lines.empty()) return head;
  // A title is shown as drawn: its reading and markup are no part of it.
  const auto drawn = [](View line) {
    return DrawnText(line.data(), static_cast<int>(line.size()), true);
  };
  head.title = drawn(lines.front());
  if (lines.size() < 2) return head;
  View author = lines.back();
  for (View role : {u"訳", u"編", u"校訂", u"訳注", u"編訳", u"校注", u"編集"}) {
    // With title, author and a line ending in 訳, the author is the second line. Three lines are
    // required, so that the title is not taken for the author when there are only two.
    if (lines.size() >= 3 && author.ends_with(role)) {
      author = lines[lines.size() - 2];
      break;
    }
  }
  head.author = drawn(author);
  return head;
}

bool HasColophon(const char16_t* text, const int length) {
  constexpr int kColophonLines = 40;  // from 底本： to the names of who typed and proofread it
  int sinceSource = -1;               // lines since the last 底本： line; -1 before any
  for (int k = 0; k < length;) {
    const int end = LineEnd(text, k, length);
    const View line = Trimmed(text, k, end);
    if (line.starts_with(u"底本：")) {
      // Each 底本： line starts the count anew, so an early mention in the text does not spoil the
      // real one near the end.
      sinceSource = 0;
    } else if (sinceSource >= 0 && ++sinceSource <= kColophonLines &&
               (line.starts_with(u"入力：") || line.starts_with(u"校正："))) {
      return true;
    }
    k = end + 1;
  }
  return false;
}

bool IsAozoraBunkoText(const char16_t* text, const int length) {
  return FindLegend(text, length).has_value() || HasColophon(text, length);
}

}  // namespace aozora
