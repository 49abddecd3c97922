/*
 * Each struct holds the arguments of one drawing call a picture can record, and PictureOp wraps
 * them in one std::variant so a recording can be kept as a sequence of uniform items. Every struct
 * defaults its equality, so two ops are equal only when they hold the same alternative with equal
 * fields, which lets whole recordings be compared. The field-less ops (save, restore, clear clip,
 * begin and end path) mean something by their type and their place in the sequence alone.
 * DrawPictureOp holds a Picture as a member, so one picture can contain another.
 */
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DrawContext.h"
#include "platform/gfx/Picture.h"

#include <string>
#include <variant>
#include <vector>

namespace platform::gfx {

// The operations a picture records, all in the recording's device coordinates.

struct SetPenOp {
    Pen pen;
    friend bool operator==(const SetPenOp&, const SetPenOp&) = default;
};
struct SetBrushOp {
    Brush brush;
    friend bool operator==(const SetBrushOp&, const SetBrushOp&) = default;
};
struct SetFontOp {
    Font font;
    friend bool operator==(const SetFontOp&, const SetFontOp&) = default;
};
struct SetTextColorOp {
    COLORREF color;
    friend bool operator==(const SetTextColorOp&, const SetTextColorOp&) = default;
};
struct SetBackgroundColorOp {
    COLORREF color;
    friend bool operator==(const SetBackgroundColorOp&, const SetBackgroundColorOp&) = default;
};
struct SetBackgroundModeOp {
    BackgroundMode mode;
    friend bool operator==(const SetBackgroundModeOp&, const SetBackgroundModeOp&) = default;
};
struct SetTextAlignOp {
    // TA_ alignment flags, such as TA_RIGHT | TA_BOTTOM, which say which point of the text box
    // lands on a later TextOutOp's point.
    UINT flags;
    friend bool operator==(const SetTextAlignOp&, const SetTextAlignOp&) = default;
};
struct SetRasterOpOp {
    RasterOp op;
    friend bool operator==(const SetRasterOpOp&, const SetRasterOpOp&) = default;
};
struct SaveOp {
    friend bool operator==(const SaveOp&, const SaveOp&) = default;
};
struct RestoreOp {
    friend bool operator==(const RestoreOp&, const RestoreOp&) = default;
};
struct PolylineOp {
    std::vector<Point> points;
    friend bool operator==(const PolylineOp&, const PolylineOp&) = default;
};
struct PolygonOp {
    std::vector<Point> points;
    friend bool operator==(const PolygonOp&, const PolygonOp&) = default;
};
struct RectangleOp {
    Rect rect;
    friend bool operator==(const RectangleOp&, const RectangleOp&) = default;
};
struct EllipseOp {
    Rect rect;
    friend bool operator==(const EllipseOp&, const EllipseOp&) = default;
};
struct FillRectOp {
    Rect rect;
    // Carries its own colour, unlike RectangleOp and EllipseOp, which draw with whatever pen and
    // brush the earlier set ops chose.
    COLORREF color;
    friend bool operator==(const FillRectOp&, const FillRectOp&) = default;
};
struct ShadeRectOp {
    Rect rect;
    friend bool operator==(const ShadeRectOp&, const ShadeRectOp&) = default;
};
struct TextOutOp {
    Point point;
    std::u16string text;
    friend bool operator==(const TextOutOp&, const TextOutOp&) = default;
};
struct DrawTextOp {
    Rect rect;
    std::u16string text;
    // DT_ flags such as DT_WORDBREAK or DT_NOCLIP, kept as given.
    UINT format;
    friend bool operator==(const DrawTextOp&, const DrawTextOp&) = default;
};
struct SetClipRectOp {
    Rect rect;
    friend bool operator==(const SetClipRectOp&, const SetClipRectOp&) = default;
};
struct ClearClipOp {
    friend bool operator==(const ClearClipOp&, const ClearClipOp&) = default;
};
struct BeginPathOp {
    friend bool operator==(const BeginPathOp&, const BeginPathOp&) = default;
};
struct EndPathOp {
    friend bool operator==(const EndPathOp&, const EndPathOp&) = default;
};
struct SelectClipPathOp {
    // How the finished path combines with the current clip, for example Replace or Union.
    ClipCombine combine;
    friend bool operator==(const SelectClipPathOp&, const SelectClipPathOp&) = default;
};
struct DrawPictureOp {
    Picture picture;
    // The destination rectangle; the nested picture is scaled to fill it when played.
    Rect rect;
    friend bool operator==(const DrawPictureOp&, const DrawPictureOp&) = default;
};
struct DrawBitmapOp {
    Bitmap bitmap;
    // The destination rectangle the bitmap is stretched into, so a 4x2 bitmap can be played into
    // an 8x4 rectangle.
    Rect rect;
    friend bool operator==(const DrawBitmapOp&, const DrawBitmapOp&) = default;
};

// Defaulted equality compares the active alternative first and then its fields, so a FillRectOp
// never equals a RectangleOp over the same rect.
struct PictureOp {
    std::variant<SetPenOp, SetBrushOp, SetFontOp, SetTextColorOp, SetBackgroundColorOp, SetBackgroundModeOp,
                 SetTextAlignOp, SetRasterOpOp, SaveOp, RestoreOp, PolylineOp, PolygonOp, RectangleOp, EllipseOp,
                 FillRectOp, ShadeRectOp, TextOutOp, DrawTextOp, SetClipRectOp, ClearClipOp, BeginPathOp, EndPathOp,
                 SelectClipPathOp, DrawPictureOp, DrawBitmapOp>
        op;
    friend bool operator==(const PictureOp&, const PictureOp&) = default;
};

} // namespace platform::gfx
