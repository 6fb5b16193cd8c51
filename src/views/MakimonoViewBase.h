#pragma once
// The state the page views share: geometry, the display-line table, the reading position,
// the per-document display settings and the fonts, with the operations on them. The parts with
// a job of their own are held: the reading place (ReadingPlace) and its record in the store
// (SettingsRecord), the device ratio and sizes (DeviceSizes), keys and taps as steps
// (StepInput), and finding in the text (layout/TextFind).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Bookmarks.h"
#include "document/DisplaySettings.h"
#include "document/DocSettingsStore.h"
#include "document/DocumentPage.h"
#include "document/SettingsStore.h"
#include "layout/AozoraLayout.h"
#include "layout/BackgroundLayout.h"
#include "layout/LaidLine.h"
#include "layout/LineLayout.h"
#include "layout/PageGeometry.h"
#include "platform/Font.h"
#include "platform/Types.h"
#include "platform/View.h"
#include "views/DeviceSizes.h"
#include "views/ReadingPlace.h"
#include "views/SettingsRecord.h"
#include "views/StepInput.h"

namespace platform {
class CDC;
}
class CMakimonoDoc;

// The per-document settings (m_nFontSize, m_nLayout, m_nTopLine, ...) are its DocSettings: the
// page views derived from it reach them, everyone else reads Settings().
class CMakimonoViewBase : public CView, public DocumentPage {
 public:
  CMakimonoViewBase();
  ~CMakimonoViewBase() override;

  CMakimonoDoc* GetDocument() const;

  // The operations each page view fills in; the base ones draw and move nothing.
  virtual int DrawLine(platform::CDC* pDC, int x, int y, int nLine);
  virtual void UpdatePositionDisplay() {}
  virtual int CreateFonts() { return 0; }
  virtual void RenderPage() {}
  virtual void RenderNextPage() {}
  virtual void CreateBackBuffer() {}
  virtual void RecreateBackBuffer() {}
  virtual void LineBack() {}
  virtual void LineForward() {}
  virtual void PageBack() {}
  virtual void PageForward() {}

  // Fonts, geometry and line table anew for the current settings and size; the top line is
  // the one holding the place last chosen, so relayouts never walk the page.
  void Relayout();
  // The text index the top line stands for: where the reader last chose to be while it is still
  // shown, else the top line's first character. -1 without a line table.
  int PlaceIndex() const;
  BOOL LayoutLines();
  int CountLines();
  // Line feeds before the top display line: the text line number handed to an editor.
  int GetTopTextLine() const;

  // The lines a page turn moves: L - overlap, but at least one.
  int PageStep() const;
  // The top line a forward page turn from top line t gives: the line after a page break on the
  // page, else t + PageStep(), but never beyond the end position (0 when that is negative).
  int NextPageTop(int t) const;
  // The top line a backward page turn from t gives: from the page after a break, the page that
  // ends at the break; else t - PageStep(), but never before the last break above t.
  int PrevPageTop(int t) const;
  // The first of the blank slots that line `top` is among, or that a line just after it takes
  // before it; `top` itself when it is among none.
  int SlotsStartAt(int top) const;
  // The top line at which the last page shows: N - L, or the last page break's line when that is
  // later; negative when the document is shorter than a page and has no break.
  int EndPosition() const;
  // One past the last line the page at top line `top` shows: a page break on it ends it early.
  int PageEnd(int top) const;
  // A page break comes right before display line i (document type 3 only).
  bool BreaksBefore(int i) const;
  // A break lies on the page at top or at top + 1: a line step between them changes which lines
  // the page cuts off, so the views draw that step's page afresh.
  bool StepMeetsBreak(int top) const;
  // A line step from top line `top` draws the whole page afresh: at a break, or on a page that
  // a scroll cannot carry (margins, a spread's gutter, the progress line).
  bool StepDrawsWholePage(int top) const;
  // Shows display line n at the top, clamped to the document.
  int JumpToLine(int n);
  // Searches forward from index k for s; moves the page to the match and returns the index the
  // next search starts at, or k unchanged after the "not found" message. With `readings`, a
  // reading that holds s matches too (types 1 to 3), as its base's display line: the next search
  // then starts at the line after it.
  int Find(const std::u16string& s, int k, bool readings = false);
  // The place shown, as a bookmark keeps it; nullopt without a text shown.
  std::optional<Bookmark> BookmarkHere();
  // Shows the display line holding text index `index` at the top, the place kept exactly, as
  // a jump shows its line. An index past the text shows its last line.
  void ShowIndex(int index);
  // The display line holding text index `index`, once the whole table is there.
  int DisplayLineOf(int index);

  // The overlap and colours as their owner holds them, handed over before the view is created;
  // a view that stands alone reads its own when it is created, as the frame would.
  void ShareDisplaySettings(const settings::AppSettings* owner) { m_pDisplayOwner = owner; }
  DisplaySettings GetDisplaySettings() const;
  // Says once a run, in a message box, that the page is black on white because the colours
  // chosen cannot be read against each other.
  void WarnOfUnreadableColours();

  // The sizes as the reader sets and stores them, in device-independent pixels. The size fields
  // (m_nFontSize, m_nPitchFontSize, m_nRubySize, m_nLineSpacing, m_nRubyGap) hold them times the
  // device pixel ratio the page is laid out at, so fonts and geometry are made at device size.
  using DipSizes = views::DipSizes;
  DipSizes GetDipSizes() const;
  // The settings with their sizes in device-independent pixels, as a sheet shows them.
  DocSettings DipSettings() const;
  // Takes settings whose sizes are device-independent, the pitch following the body size; the
  // caller lays the page out again.
  void SetDipSettings(const DocSettings& settings);
  double DeviceRatio() const { return m_sizes.Ratio(); }

  BOOL LoadDocSettings(std::u16string strName);
  void SaveDocSettings(std::u16string strName);
  // The settings as they are, fonts and geometry made for them.
  void ApplyDocSettings(const DocSettings& settings);
  // The document's record, "DefaultVal" and "ResumeFile" written now when they would change.
  void SaveChangedSettings();
  // After a move or a settings change: the record is stored once the reader has been idle.
  void NoteChange();
  BOOL TakeStoredSettings(const std::u16string& name) override;
  void TakeDefaultSettings() override;
  bool RecogniseNotation(const char16_t* text, int length) override;
  // The user picked the notation in the sheet: "DefaultVal" takes it too from now on.
  void NoteDocTypeChosen() { m_record.NoteDocTypeChosen(); }
  void StoreSettings(const std::u16string& name) override { SaveDocSettings(name); }
  int LayOutText() override;
  void FinishLayout() override;
  // No part of the line table is still being laid out in the background. Until then the table
  // holds the lines laid out first, which the rest cannot change; whatever needs the whole
  // (the end of the book, jumps, find, the contents, the line count) calls FinishLayout first.
  bool LayoutComplete() const { return !m_pBackgroundLayout; }
  void ShowText(const std::u16string& title) override;
  void DropText() override { ReleaseLineTable(); }
  std::u16string ShownTitle() const override { return DisplayTitle(); }
  // The title the window and the position display show: for document type 3 the book's own
  // title and author from its head, else (or when the head is empty) the file's title.
  std::u16string DisplayTitle() const;

  // No line table, no lines, top line 0: after a failed layout or load.
  void ReleaseLineTable();

  int OnCreate() override;
  void OnSize(UINT nType, int cx, int cy) override;
  bool LaidOutFor(int cx, int cy) const override;
  void OnDestroy() override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDown(UINT nFlags, platform::CPoint point) override;
  void OnLButtonUp(UINT nFlags, platform::CPoint point) override;
  void OnTimer(UINT nIDEvent) override;
  // The step a tap held down repeats, kNoMove while none is held.
  layout::Move HeldTapStep() const { return m_tap.Held(); }

  // What the settings and the client size give: read-only outside the view's own operations.
  const layout::PageGeometry& Geometry() const { return m_geometry; }
  // Display line i starts at LineStart(i); entry LineCount() holds the text's last index.
  bool HasLineTable() const { return m_pLineStart != nullptr; }
  int LineCount() const { return m_nLineCount; }
  int LineStart(int i) const { return m_pLineStart[i]; }
  // A number no other line table of this run has had: what is made from a table knows it by.
  std::uint64_t TableEdition() const { return m_nTableEdition; }
  // Document type 3's per-line data (indents, breaks, headings), made by the same pass as the
  // line table; empty for the other types.
  const aozora::LineData& AozoraData() const { return m_aozora; }
  // The text, the line table and type 3's data that the laid-out lines are made from.
  layout::BookLines Book() const;
  // Display line i as drawn; nullopt for no such line.
  std::optional<layout::LaidLine> LaidOutLine(int i) const { return layout::LayOutLine(Book(), i); }
  // Where display line i's first character stands, in half-width units along the line.
  int LineIndent(int i) const;
  // How many entries of the vertical glyph table are searched.
  int SpecialCharCount() const { return m_nSpecialCharCount; }
  // One font per quarter turn; a slot that could not be made is empty.
  const std::array<platform::CFont, 4>& BodyFonts() const { return m_fontBody; }
  const std::array<platform::CFont, 4>& RubyFonts() const { return m_fontRuby; }
  // The body font in bold, for type 3's bold text and 小見出し.
  const std::array<platform::CFont, 4>& HeadingFonts() const { return m_fontHeading; }
  // The bold font of heading text of `level` (1 大, 2 中, 3 小), at HeadingSize(level).
  const std::array<platform::CFont, 4>& HeadingFonts(int level) const;
  // The size type 3 draws heading text of `level` at (aozora::HeadingSize).
  int HeadingSize(int level) const;
  // Type 3's 割り注 font, at aozora::NoteSize of the body size.
  const std::array<platform::CFont, 4>& NoteFonts() const { return m_fontNote; }

  // The size the line pitch is made from, at the device ratio: the body size unless set apart.
  int PitchFontSize() const { return m_nPitchFontSize; }
  // The title of the book's file, as the document last showed it.
  const std::u16string& FileTitle() const { return m_strTitle; }

 protected:
  BOOL m_bSkipNextSize = FALSE;  // the next size change is passed over
  int m_nPitchFontSize = 14;
  std::u16string m_strTitle;

  // The page geometry anew from the client size and the settings.
  void RecomputeGeometry();
  // The host's ratio taken, the size fields made again from the device-independent sizes.
  void TakeDeviceRatio();
  // The resume file is reopened once per run, at the first size change processed.
  void ReopenResumeFile();

  std::array<platform::CFont, 4> m_fontBody;
  std::array<platform::CFont, 4> m_fontRuby;
  std::array<platform::CFont, 4> m_fontHeading;
  std::array<platform::CFont, 4> m_fontNote;
  std::array<std::array<platform::CFont, 4>, 2> m_fontLargeHeading;  // 大見出し, 中見出し

 private:
  linelayout::Rules LayoutRules() const;
  // Fonts and geometry anew; the line table too unless `keepSameTable` and it was laid out for
  // this text with the rules the new geometry gives.
  void LayOutAgain(bool keepSameTable);
  // Lays out at once only the part of the text that the page at the stored place (`place`, or
  // without one the top line) and the next page need, cut at a source line end, and leaves the
  // whole table to a BackgroundLayout. False when the book is too short for that to pay, or the
  // part would be most of it: the caller lays the whole out.
  bool LayOutShownPart(int place);
  // The lines laid out so far (or the first `lineCount` of a part) hold the page at `top` and
  // the next one.
  bool HoldsPagesAt(int top) const;
  bool HoldsPagesAt(int top, int lineCount) const;
  // Takes the whole table first when a step from the top line could need lines beyond it.
  void ReadyForStep();
  // A table laid out elsewhere becomes the view's, with what it gives type 3.
  void TakeTable(LineTable table);
  // Type 3's breaks and book title from the table taken.
  void NoteAozoraExtras(bool annotated);
  // No memory for a line table: the document is left empty, as after a failed load.
  void DropForWantOfMemory();
  // The display line that holds text index k.
  int LineHolding(int k) const;
  // Display line `line` at the top, the place at `index` (-1: its first character), drawn.
  void ShowAtTop(int line, int index = -1);
  // Whether the geometry comes from a real client size: before it, lines hold next to nothing.
  bool HasPageSize() const;
  // The place is the top line as now laid out.
  void Anchor(int index);
  // The settings as they are stored: with the place the top line stands for.
  DocSettings StoredSettings() const;
  // A move the reader chose: the top line's first character is the place from now on.
  void AnchorAtTopLine();
  // Takes the step a key or a tap asks for.
  void Step(layout::Move step);

  // A size field at the device ratio.
  int DeviceSize(int dip) const { return m_sizes.Device(dip); }

  layout::PageGeometry m_geometry;
  views::DeviceSizes m_sizes;
  std::unique_ptr<int[]> m_pLineStart;
  std::unique_ptr<BackgroundLayout> m_pBackgroundLayout;  // the whole table, while it is made
  int m_nLineCount = 0;
  std::uint64_t m_nTableEdition = 0;
  // What the line table was laid out from, while it is whole.
  struct TableSource {
    const char16_t* text = nullptr;
    int length = 0;
    linelayout::Rules rules;
    bool operator==(const TableSource&) const = default;
  };
  std::optional<TableSource> m_tableSource;
  aozora::LineData m_aozora;
  std::u16string m_strBookTitle;  // type 3: title and author from the book's head
  std::vector<int> m_breakLines;  // the lines a page break comes before, ascending
  int m_nSpecialCharCount = 0;
  bool m_bResumeChecked = false;
  views::ReadingPlace m_place;
  views::SettingsRecord m_record;
  views::HeldTap m_tap;
  const settings::AppSettings* m_pDisplayOwner = nullptr;  // borrowed
  settings::AppSettings m_ownDisplaySettings;
  bool m_bColourWarningShown = false;

  // Tests mark the geometry with a count no layout gives, to tell whether a command laid the
  // page out.
  friend void MarkCharsPerLine(CMakimonoViewBase& view, int nCharsPerLine);
  // Tests set the fields as the page views do: sizes no sheet offers, without a relayout.
  friend struct TestViewAccess;
};
