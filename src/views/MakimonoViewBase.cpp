#include "views/MakimonoViewBase.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "document/DocSettingsStore.h"
#include "document/MakimonoDoc.h"
#include "document/SettingsStore.h"
#include "layout/AozoraNotation.h"
#include "layout/HeadingSize.h"
#include "layout/LineLayout.h"
#include "layout/Notation.h"
#include "layout/TextFind.h"
#include "platform/Host.h"
#include "platform/Memory.h"
#include "platform/Registry.h"

namespace {
constexpr std::u16string_view kUnreadableColoursText =
    u"文字色と背景色が近すぎて読めないため、白地に黒で表示します。色は「Tanzaku設定」で変更できま"
    u"す";
constexpr int kSpareLineEntries = 10;
constexpr int kVerticalGlyphTableSearched = 54;
constexpr UINT kRepeatTimer = 1;
constexpr UINT kRepeatPeriodMs = 300;
constexpr UINT kIdleSaveTimer = 2;
constexpr UINT kIdleSaveMs = 1000;
// While the rest of a book is laid out in the background, the message loop looks in this often.
constexpr UINT kLayoutTimer = 3;
constexpr UINT kLayoutPollMs = 4;
// Below this many characters the whole layout takes less than the thread would save.
constexpr int kBackgroundFrom = 1 << 14;
// The last display lines of a part laid out first: the text after the cut might still join or
// move them, so they are never shown from it.
constexpr int kUnsettledLines = 2;

// The pages the part laid out first is meant to hold, so that the first steps need not wait
// for the whole table.
constexpr int kPagesLaidOutFirst = 6;
// A part read for the page reaches this far past the characters the page may need, to hold the
// line end after them.
constexpr int kPartLookahead = 1 << 14;
// "title　author" from the head of an Aozora book; empty when it has no head.
std::u16string BookTitle(const char16_t* text, int length) {
  const aozora::Head head = aozora::ReadHead(text, length);
  if (head.title.empty() || head.author.empty()) return head.title;
  return head.title + u"　" + head.author;
}

}  // namespace

CMakimonoViewBase::CMakimonoViewBase() = default;
CMakimonoViewBase::~CMakimonoViewBase() = default;

CMakimonoDoc* CMakimonoViewBase::GetDocument() const {
  return dynamic_cast<CMakimonoDoc*>(CView::GetDocument());
}

int CMakimonoViewBase::DrawLine(platform::CDC*, int, int, int) { return 0; }

void CMakimonoViewBase::RecomputeGeometry() {
  const DisplaySettings display = GetDisplaySettings();
  m_geometry = layout::ComputeGeometry(
      m_nLayout, m_geometry.cxClient, m_geometry.cyClient, m_nFontSize, m_nPitchFontSize,
      m_nLineSpacing, m_nKinsokuArea,
      {DeviceSize(display.nPageMargin), display.nMaxLineChars, display.bTwoPageSpread,
       display.bProgressLine ? DeviceSize(kProgressLineThickness) : 0});
}

CMakimonoViewBase::DipSizes CMakimonoViewBase::GetDipSizes() const {
  return m_sizes.Of(*this, m_nPitchFontSize);
}

DocSettings CMakimonoViewBase::DipSettings() const {
  DocSettings settings = *this;
  const DipSizes dip = GetDipSizes();
  settings.m_nFontSize = dip.fontSize;
  settings.m_nRubySize = dip.rubySize;
  settings.m_nLineSpacing = dip.lineSpacing;
  settings.m_nRubyGap = dip.rubyGap;
  return settings;
}

void CMakimonoViewBase::SetDipSettings(const DocSettings& settings) {
  static_cast<DocSettings&>(*this) = settings;
  m_sizes.Take(settings);
  TakeDeviceRatio();
}

void CMakimonoViewBase::TakeDeviceRatio() {
  m_sizes.TakeRatio(platform::CurrentHost().DevicePixelRatio(), *this, m_nPitchFontSize);
}

void CMakimonoViewBase::Relayout() { LayOutAgain(false); }

void CMakimonoViewBase::LayOutAgain(bool keepSameTable) {
  RecomputeGeometry();
  CreateFonts();
  // The table being made serves a size that leaves its rules as they were: the lines laid out
  // first while they hold the page, else the whole table once it is done.
  bool keepTable = false;
  if (m_pBackgroundLayout && m_pBackgroundLayout->Rules() != LayoutRules()) {
    m_pBackgroundLayout.reset();
    KillTimer(kLayoutTimer);
  } else if (m_pBackgroundLayout) {
    if (!HoldsPagesAt(m_nTopLine)) FinishLayout();
    keepTable = true;
  }
  const CMakimonoDoc* doc = GetDocument();
  const bool sameTable =
      keepSameTable && m_tableSource && doc &&
      *m_tableSource == TableSource{doc->m_pText.get(), doc->m_nTextLength, LayoutRules()};
  if (m_pLineStart && !keepTable) {
    const bool lineOnly = m_place.LineOnlyAt(m_nTopLine);
    const int line = m_nTopLine;
    const int place = PlaceIndex();
    const int index = place >= 0 ? place : m_pLineStart[std::clamp(line, 0, m_nLineCount)];
    if (!sameTable) m_nLineCount = 0;
    if (sameTable || LayoutLines()) {
      if (lineOnly) {
        m_nTopLine = std::clamp(line, 0, std::max(m_nLineCount - 1, 0));
        if (HasPageSize()) {
          Anchor(m_pLineStart[m_nTopLine]);
        } else {
          m_place.AnchorLineOnly(m_nTopLine);
        }
      } else {
        m_nTopLine = LineHolding(index);
        Anchor(index);
      }
    }
  }
  RenderPage();
  Invalidate(FALSE);
  RenderNextPage();
  NoteChange();
}

int CMakimonoViewBase::LineHolding(int k) const {
  return layout::LineHolding(m_pLineStart.get(), m_nLineCount, k);
}

bool CMakimonoViewBase::HasPageSize() const {
  return m_geometry.charsPerLine > 0 && m_geometry.linesPerPage > 0;
}

void CMakimonoViewBase::Anchor(int index) { m_place.Anchor(index, m_nTopLine); }

void CMakimonoViewBase::AnchorAtTopLine() {
  if (m_pLineStart && m_nTopLine >= 0 && m_nTopLine < m_nLineCount)
    Anchor(m_pLineStart[m_nTopLine]);
}

int CMakimonoViewBase::PlaceIndex() const {
  // A top line past the last one holds no character: only its number can be kept.
  if (!m_pLineStart || m_nTopLine < 0 || m_nTopLine >= m_nLineCount) return -1;
  return m_place.IndexAt(m_nTopLine, m_pLineStart[m_nTopLine]);
}

linelayout::Rules CMakimonoViewBase::LayoutRules() const {
  linelayout::Rules rules{m_nDocType, m_geometry.charsPerLine, m_nKinsokuArea,
                          linelayout::kMaxHanging, m_geometry.Row().vertical};
  rules.bAutoTateChuYoko = GetDisplaySettings().bAutoTateChuYoko;
  rules.nFontSize = m_nFontSize;
  rules.nHeadingSize[0] = HeadingSize(1);
  rules.nHeadingSize[1] = HeadingSize(2);
  // Only type 3 sets lines in slots, so that the others keep their table over a new spacing.
  if (m_nDocType == notation::kAozoraAnnotated) {
    rules.nPitch = m_geometry.pitch;
    rules.nRubyRoom = m_nRubyGap + m_nRubySize;
  }
  return rules;
}

const std::array<platform::CFont, 4>& CMakimonoViewBase::HeadingFonts(int level) const {
  const bool large = (level == 1 || level == 2) && HeadingSize(level) > m_nFontSize;
  return large ? m_fontLargeHeading[level - 1] : m_fontHeading;
}

int CMakimonoViewBase::HeadingSize(int level) const {
  return aozora::HeadingSize(level, m_nFontSize, m_geometry.pitch, m_nRubyGap + m_nRubySize);
}

int CMakimonoViewBase::CountLines() {
  m_nLineCount = 0;
  CMakimonoDoc* doc = GetDocument();
  if (!doc || !doc->TakeWholeText() || !doc->m_pText || doc->m_nTextLength <= 0) return 0;
  m_nLineCount =
      linelayout::RunPass(doc->m_pText.get(), doc->m_nTextLength, LayoutRules(), nullptr);
  return m_nLineCount;
}

BOOL CMakimonoViewBase::LayoutLines() {
  m_pLineStart.reset();
  m_tableSource.reset();
  CMakimonoDoc* doc = GetDocument();
  if (doc && !doc->TakeWholeText()) return FALSE;  // the file is gone, and said so
  if (!doc || !doc->m_pText || doc->m_nTextLength <= 0) {
    DropForWantOfMemory();
    return FALSE;
  }
  const linelayout::Rules rules = LayoutRules();
  LineTable table =
      LayOutLineTable(doc->m_pText.get(), doc->m_nTextLength, rules, kSpareLineEntries);
  if (!table.lineStart) {
    DropForWantOfMemory();
    return FALSE;
  }
  TakeTable(std::move(table));
  m_pLineStart[m_nLineCount] = doc->m_nTextLength - 1;
  m_tableSource = TableSource{doc->m_pText.get(), doc->m_nTextLength, rules};
  return TRUE;
}

void CMakimonoViewBase::NoteAozoraExtras(bool annotated) {
  const CMakimonoDoc* doc = GetDocument();
  m_strBookTitle =
      annotated && doc && doc->m_pText ? BookTitle(doc->m_pText.get(), doc->m_nTextLength) : u"";
  m_breakLines.clear();
  for (int i = 0; i < static_cast<int>(m_aozora.lines.size()); ++i)
    if (m_aozora.lines[i].flags & aozora::LineInfo::kPageBreakBefore) m_breakLines.push_back(i);
}

void CMakimonoViewBase::DropForWantOfMemory() {
  platform::AfxMessageBox(u"メモリが不足しています");
  if (CMakimonoDoc* doc = GetDocument()) {
    doc->m_nTextLength = 0;
    doc->m_strFilePath.clear();
  }
  ReleaseLineTable();
}

void CMakimonoViewBase::TakeTable(LineTable table) {
  const bool annotated = m_nDocType == notation::kAozoraAnnotated;
  static std::atomic<std::uint64_t> editions{0};
  m_pLineStart = std::move(table.lineStart);
  m_nLineCount = table.count;
  m_nTableEdition = ++editions;
  m_aozora = annotated ? std::move(table.aozora) : aozora::LineData{};
  if (m_aozora.lines.size() > static_cast<std::size_t>(m_nLineCount))
    m_aozora.lines.resize(static_cast<std::size_t>(m_nLineCount));
  NoteAozoraExtras(annotated);
}

bool CMakimonoViewBase::HoldsPagesAt(int top) const { return HoldsPagesAt(top, m_nLineCount); }

bool CMakimonoViewBase::HoldsPagesAt(int top, int lineCount) const {
  // In 64 bits: a stored top line can be anything up to INT_MAX.
  const std::int64_t needed =
      std::int64_t{top} + 2 * std::int64_t{m_geometry.linesPerPage} + kUnsettledLines;
  return top >= 0 && lineCount >= needed;
}

bool CMakimonoViewBase::LayOutShownPart(int place) {
  CMakimonoDoc* doc = GetDocument();
  if (!doc || !doc->m_pText || !HasPageSize()) return false;
  // A book read in parts is measured by the most its whole text can be.
  int whole = doc->WholeLengthBound();
  if (whole < kBackgroundFrom) return false;
  const linelayout::Rules rules = LayoutRules();
  // The legend lays out as nothing only when the part holds the whole of it.
  std::int64_t reach = 0;
  if (m_nDocType == notation::kAozoraAnnotated) {
    if (!doc->GrowPartToLines(CMakimonoDoc::kLegendScanLines)) return false;
    if (const auto legend = aozora::FindLegend(doc->m_pText.get(), doc->m_nTextLength))
      reach = legend->end;
  }
  // A display line holds at most two characters a cell, its hanging ones and a line end.
  const std::int64_t lineChars = 2 * m_geometry.charsPerLine + linelayout::kMaxHanging + 2;
  // In 64 bits, as a stored top line may be near INT_MAX; a reach of nothing would double for
  // ever.
  const std::int64_t lines = std::int64_t{place >= 0 ? 0 : std::max(m_nTopLine, 0)} +
                             kPagesLaidOutFirst * std::int64_t{m_geometry.linesPerPage} +
                             2 * kUnsettledLines;
  reach = std::max({reach, std::max(place, 0) + lines * lineChars, std::int64_t{1}});
  // Each try that falls short takes twice the text; past half of it the whole is laid out.
  for (; reach < whole / 2; reach *= 2) {
    // A part read so far must hold a line end after the reach, besides the one appended to it.
    int cut = 0;
    for (int want = static_cast<int>(reach + kPartLookahead);; want *= 2) {
      if (doc->TextPartial() && !doc->GrowPart(want)) return false;
      const char16_t* text = doc->m_pText.get();
      const int length = doc->m_nTextLength;
      const char16_t* lineEnd =
          std::find(text + std::min<std::int64_t>(reach, length), text + length, u'\n');
      cut = static_cast<int>(lineEnd - text) + 1;
      if (cut < length || !doc->TextPartial()) break;
    }
    const char16_t* text = doc->m_pText.get();
    const int length = doc->m_nTextLength;
    whole = doc->WholeLengthBound();
    if (cut > whole / 2 || cut >= length) return false;
    LineTable part = LayOutLineTable(text, cut, rules, kSpareLineEntries);
    if (!part.lineStart) return false;  // the whole layout says what memory lacks
    const int kept = part.count - kUnsettledLines;
    if (kept <= 0) continue;
    const int* starts = part.lineStart.get();
    int top = m_nTopLine;
    if (place >= 0) {
      // The place must lie on a line laid out, before the end mark.
      const int* later = std::upper_bound(starts, starts + kept + 1, place);
      top = later == starts + kept + 1 ? -1 : static_cast<int>(later - starts) - 1;
    }
    if (!HoldsPagesAt(top, kept)) continue;
    part.count = kept;  // its end mark, the start of the next line, stays
    TakeTable(std::move(part));
    // A book read in parts has its rest read and decoded on the thread, before its layout,
    // from when the page is shown.
    m_pBackgroundLayout =
        doc->TextPartial()
            ? std::make_unique<BackgroundLayout>(doc->RestJob(), rules, kSpareLineEntries, true)
            : std::make_unique<BackgroundLayout>(text, length, rules, kSpareLineEntries);
    SetTimer(kLayoutTimer, kLayoutPollMs);
    return true;
  }
  return false;
}

void CMakimonoViewBase::FinishLayout() {
  if (!m_pBackgroundLayout) return;
  KillTimer(kLayoutTimer);
  LineTable table = m_pBackgroundLayout->Take();
  const linelayout::Rules rules = m_pBackgroundLayout->Rules();
  m_pBackgroundLayout.reset();
  CMakimonoDoc* doc = GetDocument();
  // The rest of a book read in parts that could not be read leaves it empty, as a load would.
  const bool whole = !doc || doc->TakeWholeText();
  if (!whole) {
    RenderPage();
    Invalidate(TRUE);
    RenderNextPage();
    return;
  }
  if (!table.lineStart || !doc) {
    DropForWantOfMemory();
    RenderPage();
    Invalidate(TRUE);
    RenderNextPage();
    return;
  }
  // The lines shown so far keep their numbers: the top line and the place stay as they are.
  TakeTable(std::move(table));
  m_pLineStart[m_nLineCount] = doc->m_nTextLength - 1;
  m_tableSource = TableSource{doc->m_pText.get(), doc->m_nTextLength, rules};
  UpdatePositionDisplay();
}

std::u16string CMakimonoViewBase::DisplayTitle() const {
  return m_strBookTitle.empty() ? m_strTitle : m_strBookTitle;
}

void CMakimonoViewBase::ReleaseLineTable() {
  m_pBackgroundLayout.reset();
  KillTimer(kLayoutTimer);
  m_strBookTitle.clear();
  m_pLineStart.reset();
  m_tableSource.reset();
  m_aozora = aozora::LineData{};
  m_breakLines.clear();
  m_nLineCount = 0;
  m_nTopLine = 0;
  m_place.Forget();
}

int CMakimonoViewBase::GetTopTextLine() const {
  const CMakimonoDoc* doc = GetDocument();
  if (!m_pLineStart || !doc || !doc->m_pText) return 0;
  const int end =
      std::min(m_pLineStart[std::clamp(m_nTopLine, 0, m_nLineCount)], doc->m_nTextLength);
  if (end <= 0) return 0;
  return static_cast<int>(std::count(doc->m_pText.get(), doc->m_pText.get() + end, u'\n'));
}

BOOL CMakimonoViewBase::LoadDocSettings(std::u16string strName) {
  const auto stored = ReadDocSettings(strName);
  if (!stored) return FALSE;
  ApplyDocSettings(*stored);
  return TRUE;
}

void CMakimonoViewBase::ApplyDocSettings(const DocSettings& settings) {
  SetDipSettings(settings);
  RecomputeGeometry();
  CreateFonts();
}

void CMakimonoViewBase::TakeDefaultSettings() {
  if (!TakeStoredSettings(std::u16string(settings::kDefaultValName)))
    ApplyDocSettings(FirstRunDocSettings());
}

bool CMakimonoViewBase::RecogniseNotation(const char16_t* text, int length) {
  if (m_nDocType != notation::kAozoraAnnotated && aozora::IsAozoraBunkoText(text, length))
    m_nDocType = notation::kAozoraAnnotated;
  return m_nDocType == notation::kAozoraAnnotated;
}

BOOL CMakimonoViewBase::TakeStoredSettings(const std::u16string& name) {
  m_record.Opening(name);
  if (!LoadDocSettings(name)) return FALSE;
  // "DefaultVal" lends its settings to another document: its place is not that document's.
  if (name == settings::kDefaultValName) m_nPlaceIndex = m_nPlaceCheck = -1;
  return TRUE;
}

int CMakimonoViewBase::LayOutText() {
  m_tableSource.reset();  // a text newly read, though it may stand where the last one stood
  m_pBackgroundLayout.reset();
  CMakimonoDoc* doc = GetDocument();
  // An older record's check is the text length, which needs the whole text.
  if (doc && m_nPlaceIndex >= 0 && m_nPlaceCheck >= 0 && !doc->TakeWholeText()) return 0;
  // The check says the text is the one the place was taken in; else the display line applies.
  const bool checkHolds = doc && m_nPlaceIndex >= 0 && doc->PlaceCheckHolds(m_nPlaceCheck);
  const bool shownFirst = LayOutShownPart(checkHolds ? m_nPlaceIndex : -1);
  if (!shownFirst && doc && !doc->m_pText) return 0;  // the file could not be read, as it said
  if (!shownFirst && !LayoutLines()) return m_nLineCount;
  // A part laid out first holds the place; the whole text may end before it.
  const bool placeHolds = checkHolds && (shownFirst || m_nPlaceIndex < doc->m_nTextLength);
  if (placeHolds) {
    m_nTopLine = LineHolding(m_nPlaceIndex);
    Anchor(m_nPlaceIndex);
  } else if (HasPageSize()) {
    Anchor(m_pLineStart[std::clamp(m_nTopLine, 0, m_nLineCount)]);
  } else {
    m_place.AnchorLineOnly(m_nTopLine);
  }
  m_nPlaceIndex = m_nPlaceCheck = -1;
  return m_nLineCount;
}

void CMakimonoViewBase::ShowText(const std::u16string& title) {
  RenderPage();
  Invalidate(TRUE);
  RenderNextPage();
  if (m_pBackgroundLayout) m_pBackgroundLayout->Start();
  m_strTitle = title;
  UpdatePositionDisplay();
  NoteChange();
}

DocSettings CMakimonoViewBase::StoredSettings() const {
  const CMakimonoDoc* doc = GetDocument();
  DocSettings stored = DipSettings();
  stored.m_nPlaceIndex = PlaceIndex();
  stored.m_nPlaceCheck = stored.m_nPlaceIndex >= 0 && doc ? doc->PlaceCheck() : -1;
  if (stored.m_nPlaceCheck == -1) stored.m_nPlaceIndex = -1;
  return stored;
}

void CMakimonoViewBase::SaveDocSettings(std::u16string strName) {
  const CMakimonoDoc* doc = GetDocument();
  const DocSettings stored = StoredSettings();
  m_record.Store(strName, stored, doc ? doc->m_strFilePath : std::u16string());
}

void CMakimonoViewBase::SaveChangedSettings() {
  KillTimer(kIdleSaveTimer);
  const CMakimonoDoc* doc = GetDocument();
  const bool changed = doc && !doc->m_strFilePath.empty() &&
                       m_record.WouldChange(doc->m_strFilePath, StoredSettings());
  // A store that fails says so once on standard error; the reading goes on.
  if (changed) SaveDocSettings(doc->m_strFilePath);
  // While another program locks the store the changes wait in memory: each idle second tries
  // them again, without waiting, so that they are in the file soon after the lock goes.
  if (!platform::Registry::WriteKept()) SetTimer(kIdleSaveTimer, kIdleSaveMs);
}

void CMakimonoViewBase::NoteChange() {
  const CMakimonoDoc* doc = GetDocument();
  if (doc && !doc->m_strFilePath.empty()) SetTimer(kIdleSaveTimer, kIdleSaveMs);
}

int CMakimonoViewBase::OnCreate() {
  if (CView::OnCreate() == -1) return -1;
  if (!m_pDisplayOwner) settings::ReadAppSettingsAtStart(m_ownDisplaySettings);
  LoadDocSettings(std::u16string(settings::kDefaultValName));
  m_nSpecialCharCount = kVerticalGlyphTableSearched;
  WarnOfUnreadableColours();
  return 0;
}

void CMakimonoViewBase::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (m_bSkipNextSize) {
    m_bSkipNextSize = FALSE;
    return;
  }
  m_geometry.cxClient = cx;
  m_geometry.cyClient = cy;
  // A size can come from a move to a screen of another density.
  TakeDeviceRatio();
  CreateBackBuffer();
  // A size that leaves the line capacity as it was (a horizontal page made taller, say) leaves
  // the table too.
  LayOutAgain(true);
  ReopenResumeFile();
}

bool CMakimonoViewBase::LaidOutFor(int cx, int cy) const {
  return ClientWidth() == cx && ClientHeight() == cy && m_geometry.cxClient == cx &&
         m_geometry.cyClient == cy && m_sizes.Ratio() == platform::CurrentHost().DevicePixelRatio();
}

void CMakimonoViewBase::ReopenResumeFile() {
  if (m_bResumeChecked) return;
  m_bResumeChecked = true;
  // A document opened before the first processed size (the command line's) wins.
  if (const CMakimonoDoc* open = GetDocument(); open && !open->m_strFilePath.empty()) return;
  const std::optional<std::u16string> path = views::ResumeFileToOpen();
  CMakimonoDoc* doc = GetDocument();
  if (path && !path->empty() && doc) doc->LoadDocument(*path);
}

void CMakimonoViewBase::OnDestroy() {
  KillTimer(kIdleSaveTimer);
  // The rest of the table is not waited for: the place stored needs only the lines shown, and
  // the window goes with the run. The thread keeps the text it reads until it ends.
  if (CMakimonoDoc* doc = GetDocument();
      doc && m_pBackgroundLayout && !m_pBackgroundLayout->Ready())
    m_pBackgroundLayout->Abandon(doc->DetachText());
  m_pBackgroundLayout.reset();
  KillTimer(kLayoutTimer);
  CView::OnDestroy();
  const CMakimonoDoc* doc = GetDocument();
  SaveDocSettings(doc ? doc->m_strFilePath : std::u16string());
}

DisplaySettings CMakimonoViewBase::GetDisplaySettings() const {
  return DisplaySettingsOf(m_pDisplayOwner ? *m_pDisplayOwner : m_ownDisplaySettings);
}

void CMakimonoViewBase::WarnOfUnreadableColours() {
  if (m_bColourWarningShown) return;
  if (!HasUnreadableColours(m_pDisplayOwner ? *m_pDisplayOwner : m_ownDisplaySettings)) return;
  m_bColourWarningShown = true;
  platform::AfxMessageBox(kUnreadableColoursText, platform::MB_OK);
}

int CMakimonoViewBase::PageStep() const {
  // Keeping as many lines as the page holds would make a page key do nothing.
  return std::max(m_geometry.linesPerPage - GetDisplaySettings().nOverlap, 1);
}

layout::BookLines CMakimonoViewBase::Book() const {
  const CMakimonoDoc* doc = GetDocument();
  layout::BookLines book;
  if (!doc || !doc->m_pText || !m_pLineStart) return book;
  book.text = doc->m_pText.get();
  book.textLength = doc->m_nTextLength;
  book.lineStart = m_pLineStart.get();
  book.lineCount = m_nLineCount;
  book.aozora = &m_aozora;
  book.docType = m_nDocType;
  book.vertical = m_geometry.Row().vertical;
  return book;
}

int CMakimonoViewBase::LineIndent(int i) const {
  return i >= 0 && i < static_cast<int>(m_aozora.lines.size()) ? m_aozora.lines[i].indent : 0;
}

bool CMakimonoViewBase::BreaksBefore(int i) const {
  return std::binary_search(m_breakLines.begin(), m_breakLines.end(), i);
}

int CMakimonoViewBase::EndPosition() const {
  const int end = m_nLineCount - m_geometry.linesPerPage;
  return m_breakLines.empty() ? end : std::max(end, m_breakLines.back());
}

int CMakimonoViewBase::PageEnd(int top) const {
  const int end = top + std::max(m_geometry.linesPerPage, 0);
  const auto next = std::upper_bound(m_breakLines.begin(), m_breakLines.end(), top);
  return next != m_breakLines.end() && *next < end ? *next : end;
}

bool CMakimonoViewBase::StepDrawsWholePage(int top) const {
  return !m_geometry.StepsScroll() || StepMeetsBreak(top);
}

bool CMakimonoViewBase::StepMeetsBreak(int top) const {
  const auto next = std::upper_bound(m_breakLines.begin(), m_breakLines.end(), top);
  return next != m_breakLines.end() && *next <= top + m_geometry.linesPerPage;
}

int CMakimonoViewBase::SlotsStartAt(int top) const {
  if (top < 0) return top;
  const int count = static_cast<int>(m_aozora.lines.size());
  for (int k = 0; k <= aozora::kMaxSlotsBefore && top + k < count; ++k) {
    const int slots = m_aozora.lines[top + k].slotsBefore;
    if (slots > k) return top + k - slots;
  }
  return top;
}

int CMakimonoViewBase::NextPageTop(int t) const {
  const int L = m_geometry.linesPerPage;
  const auto next = std::upper_bound(m_breakLines.begin(), m_breakLines.end(), t);
  if (next != m_breakLines.end() && *next <= t + L) return *next;
  const int end = EndPosition();
  int top = t + PageStep();
  if (top > end) return std::max(end, 0);
  // A page never starts among a line's blank slots: its larger text would stand past the page.
  const int slots = SlotsStartAt(top);
  if (slots > t) top = slots;
  return top;
}

int CMakimonoViewBase::PrevPageTop(int t) const {
  const int L = m_geometry.linesPerPage;
  const auto at = std::lower_bound(m_breakLines.begin(), m_breakLines.end(), t);
  const int before = at == m_breakLines.begin() ? 0 : *(at - 1);
  if (at != m_breakLines.end() && *at == t) return std::max({t - L, before, 0});
  const int top = std::max({t - PageStep(), before, 0});
  return std::max(SlotsStartAt(top), before);
}

void CMakimonoViewBase::ShowAtTop(int line, int index) {
  m_nTopLine = line;
  if (index >= 0) {
    Anchor(index);
  } else {
    AnchorAtTopLine();
  }
  RenderPage();
  Invalidate(TRUE);
  RenderNextPage();
  NoteChange();
}

int CMakimonoViewBase::JumpToLine(int n) {
  FinishLayout();
  if (n < 0) {
    ShowAtTop(0);
  } else if (n > m_nLineCount) {
    ShowAtTop(std::max(m_nLineCount - m_geometry.linesPerPage, 0));
  } else {
    ShowAtTop(n);
  }
  return 0;
}

int CMakimonoViewBase::Find(const std::u16string& s, int k, bool readings) {
  FinishLayout();
  const CMakimonoDoc* doc = GetDocument();
  const char16_t* text = doc && doc->m_pText ? doc->m_pText.get() : nullptr;
  const int length = text ? doc->m_nTextLength : 0;
  int next = k;
  int found = layout::FindInText(text, length, m_nDocType, s, k, &next);
  // A reading on a line before the text's match is the nearer one; its base is shown.
  if (readings && text) {
    const int before = found < 0 ? m_nLineCount : LineHolding(found);
    if (const int line = layout::LineWithReading(Book(), s, std::max(k, 0), before); line >= 0) {
      found = m_pLineStart[line];
      next = m_pLineStart[line + 1];
    }
  }
  if (found < 0) {
    platform::AfxMessageBox(u"検索対象が見つかりません");
    return k;
  }
  const int* begin = m_pLineStart.get();
  const int* at = begin ? std::lower_bound(begin, begin + m_nLineCount, found) : nullptr;
  if (!begin || at == begin + m_nLineCount) {
    ShowAtTop(std::max(m_nLineCount - 1, 0));
  } else {
    const int j = static_cast<int>(at - begin);
    ShowAtTop(j > 0 ? j - 1 : 0);
  }
  return next;
}

std::optional<Bookmark> CMakimonoViewBase::BookmarkHere() {
  FinishLayout();  // a bookmark keeps the whole text's length
  const CMakimonoDoc* doc = GetDocument();
  if (!doc || !doc->m_pText || !m_pLineStart || m_nLineCount <= 0) return std::nullopt;
  const int place = PlaceIndex();
  // A top line past the last one marks the last line.
  const int index = place >= 0 ? place : m_pLineStart[m_nLineCount - 1];
  return Bookmark{index, doc->m_nTextLength};
}

void CMakimonoViewBase::ShowIndex(int index) {
  FinishLayout();
  if (!m_pLineStart || m_nLineCount <= 0) return;
  const int last = m_pLineStart[m_nLineCount - 1];
  index = std::clamp(index, 0, std::max(last, m_pLineStart[m_nLineCount] - 1));
  ShowAtTop(LineHolding(index), index);
}

int CMakimonoViewBase::DisplayLineOf(int index) {
  FinishLayout();
  return m_pLineStart && m_nLineCount > 0 ? LineHolding(index) : 0;
}

void CMakimonoViewBase::Step(layout::Move step) {
  switch (step) {
    case layout::kPageBack: PageBack(); break;
    case layout::kLineBack: LineBack(); break;
    case layout::kLineForward: LineForward(); break;
    case layout::kPageForward: PageForward(); break;
    case layout::kNoMove: break;
  }
}

void CMakimonoViewBase::ReadyForStep() {
  // A step that may leave the lines laid out so far (or meet the book's end) waits for the rest.
  if (!HoldsPagesAt(m_nTopLine + m_geometry.linesPerPage)) FinishLayout();
}

void CMakimonoViewBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  ReadyForStep();
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (nChar == VK_ESCAPE) {
    // Shift: this run's reading is not kept.
    if (!shift) {
      OnDestroy();
    } else {
      KillTimer(kIdleSaveTimer);
      m_record.PutBack();
    }
    platform::CurrentHost().PostQuit(0);
  } else {
    // Keys follow the layout setting at once, before any relayout.
    Step(views::KeyStep(nChar, shift, m_nLayout));
    NoteChange();
  }
  CView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CMakimonoViewBase::OnLButtonDown(UINT nFlags, platform::CPoint point) {
  ReadyForStep();
  SetCapture();
  SetTimer(kRepeatTimer, kRepeatPeriodMs);
  const layout::Move step =
      views::TapStep(point.x, point.y, m_geometry.cxClient, m_geometry.cyClient, m_nLayout);
  Step(step);
  NoteChange();
  m_tap.Press(step);
  CView::OnLButtonDown(nFlags, point);
}

void CMakimonoViewBase::OnLButtonUp(UINT nFlags, platform::CPoint point) {
  m_tap.Release();
  KillTimer(kRepeatTimer);
  ReleaseCapture();
  CView::OnLButtonUp(nFlags, point);
}

void CMakimonoViewBase::OnTimer(UINT nIDEvent) {
  if (nIDEvent == kRepeatTimer && m_tap.Repeated() != layout::kNoMove) {
    ReadyForStep();
    Step(m_tap.Repeated());
    NoteChange();
  }
  if (nIDEvent == kIdleSaveTimer) SaveChangedSettings();
  if (nIDEvent == kLayoutTimer && m_pBackgroundLayout && m_pBackgroundLayout->Ready())
    FinishLayout();
  CView::OnTimer(nIDEvent);
}
