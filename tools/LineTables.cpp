// Prints a section of the golden line-table digests for every book of a corpus folder. From the
// build folder:
//   tools/line_tables ../tests/corpus plain > ../tests/fixtures/line-tables/plain.txt
//   tools/line_tables ../tests/corpus annotated > ../tests/fixtures/line-tables/annotated.txt
// Regenerate a section only when its tables are meant to change (a new line-breaking rule, or
// type 3's typography), never to quiet a layout that lost its way.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LineTableDigest.h"

int main(int argc, char** argv) {
  const std::string section = argc == 3 ? argv[2] : "";
  if (section != "plain" && section != "annotated") {
    std::fprintf(stderr, "usage: line_tables CORPUS-FOLDER plain|annotated\n");
    return 2;
  }
  std::error_code error;
  std::vector<std::filesystem::path> books;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], error))
    if (entry.path().extension() == ".txt") books.push_back(entry.path());
  if (error || books.empty()) {
    std::fprintf(stderr, "line_tables: no books in %s\n", argv[1]);
    return 1;
  }
  std::sort(books.begin(), books.end());
  const bool plain = section == "plain";
  std::printf(
      "# Line-table digests, %s: book, type, capacity, direction, digest with hanging off "
      "and on.\n# Made by tools/line_tables; see tools/LineTables.cpp before changing.\n",
      plain ? "types 0 to 2" : "type 3");
  for (const auto& path : books) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "line_tables: cannot read %s\n", path.c_str());
      return 1;
    }
    const auto rows =
        linetables::BookRows(path.filename().string(), linetables::BookText(bytes),
                             plain ? linetables::Section::kPlain : linetables::Section::kAnnotated);
    for (const linetables::Row& row : rows) std::printf("%s\n", linetables::FormatRow(row).c_str());
  }
  return 0;
}
