/*
 * Reads a shot's statistics from the talvodata objects and formats the shot list's rows.
 * RowReader::read gathers a shot's breach, result, mean aiming point, trace speeds, aiming time
 * and steadiness into RowValues. It caches ring radii per sub-target for the reader's lifetime.
 * FormatShotRow turns those values into cell texts. RowTotals sums rows into serie and group
 * totals and averages them for FormatTotalRow. FormatGroupTitle fills the group caption.
 * Unreadable COM values stay 0 throughout, so a row is always produced.
 */
#include "talvodesk/core/analysis/SeriesStatistics.h"

#include "talvodesk/core/analysis/TargetMarks.h"
#include "talvodesk/core/document/ShotFacts.h"

#include "interfaces/talvodata/IAimingAttr.h"
#include "interfaces/talvodata/IEventParams.h"
#include "interfaces/talvodata/IRange.h"
#include "interfaces/talvodata/IRangeSteadiness.h"
#include "interfaces/talvodata/ITargetParams.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/text/Ascii.h"
#include "platform/text/Number.h"

#include <cmath>
#include <span>

namespace talvodesk {

using platform::com::ComPtr;

namespace {

// DATE values count days, so multiplying by this gives tenths of a second.
constexpr double kTenthsPerDay = 864000.0;
constexpr float kFullSteadiness = 100.0F;

std::u16string integerText(long value)
{
    return platform::text::widenAscii(platform::text::formatInteger(value));
}

float ringDiameter(ITargetParams* target, LONG score)
{
    float diameter = 0;
    if (target) {
        (void)target->get_Ring(score, &diameter); // A ring the face lacks counts as none.
    }
    return diameter;
}

/// The diameter steadiness uses when the face has no 10 ring.
float steadinessDiameter(IEventParams& event)
{
    platform::com::Variant stored;
    if (SUCCEEDED(event.get_Value(platform::com::Bstr("_steadiness_diam").get(), stored.put())) &&
        SUCCEEDED(stored.changeType(VT_R4))) {
        return stored.get().fltVal;
    }
    return 0;
}

/// The time of the shot since its aiming began; for the biathlon event since the aiming's shown shot before it.
double aimingTime(IAiming* aiming, IShot& shot, IAimingAttr* attributes, const RowContext& context)
{
    DATE start = 0;
    DATE shotTime = 0;
    if (attributes) {
        (void)attributes->get_EnterTime(&start); // Unread: the time counts from 0.
    }
    (void)shot.get_ShotTime(&shotTime); // Unread: a time of 0.
    LONG count = 0;
    if (context.biathlon && aiming && SUCCEEDED(aiming->get_ShotCount(&count))) {
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IShot> before;
            if (FAILED(aiming->get_Shot(i, before.put())) || !before || before.get() == &shot) {
                break;
            }
            VARIANT_BOOL hidden = VARIANT_FALSE;
            (void)before->get_Hidden(&hidden); // Unread: shown.
            if (context.includeHidden || hidden != VARIANT_TRUE) {
                (void)before->get_ShotTime(&start); // Unread: the start before stays.
            }
        }
    }
    // Rounds to whole tenths and converts back to days. Example: 12.34 s becomes 123.4 tenths,
    // then 123, then 12.3 s.
    return std::lround(static_cast<float>((shotTime - start) * kTenthsPerDay)) / kTenthsPerDay;
}

void setPercent(CTextCell& cell, float percent)
{
    // The int cast truncates, so 99.9 shows as 99%. Only exactly 100 is marked red.
    cell.text = platform::text::widenAscii(platform::text::formatInteger(static_cast<int>(percent)));
    cell.text += u'%';
    cell.red = percent == kFullSteadiness;
}

/// Cells 2 to 11 of a shot or total row.
void formatValues(CStatisticsRow& row, double time, const std::array<float, 6>& steadinessValues, float speed,
                  float speed250, float distance)
{
    row.cells[ColumnTime].SetDuration(time);
    // The six steadiness values fill consecutive columns starting at ColumnSteadiness6, in
    // RowValues order.
    for (std::size_t i = 0; i < steadinessValues.size(); ++i) {
        setPercent(row.cells[ColumnSteadiness6 + i], steadinessValues[i]);
    }
    row.cells[ColumnSpeed].SetTenths(speed);
    row.cells[ColumnSpeed250].SetTenths(speed250);
    row.cells[ColumnBreachFromAap].SetTenths(distance);
}

} // namespace

// The cache is searched linearly; a practice has few sub-targets. The returned reference stays
// valid until the next emplace_back.
RowReader::Radii RowReader::radiiOf(LONG subTarget)
{
    for (const auto& [face, radii] : m_radii) {
        if (face == subTarget) {
            return radii;
        }
    }
    IEventParams* event = m_context.event;
    ComPtr<ITargetParams> target;
    float calibre = 0;
    if (event) {
        (void)event->get_Target(subTarget, target.put()); // None: the calibre's rings below.
        (void)event->get_Caliber(&calibre);               // Unread: a calibre of 0.
    }
    float d10 = ringDiameter(target.get(), 10);
    if (d10 == 0 && event) {
        d10 = steadinessDiameter(*event);
    }
    const float d6 = ringDiameter(target.get(), 6);
    const float d9 = ringDiameter(target.get(), 9);
    Radii radii;
    // Each radius adds half a calibre to half the ring diameter, so a shot touching the ring
    // counts. Example: calibre 4.5 and d10 0.5 give r10 = 2.25 + 0.25 = 2.5.
    radii.r10 = calibre * 0.5F + d10 * 0.5F;
    // A ring the face lacks gives radius 0 for its column, and d10 falls back to the event's
    // stored steadiness diameter.
    radii.r6 = d6 > 0 ? calibre * 0.5F + d6 * 0.5F : 0;
    radii.r9 = d9 > 0 ? calibre * 0.5F + d9 * 0.5F : 0;
    return m_radii.emplace_back(subTarget, radii).second;
}

void RowReader::readSteadiness(const ComPtr<IRange>& control, const Radii& radii, RowValues& values) const
{
    if (!control) {
        return; // A shot without a trace has no steadiness.
    }
    // The shown columns' circles, in RowValues order: 10 and 10.5 about the centre, the others about the mean point.
    const float r10p5 = radii.r10 * 0.5F;
    const std::array<float, 6> shownRadii{radii.r6, radii.r9, radii.r10, r10p5, radii.r10, r10p5};
    std::array<talvodata::SteadinessCircle, 6> circles;
    std::array<std::size_t, 6> columns{};
    std::size_t count = 0;
    // Only circles whose columns are shown are computed. columns[] maps each compacted slot back
    // to its RowValues index.
    for (std::size_t i = 0; i < shownRadii.size(); ++i) {
        if (m_context.steadiness[i]) {
            // Indexes 2 and 3 are the centre-based 10 and 10.5 columns; the others are centred on
            // the mean aiming point read in read().
            const bool aroundAap = i != 2 && i != 3;
            circles[count] = {shownRadii[i], aroundAap ? values.aapX : 0, aroundAap ? values.aapY : 0};
            columns[count++] = i;
        }
    }
    std::array<float, 6> percents{};
    const long f = m_context.fCoefficient;
    // When the range offers the batch interface, all circles are computed in one call. Otherwise
    // each circle is computed separately.
    if (const auto several = control.queryInterface<IRangeSteadiness>()) {
        // One pass over the control range for all of them. A range that cannot be read has no steadiness.
        (void)several->steadiness(f, std::span(circles.data(), count), std::span(percents.data(), count));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const talvodata::SteadinessCircle& circle = circles[i];
            // An empty range has no steadiness.
            (void)control->Steadiness(circle.radius, f, circle.centreX, circle.centreY, &percents[i]);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        values.steadiness[columns[i]] = percents[i];
    }
}

// The order matters: the mean aiming point must be read before readSteadiness and before the
// breach distance, since both use aapX and aapY.
RowValues RowReader::read(IAiming* aiming, IShot& shot)
{
    RowValues values;
    ComPtr<IAimingAttr> attributes = attributesOf(aiming);
    if (!attributes) {
        attributes = attributesOf(&shot); // An aiming without attributes falls back to the shot's.
    }
    const LONG subTarget = subTargetOf(attributes.get()).value_or(1);
    values.match = isMatch(attributes.get());
    // A missed shot returns with only match and missed set. Every value stays 0 and no radii are
    // read.
    if (isMissed(&shot)) {
        values.missed = VARIANT_TRUE;
        return values;
    }
    const Radii radii = radiiOf(subTarget);

    const float interval = m_context.controlInterval;
    ComPtr<IRange> control;
    ComPtr<IRange> last250;
    (void)shot.Range(-interval, 0, control.put()); // A shot without a trace has empty ranges: its values stay 0.
    (void)shot.Range(-0.25F, 0, last250.put());    // The same: an empty range, its values 0.

    // An unreadable value of the shot or its ranges stays 0 in the row.
    (void)shot.Breach(&values.breachX, &values.breachY);
    (void)shot.get_Result(&values.result);       // Unread: 0.
    (void)shot.get_AreaIndex(&values.areaIndex); // Unread: 0.
    float length = 0;
    float length250 = 0;
    if (control) {
        (void)control->get_AveragePointX(&values.aapX); // Unread: 0.
        (void)control->get_AveragePointY(&values.aapY); // Unread: 0.
        (void)control->get_Length(&length);             // Unread: 0.
        if (m_context.biathlon) {
            float cx = 0;
            float cy = 0;
            // Unread: area 0.
            (void)control->GetNearestArea(values.breachX, values.breachY, &values.nearestArea, &cx, &cy);
        }
    }
    if (last250) {
        (void)last250->get_Length(&length250); // Unread: 0.
    }
    const float dx = values.breachX - values.aapX;
    const float dy = values.breachY - values.aapY;
    // Distance of the breach from the mean aiming point.
    values.distance = std::sqrt(dx * dx + dy * dy);
    // Trace length per second over the control interval. Example: 12 over 1.5 s gives 8. A zero
    // interval gives 0.
    values.speed = interval > 0 ? length / interval : 0;
    // The last 0.25 s of trace times 4 gives a per-second rate.
    values.speed250 = length250 * 4;
    values.time = aimingTime(aiming, shot, attributes.get(), m_context);
    readSteadiness(control, radii, values);
    return values;
}

// Rows are reused as shots change, so every cell's style is reset before texts are set. Sighting
// shots are drawn grey.
void FormatShotRow(CStatisticsRow& row, int number, bool sighting, const platform::gfx::Font* font, bool biathlon,
                   const std::u16string& missedText)
{
    for (CTextCell& cell : row.cells) {
        cell.font = font;
        cell.grey = sighting;
        cell.red = false;
        cell.icon = nullptr;
        cell.marginX = 3;
        cell.marginY = 1;
    }
    row.cells[ColumnIndex].text = integerText(number);
    const RowValues& values = row.values;
    if (values.missed == VARIANT_TRUE) {
        row.cells[ColumnResult].text = missedText;
        // A missed shot shows its text in the result column and a dash in the time column and
        // every column after it.
        for (int column = ColumnTime; column < kShotListColumns; ++column) {
            row.cells[static_cast<std::size_t>(column)].text.assign(1, u'-');
        }
        return;
    }
    CTextCell& result = row.cells[ColumnResult];
    if (biathlon) {
        result.text.clear();
        // Biathlon shows an icon for the area and the nearest area instead of a number, with a
        // narrower margin.
        result.icon = &FiveTargetsIcon(values.areaIndex, values.nearestArea);
        result.marginX = 1;
        result.marginY = 1;
    } else {
        result.SetTenths(values.result);
    }
    formatValues(row, values.time, values.steadiness, values.speed, values.speed250, values.distance);
}

void RowTotals::add(const RowValues& values)
{
    ++count;
    result += values.result;
    // score sums each result's whole part while result keeps the tenths. Example: 10.4 and 9.8
    // give result 20.2 and score 19.
    score += static_cast<int>(values.result);
    speed += values.speed;
    speed250 += values.speed250;
    time += values.time;
    for (std::size_t i = 0; i < steadiness.size(); ++i) {
        steadiness[i] += values.steadiness[i];
    }
    distance += values.distance;
    breachX += values.breachX;
    breachY += values.breachY;
}

// Merges a serie's totals into its group's totals.
void RowTotals::add(const RowTotals& other)
{
    count += other.count;
    result += other.result;
    score += other.score;
    speed += other.speed;
    speed250 += other.speed250;
    time += other.time;
    for (std::size_t i = 0; i < steadiness.size(); ++i) {
        steadiness[i] += other.steadiness[i];
    }
    distance += other.distance;
    breachX += other.breachX;
    breachY += other.breachY;
}

// With a count of 0 or 1 the sums already are the averages, which also avoids dividing by 0.
// result and score are never divided: they stay sums.
RowTotals RowTotals::averaged(bool divideTime) const
{
    RowTotals average = *this;
    if (count <= 1) {
        return average;
    }
    const auto n = static_cast<float>(count);
    average.speed /= n;
    average.speed250 /= n;
    // Time is averaged only when asked; FillStatistics keeps a biathlon serie's time as a sum.
    if (divideTime) {
        average.time /= count;
    }
    for (float& value : average.steadiness) {
        value /= n;
    }
    average.distance /= n;
    average.breachX /= n;
    average.breachY /= n;
    return average;
}

// Clears every cell first, since the same total row is refilled on each pass.
void FormatTotalRow(CStatisticsRow& row, const RowTotals& totals, bool biathlon)
{
    for (CTextCell& cell : row.cells) {
        cell.font = nullptr;
        cell.text.clear();
        cell.red = false;
    }
    // Biathlon shows the whole-ring score in the result column. Otherwise the score goes in the
    // index column and the tenths result in the result column.
    if (biathlon) {
        row.cells[ColumnResult].text = integerText(totals.score);
    } else {
        row.cells[ColumnIndex].text = integerText(totals.score);
        row.cells[ColumnResult].SetTenths(totals.result);
    }
    formatValues(row, totals.time, totals.steadiness, totals.speed, totals.speed250, totals.distance);
}

// Replaces %1 with the kind, %2 with the suffix, and %3 or %3!d! with the count; any other
// character is copied. Example: "%1%2: %3!d!" with "Match", " (Prone)" and 30 gives "Match
// (Prone): 30".
std::u16string FormatGroupTitle(std::u16string_view format, std::u16string_view kind, std::u16string_view suffix,
                                int count)
{
    std::u16string title;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const std::u16string_view rest = format.substr(i);
        if (rest.starts_with(u"%1")) {
            title += kind;
            ++i;
        } else if (rest.starts_with(u"%2")) {
            title += suffix;
            ++i;
        } else if (rest.starts_with(u"%3!d!")) {
            title += integerText(count);
            i += 4;
        } else if (rest.starts_with(u"%3")) {
            title += integerText(count);
            ++i;
        } else {
            title += format[i];
        }
    }
    return title;
}

} // namespace talvodesk
