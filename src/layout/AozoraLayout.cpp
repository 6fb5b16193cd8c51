#include "layout/AozoraLayout.h"

#include <algorithm>
#include <optional>

#include "layout/AccentDecomposition.h"
#include "layout/AozoraNotation.h"
#include "layout/CharClass.h"
#include "layout/HeadingSize.h"
#include "layout/Notation.h"
#include "layout/RubyBase.h"
#include "layout/SplitNote.h"
#include "layout/TextSize.h"

namespace aozora {
namespace {

// Heading text longer than this is cut in the contents list; the lines are marked whole.
constexpr int kMaxHeadingSource = 1000;

bool IsHalfWidthDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// True when text[k] starts a run of exactly two half-width digits in the text as it stands.
// text[k + 2] must be readable when text[k + 1] is a digit.
bool StartsDigitPair(const char16_t* text, int k) {
  return IsHalfWidthDigit(text[k]) && IsHalfWidthDigit(text[k + 1]) &&
         !IsHalfWidthDigit(text[k + 2]) && (k == 0 || !IsHalfWidthDigit(text[k - 1]));
}

class Pass {
 public:
  Pass(const char16_t* text, int length, const linelayout::Rules& rules,
       linelayout::LineStarts* lineStart, LineData* data)
      : m_text(text),
        m_length(length),
        m_n(rules.nCharsPerLine),
        m_vertical(rules.bVertical),
        m_autoUpright(rules.bVertical && rules.bAutoTateChuYoko),
        m_fontSize(rules.nFontSize),
        m_headingSize{rules.nHeadingSize[0], rules.nHeadingSize[1]},
        m_pitch(rules.nPitch),
        m_rubyRoom(rules.nRubyRoom),
        m_lineStart(lineStart),
        m_data(data),
        m_hanging(rules) {}

  int Run();

 private:
  struct Indents {
    int first = -1;  // -1: not given
    int wrap = -1;
    int raise = -1;  // -1: start-aligned; else end-aligned, this many cells short of the end
  };

  int StartSourceLine(int i);
  int TakePlainRun(int i);
  void SetUpLine();
  void PlaceLine();
  bool EndLine(int next);
  void MoveStart(int i);
  // Carries out an annotation; true when the display line must end right after it.
  bool Apply(const Annotation& a, bool leading);
  bool OnlyAnnotationsFrom(int k);
  void AddBackwardHeading(const Annotation& a);
  int FindBackward(const Annotation& a, int limit) const;
  void ApplyStyle(const Annotation& a);
  bool SetUpright(int begin, int end);
  bool TakeDigitPair(int k);
  void CloseHeading(int end);
  void ApplyNote(const Annotation& a);
  void CloseNote(int end);
  int NoteWidth(int width, int steps);
  bool NoteHolds(int i) const;
  void FindLineHeadings(int from);
  int HeadingWidth(int k, int width);
  int HeadingLevelOf(int k) const;
  int SizeAt(int k) const;
  int StepsAt(int k) const;
  int SizeBase() const { return m_fontSize > 0 ? m_fontSize : kNominalSize; }
  bool SizesOnLine() const;
  int HeadingOverhang(int i) const;
  int AccentWidth(int k);
  int KeptBaseStart(int i);
  int KeptWordStart(int i);
  bool ReadingCloses(int i);

  const char16_t* const m_text;
  const int m_length;
  const int m_n;
  const bool m_vertical;
  const bool m_autoUpright;  // every two-digit run is 縦中横
  const int m_fontSize;
  const int m_headingSize[2];  // 大見出し, 中見出し
  const int m_pitch;           // 行取り's, with the readings' room beside a line
  const int m_rubyRoom;
  linelayout::LineStarts* const m_lineStart;
  LineData* const m_data;

  int m_count = 0;
  int m_lineBegin = 0;
  int m_w = 0;    // room taken on the display line, line feeds included, in half-width units
  int m_ink = 0;  // room taken by drawn characters only
  int m_inkBegin = -1;  // the first character that took room on the display line, or -1
  int m_capacity = 0;
  bool m_hidden = false;
  linelayout::HangingRule m_hanging;  // what a full line takes after it

  Indents m_block;  // ここから… up to its end
  int m_measure = 0;  // ここからN字詰め: N, else 0
  int m_centredFrom = -1;  // the first display line of an open ページの左右中央, or -1
  bool m_picture = false;  // the source line being set up shows a picture
  void CloseCentred(int end);
  Indents m_line;   // the current source line's own
  bool m_firstOfSource = true;
  int m_raiseCells = 0;
  bool m_pendingBreak = false;
  LineInfo m_info;

  int m_sourceFirstLine = 0;        // display line of the current source line's start
  std::vector<int> m_sourceStarts;  // starts of its display lines so far
  std::optional<Heading> m_openHeading;
  // Where each open style's text starts, or -1: right side, then left.
  int m_styleFrom[2 * kStyleCount] = {};
  std::optional<Range> m_legend;
  Scanner m_scanner;
  int m_closeFrom = -1;  // ReadingCloses looked on from text[m_closeFrom] to text[m_closeAt]
  int m_closeAt = -1;
  int m_accentClose = -1;  // the 〕 of the accent block being read, or -1
  int m_accentNext = 0;    // where its next composed letter starts

  // The open 割り注: where its text starts, the line end that closes it at the latest, and how
  // many notes inside it have opened (their markers are ignored).
  struct OpenNote {
    int from = 0;
    int lineEnd = 0;
    int inner = 0;
  };
  std::optional<OpenNote> m_note;
  SplitNote m_notePart;     // the note's characters on the display line m_notePartLine
  int m_notePartLine = -1;  // -1: the next note character starts a part

  // Backward headings (「X」は大見出し) of the source line, found before it is laid out, while
  // headings are larger than the body.
  struct LineHeading {
    int begin = 0;
    int end = 0;
    int level = 0;
  };
  std::vector<LineHeading> m_lineHeadings;
  // Backward sizes (「X」は1段階大きな文字) of the source line, found before it is laid out.
  struct LineSize {
    int begin = 0;
    int end = 0;
    int steps = 0;
  };
  std::vector<LineSize> m_lineSizes;
  int m_openSteps[2] = {};  // the steps of the open kLarger and kSmaller
  // Without a body size, sizes are reckoned against this one.
  static constexpr int kNominalSize = 100;
  Scanner m_headingScanner;
  int m_headingDoubled = 0;  // twice the pixels heading text takes on display line m_headingLine
  int m_headingLine = -1;

  // 行取り: the largest text on the display line being laid out (0: the body's), and each
  // line that takes blank slots before it, with how many, in line order.
  int m_largest = 0;
  struct SlotsBefore {
    int line = 0;
    int slots = 0;
  };
  std::vector<SlotsBefore> m_slotsBefore;
  void InsertSlots();
};

int Pass::Run() {
  if (m_lineStart) m_lineStart->Set(0, 0);
  if (m_data) *m_data = LineData{};
  m_legend = FindLegend(m_text, m_length);
  std::fill(std::begin(m_styleFrom), std::end(m_styleFrom), -1);
  using namespace notation;

  bool sourceStart = true;
  int i = 0;
  while (i < m_length) {
    if (sourceStart) {
      sourceStart = false;
      i = StartSourceLine(i);
    }
    if (m_note && i >= m_note->lineEnd) CloseNote(m_note->lineEnd);
    i = TakePlainRun(i);
    const char16_t ch = m_text[i];
    const bool lineEnd = EndsLine(m_text, i);
    bool skipWidth = false;
    // A reading never runs over a line end: an unclosed 《 hides no more than its line.
    if (lineEnd) m_hidden = false;

    // A display line never begins with a reading or its marks: its start moves over them.
    if (m_w == 0 && (m_hidden || ch == kAozoraReadingClose ||
                     (ch == kAozoraReadingOpen && ReadingCloses(i)))) {
      ++i;
      MoveStart(i);
      if (ch == kAozoraReadingClose) m_hidden = false;
      if (ch == kAozoraReadingOpen) m_hidden = true;
      continue;
    }
    if (ch == kAozoraReadingClose) {
      m_hidden = false;
      ++i;
      skipWidth = true;  // a reading kept with a full line's last base: the full test runs now
    } else if (ch == kAozoraBar) {
      ++i;
      continue;
    } else if (ch == kAozoraReadingOpen && ReadingCloses(i)) {
      m_hidden = true;
      ++i;
      continue;
    } else if (StartsAnnotation(m_text, i)) {
      if (const std::optional<Annotation> a = m_scanner.At(m_text, i, m_length)) {
        i = a->end;
        if (Apply(*a, false)) {
          sourceStart = EndLine(i);
          continue;
        }
        skipWidth = true;  // the full-line test still runs after an annotation
      }
    }

    if (!skipWidth) {
      ++i;
      if (m_hidden) continue;
      const bool voicing = m_vertical && IsRepeatMarkVoicing(m_text, i - 1);
      // A digit pair set upright is one cell; a note's digits stay as written.
      const bool pair = !voicing && !m_note && m_accentClose < 0 && TakeDigitPair(i - 1);
      const int own = pair ? 2 : AccentWidth(i - 1);
      const int width = voicing                 ? 0
                        : m_note && ch != u'\r' ? NoteWidth(own, StepsAt(i - 1))
                                                : HeadingWidth(i - 1, own);
      if (pair) ++i;
      m_w += width;
      if (ch != u'\n' && ch != u'\r') {
        if (width > 0 && m_inkBegin < 0) m_inkBegin = i - 1;
        m_ink += width;
        if (m_openHeading) m_info.heading = static_cast<unsigned char>(m_openHeading->level);
      }
    }

    if (m_w + 1 + HeadingOverhang(i) < m_capacity) {
      if (!lineEnd) continue;
    } else if (!lineEnd) {
      // A line end always ends its display line: the next source line's CR never hangs here.
      const char16_t next = m_text[i];
      // Readings and annotations take no room: those right after a full line stay on it.
      if (next == kAozoraReadingOpen && ReadingCloses(i)) continue;
      // The ″ of a repeat mark stays with its ／.
      if (m_vertical && IsRepeatMarkVoicing(m_text, i)) continue;
      if (StartsAnnotation(m_text, i) && m_scanner.At(m_text, i, m_length)) continue;
      if (NoteHolds(i)) continue;
      // An accent's mark stays with its letter, and a block's 〕, which takes no room, with it.
      if (m_accentClose >= 0 && (i < m_accentNext || i == m_accentClose)) continue;
      if (m_hanging.Joins(next)) continue;
    }
    // A ruby base shorter than a line goes to the next line whole, with its reading.
    const int kept = lineEnd ? i : KeptWordStart(KeptBaseStart(i));
    sourceStart = EndLine(kept);
    i = kept;
  }
  if (m_openHeading) CloseHeading(m_length - 1);
  if (m_note) CloseNote(m_note->lineEnd);
  CloseCentred(m_count);
  for (int s = 0; s < 2 * kStyleCount; ++s)
    if (m_styleFrom[s] >= 0 && m_data && s != kUpright) {
      const Style style = Style(s % kStyleCount);
      const int steps = IsSize(style) ? m_openSteps[style - kLarger] : 0;
      m_data->styled.push_back({m_styleFrom[s], m_length - 1, style,
                                s < kStyleCount ? Side::kRight : Side::kLeft,
                                static_cast<signed char>(steps)});
    }
  InsertSlots();
  return m_count;
}

// Puts each line's blank slots before it: in the line-start table (a slot starts where its line
// does, so it holds nothing and a place found in the text is its line's), in the per-line data
// (a page break before the line goes before its slots) and in the display lines headings and
// centred runs name.
void Pass::InsertSlots() {
  if (m_slotsBefore.empty()) return;
  const int count = m_count;
  std::vector<int> before(static_cast<std::size_t>(count) + 2, 0);  // slots before line L's own
  std::vector<int> own(static_cast<std::size_t>(count) + 1, 0);
  for (const SlotsBefore& s : m_slotsBefore) own[s.line] = s.slots;
  for (int line = 0; line <= count; ++line) before[line + 1] = before[line] + own[line];
  const int added = before[count + 1];
  const auto firstSlot = [&](int line) { return line + before[line]; };
  if (m_lineStart) {
    for (int k = count + 1; k <= count + added; ++k) m_lineStart->Set(k, 0);
    if (m_lineStart->Failed()) return;
    // From the end, so that every entry is read before a later one is written over it.
    for (int line = count; line >= 0; --line) {
      const int start = m_lineStart->Data()[line];
      for (int k = 0; k <= own[line]; ++k) m_lineStart->Set(firstSlot(line) + k, start);
    }
  }
  if (m_data) {
    std::vector<LineInfo> lines;
    lines.reserve(m_data->lines.size() + static_cast<std::size_t>(added));
    for (int line = 0; line < static_cast<int>(m_data->lines.size()); ++line) {
      LineInfo info = m_data->lines[line];
      if (own[line] > 0) {
        LineInfo slot;
        slot.flags = info.flags & LineInfo::kPageBreakBefore;
        info.flags &= ~LineInfo::kPageBreakBefore;
        info.slotsBefore = static_cast<unsigned char>(own[line]);
        lines.push_back(slot);
        lines.insert(lines.end(), own[line] - 1, LineInfo{});
      }
      lines.push_back(info);
    }
    m_data->lines = std::move(lines);
    for (Heading& h : m_data->headings) h.line = firstSlot(h.line) + own[h.line];
    for (Range& r : m_data->centred) {
      r.begin = firstSlot(r.begin);
      r.end = firstSlot(r.end);
    }
  }
  m_count += added;
}

// Characters the pass looks at one by one; any other only takes its room.
bool NeedsAttention(const char16_t c) {
  using namespace notation;
  return c == u'\n' || c == u'\r' || c == kAozoraReadingOpen || c == kAozoraReadingClose ||
         c == kAozoraBar || c == kOpen || c == u'″' || c == kAccentOpen;
}

bool IsLatinWordCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'';
}

// In vertical writing a Latin word (letters; digits are set as Japanese text sets them) never
// breaks inside: the full display line that would end
// before text[i], inside a word that starts on the line after something drawn, ends before the
// word. A word longer than the line breaks where the line ends; a hyphen ends a word.
int Pass::KeptWordStart(const int i) {
  if (!m_vertical || m_note || m_accentClose >= 0 || m_inkBegin < 0 ||
      (m_info.flags & LineInfo::kEndAligned) || i <= m_inkBegin + 1)
    return i;
  if (!IsLatinWordCharacter(m_text[i - 1]) || !IsLatinWordCharacter(m_text[i])) return i;
  int start = i - 1;
  while (start > m_inkBegin && IsLatinWordCharacter(m_text[start - 1])) --start;
  return start > m_inkBegin ? start : i;
}

// Whether the 《 at text[i] opens a reading: a 》 closes it on its source line. Else it is text.
// The 》 found is kept, so that a line of many 《 is walked once.
bool Pass::ReadingCloses(const int i) {
  if (i < m_closeFrom || i > m_closeAt) {
    m_closeFrom = i;
    int k = i + 1;
    while (k < m_length && m_text[k] != notation::kAozoraReadingClose && !EndsLine(m_text, k)) ++k;
    m_closeAt = k;
  }
  return m_closeAt < m_length && m_text[m_closeAt] == notation::kAozoraReadingClose;
}

// The room text[k] takes as the pass meets it: inside an accent block a letter and its mark take
// the composed letter's, the brackets none.
int Pass::AccentWidth(const int k) {
  const char16_t ch = m_text[k];
  if (m_accentClose < 0) {
    if (ch != kAccentOpen) return charclass::Width(ch);
    const int end = AccentBlockEnd(m_text, k, m_length);
    if (end < 0) return charclass::Width(ch);
    m_accentClose = end - 1;
    m_accentNext = k + 1;
    return 0;
  }
  if (k == m_accentClose) {
    m_accentClose = -1;
    return 0;
  }
  if (k < m_accentNext) return 0;
  const Composed c = ComposeAt(m_text, k, m_accentClose);
  m_accentNext = k + c.length;
  return charclass::Width(c.ch);
}

// Takes the plain characters from text[i] on at once while the line has room for them (inside
// a reading: until the reading's end), as the loop would one by one; returns where it stopped.
int Pass::TakePlainRun(int i) {
  if (m_hidden) {
    // At a line's start the hidden characters move the start, which the loop does.
    if (m_w == 0) return i;
    while (!NeedsAttention(m_text[i])) ++i;
    return i;
  }
  // Notes, larger heading text, accent blocks and sized text take a room of their own: the loop
  // counts it.
  if (m_note || m_openHeading || !m_lineHeadings.empty() || m_accentClose >= 0 || SizesOnLine())
    return i;
  const int from = m_w;
  const int start = i;
  for (;;) {
    const char16_t c = m_text[i];
    if (NeedsAttention(c) || (m_autoUpright && IsHalfWidthDigit(c))) break;
    const int width = charclass::Width(c);
    if (m_w + width + 1 >= m_capacity) break;
    m_w += width;
    ++i;
  }
  m_ink += m_w - from;
  if (m_w != from && m_inkBegin < 0) m_inkBegin = start;
  if (m_w != from && m_openHeading)
    m_info.heading = static_cast<unsigned char>(m_openHeading->level);
  return i;
}

void Pass::MoveStart(const int i) {
  m_lineBegin = i;
  if (m_lineStart) m_lineStart->Set(m_count, i);
  if (!m_sourceStarts.empty()) m_sourceStarts.back() = i;
}

// Skips the legend and the lines that hold only annotations (carrying those out), and sets up
// the first display line of the next source line. Returns where its body starts. The last line
// of the buffer always stays, so that the table is never empty.
int Pass::StartSourceLine(int i) {
  for (;;) {
    m_sourceStarts.clear();
    if (m_legend && i == m_legend->begin && m_legend->end < m_length) {
      i = m_legend->end;
      MoveStart(i);
      continue;
    }
    m_line = Indents{};
    m_picture = false;
    int k = i;
    while (StartsAnnotation(m_text, k)) {
      const std::optional<Annotation> a = m_scanner.At(m_text, k, m_length);
      if (!a) break;
      Apply(*a, true);
      k = a->end;
    }
    int lineFeed = k;
    if (m_text[lineFeed] == u'\r' && m_text[lineFeed + 1] == u'\n') ++lineFeed;
    if (k > i && EndsLine(m_text, lineFeed) && lineFeed < m_length - 1 && !m_picture) {
      i = lineFeed + 1;
      MoveStart(i);
      continue;
    }
    m_sourceFirstLine = m_count;
    m_firstOfSource = true;
    FindLineHeadings(i);
    SetUpLine();
    if (m_picture) m_info.flags |= LineInfo::kPicture;
    return k;
  }
}

void Pass::PlaceLine() {
  const int first = m_line.first >= 0 ? m_line.first : std::max(m_block.first, 0);
  const int wrap = m_line.wrap >= 0 ? m_line.wrap : m_block.wrap >= 0 ? m_block.wrap : first;
  const int raise = m_line.raise >= 0 ? m_line.raise : m_block.raise;
  int indent = raise >= 0 ? 0 : m_firstOfSource ? first : wrap;
  int shortEnd = std::max(raise, 0);
  if (m_n < 1) {
    indent = shortEnd = 0;
    m_capacity = 2 * m_n;
  } else {
    // Whatever the indent, one cell is left.
    indent = std::min(indent, m_n - 1);
    shortEnd = std::min(shortEnd, m_n - 1 - indent);
    m_capacity = 2 * (m_n - indent - shortEnd);
    if (m_measure > 0) m_capacity = std::min(m_capacity, 2 * m_measure);
  }
  m_raiseCells = shortEnd;
  m_info.indent = 2 * indent;
  if (raise >= 0)
    m_info.flags |= LineInfo::kEndAligned;
  else
    m_info.flags &= ~LineInfo::kEndAligned;
}

void Pass::SetUpLine() {
  // What follows a picture starts a page of its own.
  if (m_info.flags & LineInfo::kPicture) m_pendingBreak = true;
  m_info = LineInfo{};
  if (m_pendingBreak && m_count > 0) m_info.flags |= LineInfo::kPageBreakBefore;
  m_pendingBreak = false;
  PlaceLine();
  m_sourceStarts.push_back(m_lineBegin);
}

// Ends the display line before text[next]; true when a source line starts there.
bool Pass::EndLine(const int next) {
  if (m_info.flags & LineInfo::kEndAligned)
    m_info.indent = m_n < 1 ? 0 : std::max(0, 2 * (m_n - m_raiseCells) - m_ink);
  if (m_data) m_data->lines.push_back(m_info);
  if (m_largest > 0)
    if (const int slots = aozora::SlotsBefore(m_largest, SizeBase(), m_pitch, m_rubyRoom))
      m_slotsBefore.push_back({m_count, slots});
  m_largest = 0;
  ++m_count;
  if (m_lineStart) m_lineStart->Set(m_count, next);
  m_lineBegin = next;
  m_w = 0;
  m_ink = 0;
  m_inkBegin = -1;
  m_hanging.NewLine();
  const bool sourceStart = EndsLine(m_text, next - 1);
  if (!sourceStart) {
    m_firstOfSource = false;
    SetUpLine();
  }
  return sourceStart;
}

// True when nothing but annotations stand between text[k] and the line end.
bool Pass::OnlyAnnotationsFrom(int k) {
  while (StartsAnnotation(m_text, k)) {
    const std::optional<Annotation> a = m_scanner.At(m_text, k, m_length);
    if (!a) return false;
    k = a->end;
  }
  if (m_text[k] == u'\r' && m_text[k + 1] == u'\n') ++k;
  return EndsLine(m_text, k);
}

bool Pass::Apply(const Annotation& a, const bool leading) {
  switch (a.kind) {
    case Kind::kHidden:
      // ［＃改行］ in a 割り注 ends the first of its two lines.
      if (m_note && m_notePartLine == m_count && HoldsLineBreak(m_text, a.begin, a.end)) {
        const int grown = m_notePart.Break();
        m_w += grown;
        m_ink += grown;
      }
      return false;
    case Kind::kSideText:
    case Kind::kSideTextStart:
    case Kind::kSideTextEnd: return false;
    case Kind::kIndent:
      if (leading) {
        m_line.first = a.cells;
        m_line.wrap = a.wrapCells >= 0 ? a.wrapCells : a.cells;
      }
      return false;
    case Kind::kWrapIndent:
      if (leading) m_line.wrap = a.cells;
      return false;
    case Kind::kBlockIndent:
      m_block.first = a.cells;
      m_block.wrap = a.wrapCells >= 0 ? a.wrapCells : a.cells;
      return false;
    case Kind::kBlockIndentEnd: m_block.first = m_block.wrap = -1; return false;
    case Kind::kBlockAlignEnd: m_block.raise = a.cells; return false;
    case Kind::kBlockAlignEndEnd: m_block.raise = -1; return false;
    case Kind::kBlockMeasure: m_measure = a.cells; return false;
    case Kind::kBlockMeasureEnd: m_measure = 0; return false;
    case Kind::kAlignEnd:
      m_line.raise = a.cells;
      if (leading) return false;
      // Mid-line: what follows is set against the end, on a display line of its own.
      if (m_ink == 0) {
        PlaceLine();
        return false;
      }
      return !OnlyAnnotationsFrom(a.end);
    case Kind::kPageBreak:
      m_pendingBreak = true;
      CloseCentred(leading ? m_count : m_count + 1);
      return !leading && !OnlyAnnotationsFrom(a.end);
    case Kind::kPicture:
      // A picture on a line of its own gets a page; one among text is left out.
      if (leading && OnlyAnnotationsFrom(a.end)) {
        m_picture = true;
        m_pendingBreak = true;
      }
      return false;
    case Kind::kCentrePage:
      if (m_centredFrom < 0) m_centredFrom = m_count;
      return false;
    case Kind::kHeading:
      if (m_data) AddBackwardHeading(a);
      return false;
    case Kind::kHeadingStart:
      if (m_openHeading) CloseHeading(a.begin);
      m_openHeading = Heading{a.level, m_count, a.end, a.end, {}, a.window};
      return false;
    case Kind::kHeadingEnd:
      if (m_openHeading) CloseHeading(a.begin);
      return false;
    case Kind::kStyle:
    case Kind::kStyleStart:
    case Kind::kStyleEnd:
      if (a.style == kSplitNote)
        ApplyNote(a);
      else
        ApplyStyle(a);
      return false;
  }
  return false;
}

void Pass::CloseCentred(const int end) {
  if (m_centredFrom >= 0 && end > m_centredFrom && m_data)
    m_data->centred.push_back({m_centredFrom, end});
  m_centredFrom = -1;
}

void Pass::CloseHeading(const int end) {
  Heading h = *m_openHeading;
  m_openHeading.reset();
  if (!m_data) return;
  h.end = std::max(end, h.begin);
  h.text = DrawnText(m_text + h.begin, std::min(h.end - h.begin, kMaxHeadingSource), true);
  m_data->headings.push_back(std::move(h));
}

// 「X」は中見出し: X is the text just before, on the same line, readings and annotations
// skipped. When it is not there, the heading is the source line up to the annotation.
void Pass::AddBackwardHeading(const Annotation& a) {
  const int limit = m_sourceStarts.empty() ? m_lineBegin : m_sourceStarts.front();
  const int found = FindBackward(a, limit);
  const int begin = found >= 0 ? found : limit;
  const auto after = std::upper_bound(m_sourceStarts.begin(), m_sourceStarts.end(), begin);
  const int line = m_sourceFirstLine + std::max(0, int(after - m_sourceStarts.begin()) - 1);
  const auto level = static_cast<unsigned char>(a.level);
  for (int k = line; k < m_count; ++k) m_data->lines[k].heading = level;
  m_info.heading = level;
  m_data->headings.push_back(
      Heading{a.level, line, begin, a.begin, DrawnText(m_text + begin, a.begin - begin, true),
              a.window});
}

void Pass::ApplyStyle(const Annotation& a) {
  int& from = m_styleFrom[a.style + (a.side == Side::kLeft ? kStyleCount : 0)];
  int begin = -1;
  if (a.kind == Kind::kStyle) {
    const int limit = m_sourceStarts.empty() ? m_lineBegin : m_sourceStarts.front();
    begin = FindBackward(a, limit);  // a reference not found marks nothing
  } else if (a.kind == Kind::kStyleStart) {
    // A second start goes on from the first; an end without a start ends nothing.
    if (from < 0) {
      from = a.end;
      if (IsSize(a.style)) m_openSteps[a.style - kLarger] = a.steps;
    }
    return;
  } else {
    begin = from;
    from = -1;
  }
  if (begin < 0) return;
  if (a.style == kUpright && !SetUpright(begin, a.begin)) return;
  const int steps =
      a.kind == Kind::kStyle ? a.steps : IsSize(a.style) ? m_openSteps[a.style - kLarger] : 0;
  if (m_data)
    m_data->styled.push_back({begin, a.begin, a.style, a.side, static_cast<signed char>(steps)});
}

// A 割り注 runs from its start to its end, or to the end of its source line when it is not
// closed there.
void Pass::ApplyNote(const Annotation& a) {
  if (a.kind == Kind::kStyleStart) {
    if (m_note) {
      ++m_note->inner;
      return;
    }
    const int lineEnd = LineEndFrom(m_text, a.end, m_length);
    m_note = OpenNote{a.end, lineEnd < 0 ? m_length - 1 : lineEnd, 0};
    m_notePartLine = -1;
    return;
  }
  if (!m_note) return;
  if (m_note->inner > 0) {
    --m_note->inner;
    return;
  }
  CloseNote(a.begin);
}

void Pass::CloseNote(const int end) {
  if (m_data && end > m_note->from) m_data->styled.push_back({m_note->from, end, kSplitNote});
  m_note.reset();
}

// The room a note character of `width`, `steps` sizes from the note's, adds to its display
// line: the note's part on each display line is split in two halves of its own.
int Pass::NoteWidth(const int width, const int steps) {
  if (width == 0) return 0;  // the second half of a surrogate pair
  if (m_notePartLine != m_count) {
    m_notePart.Clear();
    m_notePartLine = m_count;
  }
  return m_notePart.Add(width, steps);
}

// True when text[i] is a note character that still fits on the full display line: half a cell
// holds two of them.
bool Pass::NoteHolds(const int i) const {
  const char16_t ch = m_text[i];
  if (!m_note || i >= m_note->lineEnd || m_notePartLine != m_count || ch == u'\r' ||
      ch == notation::kAozoraReadingOpen || ch == notation::kAozoraReadingClose ||
      ch == notation::kAozoraBar || StartsAnnotation(m_text, i))
    return false;
  return m_w + m_notePart.Peek(charclass::Width(ch), StepsAt(i)) <= m_capacity;
}

bool LargerHeadings(int fontSize, const int (&sizes)[2]) {
  return fontSize > 0 && (sizes[0] > fontSize || sizes[1] > fontSize);
}

// A backward heading's text comes before its annotation: it is found first, so that its
// characters are counted at the heading's size.
void Pass::FindLineHeadings(const int from) {
  m_lineHeadings.clear();
  m_lineSizes.clear();
  const bool headings = LargerHeadings(m_fontSize, m_headingSize);
  for (int k = from; k < m_length && !EndsLine(m_text, k);) {
    const std::optional<Annotation> a =
        StartsAnnotation(m_text, k) ? m_headingScanner.At(m_text, k, m_length) : std::nullopt;
    if (!a) {
      ++k;
      continue;
    }
    if (a->kind == Kind::kHeading && headings) {
      const int found = FindBackward(*a, from);
      m_lineHeadings.push_back({found >= 0 ? found : from, a->begin, a->level});
    }
    if (a->kind == Kind::kStyle && IsSize(a->style)) {
      // A reference not found sizes nothing, as it marks nothing.
      if (const int found = FindBackward(*a, from); found >= 0)
        m_lineSizes.push_back({found, a->begin, a->steps});
    }
    k = a->end;
  }
}

// The room text[k], `width` wide at the body size, takes: heading text of a larger size is
// counted at that size, rounded up over the display line's heading text.
int Pass::HeadingWidth(const int k, const int width) {
  if (width == 0 || m_text[k] == u'\n' || m_text[k] == u'\r') return width;
  const int size = SizeAt(k);
  const int base = SizeBase();
  if (size == base) return width;
  if (size > m_largest) m_largest = size;
  if (m_headingLine != m_count) {
    m_headingDoubled = 0;
    m_headingLine = m_count;
  }
  const int before = (m_headingDoubled + base - 1) / base;
  m_headingDoubled += size * width;
  return (m_headingDoubled + base - 1) / base - before;
}

// Whether sized text may stand on the line being laid out: its characters are counted one by
// one.
bool Pass::SizesOnLine() const {
  return !m_lineSizes.empty() || m_styleFrom[kLarger] >= 0 || m_styleFrom[kSmaller] >= 0;
}

// The size text[k] is counted at, against SizeBase(): a larger heading's, else its sized
// text's, else the body's.
int Pass::SizeAt(const int k) const {
  const int base = SizeBase();
  if (LargerHeadings(m_fontSize, m_headingSize)) {
    const int level = HeadingLevelOf(k);
    const int size = level == 1 || level == 2 ? m_headingSize[level - 1] : 0;
    if (size > m_fontSize) return size;
  }
  const int steps = StepsAt(k);
  return steps == 0 ? base : StepSize(base, steps);
}

// The N段階大きな/小さな文字 steps text[k] is in.
int Pass::StepsAt(const int k) const {
  int steps = 0;
  for (int s = kLarger; s <= kSmaller; ++s)
    if (m_styleFrom[s] >= 0 && k >= m_styleFrom[s]) steps += m_openSteps[s - kLarger];
  for (const LineSize& z : m_lineSizes)
    if (k >= z.begin && k < z.end) steps += z.steps;
  return steps;
}

int Pass::HeadingLevelOf(const int k) const {
  int level = m_openHeading ? m_openHeading->level : 0;
  for (const LineHeading& h : m_lineHeadings)
    if (k >= h.begin && k < h.end) level = h.level;
  return level;
}

// How much more than a full-width cell text[i], the next character, takes when it is heading
// text of a larger size: the full-line test leaves it that much more room.
int Pass::HeadingOverhang(const int i) const {
  if ((!LargerHeadings(m_fontSize, m_headingSize) && !SizesOnLine()) || i >= m_length) return 0;
  const char16_t ch = m_text[i];
  if (ch == u'\n' || ch == u'\r' || ch == notation::kAozoraReadingOpen ||
      StartsAnnotation(m_text, i))
    return 0;
  // A note's sized text is counted in the note's room.
  if (m_note && i < m_note->lineEnd) return 0;
  const int size = SizeAt(i);
  const int base = SizeBase();
  if (size <= base) return 0;
  const int doubled = m_headingLine == m_count ? m_headingDoubled : 0;
  const int grows = (doubled + size * charclass::Width(ch) + base - 1) / base -
                    (doubled + base - 1) / base;
  return std::max(0, grows - 2);
}

// 縦中横 of text[begin .. end-1], just counted on this display line: in vertical writing it
// takes one cell. False, and the text stays as written, when it is not all on this line or too
// long to stand in a cell.
bool Pass::SetUpright(const int begin, const int end) {
  if (begin < m_lineBegin) return false;
  const std::u16string drawn = DrawnText(m_text + begin, end - begin, true);
  if (drawn.empty() || int(drawn.size()) > kMaxUpright) return false;
  if (std::any_of(drawn.begin(), drawn.end(),
                  [](char16_t c) { return charclass::IsLowSurrogate(c); }))
    return false;
  if (!m_vertical) return true;
  int width = 0;
  for (const char16_t c : drawn) width += charclass::Width(c);
  m_w -= width - 2;
  m_ink -= width - 2;
  return true;
}

// With the automatic 縦中横, a run of exactly two half-width digits of body text (never a
// reading's) from text[k] is upright: taken at once, as one cell, so that no line splits it.
bool Pass::TakeDigitPair(const int k) {
  if (!m_autoUpright || !StartsDigitPair(m_text, k)) return false;
  // A pair in a ruby base moved to the next line is taken again there.
  if (m_data && (m_data->uprightDigits.empty() || m_data->uprightDigits.back() < k))
    m_data->uprightDigits.push_back(k);
  return true;
}

// Where the full display line that would end before text[i] ends instead: before the ruby base
// that text[i] is in, when that base starts on the line; else at i. The characters of the base
// are counted again on the next line, so a base that holds markup with effects (anything but
// notes with nothing to lay out), a 割り注 or an accent block stays where it is, as does an end-aligned line, whose
// indent comes from what it holds.
int Pass::KeptBaseStart(const int i) {
  if (m_note || m_accentClose >= 0 || m_n < 2 || (m_info.flags & LineInfo::kEndAligned)) return i;
  // A base with nothing drawn before it on the line is longer than the line: it is divided.
  if (m_inkBegin < 0) return i;
  const int reach = 2 * m_n + 8;
  // A ｜ just before the first drawn character starts the line's text too.
  int from = m_inkBegin;
  if (from > m_lineBegin && m_text[from - 1] == notation::kAozoraBar) --from;
  const int start = RubyBaseStartHolding(m_text, from, i, reach);
  if (start < 0) return i;
  // A base longer than a line is divided where the line ends, its reading shared by its parts.
  if (BaseWidth(m_text, RubyBaseAround(m_text, from, i, reach)) > m_capacity) return i;
  for (int k = start; k < i; ++k) {
    if (m_text[k] == kAccentOpen) return i;
    if (!StartsAnnotation(m_text, k)) continue;
    const std::optional<Annotation> a = Scan(m_text, k, m_length);
    if (a && a->kind != Kind::kHidden && a->kind != Kind::kSideText) return i;
    if (a) k = a->end - 1;
  }
  return start;
}

// Where the quoted text of a backward reference starts, text[limit ..] searched back from the
// annotation, or -1 when it is not there.
int Pass::FindBackward(const Annotation& a, const int limit) const {
  const std::u16string target = DrawnText(m_text + a.quoteBegin, a.quoteEnd - a.quoteBegin, false);
  int j = a.begin;
  std::size_t t = target.size();
  // Readings and annotations inside the heading are searched for only this far back.
  const int stop = std::max(limit, a.begin - kMaxHeadingSource);
  while (t > 0 && j > limit) {
    const char16_t c = m_text[j - 1];
    if (c == u'》') {
      int m = j - 1;
      while (m > stop && m_text[m] != u'《') --m;
      if (m_text[m] != u'《') break;
      j = m;
    } else if (c == u'｜') {
      --j;
    } else if (c == kClose) {
      int m = j - 2;
      for (; m >= stop; --m) {
        if (!StartsAnnotation(m_text, m)) continue;
        const std::optional<Annotation> inner = Scan(m_text, m, j);
        if (inner && inner->end == j) break;
      }
      if (m < stop) break;
      j = m;
    } else if (c == target[t - 1]) {
      --j;
      --t;
    } else {
      break;
    }
  }
  return t == 0 ? j : -1;
}

}  // namespace

int CentredLinesFrom(const LineData& data, const int line, const int limit) {
  const auto after = std::upper_bound(data.centred.begin(), data.centred.end(), line,
                                      [](int n, const Range& r) { return n < r.begin; });
  if (after == data.centred.begin()) return 0;
  const Range& r = *std::prev(after);
  return line < r.end ? std::min(r.end - line, std::max(limit, 0)) : 0;
}

int RunPass(const char16_t* text, const int length, const linelayout::Rules& rules,
            linelayout::LineStarts* lineStart, LineData* data) {
  return Pass(text, length, rules, lineStart, data).Run();
}

}  // namespace aozora
