#pragma once
// A drawing surface without pixels that logs every call, for tests of exact positions, advances,
// colours and fonts. Text is measured with the real font metrics, as on the other surfaces.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dc.h"

namespace platform {

struct DrawRecord {
  enum class Kind {
    FillSolidRect,
    SetTextColor,
    SetBkColor,
    SetBkMode,
    SelectFont,
    TextOut,
    GetTextExtent,
    BitBlt
  };
  Kind kind = Kind::FillSolidRect;
  // FillSolidRect: the rectangle as given. BitBlt: the destination (x, y, x + cx, y + cy) as given.
  CRect rect;
  // TextOut: the reference point. BitBlt: the source point.
  int x = 0;
  int y = 0;
  // FillSolidRect: the fill. SetTextColor / SetBkColor: the new colour. TextOut: the text colour.
  COLORREF color = 0;
  // SetBkMode: the new mode. TextOut: the mode in force.
  int mode = 0;
  // SelectFont: the selected font. TextOut / GetTextExtent: the font in use (0: the default font).
  std::uint64_t fontId = 0;
  LOGFONT font{};
  // TextOut / GetTextExtent.
  std::u16string text;
  bool hasAdvances = false;
  std::vector<int> advances;  // one per UTF-16 unit, when given
  CSize extent;               // GetTextExtent: the result
};

class RecordingSurface final : public CDC {
 public:
  RecordingSurface(int cx, int cy) : m_nWidth(cx), m_nHeight(cy) {}

  int Width() const override { return m_nWidth; }
  int Height() const override { return m_nHeight; }

  const std::vector<DrawRecord>& Records() const { return m_aRecords; }
  std::vector<DrawRecord> RecordsOf(DrawRecord::Kind kind) const;
  void Clear() { m_aRecords.clear(); }

 protected:
  void DoFillSolidRect(const CRect& rect, COLORREF color) override;
  bool DoExtTextOut(int x, int y, const char16_t* text, int count, const int* advances) override;
  bool DoBitBlt(int x, int y, int cx, int cy, const CDC& source, int xSrc, int ySrc) override;
  CSize DoGetTextExtent(const char16_t* text, int count) const override;
  void OnSetTextColor(COLORREF color) override;
  void OnSetBkColor(COLORREF color) override;
  void OnSetBkMode(int mode) override;
  void OnSelectFont(const CFont& font) override;

 private:
  void FillFont(DrawRecord& record) const;

  int m_nWidth = 0;
  int m_nHeight = 0;
  // Measuring is const on every surface; its record is still part of the log.
  mutable std::vector<DrawRecord> m_aRecords;
};

}  // namespace platform
