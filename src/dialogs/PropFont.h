#pragma once
// The font page (フォント) of the document-settings sheet: body face, size and weight, line
// spacing and the ruby settings. Every size is a number of pixels, whatever the labels say.
#include <string>

#include "document/DocSettingsStore.h"
#include "platform/DialogControls.h"
#include "platform/PropertySheet.h"

// It edits the font group of its DocSettings.
class CPropFont : public CPropertyPage, public DocSettings {
 public:
  // The body sizes the page accepts, in pixels; the zoom keys hold to them too.
  static constexpr int kMinFontSize = 6;
  static constexpr int kMaxFontSize = 24;

  CPropFont();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT nID, UINT nCode) override;

  CComboBox m_comboFace;
  CStatic m_staticFontInfo;  // bound and never written
  CSpinButtonCtrl m_spinLineSpacing;
  CSpinButtonCtrl m_spinRubySize;
  CSpinButtonCtrl m_spinRubyGap;
  CSpinButtonCtrl m_spinFontSize;

 private:
  // Fills the face list with the installed families and shows the face the page stands for.
  void FillFaceList();
};
