/*
 * Reads and writes the frame's placement and bar settings as registry values under the given
 * settings root. Loading starts from FrameSettings' defaults and replaces a field only when its
 * value is present. Saving sends every write's result to a SettingsWrites and returns its status.
 * It skips the rectangle in full screen and skips everything for a frame that was never shown.
 */
#include "talvodesk/core/frame/FramePlacement.h"

#include "platform/registry/Key.h"

namespace talvodesk {

FrameSettings LoadFrameSettings(const platform::registry::Key& root)
{
    FrameSettings settings;
    // A missing value keeps the fallback, and any stored nonzero DWORD reads as true, so 2 counts
    // as on just as 1 does.
    const auto flag = [&](std::u16string_view name, bool fallback) {
        const auto value = root.dword(name);
        return value ? *value != 0 : fallback;
    };
    settings.zoomed = flag(u"Zoomed", false);
    settings.windowRect = LoadWindowRect(root, u"WindowRect");
    settings.toolBar = flag(u"ToolBar", true);
    settings.statusBar = flag(u"StatusBar", true);
    if (const auto position = root.dword(u"SplitterPos")) {
        settings.splitterPos = *position;
    }
    return settings;
}

platform::Status SaveFrameSettings(const platform::registry::Key& root, const FrameSettings& settings,
                                   FrameClosing closing)
{
    SettingsWrites writes;
    if (!closing.shown) {
        return writes.status();
    }
    writes.note(root.setDword(u"Zoomed", settings.zoomed ? 1 : 0));
    if (!closing.fullScreen && settings.windowRect) {
        writes.note(SaveWindowRect(root, u"WindowRect", *settings.windowRect));
    }
    writes.note(root.setDword(u"ToolBar", settings.toolBar ? 1 : 0));
    writes.note(root.setDword(u"StatusBar", settings.statusBar ? 1 : 0));
    writes.note(root.setDword(u"SplitterPos", settings.splitterPos));
    return writes.status();
}

} // namespace talvodesk
