#pragma once
// Qt's own texts (the file dialog, standard buttons, context menus of edits) in the user's
// language, from the translations Qt installs beside itself.
#include <QLocale>
#include <QTranslator>

namespace qthost {

class QtTranslations {
 public:
  ~QtTranslations();
  // Loads and installs Qt's translations for `locale` in place of any installed before; false
  // when there are none (English, or the translations package is not installed).
  bool Install(const QLocale& locale);

 private:
  QTranslator m_translator;
  bool m_bInstalled = false;
};

}  // namespace qthost
