#include "views/SettingsRecord.h"

#include "document/SettingsStore.h"
#include "layout/Notation.h"
#include "platform/RegValue.h"
#include "platform/Registry.h"

namespace views {

void SettingsRecord::Opening(const std::u16string& name) {
  m_bDocTypeChosen = false;
  if (name != settings::kDefaultValName) m_opening = TakeDocSettingsSnapshot(name);
}

void SettingsRecord::Store(const std::u16string& name, const DocSettings& settings,
                           const std::u16string& resume) {
  // The annotated notation is found in the book (or its record, which took it from there): it is
  // that book's alone unless the user chose it, and "DefaultVal" keeps the notation it has.
  std::optional<int> defaultDocType;
  if (settings.m_nDocType == notation::kAozoraAnnotated && !m_bDocTypeChosen) {
    const auto defaults = ReadDocSettings(std::u16string(settings::kDefaultValName));
    defaultDocType = (defaults ? *defaults : FirstRunDocSettings()).m_nDocType;
  }
  if (StoreDocSettings(name, settings, resume, defaultDocType)) {
    m_strLastStoredName = name;
    m_lastStored = EncodeDocSettings(settings);
    m_strLastStoredResume = resume;
  }
}

bool SettingsRecord::WouldChange(const std::u16string& path, const DocSettings& settings) const {
  return !(m_lastStored && m_strLastStoredName == path && m_strLastStoredResume == path &&
           *m_lastStored == EncodeDocSettings(settings));
}

void SettingsRecord::PutBack() const { RestoreDocSettingsSnapshot(m_opening); }

std::optional<std::u16string> ResumeFileToOpen() {
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  if (!key || !settings::ReadOnOff(*key, settings::kBootResume)) return std::nullopt;
  // Read whole: a path may be longer than the settings' read buffer.
  const auto value = platform::QueryWholeValue(*key, settings::kResumeFile.name);
  if (!value) return std::nullopt;
  return platform::DecodeRegString(value->data.data(), value->data.size());
}

}  // namespace views
