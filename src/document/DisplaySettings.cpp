#include "document/DisplaySettings.h"

DisplaySettings DisplaySettingsOf(const settings::AppSettings& owner) {
  return {owner.m_nOverlap, owner.m_clrFore, owner.m_clrBack};
}

DisplaySettings ReadDisplaySettings() {
  settings::AppSettings values;
  settings::ReadAppSettingsAtStart(values);
  return DisplaySettingsOf(values);
}
