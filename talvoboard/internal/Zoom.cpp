/*
 * Works out the square of target shown at a zoom level, and the extent needed to fit shots. A
 * level's side comes first from an event value named after the level. Failing that, it comes from
 * the face's score-ring diameters, interpolated between neighbouring rings for a fractional level.
 * fitHalfExtents measures traces and breaches, adds half a calibre, and snaps the result to a ring
 * radius that holds it. storedZoom clamps levels, and minimumZoomSide takes the smallest of a
 * tenth of the form and the ring diameters.
 */
#include "talvoboard/internal/Zoom.h"

#include "talvoboard/internal/TargetGeometry.h"

#include "platform/com/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace talvoboard {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;
using platform::gfx::Rect;

namespace {

float ring(ITargetParams* face, LONG score)
{
    float diameter = 0.0f;
    // A failed read gives 0, which every caller here treats as no ring.
    return SUCCEEDED(face->get_Ring(score, &diameter)) ? diameter : 0.0f;
}

/// "_zoom_%3.1f" and "_zoom_%i" of a level, formatted in the C locale.
std::string zoomName(float zoom, bool withTenths)
{
    char digits[32] = {};
    // to_chars ignores the locale. Level 2.5 gives "_zoom_2.5" and "_zoom_2", because the cast
    // truncates.
    const auto end = withTenths ? std::to_chars(digits, digits + sizeof digits, zoom, std::chars_format::fixed, 1).ptr
                                : std::to_chars(digits, digits + sizeof digits, static_cast<int>(zoom)).ptr;
    return "_zoom_" + std::string(digits, end);
}

/// The event's side in millimetres for a level, when it names one above 0.
std::optional<float> eventZoomSide(IEventParams* event, float zoom)
{
    Variant value;
    // The name with tenths is tried first. The whole-number name is tried only if that read fails
    // or comes back empty.
    if (FAILED(event->get_Value(Bstr(zoomName(zoom, true)).get(), value.put())) || value.type() == VT_EMPTY) {
        if (FAILED(event->get_Value(Bstr(zoomName(zoom, false)).get(), value.put()))) {
            return std::nullopt;
        }
    }
    // The value must convert to float and be above 0. A NaN fails the negated comparison.
    if (value.type() == VT_EMPTY || FAILED(value.changeType(VT_R4)) || !(value.get().fltVal > 0.0f)) {
        return std::nullopt;
    }
    return value.get().fltVal;
}

} // namespace

float storedZoom(float level)
{
    // Levels above 9 become 9, and levels under 1 become 0: 12 gives 9, 0.5 gives 0, 3.5 stays
    // 3.5.
    if (level > 9.0f) {
        return 9.0f;
    }
    return level < 1.0f ? 0.0f : level;
}

ZoomLevel zoomLevel(float zoom, IEventParams* event, ITargetParams* face, const Rect& faceRect)
{
    if (event) {
        if (const auto side = eventZoomSide(event, zoom)) {
            return {zoom, centredSquare(*side)};
        }
    }
    // Level 0 shows the whole face rectangle.
    if (zoom == 0.0f) {
        return {zoom, faceRect};
    }
    while (true) {
        const auto level = static_cast<LONG>(zoom);
        float diameter = ring(face, level);
        if (diameter > 0.0f) {
            if (level < 10) {
                const float inner = ring(face, level + 1);
                if (inner > 0.0f && inner < diameter) {
                    // Linear interpolation toward the next ring. Level 3.5 with ring 3 at 100 and
                    // ring 4 at 80 gives 100 - 0.5*20 = 90.
                    diameter -= (zoom - static_cast<float>(level)) * (diameter - inner);
                }
            }
            return {zoom, centredSquare(diameter)};
        }
        // If no ring is found up to score 10, the level has no square.
        if (level >= 10) {
            return {zoom, std::nullopt};
        }
        // A missing ring moves on to the next whole level, dropping the fraction.
        zoom = static_cast<float>(level + 1);
    }
}

float minimumZoomSide(ITargetParams* face)
{
    float width = 0.0f;
    float height = 0.0f;
    (void)face->get_FormWidth(&width);   // An unreadable size stays 0, which sets no minimum.
    (void)face->get_FormHeight(&height); // As above.
    // Starts at a tenth of the smaller form side and drops to any smaller ring diameter. A 170x170
    // form with an 11.5 ring gives 11.5.
    float side = std::min(width, height) / 10.0f;
    for (LONG score = 1; score <= 9; ++score) {
        const float diameter = ring(face, score);
        if (diameter > 0.0f && side > diameter) {
            side = diameter;
        }
    }
    return side;
}

HalfExtents fitHalfExtents(const std::vector<AimingEntry>& aimings, bool withTraces, IEventParams* event,
                           ITargetParams* face, bool square)
{
    float ex = 0.0f;
    float ey = 0.0f;
    for (const AimingEntry& entry : aimings) {
        ComPtr<IRange> range;
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
        // Trace bounds count only when withTraces is set. Breaches always count.
        if (withTraces && SUCCEEDED(entry.aiming->Range(0.0f, 0.0f, range.put())) && range &&
            SUCCEEDED(range->GetBounds(&left, &top, &right, &bottom))) {
            ex = std::max({ex, std::fabs(left), std::fabs(right)});
            ey = std::max({ey, std::fabs(top), std::fabs(bottom)});
        }
        LONG shots = 0;
        (void)entry.aiming->get_ShotCount(&shots); // No count, no shots.
        for (LONG index = 1; index <= shots; ++index) {
            ComPtr<IShot> shot;
            float x = 0.0f, y = 0.0f;
            if (SUCCEEDED(entry.aiming->get_Shot(index, shot.put())) && shot && SUCCEEDED(shot->Breach(&x, &y))) {
                ex = std::max(ex, std::fabs(x));
                ey = std::max(ey, std::fabs(y));
            }
        }
    }
    // Half a calibre is added so the breach edges fit as well. An extent of 20 with calibre 4.5
    // gives 22.25.
    const float spare = displayCalibre(event) / 2.0f;
    ex += spare;
    ey += spare;
    HalfExtents half;
    // Scores run from 9 downward, and each axis takes the first ring radius that holds its extent.
    for (LONG score = 9; score >= 1; --score) {
        const float radius = ring(face, score) / 2.0f;
        if (half.x == 0.0f && ex <= radius) {
            half.x = radius;
        }
        if (half.y == 0.0f && ey <= radius) {
            half.y = radius;
        }
    }
    // When no ring is large enough, the raw extent is used.
    if (half.x == 0.0f) {
        half.x = ex;
    }
    if (half.y == 0.0f) {
        half.y = ey;
    }
    if (square) {
        // A square view uses the larger half extent on both axes.
        half.x = half.y = std::max(half.x, half.y);
    }
    return half;
}

} // namespace talvoboard
