/*
 * Chooses between three ways of drawing a band: straight into a memory surface that has an image,
 * into a scratch 4-bit image, or into a frame image when the target has no DIB. Callers draw
 * through Surface() and then call CopyTo, which returns at once for the first way because the
 * pixels are already in the target. m_bInPlace records that choice, and ink is recorded only when
 * it is set.
 */
#include "render/BandSurface.h"

#include <algorithm>

#include "platform/Dib4.h"
#include "platform/MemorySurface.h"
#include "platform/WindowSurface.h"

namespace render {

BandSurface::BandSurface(platform::CDC& target, const platform::CRect& band,
                         platform::COLORREF background, int backgroundIndex,
                         const std::vector<platform::CRect>* stale)
    : m_band(band) {
  const int cx = std::max(band.Width(), 0);
  const int cy = std::max(band.Height(), 0);
  auto* memory = dynamic_cast<platform::MemorySurface*>(&target);
  if (memory && memory->GetDib()) {
    // Filled and drawn where it stands: no scratch image to make, clear and copy back.
    m_bInPlace = true;
    platform::Dib4& image = memory->Bitmap();
    if (!stale) {
      image.FillRect(band, backgroundIndex);
    } else {
      for (const platform::CRect& r : *stale)
        image.FillRect(
            platform::CRect(std::max(r.left, band.left), std::max(r.top, band.top),
                            std::min(r.right, band.right), std::min(r.bottom, band.bottom)),
            backgroundIndex);
    }
    m_pSurface = std::make_unique<platform::MemorySurface>(
        image, platform::CRect(band.left, band.top, band.left + cx, band.top + cy));
  } else if (const platform::Dib4* dib = target.GetDib()) {
    // Same colours in the same order, so backgroundIndex picks the same colour here as in the
    // target.
    std::vector<platform::COLORREF> colours;
    for (int i = 0; i < dib->ColorsUsed(); ++i) colours.push_back(dib->ColorOf(i));
    auto scratch = std::make_unique<platform::MemorySurface>();
    // Without an image the surface keeps nothing, and the copy leaves the target as it was.
    if (cx > 0 && cy > 0 && scratch->Create(cx, cy, colours))
      scratch->Bitmap().Fill(backgroundIndex);
    m_pSurface = std::move(scratch);
  } else {
    if (cx > 0 && cy > 0) m_frame.Create(cx, cy, background);
    // m_frame is declared before m_pSurface, so it is destroyed after the surface built on it.
    m_pSurface = std::make_unique<platform::WindowSurface>(m_frame);
  }
  m_pSurface->SetTextColor(target.GetTextColor());
}

bool BandSurface::RecordInk(std::vector<platform::CRect>* ink) {
  // The cast holds because m_bInPlace is set only where m_pSurface becomes a MemorySurface.
  if (m_bInPlace) static_cast<platform::MemorySurface&>(*m_pSurface).RecordInk(ink);
  return m_bInPlace;
}

void BandSurface::StartInkRect() {
  if (m_bInPlace) static_cast<platform::MemorySurface&>(*m_pSurface).StartInkRect();
}

void BandSurface::CopyTo(platform::CDC& target) const {
  if (m_bInPlace || m_pSurface->Width() <= 0 || m_pSurface->Height() <= 0) return;
  target.BitBlt(m_band.left, m_band.top, m_pSurface->Width(), m_pSurface->Height(), *m_pSurface, 0,
                0);
}

}  // namespace render
