#pragma once
// The display page (表示) of the document-settings sheet: writing direction and screen
// orientation (together the layout code), document type, kinsoku area, and the encoding the
// book is read in, which is no part of its record.
#include "document/DocSettingsStore.h"
#include "document/EncodingChoice.h"
#include "platform/DialogControls.h"
#include "platform/PropertySheet.h"

// It edits the display group of its DocSettings.
class CPropDisp : public CPropertyPage, public DocSettings {
 public:
  static constexpr int kMaxKinsokuArea = 3;

  CPropDisp();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The combo boxes are read back here, on OK and on Cancel alike; the caller decides.
  void OnDestroy() override;

  CComboBox m_comboOrientation;
  CComboBox m_comboDirection;
  CSpinButtonCtrl m_spinKinsokuArea;
  CComboBox m_comboDocType;
  CComboBox m_comboEncoding;
  EncodingChoice m_encoding = EncodingChoice::kAuto;
};
