/*
 * Scans an accelerator table in order, so an earlier entry hides a later duplicate; an empty table
 * gives 0.
 */
#include "platform/CommandBar.h"

namespace platform {

UINT TranslateAccelerator(const std::vector<Accelerator>& table, UINT nKey, bool bCtrl, bool bShift,
                          bool bAlt) {
  for (const Accelerator& a : table)
    if (a.nKey == nKey && a.bCtrl == bCtrl && a.bShift == bShift && a.bAlt == bAlt)
      return a.nCommand;
  return 0;
}

}  // namespace platform
