#pragma once
// File-Open: a folder's entries read as bytes, so that every file is listed and opened by its
// real name, also one that is not valid UTF-8 (Qt's own dialog leaves those out). Such a name is
// shown decoded as code page 932, the usual case of an archive unpacked from Windows.
#include <QDialog>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "platform/Host.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace qthost {

class FileOpenDialog final : public QDialog {
  Q_OBJECT

 public:
  FileOpenDialog(const platform::FileOpenRequest& request, QWidget* parent);

  // The folder shown, as the reader keeps paths (bytes in UTF-16, losslessly).
  std::u16string Folder() const;
  // Shows `folder`; false (and the folder unchanged) when it cannot be read.
  bool SetFolder(const std::string& folderBytes);
  // "name (patterns)", as the request gave them.
  QStringList NameFilters() const { return m_filterTexts; }
  void SelectNameFilter(int index);
  bool FileMustExist() const { return m_bMustExist; }
  // The entries listed now, as shown, folders first ending in "/".
  QStringList ShownNames() const;
  // Chooses the entry shown as `name`: a file is taken and the dialog accepted, a folder opened.
  bool Choose(const QString& shownName);
  // The file chosen once accepted.
  const std::optional<std::u16string>& ChosenFile() const { return m_chosen; }

  // How a name's bytes are shown: as text when they are UTF-8, else decoded as code page 932.
  static QString ShownName(const std::string& nameBytes);

 private:
  struct Entry {
    std::string name;  // the bytes, as the file system has them
    bool folder = false;
  };
  void Fill();
  void Activate(QListWidgetItem* item);
  void OnOpen();
  bool Matches(const std::string& name) const;

  std::string m_folder;  // bytes, no trailing "/" except for the root
  std::vector<Entry> m_entries;
  std::vector<std::vector<std::string>> m_patterns;  // per filter
  QStringList m_filterTexts;
  int m_nFilter = 0;
  bool m_bMustExist = true;
  std::optional<std::u16string> m_chosen;
  QLineEdit* m_location = nullptr;
  QListWidget* m_list = nullptr;
  QComboBox* m_filter = nullptr;
  QLineEdit* m_name = nullptr;
};

}  // namespace qthost
