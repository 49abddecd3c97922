/*
 * Draws each kind of printout cell, draws a page's cells in stored order, and mirrors a whole
 * printout for right-to-left layout. Cells that change font, colours, pen, brush or clip hold a
 * StateSaver, so none of those settings carries over to the next cell drawn into the same context.
 */
#include "talvodesk/core/report/Printout.h"

#include "platform/gfx/DrawContext.h"
#include "platform/gfx/Letterbox.h"
#include "platform/gfx/TextFormat.h"

namespace talvodesk {

using platform::gfx::DrawContext;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::gfx::StateSaver;

void CPrintoutCell::DrawIfVisible(DrawContext& context) const
{
    // Tested here so no Draw override has to handle a hidden cell or one with zero width or
    // height.
    if (visible && rect.width() != 0 && rect.height() != 0) {
        Draw(context);
    }
}

void CPrintoutTextCell::Draw(DrawContext& context) const
{
    if (text.empty()) {
        return;
    }
    const StateSaver saver(context);
    if (font) {
        context.setFont(*font);
    }
    // Only the text is inset by the margins; the background fill below covers the whole rect.
    Rect textRect{rect.left + horizontalMargin, rect.top + verticalMargin, rect.right - horizontalMargin,
                  rect.bottom - verticalMargin};
    if (color != kNoFill) {
        context.fillRect(rect, color);
    }
    context.setTextColor(textColor);
    context.setBackgroundMode(platform::gfx::BackgroundMode::Transparent);
    (void)context.drawText(text, textRect, format); // a text that cannot be laid out is left undrawn
}

Size CPrintoutTextCell::Measure(DrawContext& context, LONG widthLimit) const
{
    if (!visible) {
        return {};
    }
    const StateSaver saver(context);
    if (font) {
        context.setFont(*font);
    }
    constexpr LONG kUnlimited = 32767;
    // With DT_CALCRECT drawText only grows layout to the text's size instead of drawing; a limit
    // below 1 becomes 32767 units, so the text practically never wraps.
    Rect layout{0, 0, widthLimit < 1 ? kUnlimited : widthLimit, 0};
    (void)context.drawText(text, layout, format | platform::gfx::DT_CALCRECT); // unmeasurable text needs no room
    // Example: text measuring 200 by 40 with margins 10 and 5 needs 220 by 50.
    return {layout.width() + 2 * horizontalMargin, layout.height() + 2 * verticalMargin};
}

void CPrintoutBarCell::Draw(DrawContext& context) const
{
    if (color != kNoFill) {
        context.fillRect(rect, color);
    }
}

void CPrintoutRectangleCell::Draw(DrawContext& context) const
{
    const StateSaver saver(context);
    // Pen width 0 is one device pixel at any mapping.
    context.setPen({platform::gfx::PenStyle::Solid, 0, 0x000000});
    context.setBrush({platform::gfx::BrushStyle::Hollow});
    context.rectangle(rect);
}

void CPrintoutPictureCell::Draw(DrawContext& context) const
{
    if (!picture) {
        return;
    }
    // The saver takes the clip off again, so later cells are not clipped.
    const StateSaver saver(context);
    if (clip.width() != 0 && clip.height() != 0) {
        context.setClipRect(clip);
    }
    (void)picture->Render(&context, rect.left, rect.top, rect.width(), rect.height()); // a failed picture is skipped
}

Rect CPrintoutMetaCell::FitRect(const Rect& cell, const Rect& bounds)
{
    return platform::gfx::letterbox(cell, bounds.width(), bounds.height());
}

void CPrintoutMetaCell::Draw(DrawContext& context) const
{
    if (metafile) {
        context.drawPicture(*metafile, FitRect(rect, metafile->bounds()));
    }
}

void DrawPrintoutPage(const PrintoutPage& page, DrawContext& context)
{
    for (const auto& cell : page.cells) {
        cell->DrawIfVisible(context);
    }
}

void MirrorPrintout(Printout& printout, LONG left, LONG right)
{
    const auto mirrored = [axis = left + right](const Rect& rect) {
        // Reflects about the middle of left and right; swapping which edge maps to which keeps
        // left below right. Example: left 100, right 900, a cell from 150 to 350 becomes 550 to
        // 750.
        return Rect{axis - rect.right, rect.top, axis - rect.left, rect.bottom};
    };
    for (PrintoutPage& page : printout) {
        for (const auto& cell : page.cells) {
            cell->rect = mirrored(cell->rect);
            if (auto* text = dynamic_cast<CPrintoutTextCell*>(cell.get())) {
                // DT_LEFT is zero, so toggling DT_RIGHT swaps left and right alignment; centred
                // text needs no change.
                if ((text->format & platform::gfx::DT_CENTER) == 0) {
                    text->format ^= platform::gfx::DT_RIGHT;
                }
            } else if (auto* picture = dynamic_cast<CPrintoutPictureCell*>(cell.get())) {
                picture->clip = mirrored(picture->clip); // An empty clip stays empty.
            }
        }
    }
}

} // namespace talvodesk
