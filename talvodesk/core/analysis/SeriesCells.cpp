/*
 * Measures and draws the shot list's cells, rows, serie blocks and groups through any DrawContext,
 * and keeps the single column table they all read. A row copies its columns' alignment from that
 * table when it is built, and Layout places each shown column at the table's width, so the widths
 * must be set before rows are laid out. Drawing goes top-down: a group draws its title, serie
 * blocks and total, a serie its header, rows and total, and a row its highlight, then its cells,
 * then a focus frame. The table's viewFocused and rightToLeft flags choose colours and alignment
 * at draw time.
 */
#include "talvodesk/core/analysis/SeriesCells.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/DrawContext.h"
#include "platform/gfx/Letterbox.h"
#include "platform/gfx/TextFormat.h"
#include "platform/text/Ascii.h"
#include "platform/text/Number.h"

#include <cmath>

namespace talvodesk {

using namespace platform::gfx;
using platform::gfx::kRed;

namespace {

// Pen colour of the dotted frame around a selected row while the view lacks focus.
constexpr COLORREF kDottedFrame = 0x808080;
// Pixels between neighbouring shown columns; none comes before the first shown column.
constexpr LONG kColumnGap = 3;

} // namespace

// Widths return to 0, so a layout must set them again before rows are placed.
void ShotListColumns::reset()
{
    // Simple mode shows the number, the result and the time; expert mode starts from the options' defaults.
    constexpr std::array<bool, kShotListColumns> kExpert{true,  true, true,  false, false, true,
                                                         false, true, false, true,  true,  true};
    for (int column = 0; column < kShotListColumns; ++column) {
        ShotListColumnInfo& info = columns[static_cast<std::size_t>(column)];
        info.simple = column <= ColumnTime;
        info.expert = kExpert[static_cast<std::size_t>(column)];
        info.align = column == ColumnIndex ? TA_LEFT : TA_RIGHT;
        info.width = 0;
    }
}

// Built and reset on the first call; every row, view and printout then shares this one instance,
// so a change to it reaches all of them.
ShotListColumns& ShotListColumnTable()
{
    static ShotListColumns table = [] {
        ShotListColumns initial;
        initial.reset();
        return initial;
    }();
    return table;
}

// A hidden cell still reports its margins: with the defaults 3 and 1 it measures 6 x 2.
Size CTextCell::MeasureWithMargins(DrawContext& context) const
{
    Size size = visible ? Measure(context) : Size{};
    size.cx += 2 * marginX;
    size.cy += 2 * marginY;
    return size;
}

// With the default margins, a rect of (0, 0, 40, 20) gives (3, 1, 37, 19).
Rect CTextCell::GetContentRect() const
{
    return {rect.left + marginX, rect.top + marginY, rect.right - marginX, rect.bottom - marginY};
}

void CTextCell::SetTenths(float value)
{
    // "%3.1f": one decimal is three characters at least, so the width never pads.
    text = platform::text::widenAscii(platform::text::formatFixed(static_cast<double>(value), 1));
}

void CTextCell::SetDuration(double days)
{
    // The fractional hour times 3600 keeps minutes and seconds together: 1.5 hours gives 1800.0.
    double hours = days * 24;
    const double seconds = (hours - std::floor(hours)) * 60 * 60;
    // "%02.1f", whose width never pads either.
    text = platform::text::widenAscii(platform::text::formatFixed(static_cast<double>(static_cast<float>(seconds)), 1));
}

Rect FitIcon(const Rect& space, const Rect& bounds)
{
    return letterbox(space, bounds.width(), bounds.height());
}

// With focus, a selected row has already filled the highlight, so the cell paints no background of
// its own; red takes precedence over grey.
void CTextCell::Draw(DrawContext& context, const Rect* /*update*/) const
{
    const Rect content = GetContentRect();
    COLORREF color = textColor;
    if (selected && ShotListColumnTable().viewFocused) {
        // The row painted the highlight.
        color = red ? kRed : sysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        context.fillRect(rect, background);
        color = red ? kRed : (grey ? sysColor(COLOR_GRAYTEXT) : textColor);
    }
    // An icon, when present and not empty, replaces the text entirely.
    if (icon && !icon->isEmpty()) {
        Rect space = content;
        space.bottom -= 1;
        context.drawPicture(*icon, FitIcon(space, icon->bounds()));
        return;
    }
    if (text.empty()) {
        return;
    }
    StateSaver saved(context);
    if (font) {
        context.setFont(*font);
    }
    UINT shownAlign = align;
    // TA_CENTER contains the TA_RIGHT bit, so a centred cell is left alone, and XOR with TA_RIGHT
    // swaps left and right.
    if (ShotListColumnTable().rightToLeft && (align & TA_CENTER) != TA_CENTER) {
        shownAlign ^= TA_RIGHT;
    }
    context.setTextColor(color);
    context.setBackgroundMode(BackgroundMode::Transparent);
    context.setTextAlign(shownAlign);
    // The anchor is the content's left edge, its middle or its right edge, matching the alignment
    // the context was given.
    LONG x = content.left;
    if ((shownAlign & TA_CENTER) == TA_CENTER) {
        x = (content.left + content.right) / 2;
    } else if ((shownAlign & TA_RIGHT) != 0) {
        x = content.right;
    }
    context.textOut({x, content.top}, text);
}

// No size is kept per cell: a long practice has tens of thousands of cells, and the Qt measure keeps the width of
// every text it measured.
Size CTextCell::Measure(DrawContext& context) const
{
    StateSaver saved(context);
    if (font) {
        context.setFont(*font);
    }
    // An icon is as tall as "ABC" in the cell's font and as wide as its aspect allows, plus one: a
    // 32 x 16 icon beside a text height of 14 gives 29 x 14.
    if (icon && !icon->isEmpty()) {
        const LONG height = context.textExtent(u"ABC").cy;
        const Rect& bounds = icon->bounds();
        const LONG width = bounds.height() == 0 ? 1 : bounds.width() * height / bounds.height() + 1;
        return {width, height};
    }
    return context.textExtent(text);
}

// Alignment is copied here once; a later change to the table's alignment does not reach rows that
// already exist.
CStatisticsRow::CStatisticsRow()
{
    const ShotListColumns& table = ShotListColumnTable();
    for (std::size_t column = 0; column < cells.size(); ++column) {
        cells[column].align = table.columns[column].align;
    }
}

// Clearing the values keeps totals from using the previous shot's figures.
void CStatisticsRow::SetShot(IAiming* newAiming, IShot* newShot)
{
    aiming = platform::com::ComPtr<IAiming>(newAiming);
    shot = platform::com::ComPtr<IShot>(newShot);
    visible = newShot != nullptr;
    values = RowValues{};
    values.missed = VARIANT_TRUE;
}

void CStatisticsRow::SetSelected(bool select)
{
    selected = select;
    for (CTextCell& cell : cells) {
        cell.selected = select;
    }
}

// The rect starts empty at the origin and grows with each shown column.
void CStatisticsRow::Layout(Point origin, LONG height, DrawContext& context)
{
    const ShotListColumns& table = ShotListColumnTable();
    rect = {origin.x, origin.y, origin.x, origin.y};
    LONG x = origin.x;
    LONG tallest = 0;
    bool first = true;
    // A shown cell is as tall as its font whatever its text or icon, so the cells sharing a font and margin measure
    // once.
    const CTextCell* measured = nullptr;
    LONG measuredHeight = 0;
    // Only shown cells are remembered, since a hidden cell measures as its margins alone.
    const auto heightOf = [&](const CTextCell& cell) {
        if (measured && cell.visible && cell.font == measured->font && cell.marginY == measured->marginY) {
            return measuredHeight;
        }
        const LONG cellHeight = cell.MeasureWithMargins(context).cy;
        if (cell.visible) {
            measured = &cell;
            measuredHeight = cellHeight;
        }
        return cellHeight;
    };
    // Shown widths of 40 and 60 from x 0 place the cells at 0 to 40 and 43 to 103, so rect.right
    // becomes 103.
    for (int column = 0; column < kShotListColumns; ++column) {
        if (!table.shown(column)) {
            continue;
        }
        if (!first) {
            x += kColumnGap;
        }
        first = false;
        CTextCell& cell = cells[static_cast<std::size_t>(column)];
        const LONG cellHeight = height != 0 ? height : heightOf(cell);
        cell.rect = {x, origin.y, x + table.columns[static_cast<std::size_t>(column)].width, origin.y + cellHeight};
        x = cell.rect.right;
        rect.right = x;
        tallest = std::max(tallest, cellHeight);
    }
    rect.bottom = origin.y + tallest;
}

void CStatisticsRow::Draw(DrawContext& context, const Rect* update) const
{
    const ShotListColumns& table = ShotListColumnTable();
    // The highlight is filled before the cells so they draw over it; the dotted frame comes last
    // so it stays on top.
    if (selected && table.viewFocused) {
        context.fillRect(rect, sysColor(COLOR_HIGHLIGHT));
    }
    for (int column = 0; column < kShotListColumns; ++column) {
        if (table.shown(column)) {
            cells[static_cast<std::size_t>(column)].DrawIfVisible(context, update);
        }
    }
    if (selected && !table.viewFocused) {
        StateSaver saved(context);
        context.setPen(Pen{PenStyle::Dot, 1, kDottedFrame});
        context.setBrush(Brush{BrushStyle::Hollow, 0});
        context.rectangle(rect);
    }
}

void CSerie::Draw(DrawContext& context, const Rect* update) const
{
    header.DrawIfVisible(context, update);
    for (const CStatisticsRow& row : rows) {
        row.DrawIfVisible(context, update);
    }
    total.DrawIfVisible(context, update);
}

void CGroup::Draw(DrawContext& context, const Rect* update) const
{
    title.DrawIfVisible(context, update);
    for (const auto& serie : series) {
        serie->DrawIfVisible(context, update);
    }
    total.DrawIfVisible(context, update);
}

} // namespace talvodesk
