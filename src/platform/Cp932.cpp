#include "platform/Cp932.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/LineEnd.h"

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr unsigned kTrailFirst = 0x40;
constexpr unsigned kTrailCount = 0xFC - kTrailFirst + 1;
constexpr unsigned kLowLeadCount = 0x9F - 0x81 + 1;
constexpr unsigned kLeadCount = kLowLeadCount + (0xFC - 0xE0 + 1);

// Generated from glibc's "CP932" by tools/GenerateCp932Table.cpp. A pair whose entry is 0xFFFD
// is still one character; an entry of 0 (column 0x7F) means the second byte is no trail byte.
constexpr char16_t kDoubleByte[kLeadCount][kTrailCount] = {
#include "platform/Cp932Table.inc"
};

constexpr bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A table rather than a comparison: kanji leads on both sides of the gap alternate unpredictably.
constexpr std::array<std::uint8_t, 256> kLeadRow = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b)
    if (IsLead(b)) table[b] = std::uint8_t(b <= 0x9F ? b - 0x81 : b - 0xE0 + kLowLeadCount);
  return table;
}();

// The character of each byte on its own; 0 marks a lead byte (a NUL never reaches the lookup).
constexpr std::array<char16_t, 256> kSingle = [] {
  std::array<char16_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    if (b < 0x80)
      table[b] = char16_t(b);
    else if (b >= 0xA1 && b <= 0xDF)
      table[b] = char16_t(0xFF61 + (b - 0xA1));
    else if (IsLead(b))
      table[b] = 0;
    else
      table[b] = kReplacement;
  }
  return table;
}();

std::size_t TextLength(const char* bytes, std::size_t size) {
  if (size == 0) return 0;
  const void* nul = std::memchr(bytes, 0, size);
  return nul ? std::size_t(static_cast<const char*>(nul) - bytes) : size;
}

// The character starting at `p[i]`, of the `n` bytes; advances `i` past its one or two bytes.
inline char16_t Next(const std::uint8_t* p, std::size_t n, std::size_t& i) {
  const unsigned b = p[i++];
  const char16_t c = kSingle[b];
  if (c != 0) return c;
  if (i == n) return kReplacement;
  const unsigned column = unsigned(p[i]) - kTrailFirst;  // wraps for bytes below the range
  if (column >= kTrailCount) return kReplacement;
  const char16_t pair = kDoubleByte[kLeadRow[b]][column];
  if (pair == 0) return kReplacement;
  ++i;
  return pair;
}

constexpr bool IsTrail(unsigned b) { return b >= kTrailFirst && b <= 0xFC && b != 0x7F; }

// Every character, even a broken byte, is exactly one unit: no CP932 character is outside the BMP.
// Counting needs only the byte classes, not the pair table.
std::size_t CharacterCount(const std::uint8_t* p, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++count) {
    const unsigned b = p[i++];
    if (kSingle[b] == 0 && i < n && IsTrail(p[i])) ++i;
  }
  return count;
}

}  // namespace

std::size_t Cp932DecodedLength(const char* bytes, std::size_t size) {
  const std::size_t n = TextLength(bytes, size);
  return CharacterCount(reinterpret_cast<const std::uint8_t*>(bytes), n) + 1;
}

std::size_t Cp932Decode(const char* bytes, std::size_t size, char16_t* out, std::size_t capacity,
                        std::size_t* invalid, bool loneCrAsLf) {
  if (capacity == 0) return 0;
  const std::size_t n = TextLength(bytes, size);
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes);
  const std::size_t room = capacity - 1;  // the NUL's place is kept back
  std::size_t written = 0;
  std::size_t broken = 0;  // no CP932 character is U+FFFD itself
  for (std::size_t i = 0; i < n; ++written) {
    if (written == room) return 0;
    char16_t c = Next(p, n, i);
    if (c == u'\r' && loneCrAsLf) c = CarriageReturnAs(i < n && p[i] == '\n');
    broken += c == kReplacement;
    out[written] = c;
  }
  out[written] = 0;
  if (invalid) *invalid = broken;
  return written + 1;
}

std::u16string DecodeCp932(std::string_view bytes) {
  std::u16string text(Cp932DecodedLength(bytes.data(), bytes.size()) - 1, u'\0');
  // The string's own terminator takes the NUL the decoder writes.
  Cp932Decode(bytes.data(), bytes.size(), text.data(), text.size() + 1);
  return text;
}

}  // namespace platform
