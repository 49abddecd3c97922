#pragma once

namespace talvowatch {

class TrayModel;

/// How long the tray runs.
enum class TrayRun {
    UntilQuit,   ///< Until "Quit" or a stop signal.
    FailureShown ///< While the model's problem shows, when the desktop can show it; not at all elsewhere.
};

/// The tray module: the Qt application and the tray icon, loaded once the first index is done so that nothing of
/// the desktop's libraries delays it.
inline constexpr char kTrayModule[] = "libtalvowatch_tray.so";

/// The module's entry point: makes the Qt application over argc/argv and shows `tray` until the run ends or a byte
/// can be read from `stopSignals`; the event loop's result.
using RunTray = int(int argc, char** argv, TrayModel& tray, int stopSignals, TrayRun run);
inline constexpr char kRunTray[] = "talvowatchRunTray";

} // namespace talvowatch
