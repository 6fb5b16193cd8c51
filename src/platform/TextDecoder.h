#pragma once
// The text of a book file. A byte-order mark selects UTF-8, UTF-16LE or UTF-16BE; without one, a
// file that is valid UTF-8 and holds at least one multi-byte sequence is UTF-8, and anything else
// is code page 932. A forced encoding skips the choice (and its own mark, when the file has it).
// Decoding runs in the two steps of a system conversion, the length first, then the characters;
// the text ends at the first NUL, broken sequences become U+FFFD and a lone CR becomes LF.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class TextEncoding { kAuto, kCp932, kUtf8, kUtf16Le, kUtf16Be };

// The name a message shows: "Shift_JIS", "UTF-8", "UTF-16LE", "UTF-16BE".
std::u16string_view EncodingName(TextEncoding encoding);

class TextDecoder {
 public:
  // Picks the encoding and measures the text; the bytes must outlive the decoder.
  TextDecoder(const char* bytes, std::size_t size, TextEncoding forced = TextEncoding::kAuto);

  TextEncoding Encoding() const { return m_encoding; }
  // UTF-16 units the text gives, counting one terminating NUL.
  std::size_t DecodedLength() const { return m_nLength; }
  // Decodes into `out`, which has room for `capacity` units, and terminates it with a NUL.
  // Returns the units written counting the NUL, or 0 when `capacity` is too small.
  std::size_t Decode(char16_t* out, std::size_t capacity);
  // Broken sequences in the text, each shown as one U+FFFD; known once Decode has run.
  std::size_t InvalidCount() const { return m_nInvalid; }

 private:
  const char* m_pBytes;  // after the byte-order mark
  std::size_t m_nSize;
  TextEncoding m_encoding = TextEncoding::kCp932;
  std::size_t m_nLength = 1;
  std::size_t m_nInvalid = 0;
};

// Convenience for tests: the decoded text without its NUL.
std::u16string DecodeText(std::string_view bytes, TextEncoding forced = TextEncoding::kAuto);

}  // namespace platform
