/*
 * Builds a five-level image and shrinks double-size 4-bit drawings into such rows. The constructor
 * computes one colour ramp and hands it to both the palette and the image, so a level means the
 * same colour in each. The fills work through m_pBits, which stays null when the image could not
 * be made. The reductions are separate from that state: they touch only the rows passed in.
 */
#include "render/GreyBitmap.h"

#include <algorithm>

#include "platform/Host.h"
#include "platform/Wnd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Fore 0 and back 255 give 0, 63, 127, 191 and 255 for k from 0 to 4; both ends come out exact.
std::uint8_t RampChannel(std::uint8_t fore, std::uint8_t back, int k) {
  return std::uint8_t(((4 - k) * fore + k * back) / 4);
}

}  // namespace

platform::COLORREF CGreyBitmap::RampColour(platform::COLORREF fore, platform::COLORREF back,
                                           int k) {
  using namespace platform;
  return RGB(RampChannel(GetRValue(fore), GetRValue(back), k),
             RampChannel(GetGValue(fore), GetGValue(back), k),
             RampChannel(GetBValue(fore), GetBValue(back), k));
}

void CGreyBitmap::ReducePairs(const std::uint8_t* upper, const std::uint8_t* lower,
                              std::uint8_t* target, int bytes) {
  int i = 0;
#if defined(__SSE2__)
  // 32 source bytes a row make 16 target bytes. Sums stay below 64, so byte lanes never carry.
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i lowByte = _mm_set1_epi16(0x00FF);
  const auto blockSums = [&](const std::uint8_t* u, const std::uint8_t* l) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l));
    // The 16-bit shift drags bits of the neighbouring byte into the high half of each lane; the
    // nibble mask drops them.
    const __m128i sum = _mm_add_epi8(
        _mm_add_epi8(_mm_and_si128(a, nibble), _mm_and_si128(_mm_srli_epi16(a, 4), nibble)),
        _mm_add_epi8(_mm_and_si128(b, nibble), _mm_and_si128(_mm_srli_epi16(b, 4), nibble)));
    // Masked again, since this shift also moves the upper byte's low bits into the lower byte.
    const __m128i level = _mm_and_si128(_mm_srli_epi16(sum, 2), nibble);
    // Each 16-bit lane holds two neighbouring levels; the left one becomes the high nibble.
    return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(level, lowByte), 4), _mm_srli_epi16(level, 8));
  };
  // Each step reads 32 bytes from both rows, which lie within the 2 * bytes the caller must
  // provide; the loop after it takes the remainder.
  for (; i + 16 <= bytes; i += 16) {
    const __m128i left = blockSums(upper + 2 * i, lower + 2 * i);
    const __m128i right = blockSums(upper + 2 * i + 16, lower + 2 * i + 16);
    // Each lane holds at most 0xFF, so the saturating pack changes nothing.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(left, right));
  }
#endif
  for (; i < bytes; ++i)
    target[i] = std::uint8_t((BlockLevel(upper[2 * i], lower[2 * i]) << 4) |
                             BlockLevel(upper[2 * i + 1], lower[2 * i + 1]));
}

void CGreyBitmap::ReduceRow(const std::uint8_t* upper, const std::uint8_t* lower,
                            std::uint8_t* target, int offset, int x0, int x1) {
  const auto one = [&](int px) {
    SetRowLevel(target, offset + px, BlockLevel(upper[px], lower[px]));
  };
  // Offset 3 with blocks 0 to 5: block 0 fills the low nibble of byte 1, blocks 1 to 4 fill bytes
  // 2 and 3, and block 5 the high nibble of byte 4. The single steps keep the other nibble of a
  // shared byte.
  int px = x0;
  if ((offset + px) % 2 != 0 && px < x1) one(px++);
  // From a block that lands on a high nibble on, two blocks make one target byte.
  const int pairs = std::max(x1 - px, 0) / 2;
  ReducePairs(upper + px, lower + px, target + (offset + px) / 2, pairs);
  px += 2 * pairs;
  if (px < x1) one(px);
}

CGreyBitmap::CGreyBitmap(CWnd* pWnd, int cx, int cy, platform::COLORREF clrFore,
                         platform::COLORREF clrBack)
    : m_pWnd(pWnd) {
  std::array<platform::COLORREF, kLevels> ramp{};
  for (int k = 0; k < kLevels; ++k) ramp[k] = RampColour(clrFore, clrBack, k);
  // A single zero is taken as given; without a window the size stays 0 by 0.
  if (cx == 0 && cy == 0 && pWnd) {
    cx = pWnd->ClientWidth();
    cy = pWnd->ClientHeight();
  }
  // The size must be stored before BuildImage, which reads it from the members.
  m_cx = cx;
  m_cy = cy;
  BuildPalette(ramp);
  BuildImage(ramp);
}

void CGreyBitmap::BuildPalette(const std::array<platform::COLORREF, kLevels>& ramp) {
  m_palette.DeleteObject();
  std::array<platform::PALETTEENTRY, kLevels> entries{};
  // Only the first kLevels entries of m_aColors are written.
  for (int k = 0; k < kLevels; ++k) {
    m_aColors[k] = platform::ToRgbQuad(ramp[k]);
    entries[k] = {platform::GetRValue(ramp[k]), platform::GetGValue(ramp[k]),
                  platform::GetBValue(ramp[k]), 0};
  }
  m_palette.CreatePalette(entries);
}

void CGreyBitmap::BuildImage(const std::array<platform::COLORREF, kLevels>& ramp) {
  // Cleared before the surface is replaced, because the old image owns the pixels it points to; a
  // failed Create then leaves it null.
  m_pBits = nullptr;
  m_pMemDC = std::make_unique<platform::MemorySurface>();
  if (!m_pMemDC->Create(m_cx, m_cy, ramp)) {
    platform::MessageBox(u"Can't Create Bitmap", u"Error",
                         platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  m_pBits = m_pMemDC->Bitmap().Bits();
}

void CGreyBitmap::FillAll(int nLevel) {
  // A non-null m_pBits stands for an image that was made; m_pMemDC is set even after a failure.
  if (m_pBits) m_pMemDC->Bitmap().Fill(nLevel);
}

void CGreyBitmap::FillArea(int left, int top, int right, int bottom, int nLevel) {
  if (m_pBits) m_pMemDC->Bitmap().FillRect(platform::CRect(left, top, right, bottom), nLevel);
}
