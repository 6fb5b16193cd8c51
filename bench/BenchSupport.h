#pragma once
// What the benchmark programs share: the corpus, and the page sizes and layouts they measure.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

inline std::filesystem::path CorpusDir() {
  const char* overridden = std::getenv("TANZAKU_CORPUS");
  return overridden ? overridden : TANZAKU_CORPUS_DIR;
}

// The largest Shift_JIS book of the corpus, or an empty path.
inline std::filesystem::path LargestBook() {
  std::filesystem::path best;
  std::uintmax_t bestSize = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDir(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".sjis") == std::string::npos || !entry.is_regular_file()) continue;
    if (entry.file_size() > bestSize) {
      bestSize = entry.file_size();
      best = entry.path();
    }
  }
  return best;
}

// A handheld screen and a phone-sized one, with fonts that fill them alike.
struct PageSize {
  const char* name;
  int cx;
  int cy;
  int fontSize;
  int rubySize;
};

inline constexpr PageSize kSizes[] = {{"240x320", 240, 320, 14, 8},
                                      {"1080x1920", 1080, 1920, 40, 20}};

struct Layout {
  const char* name;
  int layout;
};

inline constexpr Layout kLayouts[] = {{"horizontal", 0}, {"vertical", 3}};

}  // namespace bench
