#pragma once
// The document types and their markup characters.

namespace notation {

// kAozoraAnnotated reads what kAozoraBunko reads, and the ［＃…］ annotations besides.
enum DocType : int { kPlainText = 0, kTanzakuFormat = 1, kAozoraBunko = 2, kAozoraAnnotated = 3 };

// Tanzaku format: 《base》【reading】.
inline constexpr char16_t kBaseOpen = u'《';
inline constexpr char16_t kBaseClose = u'》';
inline constexpr char16_t kReadingOpen = u'【';
inline constexpr char16_t kReadingClose = u'】';

// Aozora Bunko text: ｜base《reading》, the ｜ optional.
inline constexpr char16_t kAozoraBar = u'｜';
inline constexpr char16_t kAozoraReadingOpen = u'《';
inline constexpr char16_t kAozoraReadingClose = u'》';

}  // namespace notation
