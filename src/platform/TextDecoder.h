#pragma once
// The text of a book file. A byte-order mark selects UTF-8, UTF-16LE or UTF-16BE. Without one:
// UTF-16 when its first 4 KB read as such (ASCII with its zero high bytes, Japanese from its
// blocks, in one byte order); else UTF-8 when the text passes IsUtf8Text (Utf.h: at least one
// valid multi-byte sequence and fewer broken ones than one in a thousand of those); anything
// else is code page 932. A forced encoding skips the choice (and its own mark, when the file has
// it). Decoding is one pass into a block of Capacity() units, sized from the byte count: no
// encoding gives more UTF-16 units than that. The text ends at the first NUL, broken sequences
// become U+FFFD and a lone CR becomes LF.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class TextEncoding { kAuto, kCp932, kUtf8, kUtf16Le, kUtf16Be };

// The name a message shows: "Shift_JIS", "UTF-8", "UTF-16LE", "UTF-16BE".
std::u16string_view EncodingName(TextEncoding encoding);

class TextDecoder {
 public:
  // Takes the mark and a forced encoding; the bytes must outlive the decoder.
  TextDecoder(const char* bytes, std::size_t size, TextEncoding forced = TextEncoding::kAuto);

  // The encoding the text is read in. Before Decode, without a mark or a forced encoding, it is
  // found by a walk of its own; Decode finds it on its way.
  TextEncoding Encoding() const;
  // The room Decode needs at most: the UTF-16 units any decoding of these bytes can give,
  // counting the NUL.
  std::size_t Capacity() const;
  // UTF-16 units the text gives, counting one terminating NUL: a measuring walk of its own, for
  // callers that want the exact size before decoding.
  std::size_t DecodedLength() const;
  // Decodes into `out`, which has room for `capacity` units, and terminates it with a NUL.
  // Returns the units written counting the NUL, or 0 when `capacity` is too small; Capacity()
  // units are always enough.
  std::size_t Decode(char16_t* out, std::size_t capacity);
  // Broken sequences in the text, each shown as one U+FFFD; known once Decode has run.
  std::size_t InvalidCount() const { return m_nInvalid; }

  // The encoding a file of `wholeSize` bytes is read in, told from its first `size` bytes (which
  // hold no NUL and end at a line end, so that no sequence is cut): the same as the whole would
  // choose, or kAuto while the part cannot tell. A Shift_JIS book tells within its first few
  // hundred kilobytes; a UTF-8 one without a mark only when little is left to read.
  static TextEncoding EncodingOfWhole(const char* bytes, std::size_t size, std::size_t wholeSize,
                                      TextEncoding forced = TextEncoding::kAuto);

 private:
  // Without a mark or a forced encoding: UTF-16 by its first bytes, or UTF-8 by the whole text.
  TextEncoding Detect() const;

  const char* m_pBytes;  // after the byte-order mark
  std::size_t m_nSize;
  mutable TextEncoding m_encoding;  // kAuto until detected
  std::size_t m_nInvalid = 0;
};

// Convenience for tests: the decoded text without its NUL.
std::u16string DecodeText(std::string_view bytes, TextEncoding forced = TextEncoding::kAuto);

}  // namespace platform
