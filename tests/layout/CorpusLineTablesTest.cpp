#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "LineTableDigest.h"
#include "ReaderFixture.h"

namespace {

using linetables::Row;
using linetables::Section;

const char* kGoldenDir = TANZAKU_SOURCE_DIR "/tests/fixtures/line-tables/";

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The golden rows by book; a line that is neither a comment nor a row fails the test.
std::map<std::string, std::vector<Row>> ReadGolden(const std::string& name) {
  std::map<std::string, std::vector<Row>> rows;
  std::ifstream in(kGoldenDir + name);
  EXPECT_TRUE(in.is_open()) << kGoldenDir << name;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const auto row = linetables::ParseRow(line);
    EXPECT_TRUE(row) << name << ":" << number << ": " << line;
    if (row) rows[row->book].push_back(*row);
  }
  return rows;
}

class CorpusLineTablesTest : public testsupport::ReaderFixture {
 protected:
  // Every corpus book against its golden rows; the golden books are the corpus's.
  void ExpectSection(Section section, const std::string& golden) {
    const auto readme = testsupport::CorpusFile("README.md");
    if (!readme) FAIL() << "corpus missing";
    const auto want = ReadGolden(golden);
    std::vector<std::string> books;
    for (const auto& entry : std::filesystem::directory_iterator(readme->parent_path()))
      if (entry.path().extension() == ".txt") books.push_back(entry.path().filename().string());
    std::sort(books.begin(), books.end());
    std::vector<std::string> wantBooks;
    for (const auto& [book, rows] : want) wantBooks.push_back(book);
    EXPECT_EQ(books, wantBooks) << "the corpus and " << golden << " name different books";
    for (const std::string& book : books) {
      const auto it = want.find(book);
      if (it == want.end()) continue;
      const std::string bytes = ReadAll(readme->parent_path() / book);
      const std::vector<Row> got = linetables::BookRows(book, linetables::BookText(bytes), section);
      ASSERT_EQ(got.size(), it->second.size()) << book;
      for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_EQ(got[k], it->second[k]) << "now:  " << linetables::FormatRow(got[k])
                                         << "\nwas:  " << linetables::FormatRow(it->second[k]);
    }
  }
};

// The digests are taken over the text a load gives.
TEST_F(CorpusLineTablesTest, DigestsReadTheTextALoadGives) {
  const auto file = testsupport::CorpusFile("hozumi-hoso-yawa.sjis-invalid.txt");
  if (!file) FAIL() << "corpus missing";
  ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(file->string())));
  const std::u16string text = linetables::BookText(ReadAll(*file));
  ASSERT_EQ(static_cast<int>(text.size()) - 1, doc.m_nTextLength);
  EXPECT_TRUE(std::equal(text.c_str(), text.c_str() + text.size() + 1, doc.m_pText.get()));
}

// Every book keeps its tables in types 0 to 2, over capacities from one cell to far more than a
// line holds, hanging off and on.
TEST_F(CorpusLineTablesTest, TypesZeroToTwoKeepTheirTables) {
  ExpectSection(Section::kPlain, "plain.txt");
}

// Type 3 keeps its line starts and its per-line data, headings and styled runs, in both
// writing directions.
TEST_F(CorpusLineTablesTest, TypeThreeKeepsItsTables) {
  ExpectSection(Section::kAnnotated, "annotated.txt");
}

}  // namespace
