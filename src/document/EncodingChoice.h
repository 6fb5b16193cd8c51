#pragma once
// The encoding a reader chose for one book, kept apart from its 188-byte record: a string value
// named by the book's path in a subkey of the application key, so the cleanup never takes it for
// a record. No value is 自動 (the file's own detection).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextDecoder.h"

// The entries of the display page's combo, in order.
enum class EncodingChoice : int { kAuto = 0, kShiftJis = 1, kUtf8 = 2, kUtf16 = 3 };

inline constexpr std::u16string_view kEncodingKey = u"Software\\Mikazuki\\Tanzaku\\Encoding";

// What the combo shows for each choice, in the order of the enum.
inline constexpr std::u16string_view kEncodingChoiceLabels[] = {u"自動", u"Shift_JIS", u"UTF-8",
                                                                u"UTF-16"};

// The choice stored for `path`; 自動 when there is none, or it is not one this program writes.
EncodingChoice ReadEncodingChoice(const std::u16string& path);
// Stores the choice (自動 removes the value); false when the store refused it.
bool StoreEncodingChoice(const std::u16string& path, EncodingChoice choice);
// Removes the choices of these books, in one batch; those without one are no failure.
bool DeleteEncodingChoices(const std::vector<std::u16string>& paths);

// The encoding the decoder is to use for `bytes`: none forced for 自動, and for UTF-16 the order
// its byte-order mark gives, little-endian without one.
platform::TextEncoding ForcedEncoding(EncodingChoice choice, const char* bytes, std::size_t size);
