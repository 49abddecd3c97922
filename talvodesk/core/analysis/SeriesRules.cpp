/*
 * Pure layout and input rules for the series view, kept free of windows so they can be checked
 * with plain numbers. The functions size the target next to or above the shot table, share spare
 * width among the shown columns, pick a grid for the series blocks, and turn wheel and key input
 * into scroll amounts or shot steps. They also time keyboard selection, snap a zoom extent up to a
 * ring radius, and clamp scroll positions. Only WheelAccumulator keeps state: its wheel remainder
 * carries over from one call to the next. SeriesViewLogic calls these functions with the client
 * sizes and line heights it has measured.
 */
#include "talvodesk/core/analysis/SeriesRules.h"

#include "talvodesk/core/frame/VirtualKeys.h"

#include "interfaces/talvodata/ITargetParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace talvodesk {

namespace {

// Horizontal scroll, in pixels, for one press of the left or right key.
constexpr int kKeyScroll = 10;

} // namespace

// In biathlon the target fills the client width and takes its height from the form's aspect. With
// no form width the height is 0. Otherwise the table stands beside the target when ten lines and a
// header fit. Example: lineHeight 16 gives tableHeight 181. With tableWidth 300 and clientWidth
// 500, 481 <= 500, so the target is 200 wide, 206 high and side by side. With clientWidth 450 the
// target is min(450, 217) = 217 wide and 181 high, above the table.
ShotListTarget ShotListTargetSize(LONG clientWidth, LONG tableWidth, LONG lineHeight, bool biathlon, float formWidth,
                                  float formHeight)
{
    if (biathlon) {
        const LONG height = formWidth > 0 ? std::lround(static_cast<double>(clientWidth) * formHeight / formWidth) : 0;
        return {clientWidth, height, false};
    }
    const LONG tableHeight = 10 * lineHeight + 21;
    if (tableHeight + tableWidth <= clientWidth) {
        return {clientWidth - tableWidth, 11 * lineHeight + 30, true};
    }
    return {std::min(clientWidth, tableHeight * 12 / 10), tableHeight, false};
}

// Hands out spare pixels one at a time, round robin over the shown columns only. Example: spare 5
// over three shown columns gives +2, +2, +1.
void SpreadSpareWidth(std::span<LONG> widths, std::span<const bool> shown, LONG spare)
{
    const std::size_t count = std::min(widths.size(), shown.size());
    // With no shown column the round robin below would never use up the spare, so this early
    // return is what ends it.
    if (spare <= 0 ||
        std::none_of(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(count), [](bool s) { return s; })) {
        return;
    }
    for (std::size_t column = 0; spare > 0; column = (column + 1) % count) {
        if (shown[column]) {
            ++widths[column];
            --spare;
        }
    }
}

// Tries every column count from 1 to series. For each it keeps the largest square that fits in
// both directions after the gaps between cells.
SeriesGrid ChooseSeriesGrid(int series, LONG width, LONG height)
{
    SeriesGrid best;
    // A full last row counts as the column count, so of two grids with equal squares the one that leaves fewer
    // holes wins.
    const auto lastRow = [series](int columns) { return series % columns == 0 ? columns : series % columns; };
    for (int columns = 1; columns <= series; ++columns) {
        const int rows = (series + columns - 1) / columns;
        const LONG size =
            std::min((width - kSeriesGridGap * (columns - 1)) / columns, (height - kSeriesGridGap * (rows - 1)) / rows);
        if (size > best.size || (size == best.size && lastRow(columns) > lastRow(best.columns))) {
            best.columns = columns;
            best.rows = rows;
            best.size = size;
        }
    }
    // Leftover pixels are shared evenly, so cells may come out wider or taller than the square.
    best.cellWidth =
        best.size + (width - best.columns * best.size - kSeriesGridGap * (best.columns - 1)) / best.columns;
    best.cellHeight = best.size + (height - best.rows * best.size - kSeriesGridGap * (best.rows - 1)) / best.rows;
    return best;
}

// Sums wheel deltas. It scrolls ceil(|sum| × lines / kNotch) steps of kStep pixels, or ceil(|sum|
// / kNotch) steps when lines is -1. A positive sum gives a negative pixel count.
LONG WheelAccumulator::scroll(int delta, int lines)
{
    m_accumulated += delta;
    const long magnitude = std::labs(m_accumulated);
    const long n = lines == -1 ? magnitude : magnitude * lines;
    long steps = 0;
    for (long counter = 0; counter < n; counter += kNotch) {
        ++steps;
    }
    const LONG pixels = static_cast<LONG>(steps) * kStep * (m_accumulated > 0 ? -1 : 1);
    // C++ % keeps the sign of the sum, so a part-notch remainder keeps its direction for the next
    // call.
    m_accumulated %= kNotch;
    return pixels;
}

// Keys not listed give the default SeriesKey, which the caller treats as no action. Step amounts
// go to the document's shot navigation as they stand.
SeriesKey MapSeriesKey(std::uint32_t virtualKey)
{
    using Action = SeriesKey::Action;
    switch (virtualKey) {
    case kKeySpace:
        return {Action::Replay, 0};
    case kKeyLeft:
        return {Action::Scroll, -kKeyScroll};
    case kKeyRight:
        return {Action::Scroll, kKeyScroll};
    case kKeyUp:
        return {Action::Step, -1};
    case kKeyDown:
        return {Action::Step, 1};
    case kKeyPageUp:
        return {Action::Step, -2};
    case kKeyPageDown:
        return {Action::Step, 2};
    case kKeyHome:
        return {Action::Step, -3};
    case kKeyEnd:
        return {Action::Step, 3};
    default:
        return {};
    }
}

std::chrono::milliseconds KeyboardSelectionDelay(std::optional<int> keyboardDelay)
{
    // The system setting is clamped to 0..3 and maps to 250..1000 ms. Example: 2 gives (2 + 1) ×
    // 250 = 750 ms. With no setting the delay is 250 ms.
    return std::chrono::milliseconds(keyboardDelay ? (std::clamp(*keyboardDelay, 0, 3) + 1) * 250 : 250);
}

// Returns the first radius in list order that reaches the extent. When none does, the extent
// itself is returned.
float FirstRadiusHolding(float extent, std::span<const float> radii)
{
    for (const float radius : radii) {
        if (radius >= extent) {
            return radius;
        }
    }
    return extent;
}

// Radii are listed from innerRing down to ring 1. Rings the face cannot report are skipped. With a
// null face the list is empty, so the raw extent comes back.
float RingRadiusHolding(ITargetParams* face, LONG innerRing, float extent)
{
    std::vector<float> radii;
    for (LONG ring = innerRing; face && ring >= 1; --ring) {
        float diameter = 0;
        if (SUCCEEDED(face->get_Ring(ring, &diameter))) {
            radii.push_back(diameter / 2);
        }
    }
    return FirstRadiusHolding(extent, radii);
}

// Returns the new top position, or nullopt when the span is taller than the client and not forced.
// Example: top 100, bottom 150, position 120, client 200 gives 100. Top 300, bottom 400, position
// 0 gives 200. A forced tall span aligns its top when above the view, otherwise its bottom.
std::optional<LONG> ScrollIntoView(LONG top, LONG bottom, LONG position, LONG clientHeight, bool force)
{
    if (!force && bottom - top > clientHeight) {
        return std::nullopt;
    }
    if (top < position) {
        return top;
    }
    if (bottom > position + clientHeight) {
        return bottom - clientHeight;
    }
    return position;
}

LONG ClampScroll(LONG position, LONG maximum, LONG page)
{
    // The last position is maximum - page + 1, and never below 0. Example: maximum 999 (an extent
    // of 1000) and page 400 allow 0..600.
    return std::clamp<LONG>(position, 0, std::max<LONG>(0, maximum - page + 1));
}

} // namespace talvodesk
