/*
 * Computes the coloured bands of the sensing bar and maps a key pressed in the trace view to a
 * replay or zoom action.
 */
#include "talvodesk/core/frame/SmallWindows.h"

#include "talvodesk/core/frame/VirtualKeys.h"

#include <algorithm>

namespace talvodesk {

std::vector<SensingBand> SensingBarBands(int height, int position)
{
    if (position <= 0 || height <= 0) {
        return {};
    }
    // Converts a level in 512ths of the height into a y coordinate measured down from the top:
    // with height 512, above(100) is 412 and above(300) is 212.
    const auto above = [height](int part) { return height - ((height * part) >> 9); };
    const int top = above(position);
    const int low = above(100);
    const int high = above(300);
    // Below level 100 (top > low) the whole bar is red. Otherwise green reaches at most up to
    // level 300 and any part above it is red: position 400 on height 512 gives green 212..512 and
    // red 112..212.
    if (top > low) {
        return {{top, height, kSensingRed}};
    }
    std::vector<SensingBand> bands{{std::max(top, high), height, kSensingGreen}};
    if (top < high) {
        bands.push_back({top, high, kSensingRed});
    }
    return bands;
}

std::optional<TraceKeyAction> TraceKey(std::uint32_t virtualKey, long replayState)
{
    using Kind = TraceKeyAction::Kind;
    if (virtualKey == kKeySpace) {
        switch (replayState) {
        case 0:
            return TraceKeyAction{Kind::StartReplay};
        case 1:
            return TraceKeyAction{Kind::ResumeReplay};
        case 2:
            return TraceKeyAction{Kind::PauseReplay};
        default:
            return std::nullopt;
        }
    }
    if (const int zoom = ZoomOfDigitKey(virtualKey); zoom > 0) {
        return TraceKeyAction{Kind::Zoom, zoom};
    }
    return std::nullopt;
}

} // namespace talvodesk
