/*
 * Gives the reader's dialogs and controls their compile-time numbers, and declares the lookups
 * that lead from a dialog number to its template. FindDialogTemplate serves a single id in the
 * form the platform layer's finder expects, while AllDialogTemplates hands out the whole set as a
 * span, which does not own the templates. The control numbers must agree with those in the
 * templates, or a control is not found.
 */
#pragma once
// The reader's dialog templates, by resource id, with their Japanese texts.
#include <span>

#include "platform/DialogTemplate.h"

namespace resources {

// Dialogs.
inline constexpr UINT IDD_STALE_SETTINGS = 102;  // 文書設定削除
inline constexpr UINT IDD_FIND = 130;            // 検索
inline constexpr UINT IDD_JUMP = 131;            // 指定行番号へジャンプ
inline constexpr UINT IDD_APP_SETTINGS = 132;    // Tanzaku設定...
inline constexpr UINT IDD_PROP_DISP = 133;       // 表示 (document settings, first page)
inline constexpr UINT IDD_PROP_FONT = 134;       // フォント (second page)
// 135 is skipped, so the dialog ids cannot be walked by counting up from the first one.
inline constexpr UINT IDD_COLOR_SETTINGS = 136;  // 文字/背景色
inline constexpr UINT IDD_CONTENTS = 137;        // 目次
inline constexpr UINT IDD_BOOKMARKS = 138;       // しおり一覧

// Controls. Ids repeat between dialogs (1004, 1005, 1016), as in the resource file.
inline constexpr UINT IDC_CANCEL = 2;

inline constexpr UINT IDC_FIND_TEXT = 1004;
inline constexpr UINT IDC_FIND_READINGS = 1006;
inline constexpr UINT IDC_JUMP_LINE = 1005;

inline constexpr UINT IDC_EDITOR_COMMAND = 1013;
inline constexpr UINT IDC_BOOT_RESUME = 1016;
inline constexpr UINT IDC_ANTI_ALIAS = 1024;
inline constexpr UINT IDC_OVERLAP = 1038;
inline constexpr UINT IDC_COLOR_BUTTON = 1031;
inline constexpr UINT IDC_FOLLOW_PALETTE = 1063;
inline constexpr UINT IDC_PAGE_MARGIN = 1064;
inline constexpr UINT IDC_AUTO_TATE_CHU_YOKO = 1065;
inline constexpr UINT IDC_MAX_LINE_CHARS = 1080;
inline constexpr UINT IDC_TWO_PAGE_SPREAD = 1081;
inline constexpr UINT IDC_POSITION_DISPLAY = 1082;
inline constexpr UINT IDC_PROGRESS_LINE = 1083;

// The channel ids do not follow one another: red is 1035, green 1043 and blue 1044, so a channel
// cannot be reached by adding an index to the red id.
inline constexpr UINT IDC_FORE_RED = 1035;
inline constexpr UINT IDC_FORE_GREEN = 1043;
inline constexpr UINT IDC_FORE_BLUE = 1044;
inline constexpr UINT IDC_FORE_SWATCH = 1037;
inline constexpr UINT IDC_BACK_RED = 1048;
inline constexpr UINT IDC_BACK_GREEN = 1049;
inline constexpr UINT IDC_BACK_BLUE = 1050;
inline constexpr UINT IDC_BACK_SWATCH = 1052;
inline constexpr UINT IDC_PRESET_WHITE = 1060;
inline constexpr UINT IDC_PRESET_SEPIA = 1061;
inline constexpr UINT IDC_PRESET_DARK = 1062;

inline constexpr UINT IDC_STALE_LIST = 1012;
// Same value as IDC_PRESET_WHITE: 1060 names a control only together with its dialog, and the two
// must not be placed in the same one.
inline constexpr UINT IDC_CONTENTS_LIST = 1060;
inline constexpr UINT IDC_BOOKMARK_LIST = 1070;
inline constexpr UINT IDC_BOOKMARK_DELETE = 1071;

inline constexpr UINT IDC_DOC_TYPE = 1010;
inline constexpr UINT IDC_DIRECTION = 1008;
inline constexpr UINT IDC_ORIENTATION = 1009;
inline constexpr UINT IDC_KINSOKU_AREA = 1005;
// A spin id has no fixed distance from its field's id: 1005 pairs with 1014, but 1000 with 1015
// and 1002 with 1016. Code that handles such pairs has to name both.
inline constexpr UINT IDC_KINSOKU_SPIN = 1014;
inline constexpr UINT IDC_ENCODING = 1021;

inline constexpr UINT IDC_FONT_SIZE = 1000;
inline constexpr UINT IDC_FONT_SIZE_SPIN = 1015;
inline constexpr UINT IDC_LINE_SPACING = 1002;
inline constexpr UINT IDC_LINE_SPACING_SPIN = 1016;
inline constexpr UINT IDC_BOLD = 1011;
inline constexpr UINT IDC_SHOW_RUBY = 1003;
inline constexpr UINT IDC_RUBY_SIZE = 1001;
inline constexpr UINT IDC_RUBY_SIZE_SPIN = 1017;
inline constexpr UINT IDC_RUBY_GAP = 1004;
inline constexpr UINT IDC_RUBY_GAP_SPIN = 1018;
inline constexpr UINT IDC_FONT_INFO = 1019;
inline constexpr UINT IDC_FONT_FACE = 1020;

// The template of this dialog id, or nullptr. Suits platform::SetDialogTemplateFinder.
const platform::DialogTemplate* FindDialogTemplate(UINT id);
// Every template, in id order.
std::span<const platform::DialogTemplate> AllDialogTemplates();

}  // namespace resources
