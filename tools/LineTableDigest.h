#pragma once
// Digests of the line tables the layout gives for a book, over the capacities, hanging settings,
// document types and writing directions a reader meets. The tables are held against these in a
// test, so a faster layout can be shown to lay every real book out as before.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace linetables {

// Types 0 to 2 in one section, type 3 in another: type 3's tables change whenever its
// typography does, and its section is then made again on its own.
enum class Section { kPlain, kAnnotated };

inline constexpr int kCapacities[] = {1, 2, 7, 20, 40, 1000};

// One book, type, capacity and direction: the digest with hanging off, then on.
struct Row {
  std::string book;
  int docType = 0;
  int capacity = 0;
  char direction = '-';  // 'h' or 'v' for type 3; types 0 to 2 lay out the same in both
  std::uint64_t digest[2] = {};
  bool operator==(const Row&) const = default;
};

// The text a load makes of a file's bytes: the decoded characters, the last a line feed, then
// one more line feed (and the string's NUL). The layout's length is size() - 1.
std::u16string BookText(const std::string& bytes);

// Every row of the section for a book's text as BookText makes it.
std::vector<Row> BookRows(const std::string& book, const std::u16string& text, Section section);

std::string FormatRow(const Row& row);
// A row from its line, or nullopt for a line that is not one.
std::optional<Row> ParseRow(const std::string& line);

}  // namespace linetables
