#pragma once
// The reader's UTF-16 text and OS path bytes on the Qt side.
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

#include "platform/Utf.h"

namespace qthost {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

inline std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

// A path from Qt (a dialog, a drop) as the reader keeps paths: its bytes, losslessly in UTF-16.
inline std::u16string PathFromQt(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return platform::Utf8ToUtf16(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

inline QString PathToQt(std::u16string_view path) {
  const std::string bytes = platform::Utf16ToUtf8(path);
  return QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

}  // namespace qthost
