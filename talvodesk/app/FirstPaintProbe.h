#pragma once

namespace talvodesk::app {

/// A measurement hook for the start-up benchmark, not a feature: when the environment variable
/// TALVO_FIRST_PAINT_FD names an open file descriptor, the program writes one byte to it once the main window has
/// painted for the first time, waits until the other end answers or closes (a socket; a pipe's end does not wait),
/// and then quits. Without the variable nothing is installed.
/// Thread rule: main thread, after the application exists.
void InstallFirstPaintProbe();

} // namespace talvodesk::app
