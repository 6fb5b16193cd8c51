/*
 * Condenses the line tables the layout makes of a book into 64-bit digests, and turns these into
 * text rows and back. BookText prepares the text, BookRows runs TableDigest on it twice for each
 * type, capacity and direction of a section, and FormatRow and ParseRow write and read the rows.
 * The digest depends on the order of the values fed in, so reordering the Add calls invalidates
 * digests already stored.
 */
#include "LineTableDigest.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "layout/AozoraLayout.h"
#include "layout/LineLayout.h"
#include "layout/Notation.h"
#include "platform/TextDecoder.h"

namespace linetables {
namespace {

// FNV-1a over 64-bit values.
class Digest {
 public:
  // Shifts the bytes out lowest first, so the result does not depend on the machine's byte order.
  void Add(std::uint64_t v) {
    for (int b = 0; b < 8; ++b) m_value = (m_value ^ ((v >> (8 * b)) & 0xFF)) * 1099511628211ull;
  }
  std::uint64_t Value() const { return m_value; }

 private:
  std::uint64_t m_value = 14695981039346656037ull;
};

// The text must end as BookText leaves it: its final line feed lies beyond length, so a string of
// 6 units is laid out as 5.
std::uint64_t TableDigest(const std::u16string& text, const linelayout::Rules& rules) {
  const int length = static_cast<int>(text.size()) - 1;
  // As a load lays the book out: one pass into a table that grows.
  linelayout::LineStarts starts;
  starts.Reserve(linelayout::EstimatedLines(length, rules.nCharsPerLine));
  aozora::LineData data;
  const bool annotated = rules.nDocType == notation::kAozoraAnnotated;
  const int count =
      linelayout::RunPass(text.data(), length, rules, starts, annotated ? &data : nullptr);
  starts.Set(count, length - 1);
  Digest d;
  d.Add(static_cast<std::uint64_t>(count));
  for (std::size_t k = 0; k < starts.Size(); ++k)
    d.Add(static_cast<std::uint64_t>(starts.Data()[k]));
  // Plain types gave RunPass no LineData, so their digest ends with the line starts.
  if (!annotated) return d.Value();
  // Each list's size goes in before its items, which keeps the boundary between one list and the
  // next part of the digest.
  d.Add(data.lines.size());
  // One value per line: indent 2, flags 1 and heading 3 pack to 0x20103.
  for (const aozora::LineInfo& info : data.lines)
    d.Add(static_cast<std::uint64_t>(info.indent) << 16 | std::uint64_t(info.flags) << 8 |
          info.heading);
  d.Add(data.headings.size());
  for (const aozora::Heading& h : data.headings) {
    d.Add(static_cast<std::uint64_t>(h.level));
    d.Add(static_cast<std::uint64_t>(h.line));
    d.Add(static_cast<std::uint64_t>(h.begin));
    d.Add(static_cast<std::uint64_t>(h.end));
    d.Add(h.text.size());
    for (const char16_t c : h.text) d.Add(c);
  }
  d.Add(data.styled.size());
  for (const aozora::Styled& s : data.styled) {
    d.Add(static_cast<std::uint64_t>(s.begin));
    d.Add(static_cast<std::uint64_t>(s.end));
    d.Add(static_cast<std::uint64_t>(s.style));
  }
  return d.Value();
}

}  // namespace

std::u16string BookText(const std::string& bytes) {
  platform::TextDecoder decoder(bytes.data(), bytes.size());
  const std::size_t length = decoder.DecodedLength();
  std::u16string text(length + 1, u'\0');
  decoder.Decode(text.data(), text.size());
  // Must follow Decode, as it overwrites the last two units: with a DecodedLength of 5, units 4
  // and 5.
  text[length - 1] = text[length] = u'\n';
  return text;
}

std::vector<Row> BookRows(const std::string& book, const std::u16string& text,
                          const Section section) {
  std::vector<Row> rows;
  const auto add = [&](int docType, int capacity, char direction) {
    Row row{book, docType, capacity, direction, {}};
    for (int kinsoku = 0; kinsoku < 2; ++kinsoku) {
      linelayout::Rules rules{docType, capacity, kinsoku, linelayout::kMaxHanging,
                              direction == 'v'};
      if (docType == notation::kAozoraAnnotated) {
        // The first run's pitch and readings (18 with 12 between lines, ruby 9 and gap 1) in
        // proportion to the nominal body of 100, so that larger text takes its line slots.
        rules.nPitch = 167;
        // (18 + 12) / 18 of 100 rounds to 167, and (9 + 1) / 18 of 100 to 56.
        rules.nRubyRoom = 56;
      }
      row.digest[kinsoku] = TableDigest(text, rules);
    }
    rows.push_back(row);
  };
  if (section == Section::kPlain) {
    for (int docType = 0; docType < notation::kAozoraAnnotated; ++docType)
      for (const int capacity : kCapacities) add(docType, capacity, '-');
  } else {
    for (const char direction : {'h', 'v'})
      for (const int capacity : kCapacities) add(notation::kAozoraAnnotated, capacity, direction);
  }
  return rows;
}

std::string FormatRow(const Row& row) {
  // Two 16-digit numbers, a space and the NUL take 34 characters.
  char digests[48];
  std::snprintf(digests, sizeof digests, "%016" PRIx64 " %016" PRIx64, row.digest[0],
                row.digest[1]);
  return row.book + " " + std::to_string(row.docType) + " " + std::to_string(row.capacity) + " " +
         row.direction + " " + digests;
}

std::optional<Row> ParseRow(const std::string& line) {
  std::istringstream in(line);
  Row row;
  std::string direction;
  in >> row.book >> row.docType >> row.capacity >> direction >> std::hex >> row.digest[0] >>
      row.digest[1];
  // fail() is tested before std::ws, which may itself set the fail bit once the input is used up.
  // Trailing white space is accepted, any other remainder is not. A heading line starting with "#
  // " fails earlier, when its second word is read as docType.
  if (in.fail() || direction.size() != 1 || !(in >> std::ws).eof()) return std::nullopt;
  row.direction = direction[0];
  return row;
}

}  // namespace linetables
