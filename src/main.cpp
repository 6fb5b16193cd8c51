// Picks a host and runs the reader. Until the windows exist, the reader runs on the headless
// host: it opens the book named on the command line, lays it out for the client size, runs a
// script when one is given, and otherwise prints what it found.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "document/MakimonoDoc.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/ScriptRunner.h"
#include "layout/MakimonoViewBase.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "platform/Utf.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"

namespace {

constexpr const char* kUsage =
    "usage: tanzaku [--headless] [--size WxH] [--screen-width N] [--script FILE|-]\n"
    "               [--registry PATH] [--help] [--version] [--] [FILE ...]\n";

struct Options {
  bool headless = false;
  int cx = 240;
  int cy = 320;
  int screenWidth = 480;
  std::string registry;
  std::string script;
  std::string commandLine;  // the FILE words joined by one blank
};

bool ParseSize(const char* text, int* cx, int* cy) {
  int w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0) return false;
  *cx = w;
  *cy = h;
  return true;
}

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
    } else if (arg == "--size" && hasValue && ParseSize(argv[i + 1], &o.cx, &o.cy)) {
      ++i;
    } else if (arg == "--screen-width" && hasValue && std::atoi(argv[i + 1]) > 0) {
      o.screenWidth = std::atoi(argv[++i]);
    } else if (arg == "--registry" && hasValue) {
      o.registry = argv[++i];
    } else if (arg == "--script" && hasValue) {
      o.script = argv[++i];
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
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

void PrintSummary(const CMakimonoDoc& doc, const CMakimonoViewBase& view) {
  std::printf("title: %s\n", platform::Utf16ToUtf8(view.m_strTitle).c_str());
  std::printf("characters: %d\n", doc.m_nTextLength - 1);
  std::printf("display lines: %d (%d characters a line, %d lines a page, layout %d, type %d)\n",
              view.m_nLineCount, view.m_nCharsPerLine, view.m_nLinesPerPage, view.m_nLayout,
              view.m_nDocType);
  std::printf("first page:\n");
  for (int i = view.m_nTopLine; i < view.m_nLineCount && i < view.m_nTopLine + view.m_nLinesPerPage; ++i) {
    std::u16string line(doc.m_pText.get() + view.m_pLineStart[i],
                        doc.m_pText.get() + view.m_pLineStart[i + 1]);
    std::erase(line, u'\r');
    std::erase(line, u'\n');
    std::printf("  %s\n", platform::Utf16ToUtf8(line).c_str());
  }
}

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

void PrintMessages(headless::HeadlessHost& host) {
  for (const auto& message : host.TakeMessages())
    std::fprintf(stderr, "%s: %s\n", platform::Utf16ToUtf8(message.caption).c_str(),
                 platform::Utf16ToUtf8(message.text).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) return 2;
  if (!options->headless) {
    std::fputs(HasDisplay() ? "tanzaku: the window is not built yet; running headless\n"
                            : "tanzaku: no display; running headless\n",
               stderr);
  }

  headless::HeadlessHost host;
  platform::SetHost(&host);
  platform::SetAppName(u"Tanzaku");
  platform::Registry::Open(options->registry.empty() ? platform::Registry::DefaultPath()
                                                      : options->registry);

  CMakimonoDoc doc;
  std::unique_ptr<CMakimonoViewBase> view;
  if (settings::ReadOnOff(settings::kAntiAlias)) {
    view = std::make_unique<CMakimonoView>();
  } else {
    view = std::make_unique<CMakimonoLegacyView>();
  }
  doc.AddView(view.get());
  view->OnCreate();
  // The initial size, then the laid-out one, as a frame gives them.
  view->SetClientSize(options->cx, options->cy);
  view->SetClientSize(options->cx, options->cy);

  int exitCode = 0;
  if (!options->commandLine.empty() && !doc.LoadDocument(platform::Utf8ToUtf16(options->commandLine)))
    exitCode = 1;
  if (!options->script.empty()) {
    headless::ScriptRunner runner(host, doc, *view, std::cout, std::cerr);
    if (options->script == "-") {
      exitCode = runner.Run(std::cin);
    } else {
      std::ifstream script(options->script);
      if (!script) {
        std::fprintf(stderr, "tanzaku: cannot read the script %s\n", options->script.c_str());
        exitCode = 2;
      } else {
        exitCode = runner.Run(script);
      }
    }
  } else if (exitCode == 0 && doc.m_pText) {
    PrintSummary(doc, *view);
  }
  PrintMessages(host);
  view->OnDestroy();
  platform::Registry::Close();
  return exitCode;
}
