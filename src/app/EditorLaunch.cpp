#include "app/EditorLaunch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <future>
#include <thread>
#include <utility>

#include "document/SettingsStore.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "platform/Utf.h"

namespace {

constexpr std::u16string_view kNoSettingsText =
    u"「Tanzaku設定」でエディタへのパスを設定してください";
constexpr std::u16string_view kNotStartedText =
    u"エディタを起動できませんでした。「Tanzaku設定」でエディタへのパスを設定してください。";
constexpr std::u16string_view kNotStartedCaption = u"エディタ起動エラー";

bool IsBlank(char16_t ch) { return ch == u' ' || ch == u'\t'; }

std::u16string DecimalText(long long n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

class SpawnAttributes {
 public:
  SpawnAttributes() { m_bValid = posix_spawnattr_init(&m_attr) == 0; }
  ~SpawnAttributes() {
    if (m_bValid) posix_spawnattr_destroy(&m_attr);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The editor starts as from a fresh login: no blocked signals, none ignored.
  bool SetFreshSignals() {
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    return m_bValid && posix_spawnattr_setsigmask(&m_attr, &none) == 0 &&
           posix_spawnattr_setsigdefault(&m_attr, &all) == 0 &&
           posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }
  const posix_spawnattr_t* Get() const { return &m_attr; }

 private:
  posix_spawnattr_t m_attr;
  bool m_bValid = false;
};

class SpawnFileActions {
 public:
  SpawnFileActions() { m_bValid = posix_spawn_file_actions_init(&m_actions) == 0; }
  ~SpawnFileActions() {
    if (m_bValid) posix_spawn_file_actions_destroy(&m_actions);
  }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  // No handle of the reader (the settings store, the open book) reaches the editor.
  bool CloseAllButStandard() {
    return m_bValid && posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0;
  }
  const posix_spawn_file_actions_t* Get() const { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions;
  bool m_bValid = false;
};

// Returns 0 or the error that kept the program from starting; a missing or non-executable
// program is reported here, since the exec happens before posix_spawnp returns.
int Spawn(std::vector<std::string>& argv, pid_t* pid) {
  SpawnAttributes attributes;
  SpawnFileActions actions;
  if (!attributes.SetFreshSignals() || !actions.CloseAllButStandard()) return ENOMEM;
  std::vector<char*> pointers;
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return posix_spawnp(pid, pointers[0], actions.Get(), attributes.Get(), pointers.data(), environ);
}

// Starts the program on a thread of its own that then waits for it, so an editor that exits
// while the reader runs leaves no zombie, and the reader's own SIGCHLD handling stays as it is.
// Returns whether the program started.
bool StartDetached(const EditorCommandLine& commandLine) {
  if (commandLine.strProgram.empty()) return false;
  std::vector<std::string> argv;
  argv.push_back(platform::Utf16ToUtf8(commandLine.strProgram));
  for (const auto& arg : commandLine.arguments) argv.push_back(platform::Utf16ToUtf8(arg));
  for (const auto& arg : argv)
    if (arg.find('\0') != std::string::npos) return false;  // would cut the argument short

  std::promise<int> spawned;
  std::future<int> result = spawned.get_future();
  std::thread([argv = std::move(argv), spawned = std::move(spawned)]() mutable {
    pid_t pid = -1;
    const int error = Spawn(argv, &pid);
    spawned.set_value(error);
    if (error != 0) return;
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
  }).detach();
  return result.get() == 0;
}

}  // namespace

EditorCommandLine BuildEditorCommandLine(std::u16string_view strTemplate,
                                         std::u16string_view strFilePath, long long nLine) {
  const std::size_t posFile = strTemplate.find(u"%f");
  const std::size_t posLine = strTemplate.find(u"%l");
  const std::u16string strLine = DecimalText(nLine);
  const std::size_t length = strTemplate.size();
  std::size_t i = 0;
  // Appends the replacement when a placeholder starts at i; the two can never overlap.
  const auto substitute = [&](std::u16string& out) {
    if (i == posFile) {
      out += strFilePath;
    } else if (i == posLine) {
      out += strLine;
    } else {
      return false;
    }
    i += 2;
    return true;
  };

  EditorCommandLine commandLine;
  bool bQuoted = false;
  while (i < length) {
    if (substitute(commandLine.strProgram)) continue;
    const char16_t ch = strTemplate[i++];
    if (ch == u'"') {
      if (bQuoted) break;
      bQuoted = true;
      continue;
    }
    if (!bQuoted && IsBlank(ch)) break;
    commandLine.strProgram += ch;
  }

  std::u16string arg;
  bool bHadQuote = false;
  bQuoted = false;
  const auto endArgument = [&] {
    if (!arg.empty() || bHadQuote) commandLine.arguments.push_back(std::move(arg));
    arg.clear();
    bHadQuote = false;
  };
  while (i < length) {
    if (substitute(arg)) continue;
    const char16_t ch = strTemplate[i++];
    if (ch == u'"') {
      bQuoted = !bQuoted;
      bHadQuote = true;
    } else if (!bQuoted && IsBlank(ch)) {
      endArgument();
    } else {
      arg += ch;
    }
  }
  endArgument();
  return commandLine;
}

std::u16string LaunchEditor(const std::u16string& strEditorCommand,
                            const std::u16string& strFilePath, int nTopTextLine) {
  std::u16string strTemplate = strEditorCommand;
  try {
    {
      const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
      if (!key) {
        platform::AfxMessageBox(kNoSettingsText, platform::MB_OK);
        return strTemplate;
      }
      if (auto stored = settings::ReadString(*key, settings::kEditorCommand.name))
        strTemplate = std::move(*stored);
      else if (strTemplate.empty())
        strTemplate = settings::DefaultText(settings::kEditorCommand);
    }
    const EditorCommandLine commandLine =
        BuildEditorCommandLine(strTemplate, strFilePath, nTopTextLine + 1LL);
    if (StartDetached(commandLine)) return strTemplate;
  } catch (const std::exception&) {
    // No memory or no thread to start with: the editor did not start.
  }
  platform::MessageBox(kNotStartedText, kNotStartedCaption,
                       platform::MB_OK | platform::MB_ICONINFORMATION);
  return strTemplate;
}
