/*
 * Replays a Picture into a DrawContext. A bitmap picture goes straight to drawBitmap. A recorded
 * picture is replayed by visiting each operation with a Player, which maps coordinates from the
 * recorded bounds onto the destination rectangle. The Player scales font heights by the vertical
 * factor and pen widths by the mean factor, and counts the saves the recording makes so it can
 * close the unbalanced ones when it is destroyed. Pictures compare equal when bounds, frame and
 * the shared operation list or bitmap match.
 */
#include "platform/gfx/Picture.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DrawContext.h"
#include "platform/gfx/Himetric.h"
#include "platform/gfx/TextFormat.h"
#include "platform/gfx/internal/PictureOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::gfx {

namespace {

// Replays recorded operations into a target, mapping the recorded bounds onto the destination rectangle.
class Player {
public:
    // The factors are signed, so a destination with a negative extent mirrors the drawing. play
    // builds a Player only when the bounds are not empty and rect has both extents non-zero.
    // Example: from {0,0,100,50} to {10,20,210,120} gives scaleX 2 and scaleY 2.
    Player(DrawContext& target, const Rect& from, const Rect& to)
        : m_target(target), m_from(from), m_to(to), m_scaleX(static_cast<double>(to.width()) / from.width()),
          m_scaleY(static_cast<double>(to.height()) / from.height())
    {
    }

    ~Player()
    {
        // A recording may leave saves open; the target gets back the state it had.
        for (; m_depth > 0; --m_depth) {
            // Only saves made by the recording are counted here, so this never pops state the
            // caller had saved.
            m_target.restore();
        }
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void applyDefaults()
    {
        // A default-constructed DrawState supplies the starting state. Pen, brush and font go
        // through the Player's own handlers so that pen width and font height are scaled like
        // recorded ones.
        const DrawState defaults;
        (*this)(SetPenOp{defaults.pen});
        (*this)(SetBrushOp{defaults.brush});
        (*this)(SetFontOp{defaults.font});
        m_target.setTextColor(defaults.textColor);
        m_target.setBackgroundColor(defaults.backgroundColor);
        m_target.setBackgroundMode(defaults.backgroundMode);
        m_target.setTextAlign(defaults.textAlign);
        m_target.setRasterOp(defaults.rasterOp);
    }

    void operator()(const SetPenOp& op)
    {
        Pen pen = op.pen;
        pen.width = mapLength(pen.width);
        m_target.setPen(pen);
    }
    void operator()(const SetBrushOp& op) { m_target.setBrush(op.brush); }
    void operator()(const SetFontOp& op)
    {
        Font font = op.font;
        if (font.height != 0) {
            // Only the magnitude is scaled, by the vertical factor, and it is kept at least 1. The
            // sign is put back afterwards. Example: height -12 with scaleY 1.5 becomes -18. A zero
            // height is passed through unchanged.
            const LONG height = std::max<LONG>(1, std::lround(std::abs(font.height) * std::abs(m_scaleY)));
            font.height = font.height < 0 ? -height : height;
        }
        m_target.setFont(font);
    }
    void operator()(const SetTextColorOp& op) { m_target.setTextColor(op.color); }
    void operator()(const SetBackgroundColorOp& op) { m_target.setBackgroundColor(op.color); }
    void operator()(const SetBackgroundModeOp& op) { m_target.setBackgroundMode(op.mode); }
    void operator()(const SetTextAlignOp& op) { m_target.setTextAlign(op.flags); }
    void operator()(const SetRasterOpOp& op) { m_target.setRasterOp(op.op); }
    void operator()(const SaveOp&)
    {
        m_target.save();
        ++m_depth;
    }
    void operator()(const RestoreOp&)
    {
        // A restore with no matching save from this recording is ignored, so playback cannot undo
        // state set up before it.
        if (m_depth > 0) {
            m_target.restore();
            --m_depth;
        }
    }
    void operator()(const PolylineOp& op) { m_target.polyline(map(op.points)); }
    void operator()(const PolygonOp& op) { m_target.polygon(map(op.points)); }
    void operator()(const RectangleOp& op) { m_target.rectangle(map(op.rect)); }
    void operator()(const EllipseOp& op) { m_target.ellipse(map(op.rect)); }
    void operator()(const FillRectOp& op) { m_target.fillRect(map(op.rect), op.color); }
    void operator()(const ShadeRectOp& op) { m_target.shadeRect(map(op.rect)); }
    void operator()(const TextOutOp& op) { m_target.textOut(map(op.point), op.text); }
    void operator()(const DrawTextOp& op)
    {
        Rect rect = map(op.rect);
        // Drawing reports nothing back to a picture.
        (void)m_target.drawText(op.text, rect, op.format & ~DT_CALCRECT);
    }
    void operator()(const SetClipRectOp& op) { m_target.setClipRect(map(op.rect)); }
    void operator()(const ClearClipOp&) { m_target.clearClip(); }
    void operator()(const BeginPathOp&) { m_target.beginPath(); }
    void operator()(const EndPathOp&) { m_target.endPath(); }
    void operator()(const SelectClipPathOp& op) { m_target.selectClipPath(op.combine); }
    void operator()(const DrawPictureOp& op) { m_target.drawPicture(op.picture, map(op.rect)); }
    void operator()(const DrawBitmapOp& op) { m_target.drawBitmap(op.bitmap, map(op.rect)); }

private:
    Point map(Point point) const
    {
        // Example with the factors above: the recorded point (25,10) maps to (10+50, 20+20) =
        // (60,40). Each axis is rounded to the nearest unit.
        return {m_to.left + static_cast<LONG>(std::lround((point.x - m_from.left) * m_scaleX)),
                m_to.top + static_cast<LONG>(std::lround((point.y - m_from.top) * m_scaleY))};
    }
    Rect map(const Rect& rect) const
    {
        const Point topLeft = map(Point{rect.left, rect.top});
        const Point bottomRight = map(Point{rect.right, rect.bottom});
        // Normalized because a mirrored axis swaps the corners, which would leave left > right or
        // top > bottom.
        return Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}.normalized();
    }
    std::vector<Point> map(const std::vector<Point>& points) const
    {
        std::vector<Point> mapped;
        mapped.reserve(points.size());
        for (const Point& point : points) {
            mapped.push_back(map(point));
        }
        return mapped;
    }
    // Pen widths scale with the mean of both axes; a hairline stays a hairline.
    LONG mapLength(LONG length) const
    {
        // Zero and negative widths are returned unscaled.
        if (length <= 0) {
            return length;
        }
        const double scale = (std::abs(m_scaleX) + std::abs(m_scaleY)) / 2;
        // Example: width 3 with scaleX 2 and scaleY -1 gives scale 1.5, and lround(4.5) = 5. A
        // positive width never shrinks to 0.
        return std::max<LONG>(1, std::lround(length * scale));
    }

    DrawContext& m_target;
    Rect m_from;
    Rect m_to;
    double m_scaleX;
    double m_scaleY;
    int m_depth = 0;
};

} // namespace

// The operation list is moved into a shared, immutable vector, so copies of the picture share it
// rather than duplicating it.
Picture::Picture(std::vector<PictureOp> ops, const Rect& bounds, const Rect& frame)
    : m_ops(std::make_shared<const std::vector<PictureOp>>(std::move(ops))), m_bounds(bounds), m_frame(frame)
{
}

Picture Picture::fromBitmap(Bitmap bitmap, Resolution resolution)
{
    Picture picture;
    // The bounds are the bitmap's pixel size, and the frame is the same area converted to HIMETRIC
    // at the given resolution.
    picture.m_bounds = {0, 0, bitmap.width, bitmap.height};
    picture.m_frame = himetricFromPixels(picture.m_bounds, resolution);
    picture.m_bitmap = std::make_shared<const Bitmap>(std::move(bitmap));
    return picture;
}

bool operator==(const Picture& a, const Picture& b)
{
    // Copies share what they hold, so most comparisons end at the pointers.
    const auto same = [](const auto& x, const auto& y) { return x == y || (x && y && *x == *y); };
    return a.m_bounds == b.m_bounds && a.m_frame == b.m_frame && same(a.m_ops, b.m_ops) && same(a.m_bitmap, b.m_bitmap);
}

void Picture::play(DrawContext& target, const Rect& rect) const
{
    // A bitmap picture skips the default state and the bounds mapping. The bitmap is stretched
    // straight onto rect.
    if (m_bitmap) {
        target.drawBitmap(*m_bitmap, rect);
        return;
    }
    // The guard keeps the Player's divisions away from a zero extent and skips drawing into a
    // degenerate rectangle.
    if (!m_ops || m_bounds.isEmpty() || rect.width() == 0 || rect.height() == 0) {
        return;
    }
    // The saver is declared before the Player, so it is destroyed after it. The Player's
    // destructor therefore closes the recording's unbalanced saves first.
    StateSaver saver(target);
    Player player(target, m_bounds, rect);
    player.applyDefaults();
    for (const PictureOp& op : *m_ops) {
        // Each op holds a variant, and visiting it selects the matching Player overload.
        std::visit(player, op.op);
    }
}

} // namespace platform::gfx
