/*
 * Draws marks on a target control and builds the pictures of the five-target biathlon plate.
 * AddCrossMark reads the control's event for a mark size and adds two polyline elements, a
 * horizontal stroke and then a vertical one, each in a square of that size centred on the point;
 * AddGroupCross calls it only when there are hits. CreateFiveTargetsPicture records the frame and
 * at most one circle. FiveTargetsIcon keeps those pictures in a static table of twelve slots,
 * keyed by the circle and whether it was hit.
 */
#include "talvodesk/core/analysis/TargetMarks.h"

#include "interfaces/talvoboard/ITarget.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Himetric.h"
#include "platform/gfx/PictureRecorder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace talvodesk {

using platform::com::ComPtr;
using platform::gfx::kBlack;
using platform::gfx::kWhite;

namespace {

// The geometry is in the picture's 15000 x 5000 logical space: kCircle is a circle's width, and
// each offset places a circle's left edge from the centre line at 7500. Position 1 spans
// 1925..3075 across and, about the 2500 midline, 1925..3075 down.
constexpr OLE_COLOR kCrossColor = 0x20B7CC;
constexpr COLORREF kFrameColor = 0xEEEEEE;
constexpr LONG kCircle = 1150;
constexpr std::array<LONG, 5> kCircleOffsets{-5575, -3075, -575, 1925, 4425};

/// The cross's size: the event's "_mark_size", else its display calibre, else its calibre.
float markSize(IEventParams& event)
{
    float size = 0;
    platform::com::Variant stored;
    const platform::com::Bstr key("_mark_size");
    // A stored size converts to float; a negative one becomes 0, and 0 falls through to the
    // calibres.
    if (SUCCEEDED(event.get_Value(key.get(), stored.put())) && SUCCEEDED(stored.changeType(VT_R4))) {
        size = std::max(stored.get().fltVal, 0.0F);
    }
    if (size == 0) {
        (void)event.get_DisplayCaliber(&size); // Unreadable sizes fall through to the next.
    }
    if (size == 0) {
        (void)event.get_Caliber(&size); // The last fallback: unreadable, the size stays 0.
    }
    return size;
}

void addLine(ITarget& target, float size, float x, float y, float x1, float y1, float x2, float y2)
{
    ComPtr<ITargetElement> element;
    // The element's box is a square of `size` centred on (x, y), and the points are given in the
    // same coordinates.
    if (FAILED(target.AddElement(elementPolyline, x - size / 2, y - size / 2, size, size, element.put())) || !element) {
        return;
    }
    (void)element->put_BorderColor(kCrossColor); // The cross only marks a point; a refused colour is harmless.
    (void)element->AddPoint(x1, y1);             // A point the element refuses leaves the line short; only a mark.
    (void)element->AddPoint(x2, y2);             // The same.
}

} // namespace

bool AddCrossMark(ITarget* target, float x, float y)
{
    ComPtr<IEventParams> event;
    if (!target || FAILED(target->get_Event(event.put())) || !event) {
        return false;
    }
    const float size = markSize(*event);
    // With size 4.5 at (10, 20), the horizontal stroke runs from 7.75 to 12.25 and the vertical
    // one from 17.75 to 22.25. A size of 0 still adds both elements, and true is returned even if
    // an element was refused.
    addLine(*target, size, x, y, x - size / 2, y, x + size / 2, y);
    addLine(*target, size, x, y, x, y - size / 2, x, y + size / 2);
    return true;
}

bool AddGroupCross(ITarget* target, long hits, float meanX, float meanY)
{
    // The hit test comes first, so with no hits the control is not touched.
    return hits > 0 && AddCrossMark(target, meanX, meanY);
}

platform::gfx::Picture CreateFiveTargetsPicture(long hitPosition, long position)
{
    using namespace platform::gfx;
    PictureRecorder recorder;
    recorder.setPen(Pen{PenStyle::Solid, 0, kFrameColor});
    recorder.setBrush(Brush{BrushStyle::Hollow, kWhite});
    recorder.rectangle(Rect{1930, 1925, 13070, 3075});
    // A position outside 1..5 gives the frame only.
    if (position >= 1 && position <= 5) {
        const bool hit = hitPosition == position;
        const LONG left = 7500 + kCircleOffsets[static_cast<std::size_t>(position - 1)];
        recorder.setPen(Pen{PenStyle::Solid, 0, hit ? kBlack : kWhite});
        recorder.setBrush(Brush{BrushStyle::Solid, hit ? kWhite : kBlack});
        recorder.ellipse(Rect{left, 2500 - kCircle / 2, left + kCircle, 2500 - kCircle / 2 + kCircle});
    }
    return recorder.finish(himetricFromPixels(Rect{0, 0, 15000, 5000}, recorder.resolution()));
}

const platform::gfx::Picture& FiveTargetsIcon(long hitPosition, long position)
{
    static std::array<std::optional<platform::gfx::Picture>, 12> made;
    const long circle = position >= 1 && position <= 5 ? position : 0;
    const bool hit = circle != 0 && hitPosition == position;
    // The slot is circle * 2 + hit: position 3 hit by 3 uses slot 7, and every position outside
    // 1..5 shares slot 0. Passing `hit ? circle : 0` makes the picture match its key whatever
    // hitPosition was.
    std::optional<platform::gfx::Picture>& icon = made[static_cast<std::size_t>(circle * 2 + (hit ? 1 : 0))];
    if (!icon) {
        icon.emplace(CreateFiveTargetsPicture(hit ? circle : 0, circle));
    }
    return *icon;
}

} // namespace talvodesk
