/*
 * Lays out the report's general information, series tables and chart sections through a
 * ReportBuilder. ReportGeneralInformation turns the first side of an info summary into title and
 * value rows. MeasureSeriesTable sizes the series table once from the text of every visible row.
 * AddSeriesSection then places each serie as a fixed-size block of picture, rows, rule and totals,
 * calling AddStatisticsRowCells for each row. AddChartSections records each chart as a picture at
 * the printer's resolution and stacks the charts under their captions, with each step placing
 * cells at the layout's top and moving it down.
 */
#include "talvodesk/core/report/ReportSections.h"

#include "talvodesk/core/analysis/InfoSummary.h"
#include "talvodesk/core/analysis/TargetMarks.h"
#include "talvodesk/core/options/TextFormat.h"

#include "platform/gfx/DrawContext.h"
#include "platform/gfx/MulDiv.h"
#include "platform/gfx/PictureRecorder.h"
#include "platform/gfx/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace talvodesk {

using platform::gfx::Font;
using platform::gfx::MulDiv;
using platform::gfx::Point;
using platform::gfx::Rect;

namespace {

// The number of rows a biathlon serie's table is sized for, used in place of kSerieRows; the table
// height does not follow a serie's actual row count.
constexpr int kBiathlonSerieRows = 5;

/// The DrawText alignment of a column from its TA_ alignment.
UINT columnFormat(UINT align)
{
    // Centre is tested first and as the whole mask, so an alignment that shares only the right bit
    // is not taken as centred.
    if ((align & platform::gfx::TA_CENTER) == platform::gfx::TA_CENTER) {
        return platform::gfx::DT_CENTER;
    }
    return (align & platform::gfx::TA_RIGHT) != 0 ? platform::gfx::DT_RIGHT : platform::gfx::DT_LEFT;
}

LONG textWidth(platform::gfx::DrawContext& printer, const Font& font, std::u16string_view text)
{
    // The saver restores the printer's state, so the font chosen here does not leak into the
    // caller's drawing.
    const platform::gfx::StateSaver saver(printer);
    printer.setFont(font);
    // DT_CALCRECT from a very wide rectangle, without word breaking, gives the text's unwrapped
    // width.
    Rect rect{0, 0, 0x7FFF, 0};
    (void)printer.drawText(text, rect, platform::gfx::DT_CALCRECT | platform::gfx::DT_NOCLIP); // unmeasurable: 0
    return rect.width();
}

/// A chart recorded at the printer's resolution through the chart's own drawing, as a fitted picture.
void addChart(ReportBuilder& builder, ReportChart chart, LONG width, LONG height,
              const platform::gfx::TextMeasure* measure, const ReportChartDrawer& draw)
{
    // The chart draws into a recorder in printer dots, so its lines and text match the page;
    // `measure` is handed to the recorder for measuring text.
    const platform::gfx::Resolution dpi = builder.printer().resolution();
    platform::gfx::PictureRecorder recorder(dpi, measure);
    // A chart that fails to draw adds no cell, while the caller still moves past its space.
    if (!draw(chart, recorder, {0, 0, width, height})) {
        return;
    }
    // The recorded frame is in hundredths of a millimetre: 4800 dots at 600 dpi give 4800 × 2540 /
    // 600 = 20320.
    const Rect frame{0, 0, MulDiv(width, 2540, dpi.x), MulDiv(height, 2540, dpi.y)};
    const Rect& layout = builder.layout();
    auto& cell = builder.page().add<CPrintoutMetaCell>();
    cell.metafile = recorder.finish(frame);
    // Placed at the layout's top left in dots; the caller moves the layout's top.
    cell.rect = {layout.left, layout.top, layout.left + width, layout.top + height};
}

} // namespace

ReportRows ReportGeneralInformation(const InfoSummary& summary, const std::array<std::u16string, 20>& titles,
                                    const InfoPageFormats& formats)
{
    // Titles are found by position: the index of an id in kInfoTitleIds is the index of its text
    // in `titles`.
    const auto title = [&titles](std::u16string_view id) -> const std::u16string& {
        const auto found = std::find(kInfoTitleIds.begin(), kInfoTitleIds.end(), id);
        return titles[static_cast<std::size_t>(found - kInfoTitleIds.begin())];
    };
    // Only the first side of the summary is reported.
    const SideSummary& side = summary.sides[0];
    const bool biathlon = summary.biathlon;
    ReportRows rows;
    // Values with several parts are joined with newlines. Biathlon drops the result, coincided,
    // interval range, dispersion, aiming, accuracy, steadiness and elliptical rows.
    rows.emplace_back(title(u"idShotCountTitle"), FormatInt(side.shotCount, u"%i"));
    if (!biathlon) {
        rows.emplace_back(title(u"idResultTitle"),
                          title(u"idResultIntTitle") + FormatInt(side.integerResult, u"%i") + u"\n" +
                              title(u"idResultFractionalTitle") + FormatFloat(side.fractionalResult, u"%-4.1f") +
                              u"\n" + title(u"idResultAverageTitle") + FormatFloat(side.averageResult, u"%-4.1f"));
        if (!formats.centreGroup) {
            // Shown only when centreGroup is off: the coincided result followed by its signed
            // difference from the fractional result, so 95.3 against 94.1 gives "95.3 (+1.2)".
            rows.emplace_back(title(u"idResultIntCoinsidedTitle"),
                              FormatFloat(side.coincidedResult, u"%-4.1f") +
                                  FormatFloat(side.coincidedResult - side.fractionalResult, u" (%+3.1f)"));
        }
    }
    rows.emplace_back(title(u"idTotalShootingTimeTitle"), FormatDuration(side.totalTime, false));
    std::u16string average = FormatDuration(side.averageTime, false);
    if (!biathlon) {
        average += u" (" + FormatDuration(side.shortestInterval, false) + u", " +
                   FormatDuration(side.longestInterval, false) + u")";
    }
    rows.emplace_back(title(u"idAvgTimePerShotTitle"), std::move(average));
    rows.emplace_back(title(u"idStabilityOfTimeIntervalTitle"), FormatInt(side.intervalStability, u"%i%%"));
    if (!biathlon) {
        rows.emplace_back(title(u"idDiametralDispersionTitle"), FormatFloat(side.groupSize, formats.millimetres));
        rows.emplace_back(title(u"idStabilityOfAimingTitle"), FormatFloat(side.aimingStability, formats.millimetres));
        rows.emplace_back(title(u"idAccuracyOfShootingTitle"), FormatFloat(side.accuracy, formats.millimetres));
        rows.emplace_back(title(u"idAvgSteadinessTitle"), FormatInt(side.steadiness, u"%i%%"));
    }
    rows.emplace_back(title(u"idAvgLenTitle"),
                      FormatFloat(side.traceLength, formats.millimetres) + u"\n" + title(u"idAvgLenXTitle") +
                          FormatFloat(side.traceLengthX, formats.millimetres) + u"\n" + title(u"idAvgLenYTitle") +
                          FormatFloat(side.traceLengthY, formats.millimetres));
    if (!biathlon) {
        rows.emplace_back(title(u"idEllipticalFactorTitle"),
                          title(u"idEllipticalFactorGroupTitle") + FormatFloat(side.groupEllipse, u"%-4.2f") + u"\n" +
                              title(u"idEllipticalFactorTraceTitle") + FormatFloat(side.traceEllipse, u"%-4.2f"));
    }
    rows.emplace_back(title(u"idControlIntervalTitle"), FormatFloat(summary.controlInterval, formats.seconds));
    return rows;
}

SeriesTable MeasureSeriesTable(platform::gfx::DrawContext& printer, const CGroup& group, const ReportFonts& fonts,
                               const ReportUnits& units, LONG layoutWidth, bool biathlon, float formWidth,
                               float formHeight)
{
    SeriesTable table;
    // Line heights come from the printer, so rows placed with them line up with what it prints.
    table.normalLine = ReportLineHeight(printer, fonts.normal, units);
    table.boldLine = ReportLineHeight(printer, fonts.bold, units);
    std::array<LONG, kShotListColumns> widest{};
    // Each column's width is the widest text in it across all measured rows, each in the font it
    // will be printed in.
    const auto measure = [&](const CStatisticsRow& row, const Font& font) {
        for (std::size_t column = 0; column < widest.size(); ++column) {
            widest[column] = std::max(widest[column], textWidth(printer, font, row.cells[column].text));
        }
    };
    // Hidden series and rows without a shot are skipped, since they are not printed; the group
    // total is always measured.
    for (const auto& serie : group.series) {
        if (!serie->visible) {
            continue;
        }
        measure(serie->header, fonts.bold);
        for (const CStatisticsRow& row : serie->rows) {
            if (row.shot) {
                measure(row, fonts.normal);
            }
        }
        measure(serie->total, fonts.bold);
    }
    measure(group.total, fonts.bold);
    for (std::size_t column = 0; column < widest.size(); ++column) {
        // Each column gets padding on both sides; for example, 900 dots of text with a 40-dot pad
        // gives 980.
        table.columns[column] = widest[column] + 2 * units.pad;
        table.width += table.columns[column];
    }
    // The fixed row lines plus one bold line for the header; the rule and the totals are counted
    // by AddSeriesSection.
    table.height = (biathlon ? kBiathlonSerieRows : kSerieRows) * table.normalLine + table.boldLine;
    // The picture takes the form's aspect at the table's height, or is square when the form height
    // is unknown. If it is too wide, it is cut to what is left beside the table, which may be 0 or
    // less. For example, height 1000 and a form 80 by 40 give 2000; with a 5000-dot table, gapX
    // 100 and 6500 dots of layout, it becomes 1400.
    table.pictureWidth =
        formHeight > 0 ? static_cast<LONG>(std::lround(table.height * formWidth / formHeight)) : table.height;
    if (table.width + table.pictureWidth + units.gapX > layoutWidth) {
        table.pictureWidth = layoutWidth - table.width - units.gapX;
    }
    return table;
}

void AddStatisticsRowCells(PrintoutPage& page, platform::gfx::DrawContext& printer, const CStatisticsRow& row, Point at,
                           const Font& font, const SeriesTable& table, const ReportUnits& units, bool biathlon)
{
    // Columns follow one another at the measured widths, whatever the width of their own text.
    const ShotListColumns& columns = ShotListColumnTable();
    LONG x = at.x;
    LONG height = 0;
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
        const LONG width = table.columns[column];
        // A biathlon shot row shows the five-target plate in the result column. Its height is that
        // of the tallest text cell placed to its left in this row.
        if (biathlon && column == ColumnResult && row.shot) {
            auto& plate = page.add<CPrintoutMetaCell>();
            plate.metafile = CreateFiveTargetsPicture(row.values.areaIndex, row.values.nearestArea);
            plate.rect = {x, at.y, x + width, at.y + height};
        } else {
            auto& cell = page.add<CPrintoutTextCell>();
            cell.font = font;
            cell.text = row.cells[column].text;
            cell.horizontalMargin = units.pad;
            cell.verticalMargin = units.halfPoint;
            cell.format = platform::gfx::DT_NOCLIP | columnFormat(columns.columns[column].align);
            // Each text cell is as tall as its own text, measured without a width limit.
            const LONG cellHeight = cell.Measure(printer, 0).cy;
            cell.rect = {x, at.y, x + width, at.y + cellHeight};
            height = std::max(height, cellHeight);
        }
        x += width;
    }
}

bool AddSeriesSection(ReportBuilder& builder, const CGroup& group, const SeriesTable& table, bool biathlon,
                      const SeriePictureMaker& picture)
{
    const ReportUnits& units = builder.units();
    const ReportFonts& fonts = builder.fonts();
    // A table too wide for a picture beside it starts at the left, the picture left out.
    const LONG pictureWidth = std::max<LONG>(table.pictureWidth, 0);
    // `count` is 1-based and includes hidden series, so the group total goes under the last series
    // only when that serie is visible and not the only one.
    std::size_t count = 0;
    for (const auto& serie : group.series) {
        ++count;
        if (!serie->visible) {
            continue;
        }
        const bool closesGroup = count > 1 && count == group.series.size();
        // Each serie's block has a fixed height: a point for the rule, bold lines for the spacer
        // and the serie total, the table, and one more bold line when the group total follows.
        const LONG blockHeight =
            units.onePoint + 2 * table.boldLine + table.height + (closesGroup ? table.boldLine : 0);
        builder.ensureRoom(blockHeight);
        Rect& layout = builder.layout();
        const LONG blockTop = layout.top;
        // An empty bold text cell sets each serie off from what is above it; its measured height
        // moves the layout down.
        auto& spacer = builder.addText(fonts.bold, {}, {layout.left, layout.top}, 0);
        spacer.horizontalMargin = units.pad;
        spacer.verticalMargin = units.halfPoint;
        const platform::gfx::Size spacerSize = spacer.Measure(builder.printer(), 0);
        spacer.rect = {layout.left, layout.top, layout.left + spacerSize.cx, layout.top + spacerSize.cy};
        layout.top += spacerSize.cy;

        const LONG tableTop = layout.top;
        // The picture sits at the left and is as tall as the table; a failing picture aborts the
        // whole section.
        if (table.pictureWidth >= 1 &&
            !picture(*serie, {layout.left, tableTop, layout.left + table.pictureWidth, tableTop + table.height})) {
            return false;
        }
        // The table starts one horizontal gap to the right of the picture width, which is clamped
        // at 0.
        const LONG tableLeft = layout.left + pictureWidth + units.gapX;
        PrintoutPage& page = builder.page();
        platform::gfx::DrawContext& printer = builder.printer();
        LONG y = tableTop;
        // The table's measured line heights place the rows, not each row's own.
        AddStatisticsRowCells(page, printer, serie->header, {tableLeft, y}, fonts.bold, table, units, biathlon);
        y += table.boldLine;
        for (const CStatisticsRow& row : serie->rows) {
            if (row.shot) {
                AddStatisticsRowCells(page, printer, row, {tableLeft, y}, fonts.normal, table, units, biathlon);
                y += table.normalLine;
            }
        }
        auto& rule = page.add<CPrintoutBarCell>();
        rule.color = 0x000000;
        // The rule is drawn at the table's fixed height, not under the last printed row. It runs
        // from past the first column to the end of the table, inset by the padding.
        const LONG ruleTop = tableTop + table.height;
        rule.rect = {tableLeft + table.columns[0] + units.pad, ruleTop, tableLeft + table.width - units.pad,
                     ruleTop + units.onePoint};
        const LONG totalTop = ruleTop + units.onePoint;
        AddStatisticsRowCells(page, printer, serie->total, {tableLeft, totalTop}, fonts.bold, table, units, biathlon);
        if (closesGroup) {
            AddStatisticsRowCells(page, printer, group.total, {tableLeft, totalTop + table.boldLine}, fonts.bold, table,
                                  units, biathlon);
        }
        // The next serie starts at the block's computed end, whatever space the rows actually
        // used.
        layout.top = blockTop + blockHeight;
    }
    return true;
}

void AddChartSections(ReportBuilder& builder, std::span<const ReportChartSection> sections,
                      const platform::gfx::TextMeasure* measure, const ReportChartDrawer& draw)
{
    const ReportUnits& units = builder.units();
    for (const ReportChartSection& section : sections) {
        Rect& layout = builder.layout();
        const LONG width = layout.width();
        // Each chart is half as tall as the layout is wide. It goes on a new page, together with
        // its caption, when both don't fit.
        const LONG chartHeight = width / 2;
        builder.ensureRoom(chartHeight + ReportLineHeight(builder.printer(), builder.fonts().bold, units));
        // The caption is the command's short name after an empty line.
        const std::u16string_view command = section.command;
        // The caption keeps everything from the last line break on, break included, so "A\nB"
        // gives "\nB"; a command without a break is used whole.
        const std::size_t lineBreak = command.rfind(u'\n');
        const std::u16string caption(lineBreak == std::u16string_view::npos ? command : command.substr(lineBreak));
        layout.top += builder.addText(builder.fonts().bold, caption, {layout.left, layout.top}, 0).rect.height();
        if (section.chart != ReportChart::ProbabilityUpper) {
            addChart(builder, section.chart, width, chartHeight, measure, draw);
            layout.top += chartHeight + units.gapY;
            continue;
        }
        // The two probability charts split one chart's space, with half a gap between them and
        // three fifths of it above. For example, chartHeight 3000 and gapY 100 give shared 2950,
        // upper 1770 and lower 1180, and the top moves 1770 + 50 + 1180 + 100 = 3100, as it would
        // for any other chart.
        const LONG shared = chartHeight - units.gapY / 2;
        const LONG upper = shared * 3 / 5;
        addChart(builder, ReportChart::ProbabilityUpper, width, upper, measure, draw);
        layout.top += upper + units.gapY / 2;
        addChart(builder, ReportChart::ProbabilityLower, width, shared - upper, measure, draw);
        layout.top += shared - upper + units.gapY;
    }
}

} // namespace talvodesk
