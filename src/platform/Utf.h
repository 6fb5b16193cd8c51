#pragma once
// Lossless conversion between the bytes of OS paths (UTF-8 where valid) and UTF-16. A byte that
// is not part of valid UTF-8 becomes the lone surrogate U+DC80 + byte and converts back to itself.
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace platform
