/*
 * Turns drawing calls into DrawRecord entries appended to one vector, so their order there is the
 * order of the calls. Each override fills only the fields its kind uses and leaves the rest at
 * their defaults. Text records also copy the colour, mode and font in force, so later state
 * changes do not alter them.
 */
#include "platform/RecordingSurface.h"

#include "platform/FontEngine.h"

namespace platform {

// Returns copies in log order, which stay valid after Clear or further drawing.
std::vector<DrawRecord> RecordingSurface::RecordsOf(DrawRecord::Kind kind) const {
  std::vector<DrawRecord> out;
  for (const DrawRecord& r : m_aRecords) {
    if (r.kind == kind) out.push_back(r);
  }
  return out;
}

// With no font selected the record keeps fontId 0 and an empty LOGFONT.
void RecordingSurface::FillFont(DrawRecord& record) const {
  const CFont& font = GetCurrentFont();
  if (font.IsEmpty()) return;
  record.fontId = font.Id();
  record.font = *font.GetLogFont();
}

void RecordingSurface::DoFillSolidRect(const CRect& rect, COLORREF color) {
  DrawRecord r;
  r.kind = DrawRecord::Kind::FillSolidRect;
  r.rect = rect;
  r.color = color;
  m_aRecords.push_back(std::move(r));
}

bool RecordingSurface::DoExtTextOut(int x, int y, const char16_t* text, int count,
                                    const int* advances) {
  // Rejected text leaves no record, unlike in DoGetTextExtent.
  if (!IsValidText(text, count)) return false;
  DrawRecord r;
  r.kind = DrawRecord::Kind::TextOut;
  r.x = x;
  r.y = y;
  r.color = GetTextColor();
  r.mode = GetBkMode();
  FillFont(r);
  r.text.assign(text, std::size_t(count));
  // Exactly count advances are read: a count of 2 takes advances[0] and advances[1].
  if (advances != nullptr) {
    r.hasAdvances = true;
    r.advances.assign(advances, advances + count);
  }
  m_aRecords.push_back(std::move(r));
  // Without a text font the call fails, yet its record is already in the log.
  return TextFont() != nullptr;
}

bool RecordingSurface::DoBitBlt(int x, int y, int cx, int cy, const CDC&, int xSrc, int ySrc) {
  DrawRecord r;
  r.kind = DrawRecord::Kind::BitBlt;
  // Size becomes edges: x = 10 and cx = 5 give a right edge of 15.
  r.rect = CRect(x, y, x + cx, y + cy);
  r.x = xSrc;
  r.y = ySrc;
  m_aRecords.push_back(std::move(r));
  return true;
}

CSize RecordingSurface::DoGetTextExtent(const char16_t* text, int count) const {
  const CSize extent = CDC::DoGetTextExtent(text, count);
  DrawRecord r;
  r.kind = DrawRecord::Kind::GetTextExtent;
  FillFont(r);
  // Invalid text is still logged, with empty text beside the returned extent.
  if (IsValidText(text, count)) r.text.assign(text, std::size_t(count));
  r.extent = extent;
  m_aRecords.push_back(std::move(r));
  return extent;
}

void RecordingSurface::OnSetTextColor(COLORREF color) {
  DrawRecord r;
  r.kind = DrawRecord::Kind::SetTextColor;
  r.color = color;
  m_aRecords.push_back(std::move(r));
}

void RecordingSurface::OnSetBkColor(COLORREF color) {
  DrawRecord r;
  r.kind = DrawRecord::Kind::SetBkColor;
  r.color = color;
  m_aRecords.push_back(std::move(r));
}

void RecordingSurface::OnSetBkMode(int mode) {
  DrawRecord r;
  r.kind = DrawRecord::Kind::SetBkMode;
  r.mode = mode;
  m_aRecords.push_back(std::move(r));
}

void RecordingSurface::OnSelectFont(const CFont& font) {
  DrawRecord r;
  r.kind = DrawRecord::Kind::SelectFont;
  r.fontId = font.Id();
  r.font = *font.GetLogFont();
  m_aRecords.push_back(std::move(r));
}

}  // namespace platform
