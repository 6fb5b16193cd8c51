#pragma once
// The application settings command of the main frame: the stored settings into the frame and
// the dialog, and on OK the dialog's values into the frame and the store.
#include <string_view>

#include "document/SettingsStore.h"

class CMainFrame;

namespace appsettings {

inline constexpr std::u16string_view kAntiAliasRestartMessage =
    u"アンチエイリアスの設定変更はTanzaku再起動後に有効になります";

}  // namespace appsettings

// Runs the dialog over the frame. OK and Cancel alike end with the page view drawn again with
// the colours and overlap the frame then holds.
void RunAppSettingsCommand(CMainFrame& frame);
