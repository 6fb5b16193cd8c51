#pragma once
// Lossless conversion between the bytes of OS paths (UTF-8 where valid) and UTF-16. A byte that
// is not part of valid UTF-8 becomes the lone surrogate U+DC80 + byte and converts back to itself.
//
// Book text in UTF-8 and UTF-16 is decoded differently, in one pass into a block sized from the
// byte count (or measured first, where the exact size is wanted): it ends at the first NUL, each
// broken sequence is one U+FFFD and the text after it is read in step, and a lone CR becomes LF.
// A broken UTF-8 sequence is one of: a lead byte and the continuation bytes its form asks for,
// whose value that form may not carry (an overlong form, a surrogate as CESU-8 writes it, a code
// point past U+10FFFF); a lead byte cut short, with the continuation bytes it has; a continuation
// byte no lead claims, or a byte UTF-8 never uses (0xF8 to 0xFF), each alone. Only continuation
// bytes are ever taken into a broken sequence, so no good character is swallowed. A broken
// UTF-16 sequence is a lone surrogate or an odd last byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);

struct UtfMeasure {
  std::size_t length = 1;     // UTF-16 units the text gives, counting one terminating NUL
  std::size_t invalid = 0;    // broken sequences, each decoded to one U+FFFD
  std::size_t multibyte = 0;  // UTF-8: valid sequences of two bytes or more
};

// A text without a mark or a chosen encoding is UTF-8 when it has fewer broken sequences than
// one for each kUtf8ValidPerBroken valid multi-byte ones (and so at least one of those): a UTF-8
// book with a stray byte stays UTF-8, while Shift_JIS, whose pairs break UTF-8 nearly at every
// character, never comes close.
inline constexpr std::size_t kUtf8ValidPerBroken = 1000;
constexpr bool IsUtf8Text(const UtfMeasure& measure) {
  return measure.invalid * kUtf8ValidPerBroken < measure.multibyte;
}

// `detect`: the walk gives up as soon as the text can no longer pass IsUtf8Text, even were all
// its remaining bytes good two-byte sequences, so that telling Shift_JIS from UTF-8 rarely reads
// far; the measure of a walk given up fails IsUtf8Text.
UtfMeasure MeasureUtf8(const char* bytes, std::size_t size, bool detect = false);
UtfMeasure MeasureUtf16(const char* bytes, std::size_t size, bool bigEndian);

// Decode into `out`, which has room for `capacity` units, and terminate it with a NUL. Return
// the units written counting the NUL, or 0 when `capacity` is too small. `measure`, when given,
// receives what the walk met (its length is the return value). With `detect` a walk given up
// returns 0: the decoding pass then doubles as the test of whether the text is UTF-8 at all.
std::size_t DecodeUtf8(const char* bytes, std::size_t size, char16_t* out, std::size_t capacity,
                       UtfMeasure* measure = nullptr, bool detect = false);
std::size_t DecodeUtf16(const char* bytes, std::size_t size, bool bigEndian, char16_t* out,
                        std::size_t capacity, UtfMeasure* measure = nullptr);

}  // namespace platform
