// Picks a host and runs the application object on it: the Qt window when a display can be
// reached, else the headless host, whose message loop is a script, or without one a summary of
// the first page. Built with the window, the `tanzaku` launcher has made that choice already
// and runs this as the window program or as the one without.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TanzakuApp.h"
#include "document/MakimonoDoc.h"
#include "host/CommandLine.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/ScriptFile.h"
#include "host/headless/ScriptRunner.h"
#include "platform/DisplayProbe.h"
#include "platform/FontEngine.h"
#include "platform/FrameworkText.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "platform/Utf.h"
#include "views/MakimonoViewBase.h"

#if TANZAKU_WITH_QT
#include "host/qt/QtMain.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: tanzaku [--headless] [--size WxH] [--screen-width N] [--script FILE|-]\n"
    "               [--registry PATH] [--help] [--version] [--] [FILE ...]\n";

constexpr const char* kHelp =
    "\nReads a Japanese plain-text book page by page, vertically or across.\n"
    "FILE: the book to open (the words are joined by one blank); a running copy on\n"
    "the same settings store is handed the file and comes forward.\n"
    "\n"
    "  --headless          run without a window (240x320 pixels unless --size says)\n"
    "  --size WxH          the page size in pixels, headless or the window's at start\n"
    "  --screen-width N    the screen width the reader is told (headless default 480)\n"
    "  --script FILE|-     run a script of commands from FILE or standard input,\n"
    "                      headless; exit code 2 for a script error\n"
    "  --registry PATH     the settings store (default $TANZAKU_REGISTRY, else\n"
    "                      $XDG_CONFIG_HOME/tanzaku/registry.sqlite3)\n"
    "  -h, --help          print this help and exit\n"
    "  --version           print the version and exit\n"
    "  --                  every word after this is part of the file name\n";

// The script commands are listed from the runner's table between these two.
constexpr const char* kScriptHelp =
    "\nScript commands (one a line; the dialog lines right after a command or a key\n"
    "answer the dialogs it opens; PATH and FILE are the rest of the line):\n";

constexpr const char* kHelpEnd =
    "\nWithout a display the program runs headless and prints the first page.\n"
    "See tanzaku(1).\n";

void PrintHelp() {
  std::fputs(kUsage, stdout);
  std::fputs(kHelp, stdout);
  std::fputs(kScriptHelp, stdout);
  std::fputs(headless::ScriptRunner::CommandsHelp(80).c_str(), stdout);
  std::fputs(kHelpEnd, stdout);
}

// An empty registry or script means the option was not given: the store then comes from the
// default path, and a headless run prints the summary. The headless host takes cx, cy and
// screenWidth whether given or not; the two Given flags matter to the window alone.
struct Options {
  bool headless = false;
  int cx = 240;
  int cy = 320;
  int screenWidth = 480;
  bool sizeGiven = false;         // the window keeps its own default size otherwise
  bool screenWidthGiven = false;  // the window asks the real screen otherwise
  std::string registry;
  std::string script;
  std::string commandLine;  // the FILE words joined by one blank
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> files;
  bool filesOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (filesOnly || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      filesOnly = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--size" && hasValue && host::ParseSize(argv[i + 1], &o.cx, &o.cy)) {
      o.sizeGiven = true;
      ++i;
    } else if (arg == "--screen-width" && hasValue && std::atoi(argv[i + 1]) > 0) {
      o.screenWidth = std::atoi(argv[++i]);
      o.screenWidthGiven = true;
    } else if (arg == "--registry" && hasValue) {
      o.registry = argv[++i];
    } else if (arg == "--script" && hasValue) {
      o.script = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (arg == "--version") {
      std::printf("tanzaku %s\n", TANZAKU_VERSION);
      std::exit(0);
    } else {
      std::fprintf(stderr, "tanzaku: bad option or value: %s\n%s", arg.c_str(), kUsage);
      return std::nullopt;
    }
  }
  for (std::size_t k = 0; k < files.size(); ++k) o.commandLine += (k ? " " : "") + files[k];
  return o;
}

// Without a script the headless run prints what the first page holds, then closes.
void PrintSummary() {
  const CWinApp* app = AfxGetApp();
  auto* view = app && app->m_pMainWnd
                   ? dynamic_cast<CMakimonoViewBase*>(app->m_pMainWnd->GetActiveView())
                   : nullptr;
  if (view) view->FinishLayout();  // the summary counts the whole book's lines
  const CMakimonoDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !doc->m_pText) return;
  std::printf("title: %s\n", platform::Utf16ToUtf8(view->FileTitle()).c_str());
  std::printf("characters: %d\n", doc->m_nTextLength - 1);
  std::printf("display lines: %d (%d characters a line, %d lines a page, layout %d, type %d)\n",
              view->LineCount(), view->Geometry().charsPerLine, view->Geometry().linesPerPage,
              view->Settings().m_nLayout, view->Settings().m_nDocType);
  std::printf("first page:\n");
  for (int i = view->TopLine();
       i < view->LineCount() && i < view->TopLine() + view->Geometry().linesPerPage; ++i) {
    std::u16string line(doc->m_pText.get() + view->LineStart(i),
                        doc->m_pText.get() + view->LineStart(i + 1));
    std::erase(line, u'\r');
    std::erase(line, u'\n');
    std::printf("  %s\n", platform::Utf16ToUtf8(line).c_str());
  }
}

// Goes to stderr, which keeps the summary on stdout free of message texts.
void PrintMessages(headless::HeadlessHost& host) {
  for (const auto& message : host.TakeMessages())
    std::fprintf(stderr, "%s: %s\n", platform::Utf16ToUtf8(message.caption).c_str(),
                 platform::Utf16ToUtf8(message.text).c_str());
}

// The application object's run on whichever host is installed; 1 when start-up failed.
int RunApplication(const Options& options) {
  CTanzakuApp app(platform::Utf8ToUtf16(options.commandLine));
  int exitCode = AfxWinMain(app);
  // A second copy also counts as not started, but its exit code is left as it is; any other run
  // that did not start gives 1.
  if (!app.Started() && !app.IsSecondCopy()) exitCode = 1;
  return exitCode;
}

int RunHeadless(const Options& options) {
  headless::HeadlessHost host;
  host.SetViewSize(options.cx, options.cy);
  host.SetScreenWidth(options.screenWidth);
  platform::SetHost(&host);

  int scriptResult = 0;
  std::unique_ptr<headless::ScriptFile> scriptFile;
  std::istream* script = nullptr;
  if (!options.script.empty()) {
    std::string problem;
    scriptFile = headless::ScriptFile::Open(options.script, &problem);
    if (!scriptFile) {
      std::fprintf(stderr, "tanzaku: cannot read the script %s: %s\n", options.script.c_str(),
                   problem.c_str());
      platform::SetHost(nullptr);
      return 2;
    }
    // Waiting for the next line is idle time: timers run, signals close the reader.
    scriptFile->WaitWith([&host](int fd) { return host.RunUntilReadable(fd); });
    script = &scriptFile->Stream();
  }
  host.SetMessageLoop([&] {
    if (script) {
      headless::ScriptRunner runner(host, std::cout, std::cerr);
      scriptResult = runner.Run(*script);
    } else {
      PrintSummary();
    }
  });

  const int exitCode = RunApplication(options);
  PrintMessages(host);
  platform::SetHost(nullptr);
  return scriptResult != 0 ? scriptResult : exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) return 2;
  platform::ChooseFrameworkTextLanguage();
  // A script drives the headless host; without one the window is the default.
  bool headless = options->headless || !options->script.empty();
#if TANZAKU_WITH_QT
  if (!headless && !platform::DisplayReachable(platform::DisplayEnvironment::FromProcess())) {
    std::fputs("tanzaku: no display; running headless\n", stderr);
    headless = true;
  }
#elif TANZAKU_WITHOUT_WINDOW_CHOSEN
  // The launcher chose this program: it runs headless whatever it is given.
  headless = true;
#else
  if (!headless) {
    std::fputs("tanzaku: built without the window; running headless\n", stderr);
    headless = true;
  }
#endif

  platform::FontEngine::StartInitialising();
  platform::Registry::Open(options->registry.empty() ? platform::Registry::DefaultPath()
                                                     : options->registry);
  int exitCode = 0;
  if (headless) {
    exitCode = RunHeadless(*options);
  } else {
#if TANZAKU_WITH_QT
    qthost::QtHostOptions qtOptions;
    if (options->sizeGiven) {
      qtOptions.viewWidth = options->cx;
      qtOptions.viewHeight = options->cy;
    }
    if (options->screenWidthGiven) qtOptions.screenWidth = options->screenWidth;
    exitCode = qthost::Run(argv[0], qtOptions, [&] { return RunApplication(*options); });
#endif
  }
  platform::Registry::Close();
  return exitCode;
}
