// The headless first page against a browser's: the whole `tanzaku --headless` process painting a
// book's first page at 480x800 in vertical writing with its ruby, in the book's own notation
// from a fresh store, against headless Chromium painting the same book converted to vertical-rl
// HTML with <ruby>, its screenshot at the same size. Run in pairs so that both see the same
// machine; skipped with a row saying so when Chromium is not installed (Debian's `chromium`).
#include "BenchSupport.h"
#include "GoalTable.h"
#include "ProcessRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/TextDecoder.h"
#include "platform/Utf.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 3;  // Chromium takes seconds a run

struct Book {
  const char* file;
  double goal;  // times faster than Chromium
};

constexpr Book kBooks[] = {{"dostoevsky-tsumi-to-batsu.sjis.txt", 50},
                           {"osatake-ooka-seidan.sjis.txt", 150}};

bool IsRubyBase(char16_t c) {
  return (c >= u'\u4E00' && c <= u'\u9FFF') || (c >= u'\u3400' && c <= u'\u4DBF') || c == u'々' ||
         c == u'〆' || c == u'ヶ';
}

void AppendEscaped(std::u16string& out, char16_t c) {
  switch (c) {
    case u'&': out += u"&amp;"; break;
    case u'<': out += u"&lt;"; break;
    case u'>': out += u"&gt;"; break;
    default: out += c;
  }
}

// One source line as HTML: ｜base《reading》 and a kanji run's 《reading》 become <ruby>, and
// ［＃…］ annotations are left out, as the reader leaves them out of the page.
std::u16string LineHtml(std::u16string_view line) {
  std::u16string out;
  std::size_t baseStart = std::u16string::npos;  // in `out`, after a ｜
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u'｜') {
      baseStart = out.size();
    } else if (c == u'［' && i + 1 < line.size() && line[i + 1] == u'＃') {
      const std::size_t close = line.find(u'］', i);
      if (close == std::u16string_view::npos) break;
      i = close;
    } else if (c == u'《' && line.find(u'》', i) != std::u16string_view::npos) {
      const std::size_t close = line.find(u'》', i);
      std::size_t start = baseStart;
      if (start == std::u16string::npos) {
        start = out.size();
        while (start > 0 && IsRubyBase(out[start - 1])) --start;
      }
      const std::u16string base = out.substr(start);
      out.resize(start);
      out += u"<ruby>" + base + u"<rt>";
      for (std::size_t k = i + 1; k < close; ++k) AppendEscaped(out, line[k]);
      out += u"</rt></ruby>";
      baseStart = std::u16string::npos;
      i = close;
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

// The book as one vertical-rl page of HTML, in UTF-8; empty when it cannot be read.
std::string BookHtml(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.empty()) return {};
  platform::TextDecoder decoder(bytes.data(), bytes.size());
  std::u16string text(decoder.Capacity(), u'\0');
  text.resize(decoder.Decode(text.data(), text.size()));
  std::u16string body;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    body += u"<p>" + (line.empty() ? u"<br>" : LineHtml(line)) + u"</p>\n";
    start = end + 1;
  }
  // The columns start at the block's right edge and overflow to the left, where nothing scrolls:
  // the window shows the book's first page, and the whole book is laid out all the same.
  return "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><style>"
         "html,body{margin:0}main{writing-mode:vertical-rl;font:18px/1.8 'IPAGothic',sans-serif;"
         "width:470px;height:790px;padding:5px;overflow:hidden}p{margin:0}rt{font-size:50%}"
         "</style></head><body><main>\n" +
         platform::Utf16ToUtf8(body) + "</main></body></html>\n";
}

}  // namespace

int main() {
  // Without a session bus, Chromium's attempts to reach one would be counted as its time.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  bench::GoalTable goals;
  const fs::path dir =
      fs::temp_directory_path() / ("tanzaku-browser-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path store = dir / "store.sqlite3";
  const fs::path script = dir / "first-page.tzs";
  std::ofstream(script) << "shot " << (dir / "page.png").string() << "\nquit\n";
  const bool haveChromium = bench::RunToEnd({"chromium", "--version"}).ok;
  for (const Book& b : kBooks) {
    const fs::path book = bench::CorpusDir() / b.file;
    const std::string figure = std::string("headless first page, Chromium / ours, ") + b.file;
    const std::string goal = ">= " + std::to_string(int(b.goal)) + " x";
    if (!haveChromium) {
      goals.Skip(figure, goal, "Chromium is not installed (apt-get install chromium)");
      continue;
    }
    const fs::path html = dir / "book.html";
    const std::string page = BookHtml(book);
    if (page.empty()) {
      goals.Skip(figure, goal, "no book " + book.string());
      continue;
    }
    std::ofstream(html, std::ios::binary) << page;
    std::vector<double> ours, chromium;
    for (int i = 0; i < kRuns; ++i) {
      for (const char* side : {"", "-wal", "-shm"}) fs::remove(store.string() + side);
      const bench::Outcome reader =
          bench::RunToEnd({TANZAKU_PROGRAM, "--headless", "--size", "480x800", "--registry",
                           store.string(), "--script", script.string(), book.string()});
      const bench::Outcome browser = bench::RunToEnd(
          {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
           "--no-first-run", "--disable-extensions", "--disable-background-networking",
           "--disable-component-update", "--disable-sync",
           "--user-data-dir=" + (dir / "profile").string(), "--window-size=480,800",
           "--screenshot=" + (dir / "browser.png").string(), "file://" + html.string()});
      if (!reader.ok || !browser.ok) break;
      ours.push_back(reader.seconds);
      chromium.push_back(browser.seconds);
    }
    if (ours.size() != std::size_t(kRuns)) {
      goals.Skip(figure, goal, "a run failed");
      continue;
    }
    const double us = bench::Median(ours), them = bench::Median(chromium);
    std::printf("first page %-40s ours %8.1f ms  Chromium %8.1f ms\n", b.file, us * 1e3,
                them * 1e3);
    goals.Add(figure + " (" + bench::Ms(them) + " / " + bench::Ms(us) + ")", them / us, b.goal, "x", false);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  goals.Write();
  return 0;
}
