/*
 * Registers at most one translator with the application, and a flag tells reinstalling and
 * destruction whether to remove it.
 */
#include "host/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace qthost {

QtTranslations::~QtTranslations() {
  if (m_bInstalled) QCoreApplication::removeTranslator(&m_translator);
}

bool QtTranslations::Install(const QLocale& locale) {
  if (m_bInstalled) QCoreApplication::removeTranslator(&m_translator);
  // Cleared first, so that a failed load leaves nothing for the destructor to remove.
  m_bInstalled = false;
  // "qt_LANG" gathers the modules' catalogues (qtbase_LANG, ...).
  if (!m_translator.load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  m_bInstalled = QCoreApplication::installTranslator(&m_translator);
  return m_bInstalled;
}

}  // namespace qthost
