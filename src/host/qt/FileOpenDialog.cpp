/*
 * Lists a folder from readdir and lets the user pick an entry or type a path, keeping the raw
 * bytes of each name beside the text shown for it. Every folder change goes through SetFolder,
 * which replaces m_folder and m_entries together and then has Fill rebuild the rows; a filter
 * change rebuilds the rows from the entries already read. A row leads back to its entry by index,
 * not by its text. Listed entries are taken in Activate and typed names in OnOpen, and both set
 * m_chosen before accepting.
 */
#include "host/qt/FileOpenDialog.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "host/qt/QtText.h"
#include "platform/Cp932.h"
#include "platform/Utf.h"

namespace qthost {
namespace {

constexpr int kEntryRole = Qt::UserRole;  // the entry's index in m_entries

bool IsUtf8(const std::string& bytes) {
  const std::u16string text = platform::Utf8ToUtf16(bytes);
  return std::none_of(text.begin(), text.end(),
                      [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; });
}

// The root already ends in "/", so "/" and "a" give "/a", while "/a" and "b" give "/a/b".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/a/b" gives "/a"; "/a" has its only slash at 0 and gives "/", as does the root itself.
std::string Parent(const std::string& folder) {
  const std::size_t slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// examined, such as a broken link, does not.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The "*.txt;*.text" patterns of a filter, with "*.*" meaning every file as on Windows.
std::vector<std::string> Patterns(const std::u16string& text) {
  // "*.txt;*.text" is 12 long: the first piece ends at 5, the second starts at 6 and ends at 12,
  // and start becomes 13, which ends the loop. Empty or blank pieces are dropped.
  std::vector<std::string> patterns;
  const std::string all = platform::Utf16ToUtf8(text);
  std::size_t start = 0;
  while (start <= all.size()) {
    const std::size_t end = std::min(all.find(';', start), all.size());
    std::string p = all.substr(start, end - start);
    p.erase(0, p.find_first_not_of(' '));
    // To fnmatch "*.*" demands a dot, which would leave out a name like README.
    if (p == "*.*") p = "*";
    if (!p.empty()) patterns.push_back(p);
    start = end + 1;
  }
  return patterns;
}

}  // namespace

QString FileOpenDialog::ShownName(const std::string& nameBytes) {
  if (IsUtf8(nameBytes)) return ToQString(platform::Utf8ToUtf16(nameBytes));
  return ToQString(platform::DecodeCp932(nameBytes));
}

FileOpenDialog::FileOpenDialog(const platform::FileOpenRequest& request, QWidget* parent)
    : QDialog(parent), m_bMustExist(request.fileMustExist) {
  setObjectName(QStringLiteral("fileDialog"));
  setWindowTitle(ToQString(request.title));
  auto* layout = new QVBoxLayout(this);
  m_location = new QLineEdit(this);
  m_location->setObjectName(QStringLiteral("location"));
  layout->addWidget(m_location);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("entries"));
  layout->addWidget(m_list);
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("fileName"));
  layout->addWidget(m_name);
  m_filter = new QComboBox(this);
  m_filter->setObjectName(QStringLiteral("filter"));
  for (const auto& [name, pattern] : request.filters) {
    m_patterns.push_back(Patterns(pattern));
    QString shown = ToQString(pattern);
    shown.replace(u';', u' ');
    if (shown == QLatin1String("*.*")) shown = QStringLiteral("*");
    m_filterTexts << ToQString(name) + QStringLiteral(" (") + shown + u')';
  }
  // Filling the empty box makes row 0 current, which agrees with m_nFilter's initial 0. The change
  // signal is connected only further down, so no Fill runs from here.
  m_filter->addItems(m_filterTexts);
  layout->addWidget(m_filter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  resize(560, 420);

  connect(buttons, &QDialogButtonBox::accepted, this, &FileOpenDialog::OnOpen);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_list, &QListWidget::itemActivated, this, &FileOpenDialog::Activate);
  connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item && !m_entries[std::size_t(item->data(kEntryRole).toInt())].folder)
      m_name->setText(item->text());
  });
  connect(m_filter, &QComboBox::currentIndexChanged, this, &FileOpenDialog::SelectNameFilter);
  connect(m_location, &QLineEdit::returnPressed, this, [this] {
    if (!SetFolder(platform::Utf16ToUtf8(PathFromQt(m_location->text()))))
      m_location->setText(ToQString(Folder()));
  });

  // This comes last because SetFolder writes to m_location and fills m_list. An initial folder
  // that is empty, relative or unreadable falls back to the current directory.
  std::string start = platform::Utf16ToUtf8(request.initialFolder);
  if (start.empty() || !SetFolder(start))
    SetFolder(platform::Utf16ToUtf8(PathFromQt(QDir::currentPath())));
}

std::u16string FileOpenDialog::Folder() const { return platform::Utf8ToUtf16(m_folder); }

bool FileOpenDialog::SetFolder(const std::string& folderBytes) {
  if (folderBytes.empty() || folderBytes.front() != '/') return false;
  std::string folder = folderBytes;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The folder is read into locals first, so a failed opendir leaves the members and the list as
  // they were.
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  std::vector<Entry> entries;
  while (const dirent* d = ::readdir(dir)) {
    // Copied at once, since the next readdir may overwrite the record.
    const std::string name = d->d_name;
    if (name.empty() || name.front() == '.') continue;  // hidden, as file dialogs keep them
    entries.push_back({name, IsFolder(Join(folder, name))});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Folders sort before files, and within each group the shown text decides, not the bytes.
    if (a.folder != b.folder) return a.folder;
    return QString::localeAwareCompare(ShownName(a.name), ShownName(b.name)) < 0;
  });
  m_folder = folder;
  m_entries = std::move(entries);
  m_location->setText(ToQString(Folder()));
  Fill();
  return true;
}

void FileOpenDialog::SelectNameFilter(int index) {
  if (index < 0 || index >= int(m_patterns.size())) return;
  m_nFilter = index;
  // Moving the box emits currentIndexChanged and enters this method again; by then the indexes
  // agree, so it goes no deeper.
  if (m_filter->currentIndex() != index) m_filter->setCurrentIndex(index);
  Fill();
}

// Without filters every name matches. Case is ignored, so "*.txt" also takes README.TXT.
bool FileOpenDialog::Matches(const std::string& name) const {
  if (m_patterns.empty()) return true;
  for (const std::string& p : m_patterns[std::size_t(m_nFilter)])
    if (::fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

void FileOpenDialog::Fill() {
  m_list->clear();
  if (m_folder != "/") {
    auto* up = new QListWidgetItem(QStringLiteral("../"), m_list);
    up->setData(kEntryRole, -1);
  }
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& e = m_entries[i];
    // Filters apply to files only, so folders stay reachable. The stored index counts skipped
    // entries too: with docs, a.bin and b.txt under "*.txt", the rows carry 0 and 2.
    if (!e.folder && !Matches(e.name)) continue;
    auto* item = new QListWidgetItem(
        ShownName(e.name) + (e.folder ? QStringLiteral("/") : QString()), m_list);
    item->setData(kEntryRole, int(i));
  }
}

QStringList FileOpenDialog::ShownNames() const {
  QStringList names;
  for (int i = 0; i < m_list->count(); ++i) names << m_list->item(i)->text();
  return names;
}

bool FileOpenDialog::Choose(const QString& shownName) {
  // Two different byte names can be shown alike; the first one found is taken.
  const QList<QListWidgetItem*> found = m_list->findItems(shownName, Qt::MatchExactly);
  if (found.isEmpty()) return false;
  Activate(found.front());
  return true;
}

void FileOpenDialog::Activate(QListWidgetItem* item) {
  if (!item) return;
  const int index = item->data(kEntryRole).toInt();
  if (index < 0) {
    SetFolder(Parent(m_folder));
    return;
  }
  const Entry& e = m_entries[std::size_t(index)];
  // The path is built before SetFolder is called, because that call replaces m_entries, which e
  // refers to, and clears the list that owns the item.
  const std::string path = Join(m_folder, e.name);
  if (e.folder) {
    SetFolder(path);
    return;
  }
  m_chosen = platform::Utf8ToUtf16(path);
  accept();
}

void FileOpenDialog::OnOpen() {
  // When the field still shows the current row's text, the entry itself is used. Its bytes may not
  // be recoverable from the text, as with a name decoded from code page 932.
  if (QListWidgetItem* item = m_list->currentItem(); item && item->text() == m_name->text()) {
    Activate(item);
    return;
  }
  // A typed name: a folder opens, a file is taken when it exists or need not.
  const QString typed = m_name->text();
  if (typed.isEmpty()) return;
  const std::string bytes = platform::Utf16ToUtf8(PathFromQt(typed));
  // A relative name is taken from the folder shown: "sub/a.txt" in "/home" becomes
  // "/home/sub/a.txt".
  const std::string path = bytes.front() == '/' ? bytes : Join(m_folder, bytes);
  if (IsFolder(path)) {
    SetFolder(path);
    m_name->clear();
    return;
  }
  struct stat st {};
  // A missing file leaves the dialog open with the typed name in place.
  if (m_bMustExist && ::stat(path.c_str(), &st) != 0) return;
  m_chosen = platform::Utf8ToUtf16(path);
  accept();
}

}  // namespace qthost
