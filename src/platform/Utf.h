#pragma once
// Lossless conversion between the bytes of OS paths (UTF-8 where valid) and UTF-16. A byte that
// is not part of valid UTF-8 becomes the lone surrogate U+DC80 + byte and converts back to itself.
//
// Book text in UTF-8 and UTF-16 is decoded differently, in one pass into a block sized from the
// byte count (or measured first, where the exact size is wanted): it ends at the first NUL, each
// broken sequence is one U+FFFD (for UTF-8 the longest start of a sequence that could still have
// been valid, so no good character is swallowed; for UTF-16 a lone surrogate or an odd last
// byte), and a lone CR becomes LF.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);

struct UtfMeasure {
  std::size_t length = 1;   // UTF-16 units the text gives, counting one terminating NUL
  std::size_t invalid = 0;  // broken sequences, each decoded to one U+FFFD
  bool multibyte = false;   // UTF-8: at least one valid sequence of two bytes or more
};

// `stopAtInvalid`: the first broken sequence ends the walk (the measure then tells only that the
// text is no valid UTF-8), so that telling Shift_JIS from UTF-8 rarely reads far.
UtfMeasure MeasureUtf8(const char* bytes, std::size_t size, bool stopAtInvalid = false);
UtfMeasure MeasureUtf16(const char* bytes, std::size_t size, bool bigEndian);

// Decode into `out`, which has room for `capacity` units, and terminate it with a NUL. Return
// the units written counting the NUL, or 0 when `capacity` is too small. `measure`, when given,
// receives what the walk met (its length is the return value). With `stopAtInvalid` the first
// broken sequence ends the walk and 0 is returned: the decoding pass then doubles as the test
// of whether the text is UTF-8 at all.
std::size_t DecodeUtf8(const char* bytes, std::size_t size, char16_t* out, std::size_t capacity,
                       UtfMeasure* measure = nullptr, bool stopAtInvalid = false);
std::size_t DecodeUtf16(const char* bytes, std::size_t size, bool bigEndian, char16_t* out,
                        std::size_t capacity, UtfMeasure* measure = nullptr);

}  // namespace platform
