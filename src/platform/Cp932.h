#pragma once
// Code page 932 (Microsoft's Shift_JIS) to UTF-16, in the two steps of the system conversion:
// first the length, then the characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// UTF-16 units that decoding gives for the bytes before the first NUL (or all `size` bytes),
// counting one terminating NUL.
std::size_t Cp932DecodedLength(const char* bytes, std::size_t size);

// Decodes into `out`, which has room for `capacity` units, and terminates it with a NUL.
// Returns the units written counting the NUL, or 0 when `capacity` is too small. `invalid`, when
// given, receives how many characters were broken (each one U+FFFD). With `loneCrAsLf` a CR that
// no LF follows decodes to LF (LineEnd.h), as book text needs; without it, as the system does.
std::size_t Cp932Decode(const char* bytes, std::size_t size, char16_t* out, std::size_t capacity,
                        std::size_t* invalid = nullptr, bool loneCrAsLf = false);

// Tests turn the widest steps (AVX-512, where the processor has it) off, so that the steps
// other processors take are held to the same text here too.
void SetWideCp932StepsForTesting(bool on);

// Convenience for literals and tests: the decoded text without its NUL.
std::u16string DecodeCp932(std::string_view bytes);

}  // namespace platform
