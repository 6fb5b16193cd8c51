#pragma once
// Reading the annotations of Aozora Bunko text: ［＃…］ markup, 外字 notes, the legend and the
// head of the book. Pure functions over the text buffer; nothing here changes the text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aozora {

inline constexpr char16_t kOpen = u'［';
inline constexpr char16_t kMark = u'＃';
inline constexpr char16_t kClose = u'］';
inline constexpr char16_t kGaijiMark = u'※';
inline constexpr char32_t kGeta = U'〓';  // a 外字 that no character stands for

enum class Kind : unsigned char {
  kHidden,  // everything not listed below: markup with nothing to lay out
  kIndent,  // N字下げ, 天からN字下げ, optionally 、折り返してM字下げ: this source line
  kWrapIndent,   // 折り返してN字下げ: continuation lines of this source line
  kBlockIndent,  // ここからN字下げ[、折り返してM字下げ], ここから改行天付き、折り返してN字下げ
  kBlockIndentEnd,    // ここで字下げ終わり
  kAlignEnd,          // 地付き (N = 0), 地からN字上げ
  kBlockAlignEnd,     // ここから地付き, ここから地からN字上げ
  kBlockAlignEndEnd,  // ここで地付き終わり, ここで字上げ終わり
  kHeading,  // 「X」は大見出し (and 中, 小, 窓, 同行): X, just before, is a heading
  kHeadingStart,  // 中見出し, ここから中見出し (and the other levels and variants)
  kHeadingEnd,    // 中見出し終わり, ここで中見出し終わり
  kPageBreak,     // 改ページ, 改丁, 改段, 改見開き
  kStyle,  // 「X」に傍点 (and the other marks and lines), 「X」は太字: X, just before
  kStyleStart,  // 傍点, ここから傍点 (and the others)
  kStyleEnd,    // 傍点終わり, ここで傍点終わり (and the others)
  // 「X」に「Y」のルビ, 「X」の左に「Y」のルビ (and の注記, の傍記): Y beside X, just before; and
  // 返り点 (レ, 一, 上レ, ...) and 訓点送り仮名 (（ノ）) beside the character just before.
  kSideText,
  kSideTextStart,  // ルビ付き, 左にルビ付き, 注記付き, 左に注記付き
  kSideTextEnd,    // 「Y」のルビ付き終わり, 左に「Y」のルビ付き終わり (and の注記付き終わり)
  kBlockMeasure,     // ここからN字詰め: lines of the block hold at most N characters
  kBlockMeasureEnd,  // ここで字詰め終わり
  kCentrePage,       // ページの左右中央: the lines up to the next page break stand mid-page
  kPicture,  // 「X」の図（NAME、横W×縦H）入る, 挿絵（…）入る: a picture of its own page
};

// What a kStyle annotation gives its text: a mark beside each character, a line beside them, or
// bold.
enum Style : unsigned char {
  kNoStyle,
  kSesame,          // 傍点
  kWhiteSesame,     // 白ゴマ傍点
  kBlackCircle,     // 丸傍点
  kWhiteCircle,     // 白丸傍点
  kBlackTriangle,   // 黒三角傍点
  kWhiteTriangle,   // 白三角傍点
  kBullseye,        // 二重丸傍点
  kFisheye,         // 蛇の目傍点
  kSaltire,         // ばつ傍点
  kSideLine,        // 傍線
  kDoubleSideLine,  // 二重傍線
  kChainLine,       // 鎖線
  kDashedLine,      // 破線
  kWavyLine,        // 波線
  kBold,            // 太字
  kUpright,         // 縦中横: upright in one cell in vertical writing
  kSmall,           // 小書き: at the ruby size, across the middle of the line
  kSmallRight,      // 行右小書き: at the ruby size on the right (upper) side of the line
  kSmallLeft,       // 行左小書き: on the left (lower) side
  kSplitNote,       // 割り注: a note set in two half-size lines within the line
  kBox,             // 罫囲み: a ruled box around the text
  kBlockBox,        // ここから罫囲み: a ruled box around the block's lines
  kItalic,          // 斜体: slanted
  kLarger,          // N段階大きな文字: `steps` steps larger (TextSize.h)
  kSmaller,         // N段階小さな文字: `steps` steps smaller
  kStyleCount
};

// The mark drawn beside each character of a style, or 0 for the lines and bold.
char16_t EmphasisMark(Style style);
// 縦中横 of more characters than this is set as written: no cell holds it readably.
inline constexpr int kMaxUpright = 4;

inline bool IsSmall(Style style) { return style >= kSmall && style <= kSmallLeft; }
inline bool IsSideLine(Style style) { return style >= kSideLine && style <= kWavyLine; }
inline bool IsSize(Style style) { return style == kLarger || style == kSmaller; }

// Indents and raises are capped here so that no arithmetic on them can overflow.
inline constexpr int kMaxCells = 10000;

// The side of the line a side text or mark stands on: right (above a horizontal line) or left
// (below).
enum class Side : unsigned char { kRight, kLeft };

struct Annotation {
  int begin = 0;  // the ［
  int end = 0;    // one past the matching ］
  Kind kind = Kind::kHidden;
  int cells = 0;       // indent or raise in full-width cells
  int wrapCells = -1;  // continuation indent when given, else -1
  int level = 0;       // heading level: 1 大, 2 中, 3 小
  bool window = false;  // a 窓 heading: it stands in a box at its line's start
  int steps = 0;        // a size's steps: above 0 larger, below smaller
  // A picture: its file's name and its size in pixels; its caption is the quote, when given.
  int nameBegin = 0;
  int nameEnd = 0;
  int pictureWidth = 0;
  int pictureHeight = 0;
  Style style = kNoStyle;
  int quoteBegin = 0;  // 「X」 of a backward reference: X is text[quoteBegin .. quoteEnd-1]
  int quoteEnd = 0;
  Side side = Side::kRight;  // of a style's marks or lines, or of a side text
  // A side text's words: text[textBegin .. textEnd-1]; a kanbun mark's own.
  int textBegin = 0;
  int textEnd = 0;
  bool kanbun = false;  // a kSideText of 返り点 or 送り仮名, on the character before it
};

// True when text[k] ends a source line: a line feed, or a CR that no line feed follows.
// text[k + 1] must be readable.
inline bool EndsLine(const char16_t* text, int k) {
  return text[k] == u'\n' || (text[k] == u'\r' && text[k + 1] != u'\n');
}

// The index of the line end (EndsLine) that ends the line holding text[k], or -1 when the
// line runs past `limit`.
inline int LineEndFrom(const char16_t* text, int k, int limit) {
  for (; k < limit; ++k)
    if (EndsLine(text, k)) return k;
  return -1;
}

// True when text[pos] starts ［＃. text[pos + 1] must be readable.
inline bool StartsAnnotation(const char16_t* text, int pos) {
  return text[pos] == kOpen && text[pos + 1] == kMark;
}

// The annotation that starts at text[pos] (see StartsAnnotation), classified. It ends at the ］
// that closes its nested brackets; nullopt when none does before a line end or `limit`, and
// then its characters are body text.
std::optional<Annotation> Scan(const char16_t* text, int pos, int limit);

// Scan for a whole pass over a text: after a ［＃ that does not close, the bracket depths of the
// rest of its line are kept, so that a line of many unclosed ［＃ is walked once, not once for
// each of them.
class Scanner {
 public:
  std::optional<Annotation> At(const char16_t* text, int pos, int limit);

 private:
  int m_from = -1;  // the unclosed ［ whose line is kept, or -1
  int m_to = -1;    // where its walk stopped
  int m_limit = -1;
  std::vector<int> m_depth;      // depth after text[m_from + k]
  std::vector<int> m_suffixMin;  // least of m_depth[k ..], one entry more
};

// Classifies the words between ［＃ and ］ (a Scan without the bracket matching).
Annotation Classify(std::u16string_view body);

// The character a 外字 note stands for, from the words between ［＃ and ］ after a ※: the
// code point of U+XXXX, or the JIS X 0213 character of 第3水準1-85-19, 第4水準2-1-3 or a
// bare 1-85-19. One code point or a base and a combining mark; 〓 without a usable code.
std::u32string ResolveGaiji(std::u16string_view body);

// The long repeat marks of vertical writing: ／＼ is 〳〵 and ／″＼ is 〴〵, one cell each.
// True when text[k] is the ″ of a ／″＼, which the mark leaves out. text[k + 1] must be readable.
inline bool IsRepeatMarkVoicing(const char16_t* text, int k) {
  return k > 0 && text[k] == u'″' && text[k - 1] == u'／' && text[k + 1] == u'＼';
}

// The kinds of character a ruby base without ｜ is a run of: kanji (々〆ヶ〇 too), hiragana,
// katakana, or Latin letters and digits.
enum class BaseKind { kNone, kKanji, kHiragana, kKatakana, kLatin };
BaseKind BaseKindOf(char32_t c);

// text[0 .. length-1] as drawn: ｜, readings 《…》 and annotations left out, line ends too. With
// `resolveGaiji` a ※ followed by its note becomes the character the note names.
std::u16string DrawnText(const char16_t* text, int length, bool resolveGaiji);

// A display line as drawn, which LaidLine.h lays out from: the body as DrawnText gives it (a 外字
// beyond the Basic Multilingual Plane as its surrogate pair), and each reading with its base, in
// half-width units of body from the line's first drawn character and as a range of body units. The
// base is the text after a ｜ when one stands before the 《 (after the reading before it), else the
// run of one kind of character that ends at the 《: kanji (々〆ヶ〇 and 外字 notes too), hiragana,
// katakana, or Latin letters and digits; it never reaches back past the line's start or the
// reading before. Find matches the body and goes back to the text through bodySource. With
// `vertical` the repeat marks ／＼ and ／″＼ are drawn as the marks they stand for
// (IsRepeatMarkVoicing).
struct DrawnLine {
  // A side text: a reading, a left reading, a note or a kanbun mark beside its base.
  struct Reading {
    int baseBegin = 0;
    int baseEnd = 0;
    int baseFirstUnit = 0;  // body[baseFirstUnit .. baseEndUnit-1] is the base
    int baseEndUnit = 0;
    std::u16string text;  // 外字 notes resolved too
    Side side = Side::kRight;
    // A kanbun mark stands from the middle of its base on, into the next cell's side.
    bool kanbun = false;
  };
  std::u16string body;
  std::vector<int> bodySource;  // per unit of body: its character's index (a 外字's ※)
  std::vector<Reading> readings;
};
// An accent block 〔…〕 is read as its composed letters (AccentDecomposition.h): one that starts
// on the line may close as far as text[readable - 1], and a line that starts inside one is read
// so up to its 〕 at text[accentUntil - 1], when accentUntil > 0.
DrawnLine DrawLineText(const char16_t* text, int length, bool vertical = false,
                       int accentUntil = 0, int readable = 0);

// FindLegend's reach: the legend starts within the text's first kLegendHeadLines lines and ends
// within its first kLegendLines.
inline constexpr int kLegendHeadLines = 30;
inline constexpr int kLegendLines = 1000;

// The legend: from the line of hyphens before 【テキスト中に現れる記号について】 to the end of the
// line feed of the closing line of hyphens, or nullopt when the book has none (or no end).
struct Range {
  int begin = 0;
  int end = 0;
};
std::optional<Range> FindLegend(const char16_t* text, int length);

// The colophon Aozora Bunko closes its books with: a line that begins 底本： followed, within a
// few lines, by one that begins 入力： or 校正：.
bool HasColophon(const char16_t* text, int length);
// Whether the book is an Aozora Bunko text: it has the legend or the colophon.
bool IsAozoraBunkoText(const char16_t* text, int length);

// The head of the book: its first lines, up to the legend (or the first blank line).
struct Head {
  std::u16string title;
  std::u16string author;  // the author's line; a translator's or editor's only when alone
};
Head ReadHead(const char16_t* text, int length);

}  // namespace aozora
