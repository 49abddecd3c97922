/*
 * Builds the two printouts of a shooting record: the full report and a one-shot page.
 * BuildReportPrintout drives a ReportBuilder through the header, the target pictures beside the
 * comments, the general information rows, the series tables and the charts, most of them switched
 * on by an option flag. BuildShotPrintout puts one shot's picture, with its trace, under a header
 * that carries its number. Target pictures are recorded through request.pictures from the aimings
 * of a shot collection. The builder's layout rectangle acts as the shared cursor that each step
 * moves down; on any failure the printout is cleared, and a right-to-left language mirrors the
 * finished pages.
 */
#include "talvodesk/core/report/ReportPrintout.h"

#include "talvodesk/core/document/EventCodes.h"
#include "talvodesk/core/document/ShotFacts.h"
#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/frame/CommandIds.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/OptionTemplate.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/StringIds.h"
#include "talvodesk/core/options/TextFormat.h"
#include "talvodesk/core/options/ViewStrings.h"

#include "interfaces/talvodata/IAimingAttr.h"
#include "interfaces/talvodata/ITargetParams.h"
#include "platform/com/Bstr.h"
#include "platform/gfx/MulDiv.h"
#include "platform/text/Ascii.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace talvodesk {

using platform::com::ComPtr;
using platform::gfx::MulDiv;
using platform::gfx::Rect;

namespace {

// Target picture sizes in points, turned into printer dots per axis with MulDiv(points, dpi, 72).
// At 720 dpi the plain target is 2000 dots and the biathlon width is 3000.
constexpr LONG kTargetPoints = 200;
constexpr LONG kBiathlonTargetPoints = 300;

// A shooter without a name, or whose name can't be read, is shown with the untitled string. The
// date stays empty unless the match has at least one shot, and then it comes from the first match
// aiming's enter time.
ReportHeaderTexts headerTexts(const ReportRequest& request)
{
    ReportHeaderTexts texts;
    texts.title = std::u16string(request.module.LoadString(strings::kReportTitle));
    platform::com::Bstr shooter;
    if (request.data.GetShooterName(shooter) && !shooter.view().empty()) {
        texts.shooter = std::u16string(shooter.view());
    } else {
        texts.shooter = std::u16string(request.module.LoadString(strings::kUntitled));
    }
    ComPtr<IShotCollection> match;
    LONG matchCount = 0;
    if (request.data.GetMatchShots(match) && match && SUCCEEDED(match->get_Count(&matchCount)) && matchCount > 0) {
        const DATE started = request.data.FirstMatchEnterTime();
        // A time at or before the calendar's zero means the aiming was never stamped.
        FormatDate(texts.date, started > 0 ? started : 0.0, request.module.m_lcid);
    }
    std::u16string event;
    if (request.data.GetEventDisplayName(event)) { // an event without a name heads the page with nothing
        texts.event = DirectionIsolated(event, request.module.m_bRTL);
    }
    return texts;
}

/// How a target picture marks its shots; the report's own pictures show match shots without traces.
struct PictureMarks {
    // Off, so pictures show where shots landed without the aiming trace; only the one-shot page
    // turns it on.
    bool trace = false;
    // Passed to the picture drawing as its match flag; the one-shot page sets it from whether its
    // shot's aiming is a match one.
    bool match = true;
};

/// The face with `shots` as a recorded picture over `rect`.
bool addTargetPictureCell(const ReportRequest& request, PrintoutPage& page, IShotCollection& shots, const Rect& rect,
                          LONG subTarget, float halfX, float halfY, PictureMarks marks = {})
{
    // No picture for an unreadable or empty collection or for a rectangle under one dot wide. A
    // caller that must not fail on an empty serie checks for shots before calling.
    LONG count = 0;
    if (FAILED(shots.get_Count(&count)) || count == 0 || rect.width() < 1) {
        return false;
    }
    ComPtr<IEventParams> event;
    if (!request.data.GetEvent(event)) {
        return false;
    }
    // Collections are 1-based. A shot whose aiming can't be found is left out rather than failing
    // the picture, so the picture may hold fewer shots than `count`.
    std::vector<ComPtr<IAiming>> aimings;
    for (LONG index = 1; index <= count; ++index) {
        ComPtr<IShot> shot;
        ComPtr<IAiming> aiming;
        if (SUCCEEDED(shots.get_Item(index, shot.put())) && request.data.FindAiming(shot.get(), aiming) && aiming) {
            aimings.push_back(std::move(aiming));
        }
    }
    // The picture is drawn at the rectangle's size with the given half extents; a null result
    // fails the whole call and adds no cell.
    auto picture = request.pictures.Draw(
        {*event, aimings, {rect.width(), rect.height()}, subTarget, halfX, halfY, marks.trace, marks.match});
    if (!picture) {
        return false;
    }
    auto& cell = page.add<CPrintoutPictureCell>();
    cell.rect = rect;
    cell.picture = std::move(picture);
    return true;
}

/// The face of the shot's aiming; 0 when it cannot be read.
LONG aimingSubTarget(CTalvoData& data, IShot* shot)
{
    // Used to choose a face; 0 for an unreadable aiming counts as face 1 in the biathlon split.
    ComPtr<IAiming> aiming;
    return data.FindAiming(shot, aiming) ? subTargetOf(aiming.get()).value_or(0) : 0;
}

/// The target block at the top left: its size, (0, 0) when there is none.
bool addTargetSection(const ReportRequest& request, ReportBuilder& builder, IShotCollection& match, float halfX,
                      float halfY, platform::gfx::Size& block)
{
    // Reset so that a match without shots reports an empty block, and the comments then start at
    // the left margin.
    block = {};
    LONG count = 0;
    if (FAILED(match.get_Count(&count)) || count == 0) {
        return true; // No match shots: the report goes on without a target picture.
    }
    // A reference to the builder's live layout. Nothing here moves its top; the caller does that
    // once the comments' height is known.
    const Rect& layout = builder.layout();
    const platform::gfx::Resolution dpi = request.page.dpi;
    if (request.data.GetEventCode() != kBiathlonEventCode) {
        // A square 200 points on a side at the layout's top left, for example 2000 by 2000 dots at
        // 720 dpi.
        const Rect rect{layout.left, layout.top, layout.left + MulDiv(kTargetPoints, dpi.x, 72),
                        layout.top + MulDiv(kTargetPoints, dpi.y, 72)};
        block = {rect.width(), rect.height()};
        return addTargetPictureCell(request, builder.page(), match, rect, 1, halfX, halfY);
    }
    ComPtr<IEventParams> event;
    ComPtr<ITargetParams> face;
    float formWidth = 0;
    float formHeight = 0;
    // Biathlon takes its aspect from the first target's form. A missing or unreadable form, or a
    // zero width that would divide below, fails the report.
    if (!request.data.GetEvent(event) || FAILED(event->get_Target(1, face.put())) || !face ||
        FAILED(face->get_FormWidth(&formWidth)) || FAILED(face->get_FormHeight(&formHeight)) || formWidth <= 0) {
        return false;
    }
    // The width comes from 300 points on the vertical resolution and the height from the form's
    // aspect. At 720 dpi the width is 3000 dots, and a form 80 wide by 40 high gives 1500.
    const LONG width = MulDiv(kBiathlonTargetPoints, dpi.y, 72);
    const auto height = static_cast<LONG>(std::lround(width * formHeight / formWidth));
    // Prone and standing shots each get a picture of their own; a shot without a known sub-target is printed on
    // the first face rather than left off.
    LONG offset = 0;
    for (const LONG subTarget : {1, 2}) {
        // A fresh collection for each face, so the two pictures never share shots.
        const ComPtr<IShotCollection> shots = request.newShots(event);
        if (!shots) {
            return false;
        }
        for (LONG index = 1; index <= count; ++index) {
            ComPtr<IShot> shot;
            if (SUCCEEDED(match.get_Item(index, shot.put())) &&
                (aimingSubTarget(request.data, shot.get()) == 2 ? 2 : 1) == subTarget) {
                (void)shots->Add(shot.get()); // a shot of the event always fits its collection
            }
        }
        LONG found = 0;
        // A face with no shots adds neither a picture nor a gap.
        if (FAILED(shots->get_Count(&found)) || found == 0) {
            continue;
        }
        // The gap goes only between two pictures, so one face gives a block exactly `height` tall
        // and two faces give 2 × height + gapY.
        if (offset > 0) {
            offset += builder.units().gapY;
        }
        const Rect rect{layout.left, layout.top + offset, layout.left + width, layout.top + offset + height};
        if (!addTargetPictureCell(request, builder.page(), *shots, rect, subTarget, halfX, halfY)) {
            return false;
        }
        offset += height;
    }
    // The block is the extent of the stacked pictures, and the comments are placed beside it.
    block = {width, offset};
    return true;
}

// Puts the record's comments at the top, one horizontal gap right of the target block or at the
// left margin when there is no block, wrapped at the layout's right edge. `height` is 0 when there
// are no comments; the caller moves the layout's top.
void addComments(const ReportRequest& request, ReportBuilder& builder, const platform::gfx::Size& block, LONG& height)
{
    height = 0;
    platform::com::Bstr comments;
    if (!request.data.GetComments(comments) || comments.view().empty()) {
        return;
    }
    const Rect& layout = builder.layout();
    const LONG left = block.cx > 0 ? layout.left + block.cx + builder.units().gapX : layout.left;
    height =
        builder
            .addText(builder.fonts().normal, std::u16string(comments.view()), {left, layout.top}, layout.right - left)
            .rect.height();
}

/// The serie's own shots on its face; a serie without shots gets no picture.
bool addSeriePicture(const ReportRequest& request, ReportBuilder& builder, const ComPtr<IEventParams>& event,
                     const CSerie& serie, const Rect& rect, float halfX, float halfY)
{
    if (event == nullptr) {
        return false; // No event, no face to draw on.
    }
    const ComPtr<IShotCollection> shots = request.newShots(event);
    if (!shots) {
        return false;
    }
    // The first shot that actually goes into the collection picks the face for the whole serie's
    // picture.
    IShot* first = nullptr;
    for (const CStatisticsRow& row : serie.rows) {
        if (row.shot && SUCCEEDED(shots->Add(row.shot.get())) && first == nullptr) {
            first = row.shot.get();
        }
    }
    // A serie without shots is not a failure; its table is still printed, only without a picture.
    if (first == nullptr) {
        return true;
    }
    return addTargetPictureCell(request, builder.page(), *shots, rect, aimingSubTarget(request.data, first), halfX,
                                halfY);
}

bool addSeries(const ReportRequest& request, ReportBuilder& builder, float halfX, float halfY)
{
    // Without a series group there is no series section at all, and the report goes on.
    const CGroup* group = request.sources->SeriesGroup();
    if (group == nullptr) {
        return true;
    }
    ComPtr<IEventParams> event;
    ComPtr<ITargetParams> face;
    float formWidth = 0;
    float formHeight = 0;
    if (request.data.GetEvent(event) && SUCCEEDED(event->get_Target(1, face.put())) && face) {
        (void)face->get_FormWidth(&formWidth);   // an unreadable form gives a square picture
        (void)face->get_FormHeight(&formHeight); // Unreadable: as the width above.
    }
    const bool biathlon = request.data.GetEventCode() == kBiathlonEventCode;
    // Column widths and the picture width are measured once for all series, so every serie's block
    // has the same size.
    const SeriesTable table = MeasureSeriesTable(builder.printer(), *group, builder.fonts(), builder.units(),
                                                 builder.layout().width(), biathlon, formWidth, formHeight);
    // A picture that fails aborts the section, and with it the report.
    return AddSeriesSection(builder, *group, table, biathlon, [&](const CSerie& serie, const Rect& rect) {
        return addSeriePicture(request, builder, event, serie, rect, halfX, halfY);
    });
}

void addChartSections(const ReportRequest& request, ReportBuilder& builder)
{
    const COptions& options = request.options;
    // Time shift and probability charts are never offered for biathlon, and time intervals only
    // when the shot times are in order.
    const bool biathlon = request.data.GetEventCode() == kBiathlonEventCode;
    struct Section {
        bool on;
        ReportChart chart;
        /// The text of the graph's view command names its section.
        std::uint32_t caption;
    };
    // The probability entry stands for both probability charts; AddChartSections adds the lower
    // one itself.
    const Section candidates[] = {
        {options.printCoordination != 0, ReportChart::Coordination, cmd::ViewCoordination},
        {options.printShift != 0 && !biathlon, ReportChart::TimeShift, cmd::ViewShift},
        {options.printSpeed != 0, ReportChart::Speed, cmd::ViewSpeed},
        {options.printIntervals != 0 && request.data.HasOrderedShotTimes(), ReportChart::TimeIntervals,
         cmd::ViewIntervals},
        {options.printProbability != 0 && !biathlon, ReportChart::ProbabilityUpper, cmd::ViewProbability},
    };
    std::vector<ReportChartSection> sections;
    for (const Section& candidate : candidates) {
        if (candidate.on) {
            sections.push_back({candidate.chart, std::u16string(request.module.LoadString(candidate.caption))});
        }
    }
    // Each chart is drawn by the sources into the recording context that AddChartSections
    // supplies, using the report's fonts.
    AddChartSections(builder, sections, request.measure,
                     [&](ReportChart chart, platform::gfx::DrawContext& context, const Rect& rect) {
                         return request.sources->DrawChart(chart, context, rect, builder.fonts());
                     });
}

/// Pages are laid out left to right; a right-to-left language reads them mirrored.
void finishDirection(const ReportRequest& request, const ReportBuilder& builder, Printout& printout)
{
    if (request.module.m_bRTL) {
        // Mirrored about the page rectangle's horizontal extent, which is the same for every page.
        MirrorPrintout(printout, builder.pageRect().left, builder.pageRect().right);
    }
}

} // namespace

bool BuildReportPrintout(const ReportRequest& request, ReportFonts& fonts, Printout& printout)
{
    // A printout that is already built is kept as it is, and `fonts` is left untouched. Only an
    // empty printout is laid out again, so clearing it forces a rebuild.
    if (!printout.empty()) {
        return true;
    }
    fonts = MakeReportFonts(request.module.LoadString(strings::kFontFace), request.page.dpi.y);
    ReportBuilder builder(request.printer, request.page, request.margins, fonts, headerTexts(request), printout);
    // Page 1's header is placed before the data is checked, so each failure below clears the
    // printout to leave no half-built pages.
    builder.begin();

    ComPtr<IShotCollection> match;
    ComPtr<IEventParams> event;
    if (!request.data.GetMatchShots(match) || !match || !request.data.GetEvent(event)) {
        printout.clear();
        return false;
    }
    float halfX = 0;
    float halfY = 0;
    // One extent serves every picture, so the top pictures and each serie's picture show the same
    // area around the centre.
    CalcPrintTargetExtent(*event, request.data.GetEventCode(), *match, halfX, halfY);

    platform::gfx::Size block;
    // The target section is printed only with the all-shots option. Without it `block` stays empty
    // and the comments take the full width.
    if (request.options.printAllShots != 0 && !addTargetSection(request, builder, *match, halfX, halfY, block)) {
        printout.clear();
        return false;
    }
    LONG commentsHeight = 0;
    addComments(request, builder, block, commentsHeight);
    // The layout moves past the taller of the target block and the comments, plus two vertical
    // gaps, and does not move when both are empty. For example, a 2000-dot block beside 600 dots
    // of comments, with gapY 120, moves the top by 2240.
    const LONG topBlock = std::max(block.cy, commentsHeight);
    if (topBlock >= 1) {
        builder.layout().top += topBlock + 2 * builder.units().gapY;
    }
    // Without sources, only the header, the target pictures and the comments are printed.
    if (request.sources != nullptr) {
        if (request.options.printGenInfo != 0) {
            for (const auto& [title, value] : request.sources->GeneralInformation()) {
                builder.addTitleValueRow(title, value);
            }
        }
        if (request.options.printSeries != 0 && !addSeries(request, builder, halfX, halfY)) {
            printout.clear();
            return false;
        }
        addChartSections(request, builder);
    }
    finishDirection(request, builder, printout);
    return true;
}

bool BuildShotPrintout(const ReportRequest& request, IShot& shot, ReportFonts& fonts, Printout& printout)
{
    // Unlike the report, the one-shot page is rebuilt on every call.
    fonts = MakeReportFonts(request.module.LoadString(strings::kFontFace), request.page.dpi.y);
    ComPtr<IAiming> aiming;
    // The shot's aiming decides whether it is numbered among the match or the sighting shots; the
    // aiming is passed as null when it can't be found.
    const bool match = isMatch(request.data.FindAiming(&shot, aiming) ? aiming.get() : nullptr);
    ComPtr<IShotCollection> group;
    const bool haveGroup = match ? request.data.GetMatchShots(group) : request.data.GetSightingShots(group);
    LONG count = 0;
    LONG index = 0;
    if (haveGroup && group && SUCCEEDED(group->get_Count(&count))) {
        // `index` becomes the shot's 1-based position in its group and stays 0 when the shot isn't
        // found or the group can't be read. The loop stops at the first hit, and `count` stays 0
        // for an unreadable group.
        for (LONG position = 1; position <= count && index == 0; ++position) {
            ComPtr<IShot> candidate;
            if (SUCCEEDED(group->get_Item(position, candidate.put())) && candidate.get() == &shot) {
                index = position;
            }
        }
    }
    std::u16string extra;
    // The template's literals are copied, and each placeholder becomes a number: placeholder 1
    // gives the position and any other gives the count, so the third of ten shots gives 3 and 10.
    // A template that doesn't parse leaves the extra text empty.
    if (const auto segments = ParseOptionTemplate(request.module.LoadString(strings::kShotNumber))) {
        for (const TemplateSegment& segment : *segments) {
            if (const auto* literal = std::get_if<std::u16string>(&segment)) {
                extra += *literal;
            } else {
                const std::string number = std::to_string(std::get<Placeholder>(segment).number == 1 ? index : count);
                extra += platform::text::widenAscii(number);
            }
        }
    }
    ReportBuilder builder(request.printer, request.page, request.margins, fonts, headerTexts(request), printout);
    builder.begin(extra);
    const Rect& layout = builder.layout();
    // The picture is the largest square that fits the layout below page 1's header, placed at its
    // top left.
    const LONG side = std::min(layout.width(), layout.height());
    ComPtr<IEventParams> event;
    (void)request.data.GetEvent(event); // without an event no picture can be made, which fails below
    const ComPtr<IShotCollection> single = request.newShots(event);
    // Half extents of 0 are passed instead of a computed extent; the trace is shown, and the match
    // flag follows the shot's aiming.
    if (!single || FAILED(single->Add(&shot)) ||
        !addTargetPictureCell(request, builder.page(), *single,
                              {layout.left, layout.top, layout.left + side, layout.top + side}, 1, 0, 0,
                              {.trace = true, .match = match})) {
        printout.clear();
        return false;
    }
    finishDirection(request, builder, printout);
    return true;
}

} // namespace talvodesk
