/*
 * Turns the client size and display settings into characters per line and lines per page, then
 * breaks the document's text into a table of line starts and keeps the reader's place in it. A
 * size change stores the client size, rebuilds the back buffer and calls Relayout, which runs
 * LayoutLines once a table exists. LayoutLines makes two passes under the same rules, one to count
 * and one to fill. Settings are loaded on creation and saved on destruction.
 */
#include "layout/MakimonoViewBase.h"

#include <algorithm>

#include "app/SettingsStore.h"
#include "document/DocSettingsStore.h"
#include "document/MakimonoDoc.h"
#include "layout/LineLayout.h"
#include "platform/Host.h"
#include "platform/Memory.h"

namespace {
constexpr int kLineMargin = 5;        // pixels before the first character of a line
// The fill needs one entry more than there are lines, for the end entry LayoutLines adds.
constexpr int kSpareLineEntries = 10;
constexpr int kVerticalGlyphTableSearched = 54;
}  // namespace

CMakimonoViewBase::CMakimonoViewBase() = default;
CMakimonoViewBase::~CMakimonoViewBase() = default;

// Null when no document is attached or it is of another class, so callers test the result.
CMakimonoDoc* CMakimonoViewBase::GetDocument() const {
  return dynamic_cast<CMakimonoDoc*>(CView::GetDocument());
}

int CMakimonoViewBase::DrawLine(platform::CDC*, int, int, int) { return 0; }

void CMakimonoViewBase::DrawTextRun(platform::CDC*, int, int, int, int, BOOL, std::u16string) {}

void CMakimonoViewBase::RecomputeGeometry() {
  const bool alongWidth = m_nLayout == 0 || m_nLayout == 4 || m_nLayout == 5;
  const int lineExtent = alongWidth ? m_cxClient : m_cyClient;
  const int stackExtent = alongWidth ? m_cyClient : m_cxClient;
  // Stored records are checked, so these can only be zero through a broken setting path.
  const int pitch = m_nLineSpacing + m_nPitchFontSize;
  m_nCharsPerLine = m_nFontSize > 0 ? (lineExtent - kLineMargin) / m_nFontSize - m_nKinsokuArea : 0;
  m_nLinesPerPage = pitch > 0 ? stackExtent / pitch : 0;
}

void CMakimonoViewBase::Relayout() {
  CreateFonts();
  RecomputeGeometry();
  if (m_pLineStart) {
    const int top = std::clamp(m_nTopLine, 0, m_nLineCount);
    // Read before LayoutLines frees the table: a line number means nothing under new breaks, but a
    // text index still does.
    const int topStart = m_pLineStart[top];
    m_nLineCount = 0;
    if (LayoutLines()) {
      const int* begin = m_pLineStart.get();
      const int* later = std::upper_bound(begin, begin + m_nLineCount, topStart);
      const int j = static_cast<int>(later - begin);
      if (later == begin + m_nLineCount) {
        m_nTopLine = std::max(m_nLineCount - 1, 0);
      } else {
        m_nTopLine = j == 0 ? 0 : j - 1;
      }
    }
  }
  RenderPage();
  Invalidate(FALSE);
  RenderNextPage();
}

// Both passes must see the same rules, or the fill could write more entries than were counted.
linelayout::Rules CMakimonoViewBase::LayoutRules() const {
  return {m_nDocType, m_nCharsPerLine, m_nKinsokuArea};
}

int CMakimonoViewBase::CountLines() {
  m_nLineCount = 0;
  const CMakimonoDoc* doc = GetDocument();
  if (!doc || !doc->m_pText || doc->m_nTextLength <= 0) return 0;
  // A null table makes this pass count without storing anything.
  m_nLineCount = linelayout::RunPass(doc->m_pText.get(), doc->m_nTextLength, LayoutRules(), nullptr);
  return m_nLineCount;
}

BOOL CMakimonoViewBase::LayoutLines() {
  // The old table goes first, so that it and the new one never take up memory together.
  m_pLineStart.reset();
  CMakimonoDoc* doc = GetDocument();
  const bool hasText = doc && doc->m_pText && doc->m_nTextLength > 0;
  const int count = hasText ? CountLines() : 0;
  if (hasText && count <= INT32_MAX - kSpareLineEntries) {
    m_pLineStart = platform::TryAllocateArray<int>(static_cast<std::size_t>(count) + kSpareLineEntries);
  }
  // Reached without text as well as after a refused block. The document is emptied along with the
  // table, so the two still agree.
  if (!m_pLineStart) {
    platform::AfxMessageBox(u"メモリが不足しています");
    if (doc) {
      doc->m_nTextLength = 0;
      doc->m_strFilePath.clear();
    }
    ReleaseLineTable();
    return FALSE;
  }
  m_nLineCount =
      linelayout::RunPass(doc->m_pText.get(), doc->m_nTextLength, LayoutRules(), m_pLineStart.get());
  // The end entry holds the last character's index, not the length, and keeps a top line clamped
  // to m_nLineCount readable.
  m_pLineStart[m_nLineCount] = doc->m_nTextLength - 1;
  return TRUE;
}

void CMakimonoViewBase::ReleaseLineTable() {
  m_pLineStart.reset();
  m_nLineCount = 0;
  m_nTopLine = 0;
}

int CMakimonoViewBase::GetTopTextLine() const {
  const CMakimonoDoc* doc = GetDocument();
  if (!m_pLineStart || !doc || !doc->m_pText) return 0;
  // The start is capped at the text length, since the count below reads every character before it.
  const int end = std::min(m_pLineStart[std::clamp(m_nTopLine, 0, m_nLineCount)], doc->m_nTextLength);
  if (end <= 0) return 0;
  return static_cast<int>(std::count(doc->m_pText.get(), doc->m_pText.get() + end, u'\n'));
}

// A missing record returns FALSE and leaves the current settings as they were. The line table is
// not rebuilt here, so the loaded top line may lie beyond it; Relayout and GetTopTextLine clamp
// it.
BOOL CMakimonoViewBase::LoadDocSettings(std::u16string strName) {
  const auto stored = ReadDocSettings(strName);
  if (!stored) return FALSE;
  m_nFontSize = m_nPitchFontSize = stored->nFontSize;
  m_nRubySize = stored->nRubySize;
  m_nLineSpacing = stored->nLineSpacing;
  m_bShowRuby = stored->bShowRuby;
  m_nRubyGap = stored->nRubyGap;
  m_nTopLine = stored->nTopLine;
  m_nLayout = stored->nLayout;
  m_nDocType = stored->nDocType;
  m_nKinsokuArea = stored->nKinsokuArea;
  m_bBold = stored->bBold;
  m_strFontFace = stored->strFontFace;
  RecomputeGeometry();
  CreateFonts();
  return TRUE;
}

// The pitch font size is not stored, because loading sets it from the font size.
void CMakimonoViewBase::SaveDocSettings(std::u16string strName) {
  DocSettings s;
  s.nFontSize = m_nFontSize;
  s.nRubySize = m_nRubySize;
  s.nLineSpacing = m_nLineSpacing;
  s.bShowRuby = m_bShowRuby;
  s.nRubyGap = m_nRubyGap;
  s.nTopLine = m_nTopLine;
  s.nLayout = m_nLayout;
  s.nDocType = m_nDocType;
  s.nKinsokuArea = m_nKinsokuArea;
  s.bBold = m_bBold;
  s.strFontFace = m_strFontFace;
  const CMakimonoDoc* doc = GetDocument();
  StoreDocSettings(strName, s, doc ? doc->m_strFilePath : std::u16string());
}

int CMakimonoViewBase::OnCreate() {
  if (CView::OnCreate() == -1) return -1;
  LoadDocSettings(std::u16string(settings::kDefaultValName));
  m_nSpecialCharCount = kVerticalGlyphTableSearched;
  return 0;
}

void CMakimonoViewBase::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // The flag swallows one size change and then clears itself; the stored client size and the
  // layout stay as they were.
  if (m_bSkipNextSize) {
    m_bSkipNextSize = FALSE;
    return;
  }
  m_cxClient = cx;
  m_cyClient = cy;
  CreateBackBuffer();
  Relayout();
  ReopenResumeFile();
}

void CMakimonoViewBase::ReopenResumeFile() {
  if (m_bResumeChecked) return;
  // Set before anything can return or load, so a size change arriving during the load does not
  // start a second one.
  m_bResumeChecked = true;
  std::optional<std::u16string> path;
  {
    const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
    if (!key || !settings::ReadOnOff(*key, settings::kBootResume)) return;
    path = settings::ReadString(*key, settings::kResumeFile.name);
  }
  CMakimonoDoc* doc = GetDocument();
  // The key's scope has ended by now, so it is not held open while the document loads.
  if (path && !path->empty() && doc) doc->LoadDocument(*path);
}

void CMakimonoViewBase::OnDestroy() {
  CView::OnDestroy();
  const CMakimonoDoc* doc = GetDocument();
  SaveDocSettings(doc ? doc->m_strFilePath : std::u16string());
}
