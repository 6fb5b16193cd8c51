#pragma once
// The sizes of the page as the reader sets and stores them, in device-independent pixels, and
// the device pixel ratio the page is laid out at. The settings' size fields (and the pitch font
// size) hold the sizes times the ratio, so fonts and geometry are made at device size.
#include "document/DocSettingsStore.h"

namespace views {

struct DipSizes {
  int fontSize = 14;
  int pitchFontSize = 14;
  int rubySize = 8;
  int lineSpacing = 8;
  int rubyGap = 1;
};

class DeviceSizes {
 public:
  double Ratio() const { return m_dRatio; }
  // A size at the device ratio.
  int Device(int dip) const;
  // The device-independent sizes of the fields: the one a field was made from while it still
  // holds that, else (a field set directly) the field at the ratio.
  DipSizes Of(const DocSettings& fields, int pitchFontSize) const;
  // Takes device-independent settings, the pitch following the body size; the next TakeRatio
  // sets every field from them.
  void Take(const DocSettings& dipSettings);
  // The host's ratio taken (1 for one no screen gives), the fields made again from the
  // device-independent sizes when it changed.
  void TakeRatio(double hostRatio, DocSettings& fields, int& pitchFontSize);

 private:
  int DipOf(int field, int dip) const;

  double m_dRatio = 1.0;
  DipSizes m_dip;
};

}  // namespace views
