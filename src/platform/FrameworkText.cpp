/*
 * Keeps each message as an English and Japanese pair in a constant table, and one process-wide
 * flag, set directly or from the locale variables, picks the language at each lookup.
 */
#include "platform/FrameworkText.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool g_japanese = false;

struct Texts {
  std::u16string_view english;
  std::u16string_view japanese;
};

// Rows follow the order of FrameworkText's enumerators, because the lookup uses the enumerator as
// index: kOpenTitle is 4 and finds "Open".
constexpr Texts kTexts[] = {
    {u"Please enter an integer.", u"整数を入力してください。"},
    {u"Please enter an integer between %1 and %2.", u"%1 から %2 までの整数を入力してください。"},
    {u"Please enter no more than %1 characters.", u"%1 文字以内で入力してください。"},
    {u"Failed to open document.", u"ドキュメントを開けませんでした。"},
    {u"Open", u"ファイルを開く"},
    {u"All Files (*.*)", u"すべてのファイル (*.*)"},
};

bool IsSet(const char* value) { return value && *value; }

}  // namespace

// The view refers to a string literal, so it outlives a later language change; %1 and %2 are
// returned unfilled.
std::u16string_view GetFrameworkText(FrameworkText text) {
  const Texts& t = kTexts[static_cast<int>(text)];
  return g_japanese ? t.japanese : t.english;
}

bool IsJapaneseLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  // With LC_ALL empty and LC_MESSAGES "ja_JP", the second decides. LANG is taken unchecked, hence
  // the test below.
  const char* name = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : lang;
  if (!IsSet(name)) return false;
  // "ja", "ja_JP", "ja_JP.UTF-8", "ja_JP@..." but not "jav" or "japanese-like" words.
  return std::strncmp(name, "ja", 2) == 0 && (name[2] == '\0' || std::strchr("_.@", name[2]));
}

void ChooseFrameworkTextLanguage() {
  SetJapaneseFrameworkText(
      IsJapaneseLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
}

void SetJapaneseFrameworkText(bool japanese) { g_japanese = japanese; }

}  // namespace platform
