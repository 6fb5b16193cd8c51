#include "views/MakimonoView.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/DisplaySettings.h"
#include "platform/Dc.h"
#include "platform/WindowSurface.h"
#include "render/BandSurface.h"
#include "render/LineRenderer.h"
#include "views/FontSlots.h"
#include "views/LineSteps.h"
#include "views/PageDescribe.h"
#include "views/PositionDisplay.h"
#include "views/TopLine.h"

namespace {
constexpr int kScale = 2;
constexpr int kBackgroundLevel = 4;

// Beyond this many the rectangles are merged into one: a long run of line steps adds a few each.
constexpr std::size_t kMaxInkRects = 512;

// Page pixel (0, 0)'s level, the one result a reduction of the drawing area's last row reads.
int FirstResult(platform::Dib4& image) {
  return CGreyBitmap::BlockLevel(image.RowBits(0)[0], image.RowBits(1)[0]);
}

// Per row y from 0 to `rows` - 1, the columns from the first to the last any rectangle covers
// there, {0, 0} where none does: each row is then cleared or reduced once, in one span.
std::vector<std::pair<int, int>> RowSpans(const std::vector<platform::CRect>& rects, int rows) {
  std::vector<std::pair<int, int>> spans(std::size_t(std::max(rows, 0)), {0, 0});
  for (const platform::CRect& r : rects) {
    if (r.IsRectEmpty()) continue;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, rows); ++y) {
      auto& [x0, x1] = spans[std::size_t(y)];
      if (x0 >= x1) {
        x0 = r.left;
        x1 = r.right;
      } else {
        x0 = std::min(x0, r.left);
        x1 = std::max(x1, r.right);
      }
    }
  }
  return spans;
}

// The spans as rectangles, rows of equal spans one rectangle.
std::vector<platform::CRect> SpanRects(const std::vector<std::pair<int, int>>& spans) {
  std::vector<platform::CRect> rects;
  for (int y = 0; y < int(spans.size()); ++y) {
    const auto [x0, x1] = spans[std::size_t(y)];
    if (x0 >= x1) continue;
    if (!rects.empty() && rects.back().bottom == y && rects.back().left == x0 &&
        rects.back().right == x1) {
      ++rects.back().bottom;
    } else {
      rects.emplace_back(x0, y, x1, y + 1);
    }
  }
  return rects;
}

platform::CRect BoundingBox(const std::vector<platform::CRect>& rects) {
  platform::CRect box = rects.front();
  for (const platform::CRect& r : rects)
    box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
           std::max(box.bottom, r.bottom)};
  return box;
}
}  // namespace

CMakimonoView::CMakimonoView() { m_bSkipNextSize = TRUE; }

void CMakimonoView::OnDraw(platform::CDC* pDC) {
  if (!m_pBackBuffer) return;
  pDC->BitBlt(0, 0, Geometry().cxClient, Geometry().cyClient, *m_pBackBuffer->m_pMemDC, 0,
              2 * Geometry().cyClient);
}

BOOL CMakimonoView::OnEraseBkgnd(platform::CDC* pDC) {
  if (HasPageImage() && Geometry().cxClient == ClientWidth() &&
      Geometry().cyClient == ClientHeight())
    return TRUE;
  return CMakimonoViewBase::OnEraseBkgnd(pDC);
}

int CMakimonoView::DrawLine(platform::CDC* pDC, int x, int y, int nLine) {
  return pageview::DrawLine(*this, pDC, x, y, nLine, kScale);
}

void CMakimonoView::UpdatePositionDisplay() { pageview::ShowPosition(*this, m_pageTops); }

int CMakimonoView::CreateFonts() {
  if (m_strFontFace.empty()) m_strFontFace = pageview::kDefaultFace;
  pageview::CreateFontSlots(*this, kScale, m_fontBody, m_fontRuby, m_fontHeading);
  pageview::CreateAozoraSlots(*this, kScale, m_fontNote, m_fontLargeHeading);
  return 0;
}

void CMakimonoView::CreateBackBuffer() {
  RecreateBackBuffer();
  m_pBackBuffer->FillAll(kBackgroundLevel);
}

// The colours in force, never the stored ones: the store may have stopped taking writes since.
void CMakimonoView::RecreateBackBuffer() {
  const DisplaySettings display = GetDisplaySettings();
  m_bNextPageInWindow = false;
  m_pBackBuffer.reset();
  m_pBackBuffer = std::make_unique<CGreyBitmap>(
      this, 2 * Geometry().cxClient, 3 * Geometry().cyClient, display.clrFore, display.clrBack);
  ForgetDrawnInk();
}

void CMakimonoView::ForgetDrawnInk() {
  m_drawnInk = {platform::CRect(0, 0, 2 * Geometry().cxClient, 2 * Geometry().cyClient)};
}

void CMakimonoView::RenderPage() {
  if (!m_pBackBuffer) return;
  const int w = Geometry().cxClient;
  const int h = Geometry().cyClient;
  m_pBackBuffer->FillArea(0, 2 * h, w, 3 * h, kBackgroundLevel);
  DrawPage(m_nTopLine);
  if (HasLineTable()) UpdatePositionDisplay();
  ReduceInk(0);
}

void CMakimonoView::RenderNextPage() {
  if (!m_pBackBuffer) return;
  const int w = Geometry().cxClient;
  const int h = Geometry().cyClient;
  m_pBackBuffer->FillArea(w, 2 * h, 2 * w, 3 * h, kBackgroundLevel);
  m_nNextPageSteps = 0;
  // At the end no page follows: the image stays blank.
  if (m_nTopLine == topline::EndPosition(*this)) {
    m_pBackBuffer->FillArea(0, 0, 2 * w, 2 * h, kBackgroundLevel);
    m_drawnInk.clear();
  } else {
    DrawPage(NextPageTop(m_nTopLine));
    ReduceInk(w);
  }
  CopyNextPageToWindow();
}

bool CMakimonoView::NextPageInWindow() const {
  return m_bNextPageInWindow && HasBackFramebuffer() && Geometry().cxClient == ClientWidth() &&
         Geometry().cyClient == ClientHeight();
}

// The same copy a paint makes of the page image, from the next-page image beside it.
void CMakimonoView::CopyNextPageToWindow() {
  m_bNextPageInWindow = false;
  if (!HasPageImage()) return;
  const int w = Geometry().cxClient;
  const int h = Geometry().cyClient;
  platform::WindowSurface window(BackFramebuffer());
  window.BitBlt(0, 0, w, h, *m_pBackBuffer->m_pMemDC, w, 2 * h);
  m_bNextPageInWindow = true;
}

void CMakimonoView::DrawPage(int nFirstLine) {
  const int w = Geometry().cxClient;
  const int h = Geometry().cyClient;
  DrawBand(platform::CRect(0, 0, w, h), nFirstLine);
}

void CMakimonoView::DrawBand(const platform::CRect& page, int nFirstLine) {
  if (!HasPageImage()) return;
  platform::CDC& back = *m_pBackBuffer->m_pMemDC;
  const platform::CRect drawing(kScale * page.left, kScale * page.top, kScale * page.right,
                                kScale * page.bottom);
  const int w = Geometry().cxClient;
  const int h = Geometry().cyClient;
  // A whole page clears only what held ink, and the area's last row, which reductions write.
  const bool wholePage = page == platform::CRect(0, 0, w, h);
  std::vector<platform::CRect> stale;
  if (wholePage) {
    std::vector<platform::CRect> inked = std::exchange(m_drawnInk, {});
    inked.emplace_back(0, 2 * h - 1, 2 * w, 2 * h);
    stale = SpanRects(RowSpans(inked, 2 * h));
  }
  const DisplaySettings display = GetDisplaySettings();
  render::BandSurface surface(back, drawing, display.clrBack, kBackgroundLevel,
                              wholePage ? &stale : nullptr);
  const bool recorded = surface.RecordInk(&m_drawnInk);
  surface.Surface().SetTextColor(display.clrFore);
  if (HasLineTable())
    render::DrawPageBand(pageview::DescribePage(*this, nFirstLine, kScale, &page), surface, page);
  surface.RecordInk(nullptr);
  surface.CopyTo(back);
  if (!recorded) ForgetDrawnInk();
  if (m_drawnInk.size() > kMaxInkRects) m_drawnInk = {BoundingBox(m_drawnInk)};
}

void CMakimonoView::RedrawBand(platform::CDC& dc, const platform::CRect& window) {
  const int w = Geometry().cxClient;
  const int h = Geometry().cyClient;
  const bool alongX = Geometry().Row().stack.AlongX();
  // Window row j shows page row j + 1. A band from the top takes in page row 0 as well: the
  // reduction of page row h - 1 reads its first result there.
  const platform::CRect page = alongX ? platform::CRect(window.left, 0, window.right, h)
                                      : platform::CRect(0, window.top == 0 ? 0 : window.top + 1, w,
                                                        std::min(window.bottom + 1, h));
  if (page.Width() <= 0 || page.Height() <= 0) return;
  platform::Dib4& image = m_pBackBuffer->m_pMemDC->Bitmap();
  const int pageRow0 = 2 * h - 1;
  // Below the top the band's drawing covers that first result: it is put back before the
  // reduction reads it.
  const bool keepFirstResult = page.top > 0 && page.bottom == h;
  const int firstResult = keepFirstResult ? image.GetPixel(0, pageRow0) : 0;
  DrawBand(page, m_nTopLine);
  if (keepFirstResult) image.SetPixel(0, pageRow0, firstResult);
  DownsampleRect(page.left, page.top, page.Width(), page.Height());
  dc.BitBlt(window.left, window.top, window.Width(), window.Height(), *m_pBackBuffer->m_pMemDC,
            window.left, 2 * h + window.top);
}

void CMakimonoView::RedrawStepBands(platform::CDC& dc) {
  for (const platform::CRect& band :
       linesteps::StepBands(Geometry(), render::InkReach(pageview::StyleOf(*this, kScale))))
    RedrawBand(dc, band);
}

// Each page pixel's 2 x 2 block starts at an even column, so it is one byte of each of its two
// source rows. The results are the same as reducing column by column, x outer and y inner, each
// result stored before the next is read: only the drawing area's last row (page row 0) is both
// written and read, and in that order only the write of page pixel (0, 0) is seen again, by page
// pixel (0, h - 1). Reading that row from a copy taken before, patched with that one result,
// keeps it so while the rows run in memory order.
void CMakimonoView::DownsampleRect(int x, int y, int cx, int cy) {
  if (!m_pBackBuffer || !m_pBackBuffer->m_pBits) return;
  platform::Dib4& image = m_pBackBuffer->m_pMemDC->Bitmap();
  const int h = Geometry().cyClient;
  const int pageRow0 = 2 * h - 1;
  // Page pixels whose block or target lies outside the image are skipped, never touched.
  const int x0 = std::max(x, 0);
  const int x1 = std::min(x + cx, image.Width() / 2);
  const int y0 = std::max(y, 0);
  const int y1 = std::min({y + cy, h, image.Height() - pageRow0});
  if (x0 >= x1 || y0 >= y1 || pageRow0 < 0) return;

  std::vector<std::uint8_t> seenLastRow(image.RowBits(pageRow0),
                                        image.RowBits(pageRow0) + image.Stride());
  for (int py = y0; py < y1; ++py) {
    const std::uint8_t* upper = image.RowBits(2 * py);
    const std::uint8_t* lower =
        2 * py + 1 == pageRow0 ? seenLastRow.data() : image.RowBits(2 * py + 1);
    std::uint8_t* target = image.RowBits(pageRow0 + py);
    CGreyBitmap::ReduceRow(upper, lower, target, 0, x0, x1);
    if (py == 0 && x0 == 0 && h > 1)
      CGreyBitmap::SetRowLevel(seenLastRow.data(), 0, target[0] >> 4);
  }
}

// The next-page image holds the pixels the page image would get for that page. Its results of
// page row 0 land in the drawing area's last row, right of the page image's; its page row h - 1
// reads that row as it was drawn, not those results, except that column 0 holds the page image's
// own first result, as it does when the page image is reduced.
void CMakimonoView::DownsampleNextPage() {
  if (!HasPageImage()) return;
  platform::Dib4& image = m_pBackBuffer->m_pMemDC->Bitmap();
  const int w = Geometry().cxClient;
  const int h = Geometry().cyClient;
  if (w <= 0 || h <= 0 || image.Width() < 2 * w || image.Height() < 3 * h) return;
  const int pageRow0 = 2 * h - 1;
  std::vector<std::uint8_t> drawnLastRow(image.RowBits(pageRow0),
                                         image.RowBits(pageRow0) + image.Stride());
  if (h > 1) CGreyBitmap::SetRowLevel(drawnLastRow.data(), 0, FirstResult(image));
  for (int py = 0; py < h; ++py) {
    const std::uint8_t* upper = image.RowBits(2 * py);
    const std::uint8_t* lower = py == h - 1 ? drawnLastRow.data() : image.RowBits(2 * py + 1);
    CGreyBitmap::ReduceRow(upper, lower, image.RowBits(pageRow0 + py), w, 0, w);
  }
}

// Page rows 1 to h - 2 outside the ink are background in the drawing and so in the image, which
// the render filled before; the first and last rows go whole, the last reading the area's last
// row as drawn but for the first result, as the whole reductions do.
void CMakimonoView::ReduceInk(int offset) {
  if (!HasPageImage()) return;
  platform::Dib4& image = m_pBackBuffer->m_pMemDC->Bitmap();
  const int w = Geometry().cxClient;
  const int h = Geometry().cyClient;
  if (h < 3 || image.Width() < 2 * w || image.Height() < 3 * h) {
    if (offset == 0) {
      DownsamplePage(w, h);
    } else {
      DownsampleNextPage();
    }
    return;
  }
  const int pageRow0 = 2 * h - 1;
  std::vector<std::uint8_t> drawnLastRow(image.RowBits(pageRow0),
                                         image.RowBits(pageRow0) + image.Stride());
  CGreyBitmap::SetRowLevel(drawnLastRow.data(), 0, FirstResult(image));
  const auto reduce = [&](int py, int x0, int x1) {
    const std::uint8_t* lower = py == h - 1 ? drawnLastRow.data() : image.RowBits(2 * py + 1);
    CGreyBitmap::ReduceRow(image.RowBits(2 * py), lower, image.RowBits(pageRow0 + py), offset, x0,
                           x1);
  };
  reduce(0, 0, w);
  reduce(h - 1, 0, w);
  const std::vector<std::pair<int, int>> spans = RowSpans(m_drawnInk, 2 * h);
  for (int py = 1; py < h - 1; ++py) {
    // The page row's block rows, each span widened to whole blocks.
    const auto [a0, a1] = spans[std::size_t(2 * py)];
    const auto [b0, b1] = spans[std::size_t(2 * py + 1)];
    const bool a = a0 < a1, b = b0 < b1;
    if (!a && !b) continue;
    const int x0 = std::max(std::min(a ? a0 : b0, b ? b0 : a0) / 2, 0);
    const int x1 = std::min((std::max(a ? a1 : b1, b ? b1 : a1) + 1) / 2, w);
    if (x0 < x1) reduce(py, x0, x1);
  }
}

void CMakimonoView::MoveWithoutPageImage(int nTopLine) {
  m_nTopLine = nTopLine;
  m_nNextPageSteps = -1;
  UpdatePositionDisplay();
  // Painting copies nothing without an image: the window shows the erased background rather
  // than a page that no longer belongs to the top line.
  Invalidate(TRUE);
}

void CMakimonoView::ShowFreshPage() {
  RenderPage();
  UpdatePositionDisplay();
  Invalidate(FALSE);
  RenderNextPage();
}

void CMakimonoView::PageBack() {
  if (m_nTopLine == 0) return;
  if (!HasPageImage()) {
    MoveWithoutPageImage(topline::AfterPageBack(*this));
    return;
  }
  m_nTopLine = topline::AfterPageBack(*this);
  m_nNextPageSteps = -1;
  RenderPage();
  UpdatePositionDisplay();
  Invalidate(FALSE);
}

void CMakimonoView::PageForward() {
  if (!HasPageImage()) {
    if (m_nTopLine != topline::EndPosition(*this))
      MoveWithoutPageImage(topline::AfterPageForward(*this));
    return;
  }
  if (m_nNextPageSteps != 0) RenderNextPage();
  if (m_nTopLine == topline::EndPosition(*this)) return;
  const int w = Geometry().cxClient;
  const int h = Geometry().cyClient;
  platform::CDC& back = *m_pBackBuffer->m_pMemDC;
  if (!NextPageInWindow()) CopyNextPageToWindow();
  if (NextPageInWindow()) {
    FlipFramebuffers();  // the host shows the new page now, before anything else is done
  } else {
    CClientDC dc(this);  // a window of another size than the page: shown by a copy
    dc.BitBlt(0, 0, w, h, back, w, 2 * h);
  }
  m_bNextPageInWindow = false;
  m_nTopLine = topline::AfterPageForward(*this);
  UpdatePositionDisplay();
  back.BitBlt(0, 2 * h, w, h, back, w, 2 * h);
  RenderNextPage();
}

void CMakimonoView::LineBack() {
  if (m_nTopLine == 0) return;
  if (!HasPageImage()) {
    MoveWithoutPageImage(m_nTopLine - 1);
    return;
  }
  --m_nTopLine;
  m_nNextPageSteps = -1;
  UpdatePositionDisplay();
  // No slot to draw the line in, or a break that moves which lines the page cuts off.
  if (Geometry().linesPerPage < 1 || StepDrawsWholePage(m_nTopLine)) {
    ShowFreshPage();
    return;
  }

  const linesteps::Metrics metrics = linesteps::MetricsOf(Geometry());
  const linesteps::AntiAliasedStep step = linesteps::AntiAliasedLineBack(metrics);
  CClientDC dc(this);
  linesteps::Move(*m_pBackBuffer->m_pMemDC, step.move);
  linesteps::ScrollAndValidate(*this, step.scroll);
  RedrawStepBands(dc);
}

void CMakimonoView::LineForward() {
  if (m_nTopLine == topline::EndPosition(*this)) return;
  if (!HasPageImage()) {
    const int top = m_nTopLine + 1;
    MoveWithoutPageImage(top > topline::EndPosition(*this) ? topline::BackToEnd(*this) : top);
    return;
  }
  if (m_nNextPageSteps == -1) RenderNextPage();
  ++m_nTopLine;
  ++m_nNextPageSteps;
  if (m_nTopLine > topline::EndPosition(*this)) {
    // Past the end (after a jump, or a document shorter than a page): the end page anew.
    m_nTopLine = topline::BackToEnd(*this);
    RenderPage();
    Invalidate(TRUE);
    return;
  }
  UpdatePositionDisplay();
  if (StepDrawsWholePage(m_nTopLine - 1)) {
    ShowFreshPage();
    return;
  }

  const int L = Geometry().linesPerPage;
  if (L < 1) {  // no slot to draw the line in
    ShowFreshPage();
    return;
  }

  const linesteps::Metrics metrics = linesteps::MetricsOf(Geometry());
  const linesteps::AntiAliasedStep step = linesteps::AntiAliasedLineForward(metrics);
  {
    CClientDC dc(this);
    linesteps::ScrollAndValidate(*this, step.scroll);
    linesteps::Move(*m_pBackBuffer->m_pMemDC, step.move);
    RedrawStepBands(dc);
  }
  if (m_nNextPageSteps >= L - 1) RenderNextPage();
}
