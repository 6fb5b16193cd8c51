#pragma once
// The state both page views share: geometry, the display-line table, the reading position,
// the per-document display settings and the fonts, with the operations on them.
#include <array>
#include <memory>
#include <string>

#include "app/DisplaySettings.h"
#include "layout/LineLayout.h"
#include "layout/PageGeometry.h"
#include "platform/Font.h"
#include "platform/Types.h"
#include "platform/View.h"

namespace platform {
class CDC;
}
class CMakimonoDoc;

class CMakimonoViewBase : public CView {
 public:
  CMakimonoViewBase();
  ~CMakimonoViewBase() override;

  CMakimonoDoc* GetDocument() const;

  // The operations each page view fills in; the base ones draw and move nothing.
  virtual int DrawLine(platform::CDC* pDC, int x, int y, int nLine);
  virtual void UpdatePositionDisplay() {}
  virtual void DrawTextRun(platform::CDC* pDC, int nScreen, int x, int y, int nSize, BOOL bRuby,
                           std::u16string strText);
  virtual int CreateFonts() { return 0; }
  virtual void RenderPage() {}
  virtual void RenderNextPage() {}
  virtual void CreateBackBuffer() {}
  virtual void RecreateBackBuffer() {}
  virtual void LineBack() {}
  virtual void LineForward() {}
  virtual void PageBack() {}
  virtual void PageForward() {}

  // Fonts, geometry and line table anew for the current settings and size; the line holding
  // the old top line's first character stays at the top.
  void Relayout();
  BOOL LayoutLines();
  int CountLines();
  // Line feeds before the top display line: the text line number handed to an editor.
  int GetTopTextLine() const;

  // The top line a forward page turn from top line t gives: t + L - overlap, but never beyond
  // the end position N - L (0 when that is negative).
  int NextPageTop(int t) const;
  // Shows display line n at the top, clamped to the document.
  int JumpToLine(int n);
  // Searches forward from index k for s; moves the page to the match and returns the index the
  // next search starts at, or k unchanged after the "not found" message.
  int Find(const std::u16string& s, int k);

  // The overlap and colours as the main frame holds them; when the view stands alone, as the
  // frame would read them.
  DisplaySettings GetDisplaySettings() const;

  BOOL LoadDocSettings(std::u16string strName);
  void SaveDocSettings(std::u16string strName);

  // No line table, no lines, top line 0: after a failed layout or load.
  void ReleaseLineTable();

  int OnCreate() override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDown(UINT nFlags, platform::CPoint point) override;
  void OnLButtonUp(UINT nFlags, platform::CPoint point) override;
  void OnTimer(UINT nIDEvent) override;

  // What the settings and the client size give: read-only outside the view's own operations.
  const layout::PageGeometry& Geometry() const { return m_geometry; }
  // Display line i starts at LineStart(i); entry LineCount() holds the text's last index.
  bool HasLineTable() const { return m_pLineStart != nullptr; }
  int LineCount() const { return m_nLineCount; }
  int LineStart(int i) const { return m_pLineStart[i]; }
  // How many entries of the vertical glyph table are searched.
  int SpecialCharCount() const { return m_nSpecialCharCount; }
  // One font per quarter turn; a slot that could not be made is empty.
  const std::array<platform::CFont, 4>& BodyFonts() const { return m_fontBody; }
  const std::array<platform::CFont, 4>& RubyFonts() const { return m_fontRuby; }

  BOOL m_bSkipNextSize = FALSE;
  int m_nTopLine = 0;
  int m_nPitchFontSize = 14;
  int m_nFontSize = 14;
  int m_nLineSpacing = 8;
  int m_nRubySize = 8;
  int m_nRubyGap = 1;
  BOOL m_bShowRuby = FALSE;
  int m_nTapZone = 0;
  int m_nLayout = 0;
  int m_nDocType = 0;
  int m_nKinsokuArea = 0;
  BOOL m_bBold = FALSE;
  std::u16string m_strTitle;
  std::u16string m_strFontFace;

 protected:
  // The page geometry anew from the client size and the settings.
  void RecomputeGeometry();
  // The resume file is reopened once per run, at the first size change processed.
  void ReopenResumeFile();

  std::array<platform::CFont, 4> m_fontBody;
  std::array<platform::CFont, 4> m_fontRuby;

 private:
  linelayout::Rules LayoutRules() const;
  // The step a direction key or tap zone means in the current layout.
  void Step(int nZone);

  layout::PageGeometry m_geometry;
  std::unique_ptr<int[]> m_pLineStart;
  int m_nLineCount = 0;
  int m_nSpecialCharCount = 0;
  bool m_bResumeChecked = false;
  DisplaySettings m_standaloneSettings;

  // Tests mark the geometry with a count no layout gives, to tell whether a command laid the
  // page out.
  friend void MarkCharsPerLine(CMakimonoViewBase& view, int nCharsPerLine);
};
