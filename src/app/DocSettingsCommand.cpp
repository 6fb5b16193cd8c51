#include "app/DocSettingsCommand.h"

#include "app/MainFrame.h"
#include "dialogs/TanzakuPropSheet.h"
#include "document/EncodingChoice.h"
#include "document/MakimonoDoc.h"
#include "views/MakimonoViewBase.h"

void RunDocSettingsCommand(CMainFrame& frame) {
  CMakimonoViewBase* view = frame.GetPageView();
  if (!view) return;
  // The page under the sheet is drawn again once the loop dispatches this.
  view->PostMessage(WM_PAINT);

  CTanzakuPropSheet sheet(u"文書設定");
  // The sheet shows sizes as they are stored, whatever the screen's density.
  DocSettings shown = view->DipSettings();
  CopyDocSettings(shown, sheet.m_pageFont, DocSettingsGroup::Font);
  // The page shows the size the lines are pitched by.
  sheet.m_pageFont.m_nFontSize = view->GetDipSizes().pitchFontSize;
  CopyDocSettings(shown, sheet.m_pageDisp, DocSettingsGroup::Display);
  CMakimonoDoc* doc = view->GetDocument();
  const std::u16string path = doc ? doc->m_strFilePath : std::u16string();
  sheet.m_pageDisp.m_encoding = ReadEncodingChoice(path);

  if (sheet.DoModal() != platform::IDOK) return;

  shown = view->DipSettings();
  if (sheet.m_pageDisp.m_nDocType != shown.m_nDocType) view->NoteDocTypeChosen();
  CopyDocSettings(sheet.m_pageFont, shown, DocSettingsGroup::Font);
  CopyDocSettings(sheet.m_pageDisp, shown, DocSettingsGroup::Display);
  view->SetDipSettings(shown);
  view->Relayout();
  // The book is read again in the encoding chosen; its record keeps the place meanwhile.
  if (!path.empty() && sheet.m_pageDisp.m_encoding != ReadEncodingChoice(path) &&
      StoreEncodingChoice(path, sheet.m_pageDisp.m_encoding))
    doc->LoadDocument(path);
}
