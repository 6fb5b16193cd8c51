/*
 * Converts page sizes between device-independent and device pixels without losing the stored value
 * to rounding. Take stores the sizes and leaves the ratio at zero, so TakeRatio has to run before
 * Of, which may divide by the ratio.
 */
#include "views/DeviceSizes.h"

#include <cmath>

namespace views {
namespace {
// A ratio outside these comes only from a broken host or screen.
constexpr double kMinDeviceRatio = 0.5;
constexpr double kMaxDeviceRatio = 8.0;
}  // namespace

int DeviceSizes::Device(int dip) const { return static_cast<int>(std::lround(dip * m_dRatio)); }

int DeviceSizes::DipOf(int field, int dip) const {
  // At ratio 0.5 a size of 7 becomes 4, and 4 / 0.5 would read back as 8; the match returns 7.
  if (field == Device(dip)) return dip;
  return static_cast<int>(std::lround(field / m_dRatio));
}

DipSizes DeviceSizes::Of(const DocSettings& fields, int pitchFontSize) const {
  return {DipOf(fields.m_nFontSize, m_dip.fontSize), DipOf(pitchFontSize, m_dip.pitchFontSize),
          DipOf(fields.m_nRubySize, m_dip.rubySize),
          DipOf(fields.m_nLineSpacing, m_dip.lineSpacing), DipOf(fields.m_nRubyGap, m_dip.rubyGap)};
}

void DeviceSizes::Take(const DocSettings& dipSettings) {
  m_dip = {dipSettings.m_nFontSize, dipSettings.m_nFontSize, dipSettings.m_nRubySize,
           dipSettings.m_nLineSpacing, dipSettings.m_nRubyGap};
  m_dRatio = 0;  // makes TakeRatio set every field
}

void DeviceSizes::TakeRatio(double hostRatio, DocSettings& fields, int& pitchFontSize) {
  const double ratio =
      hostRatio >= kMinDeviceRatio && hostRatio <= kMaxDeviceRatio ? hostRatio : 1.0;
  if (ratio == m_dRatio) return;
  // Must come before m_dRatio changes, since Of reads the fields at the old ratio. After Take the
  // fields are stale and are skipped.
  if (m_dRatio > 0) m_dip = Of(fields, pitchFontSize);
  m_dRatio = ratio;
  fields.m_nFontSize = Device(m_dip.fontSize);
  pitchFontSize = Device(m_dip.pitchFontSize);
  fields.m_nRubySize = Device(m_dip.rubySize);
  fields.m_nLineSpacing = Device(m_dip.lineSpacing);
  fields.m_nRubyGap = Device(m_dip.rubyGap);
}

}  // namespace views
