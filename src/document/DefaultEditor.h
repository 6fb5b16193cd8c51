#pragma once
// The editor template used while none is stored: the first known editor found on PATH, with
// the way it takes a line number, else the desktop's opener without one.
#include <string>
#include <string_view>

// Known editors in the order they are preferred, each with its template.
struct KnownEditor {
  std::string_view program;
  std::u16string_view strTemplate;
};
inline constexpr KnownEditor kKnownEditors[] = {
    {"gnome-text-editor", u"gnome-text-editor +%l %f"},
    {"gedit", u"gedit +%l %f"},
    {"kate", u"kate --line %l %f"},
    {"mousepad", u"mousepad --line %l %f"},
    {"code", u"code --goto %f:%l"},
    {"emacsclient", u"emacsclient --no-wait +%l %f"},
};
inline constexpr std::u16string_view kFallbackEditorCommand = u"xdg-open %f";

// Whether `program` is an executable regular file in one of the folders of `searchPath`
// (colon-separated; an empty entry is the current folder).
bool IsOnSearchPath(std::string_view program, std::string_view searchPath);
// The template for this PATH value.
std::u16string DefaultEditorCommandFor(std::string_view searchPath);
// The template for the process's PATH, looked up afresh on every call.
std::u16string DefaultEditorCommand();
