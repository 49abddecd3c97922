/*
 * Tests for CRange, an IRange view over one aiming trace that RangeBuilder fills with samples
 * given in hundredths of a millimetre and read back in millimetres. RangeBuilder supplies the
 * sample rate and an index base, and the range's window is then measured in indexes relative to
 * that base. The tests cover which samples a window keeps and the length, average point and bounds
 * computed over them. They also cover breaches extrapolated along the path by a coefficient and a
 * phase, and steadiness as a share of the requested time. The rest checks indexed reads, time
 * conversion, the event lookup and the HRESULT each call gives for bad input.
 */
#include "talvodata/Range.h"

#include "talvodata/tests/support/FakeEvent.h"
#include "talvodata/tests/support/RangeBuilder.h"

#include "platform/testing/Matchers.h"

#include <limits>
#include <numbers>
#include <vector>

using namespace talvodata;
using platform::com::ComPtr;
using platform::com::makeComObject;
using talvodata::testing::FakeEvent;
using talvodata::testing::RangeBuilder;

namespace {

// A NaN phase stands for no phase at all; the breach test below shows it lands on the same point
// as a phase of 1 and as Breaches without a phase.
constexpr double kNoPhase = std::numeric_limits<double>::quiet_NaN();

// Requested bounds are what the seconds asked for; first, last and count describe the valid run
// actually kept, all relative to the index base.
struct Window {
    VARIANT_BOOL valid;
    LONG requestedFirst;
    LONG requestedLast;
    LONG first;
    LONG last;
    LONG count;
};

// Zero-initialised so that a getter which fails without writing leaves 0, while its HRESULT is
// still checked on its own line.
Window windowOf(IRange& range)
{
    Window window{};
    EXPECT_HR(S_OK, range.get_Valid(&window.valid));
    EXPECT_HR(S_OK, range.get_RequestedFirst(&window.requestedFirst));
    EXPECT_HR(S_OK, range.get_RequestedLast(&window.requestedLast));
    EXPECT_HR(S_OK, range.get_First(&window.first));
    EXPECT_HR(S_OK, range.get_Last(&window.last));
    EXPECT_HR(S_OK, range.get_Count(&window.count));
    return window;
}

float lengthOf(IRange& range)
{
    // Starts at -1 so a getter that never writes cannot pass for the real length of 0 an empty
    // range reports.
    float length = -1;
    EXPECT_HR(S_OK, range.get_Length(&length));
    return length;
}

std::pair<float, float> breachOf(IRange& range, LONG index, LONG coefficient, double phase)
{
    // Sentinels of -1 make an unwritten output visible, since a real breach may well sit at 0.
    float x = -1;
    float y = -1;
    EXPECT_HR(S_OK, range.Breaches2(index, coefficient, phase, &x, &y));
    return {x, y};
}

// The centre defaults to the origin, which is where most tests place their circles.
float steadinessOf(IRange& range, float radius, LONG coefficient, float centreX = 0, float centreY = 0)
{
    float percent = -1;
    EXPECT_HR(S_OK, range.Steadiness(radius, coefficient, centreX, centreY, &percent));
    return percent;
}

TEST(RangeTest, AttachTakesTheWholeTraceAroundTheIndexBase)
{
    RangeBuilder builder(200);
    builder.line(100, 10);
    // Index base 60 puts relative index 0 on sample 60, so the 100 samples run from -60 to 39 and
    // the requested bounds match them exactly.
    auto range = builder.range(/*indexBase=*/60);

    const Window window = windowOf(*range);
    EXPECT_EQ(VARIANT_TRUE, window.valid);
    EXPECT_EQ(-60, window.first);
    EXPECT_EQ(39, window.last);
    EXPECT_EQ(-60, window.requestedFirst);
    EXPECT_EQ(39, window.requestedLast);
    EXPECT_EQ(100, window.count);

    LONG value = 0;
    EXPECT_HR(S_OK, range->get_SampleRate(&value));
    EXPECT_EQ(200, value);
    EXPECT_HR(S_OK, range->get_IndexBase(&value));
    EXPECT_EQ(60, value);
    float x = 0;
    EXPECT_HR(S_OK, range->get_x(-60, &x));
    EXPECT_FLOAT_EQ(0.0f, x);
    // line(100, 10) steps x by 10 hundredths a sample, so relative 0 (sample 60) is 600
    // hundredths, 6 mm.
    EXPECT_HR(S_OK, range->get_x(0, &x));
    EXPECT_FLOAT_EQ(6.0f, x);
    ComPtr<IAimingTrace> trace;
    EXPECT_HR(S_OK, range->get_Trace(trace.put()));
    // The range hands back the builder's own trace object, compared by pointer rather than by
    // contents.
    EXPECT_EQ(static_cast<IAimingTrace*>(builder.trace().get()), trace.get());
}

TEST(RangeTest, ARangeWithoutSamplesIsNotValid)
{
    RangeBuilder builder(200);
    auto unattached = CRange::create();
    auto overEmptyTrace = builder.range(0);
    // A range never attached and one over a trace with no samples must behave the same for every
    // read checked in the loop.
    for (CRange* range : {unattached.get(), overEmptyTrace.get()}) {
        SCOPED_TRACE(range == unattached.get() ? "unattached" : "empty trace");
        const Window window = windowOf(*range);
        EXPECT_EQ(VARIANT_FALSE, window.valid);
        EXPECT_EQ(0, window.count);
        EXPECT_TRUE(range->window(-1, 0)); // Nothing to narrow: success, and nothing changes.
        EXPECT_EQ(0, windowOf(*range).count);
        EXPECT_EQ(std::make_pair(0.0f, 0.0f), breachOf(*range, 0, 0, kNoPhase));
        EXPECT_EQ(0.0f, steadinessOf(*range, 100, 0));
        EXPECT_EQ(0.0f, lengthOf(*range));
        float x = -1;
        // With no samples, even index 0 lies outside the window.
        EXPECT_HR(E_INVALIDARG, range->get_x(0, &x));
    }
    float seconds = -1;
    // Only the unattached range is asked to convert time here, and it answers E_UNEXPECTED rather
    // than a value.
    EXPECT_HR(E_UNEXPECTED, unattached->Index2Sec(10, &seconds));
}

TEST(RangeTest, WindowKeepsTheLastUnbrokenRunOfValidSamples)
{
    struct Case {
        const char* name;
        int validBefore;
        int invalidCount;
        int validAfter;
        LONG expectedFirst;
        LONG expectedLast;
    };
    // One sample per index 0..99; the window (-0.5 s, 0 s) around sample 99 asks for -100..0.
    const Case cases[] = {
        {"no gap", 100, 0, 0, -99, 0},
        {"gap inside the window", 50, 10, 40, -39, 0},
        {"window ends in invalid samples", 80, 20, 0, -99, -20},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RangeBuilder builder(200);
        // Worked through: the gap case has samples 0..49 valid, 50..59 invalid and 60..99 valid,
        // so the kept run starts at sample 60, relative 60 - 99 = -39; the trailing case's last
        // valid sample 79 gives relative -20.
        builder.points(test.validBefore, 100, 100).invalid(test.invalidCount).points(test.validAfter, 100, 100);
        auto range = builder.window(-0.5f, 0.0f, /*indexBase=*/99);
        const Window window = windowOf(*range);
        EXPECT_EQ(VARIANT_TRUE, window.valid);
        // -0.5 s at 200 Hz is 100 samples back, so the request reaches sample -1, one before the
        // trace, which the valid first of -99 never includes.
        EXPECT_EQ(-100, window.requestedFirst);
        EXPECT_EQ(0, window.requestedLast);
        EXPECT_EQ(test.expectedFirst, window.first);
        EXPECT_EQ(test.expectedLast, window.last);
    }
}

TEST(RangeTest, WindowFailsWhenItEndsBeforeItStarts)
{
    RangeBuilder builder(200);
    builder.line(100, 10);
    auto range = builder.range(50);
    // 0 s to -0.1 s asks for index 0 down to -20, an empty span, so window reports failure.
    EXPECT_FALSE(range->window(0.0f, -0.1f));
    // The requested bounds are kept; the valid window is not touched.
    const Window window = windowOf(*range);
    EXPECT_EQ(0, window.requestedFirst);
    EXPECT_EQ(-20, window.requestedLast);
    // These are the bounds set when the range was built over all 100 samples around index base 50.
    EXPECT_EQ(-50, window.first);
    EXPECT_EQ(49, window.last);
}

TEST(RangeTest, AWindowWithoutValidSamplesLeavesTheRangeNotValid)
{
    struct Case {
        const char* name;
        float first;
        float last;
    };
    // Samples 0..19 valid, 20..29 invalid; relative index 0 is sample 10.
    const Case cases[] = {
        {"after the trace", 1.0f, 2.0f},
        {"before the trace", -2.0f, -1.0f},
        {"over invalid samples only", 0.05f, 0.1f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RangeBuilder builder(200);
        builder.line(20, 10).invalid(10);
        // At 200 Hz the cases ask for indexes 200..400, -400..-200 and 10..20; the last covers
        // samples 20..30, where 20..29 are invalid and 30 does not exist.
        auto range = builder.window(test.first, test.last, /*indexBase=*/10);
        const Window window = windowOf(*range);
        EXPECT_EQ(VARIANT_FALSE, window.valid);
        EXPECT_EQ(0, window.count);
        float x = -1;
        // Even the window's own first index cannot be read when no sample is valid.
        EXPECT_HR(E_INVALIDARG, range->get_x(window.first, &x));
    }
}

TEST(RangeTest, CircleGivesItsLengthAveragePointAndBounds)
{
    // Radius 10 mm, one turn a second at 200 Hz: 200 samples, 199 chords of 2 x 10 x sin(pi/200) = 0.314146 mm.
    RangeBuilder builder(200);
    // 1000 hundredths is the 10 mm radius and 2 pi / 200 radians a sample closes one turn over the
    // 200 samples.
    builder.circle(200, 1000, 2 * std::numbers::pi / 200);
    auto range = builder.range(/*indexBase=*/199);

    // Whole hundredths add a little jitter to the ideal 62.515 mm.
    EXPECT_NEAR(62.515f, lengthOf(*range), 0.02f);
    // x runs 10 -> -10 -> 10 mm and y 0 -> 10 -> -10 -> -0.31 mm, in whole hundredths.
    float value = 0;
    EXPECT_HR(S_OK, range->get_LengthX(&value));
    // LengthX adds up x movement rather than the x extent: 20 mm out to -10 and 20 mm back gives
    // 40, twice the 20 mm width.
    EXPECT_FLOAT_EQ(40.0f, value);
    EXPECT_HR(S_OK, range->get_LengthY(&value));
    // In y: 0 to 10 is 10, 10 to -10 is 20, and -10 to -0.31 is 9.69, giving 39.69 mm.
    EXPECT_FLOAT_EQ(39.69f, value);
    EXPECT_HR(S_OK, range->get_AveragePointX(&value));
    EXPECT_NEAR(0.0f, value, 0.005f);
    EXPECT_HR(S_OK, range->get_AveragePointY(&value));
    EXPECT_NEAR(0.0f, value, 0.005f);
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    // Top holds the smaller y and bottom the larger, so this circle gives top -10 and bottom 10.
    EXPECT_HR(S_OK, range->GetBounds(&left, &top, &right, &bottom));
    EXPECT_FLOAT_EQ(-10.0f, left);
    EXPECT_FLOAT_EQ(-10.0f, top);
    EXPECT_FLOAT_EQ(10.0f, right);
    EXPECT_FLOAT_EQ(10.0f, bottom);

    // Half a turn: -0.5 s .. 0 s is 101 samples, 100 chords, half the average point above the x axis.
    auto half = builder.window(-0.5f, 0.0f, /*indexBase=*/199);
    EXPECT_NEAR(31.4146f, lengthOf(*half), 0.01f);
    EXPECT_HR(S_OK, half->get_AveragePointY(&value));
    EXPECT_LT(value, -6.0f); // The lower half-turn: mean of -10 sin over it is about -6.3 mm.
}

TEST(RangeTest, LengthIsScaledUpToTheRequestedWindow)
{
    // Half of the 100 requested samples invalid: 49 steps of 1 mm measured, 98 mm reported.
    RangeBuilder builder(200);
    builder.invalid(50).line(50, 100);
    auto range = builder.window(-0.495f, 0.0f, /*indexBase=*/99);
    const Window window = windowOf(*range);
    EXPECT_EQ(-99, window.requestedFirst);
    EXPECT_EQ(-49, window.first);
    // 50 valid samples of the 100 requested give 49 mm measured; scaled by 100 / 50 that is the 98
    // mm reported.
    EXPECT_FLOAT_EQ(98.0f, lengthOf(*range));
    float lengthX = 0;
    EXPECT_HR(S_OK, range->get_LengthX(&lengthX));
    // LengthX is scaled the same way as Length.
    EXPECT_FLOAT_EQ(98.0f, lengthX);
}

TEST(RangeTest, ASingleSampleWindowHasNoStatistics)
{
    RangeBuilder builder(200);
    builder.points(10, 500, -700);
    // Index base 5 and a window of 0 s to 0 s keep sample 5 alone.
    auto range = builder.window(0.0f, 0.0f, /*indexBase=*/5);
    EXPECT_EQ(1, windowOf(*range).count);
    EXPECT_EQ(0.0f, lengthOf(*range));
    float average = -1;
    EXPECT_HR(S_OK, range->get_AveragePointX(&average));
    EXPECT_EQ(0.0f, average);
    float left = -1;
    float top = -1;
    float right = -1;
    float bottom = -1;
    EXPECT_HR(S_OK, range->GetBounds(&left, &top, &right, &bottom));
    // The bounds come back as zeros, not the sample's own 5 mm and -7 mm, so a single sample
    // yields no statistics at all.
    EXPECT_EQ(0.0f, left);
    EXPECT_EQ(0.0f, top);
    EXPECT_EQ(0.0f, right);
    EXPECT_EQ(0.0f, bottom);
}

// x(i) = 3i^2 - 7i + 100 and y(i) = -2i^2 + 50 hundredths: a smooth quadratic path.
RangeBuilder quadraticPath(LONG sampleRate, int count)
{
    RangeBuilder builder(sampleRate);
    for (LONG i = 0; i < count; ++i) {
        // At i = 20 this gives x = 1200 - 140 + 100 = 1160 and y = -800 + 50 = -750, the sample
        // the breach tests use.
        builder.point(3 * i * i - 7 * i + 100, -2 * i * i + 50);
    }
    return builder;
}

TEST(RangeTest, PhasePlacesTheBreachOnTheParabolaThroughTheLastThreeSamples)
{
    // Index base 10 makes relative index 10 sample 20.
    auto range = quadraticPath(200, 30).range(/*indexBase=*/10);
    // Sample 20 (relative 10): x = 1160, y = -750; the phase 1 is the sample itself, exactly.
    EXPECT_EQ(std::make_pair(11.6f, -7.5f), breachOf(*range, 10, 0, 1.0));
    // Phase 0 is the sample before; phase 0.5 the path half a sample earlier: x(19.5), y(19.5).
    const auto [x0, y0] = breachOf(*range, 10, 0, 0.0);
    // Phase 0 is sample 19: x = 1083 - 133 + 100 = 1050 hundredths, y = -722 + 50 = -672.
    EXPECT_FLOAT_EQ(10.5f, x0);
    EXPECT_FLOAT_EQ(-6.72f, y0);
    // The path is itself quadratic, so the parabola through samples 18..20 is the path and phase
    // 0.5 gives x(19.5) = 1104.25 hundredths exactly.
    const auto [x, y] = breachOf(*range, 10, 0, 0.5);
    EXPECT_FLOAT_EQ(11.0425f, x);
    EXPECT_FLOAT_EQ(-7.105f, y);
    // No phase is phase 1, through either method.
    float bx = 0;
    float by = 0;
    EXPECT_HR(S_OK, range->Breaches(10, 0, &bx, &by));
    EXPECT_EQ(std::make_pair(11.6f, -7.5f), std::make_pair(bx, by));
    EXPECT_EQ(std::make_pair(bx, by), breachOf(*range, 10, 0, kNoPhase));
}

TEST(RangeTest, CoefficientLeadsTheBreachAlongTheDirectionOfTravel)
{
    struct Case {
        LONG sampleRate;
        LONG coefficient;
        double leadSamples; // Coefficient x rate / 1000, not rounded to whole samples.
    };
    // Leads of 0.6, 10, 0.5 and -1 samples: a fractional lead is kept and a negative one steps
    // back against the travel.
    const Case cases[] = {{200, 3, 0.6}, {200, 50, 10.0}, {500, 1, 0.5}, {200, -5, -1.0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.coefficient);
        auto range = quadraticPath(test.sampleRate, 30).range(0);
        // At sample 20 the path moves by x' = 6i - 7 = 113 and y' = -4i = -80 hundredths a sample.
        const auto [x, y] = breachOf(*range, 20, test.coefficient, kNoPhase);
        // The lead moves along the tangent at sample 20, not along the parabola: a 10-sample lead
        // gives 1160 + 1130 = 2290 hundredths, where the parabola at sample 30 would reach 2590.
        EXPECT_FLOAT_EQ(static_cast<float>((1160 + 113 * test.leadSamples) / 100), x);
        EXPECT_FLOAT_EQ(static_cast<float>((-750 - 80 * test.leadSamples) / 100), y);
    }
}

TEST(RangeTest, BreachIsTheRawSampleWithoutTwoValidSamplesBeforeIt)
{
    RangeBuilder builder(200);
    // Samples 0..2 valid, 3 invalid, 4 and 5 valid; no sample at index 6 or after.
    builder.point(100, 100).point(300, 200).point(600, 400).invalid().point(900, 900).point(1000, 1000);
    auto range = builder.range(0);
    EXPECT_EQ(std::make_pair(1.0f, 1.0f), breachOf(*range, 0, 50, kNoPhase));   // c - 2 before the trace
    EXPECT_EQ(std::make_pair(3.0f, 2.0f), breachOf(*range, 1, 50, kNoPhase));   // c - 2 before the trace
    EXPECT_EQ(std::make_pair(9.0f, 9.0f), breachOf(*range, 4, 50, kNoPhase));   // An invalid sample before.
    EXPECT_EQ(std::make_pair(10.0f, 10.0f), breachOf(*range, 5, 50, kNoPhase)); // An invalid one two before.
    // Samples 0, 1 and 2 are all valid, so the 50 coefficient moves this breach off the raw
    // sample.
    EXPECT_NE(std::make_pair(6.0f, 4.0f), breachOf(*range, 2, 50, kNoPhase));   // Extrapolated.
    float x = -1;
    float y = -1;
    EXPECT_HR(E_INVALIDARG, range->Breaches2(6, 0, kNoPhase, &x, &y)); // No sample there.
    EXPECT_HR(E_INVALIDARG, range->Breaches2(7, 0, kNoPhase, &x, &y));
    // The largest LONG must be refused like any index past the end.
    EXPECT_HR(E_INVALIDARG, range->Breaches2(std::numeric_limits<LONG>::max(), 0, kNoPhase, &x, &y));
    // A refused call still writes 0 to its outputs, replacing the -1 set before.
    EXPECT_EQ(0.0f, x);
}

TEST(RangeTest, SteadinessCountsExtrapolatedPointsInsideTheCircle)
{
    // x = 0, 0.1, ... 3.9 mm; 40 samples requested. Inside 1.05 mm of the centre: samples 0..10.
    RangeBuilder builder(200);
    builder.line(40, 10);
    auto range = builder.range(0);
    // Steadiness truncates: 11 of 40 is 27.5, reported as 27.
    EXPECT_EQ(27.0f, steadinessOf(*range, 1.05f, 0)); // trunc(11 x 100 / 40)
    // A lead of 10 samples moves every extrapolated point 1 mm on: only the two raw first samples stay in.
    EXPECT_EQ(5.0f, steadinessOf(*range, 1.05f, 50));
    // The circle is centred where asked.
    EXPECT_EQ(50.0f, steadinessOf(*range, 1.05f, 0, 3.0f, 0.0f)); // 2.0 .. 3.9 mm: 20 samples
    // Asked again, each is what it was; a new window counts its own samples.
    EXPECT_EQ(27.0f, steadinessOf(*range, 1.05f, 0));
    // Repeating the calls in another order gives the same figures, so a value kept from one call
    // does not leak into another.
    EXPECT_EQ(5.0f, steadinessOf(*range, 1.05f, 50));
    ASSERT_TRUE(range->window(0.0f, 0.095f));         // The first 20 samples of the 40, 0.0 .. 1.9 mm.
    // The new window halves the divisor while the same 11 samples stay inside the circle.
    EXPECT_EQ(55.0f, steadinessOf(*range, 1.05f, 0)); // trunc(11 x 100 / 20)
}

TEST(RangeTest, SteadinessIsAShareOfTheRequestedTime)
{
    struct Case {
        const char* name;
        int invalidBefore;
        float firstSeconds;
        float expected;
    };
    const Case cases[] = {
        {"every point inside", 0, -0.495f, 100.0f},
        {"half the window invalid", 50, -0.495f, 50.0f},
        {"half the window before the trace", 0, -0.995f, 50.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RangeBuilder builder(200);
        // Every valid sample stands still at 2.5, -2.5 mm, so however far the lead of 20 reaches,
        // each extrapolated point stays on the circle's centre.
        builder.invalid(test.invalidBefore).points(100 - test.invalidBefore, 250, -250);
        auto range = builder.window(test.firstSeconds, 0.0f, /*indexBase=*/99);
        // The divisor is the requested count: 50 of 100 when half the samples are invalid, and 100
        // of 200 when -0.995 s reaches 199 samples back over a 100-sample trace.
        EXPECT_EQ(test.expected, steadinessOf(*range, 0.5f, 20, 2.5f, -2.5f));
    }
}

TEST(RangeTest, SeveralCirclesAtOnceCountAsEachAlone)
{
    // The window starts after two invalid samples: its first two breaches are the raw samples, the others follow the
    // curve round a circle of 2 mm.
    RangeBuilder builder(200);
    // 150 + 2 + 200 samples, so index base 351 is the last sample and -1 s to 0 s asks for samples
    // 151..351, starting on the second invalid one.
    builder.circle(150, 300, 0.07).invalid(2).circle(200, 200, 0.04);
    const std::vector<SteadinessCircle> circles{
        {1.0f, 0.0f, 0.0f},  {2.5f, 0.3f, -0.2f}, {0.8f, 1.2f, 0.5f}, {4.0f, 0.0f, 0.0f},   {0.0f, 0.0f, 0.0f},
        {3.0f, -1.0f, 1.0f}, {1.5f, 0.5f, 0.5f},  {2.0f, 2.0f, 0.0f}, {5.0f, -2.0f, -2.0f}, {2.5f, 0.3f, -0.2f}};
    for (const LONG coefficient : {0, 12, 40}) {
        SCOPED_TRACE(coefficient);
        std::vector<float> alone;
        for (const SteadinessCircle& circle : circles) {
            // Each circle gets a freshly built window, so nothing counted for one circle can carry
            // into the next.
            alone.push_back(steadinessOf(*builder.window(-1.0f, 0.0f, 351), circle.radius, coefficient, circle.centreX,
                                         circle.centreY));
        }
        // More circles than one pass counts, some of them asked before and kept.
        auto range = builder.window(-1.0f, 0.0f, 351);
        (void)steadinessOf(*range, circles[2].radius, coefficient, circles[2].centreX, circles[2].centreY);
        std::vector<float> together(circles.size(), -1.0f);
        // steadiness fills one percent per circle, in the order of the circles.
        EXPECT_HR(S_OK, range->steadiness(coefficient, circles, together));
        EXPECT_EQ(alone, together);
    }
    auto range = builder.window(-1.0f, 0.0f, 351);
    std::vector<float> percents(2, -1.0f);
    // An output shorter than the list of circles is refused.
    EXPECT_HR(E_INVALIDARG, range->steadiness(0, circles, percents));
}

TEST(RangeTest, IndexedReadsStayInsideTheWindow)
{
    RangeBuilder builder(200);
    builder.line(30, 10);
    LONG channel = 0;
    // The user data channel is added to the trace itself, and the range reads it through its own
    // window.
    platform::com::Bstr name(u"_trigger");
    ASSERT_HR(S_OK, builder.trace()->AddUserData(name.get(), &channel));
    // Value 7 goes on sample 25, which is relative index 0 once the range uses index base 25.
    ASSERT_HR(S_OK, builder.trace()->put_UserData(channel, 25, 7));
    auto range = builder.window(-0.05f, 0.0f, /*indexBase=*/25); // -10 .. 0, samples 15 .. 25

    float value = 0;
    VARIANT_BOOL valid = VARIANT_FALSE;
    LONG data = 0;
    EXPECT_HR(S_OK, range->get_y(-10, &value));
    EXPECT_HR(S_OK, range->get_ValidCoordinate(0, &valid));
    EXPECT_EQ(VARIANT_TRUE, valid);
    EXPECT_HR(S_OK, range->get_UserData(channel, 0, &data));
    EXPECT_EQ(7, data);
    // -11 is one before the window and 1 one past it; the largest LONG checks that no index wraps
    // back inside.
    for (LONG outside : {-11, 1, std::numeric_limits<LONG>::max()}) {
        SCOPED_TRACE(outside);
        EXPECT_HR(E_INVALIDARG, range->get_x(outside, &value));
        EXPECT_HR(E_INVALIDARG, range->get_y(outside, &value));
        EXPECT_HR(E_INVALIDARG, range->get_ValidCoordinate(outside, &valid));
        EXPECT_HR(E_INVALIDARG, range->get_UserData(channel, outside, &data));
    }
    // Neither channel 0 nor the one after the added channel can be read, while the added channel
    // answered at 516.
    EXPECT_HR(E_INVALIDARG, range->get_UserData(0, 0, &data));
    EXPECT_HR(E_INVALIDARG, range->get_UserData(channel + 1, 0, &data));
}

TEST(RangeTest, SecondsAndIndexesFollowTheSampleRate)
{
    RangeBuilder builder(250);
    builder.line(5, 10);
    auto range = builder.range(0);
    float seconds = 0;
    EXPECT_HR(S_OK, range->Index2Sec(-125, &seconds));
    // -125 samples at 250 Hz is -0.5 s.
    EXPECT_FLOAT_EQ(-0.5f, seconds);
    LONG index = 0;
    // 0.01 s at 250 Hz is 2.5 samples.
    EXPECT_HR(S_OK, range->Sec2Index(0.01f, &index)); // 2.5 rounds to even
    EXPECT_EQ(2, index);
    EXPECT_HR(S_OK, range->Sec2Index(-1.0f, &index));
    EXPECT_EQ(-250, index);
}

TEST(RangeTest, EventAndNearestAreaComeFromTheAttributes)
{
    auto event = makeComObject<FakeEvent>();
    event->setAreaCentre(12.5f, -4.0f);
    RangeBuilder builder(200, event.get());
    builder.line(5, 10);
    // Sub-target 2 is set on the attributes the range is built with, not on the event.
    ASSERT_HR(S_OK, builder.attributes()->put_SubTarget(2));
    auto range = builder.range(0);

    ComPtr<IEventParams> got;
    EXPECT_HR(S_OK, range->get_Event(got.put()));
    EXPECT_EQ(static_cast<IEventParams*>(event.get()), got.get());
    LONG area = 0;
    float cx = 0;
    float cy = 0;
    EXPECT_HR(S_OK, range->GetNearestArea(1, 1, &area, &cx, &cy));
    EXPECT_EQ(1, area);
    EXPECT_EQ(std::make_pair(12.5f, -4.0f), std::make_pair(cx, cy));
    // The event saw sub-target 2 during the lookup, so the range passes the attributes' sub-target
    // on to it.
    EXPECT_EQ(2, event->lastSubTarget());

    RangeBuilder withoutEvent(200);
    withoutEvent.line(5, 10);
    auto orphan = withoutEvent.range(0);
    // Without an event both calls fail with E_FAIL, and the out pointer is left null.
    EXPECT_HR(E_FAIL, orphan->get_Event(got.put()));
    EXPECT_EQ(nullptr, got.get());
    EXPECT_HR(E_FAIL, orphan->GetNearestArea(1, 1, &area, &cx, &cy));
}

TEST(RangeTest, NullOutPointersAreRefused)
{
    RangeBuilder builder(200);
    builder.line(5, 10);
    auto range = builder.range(0);
    float value = 0;
    LONG area = 0;
    EXPECT_HR(E_POINTER, range->get_Valid(nullptr));
    EXPECT_HR(E_POINTER, range->get_Count(nullptr));
    EXPECT_HR(E_POINTER, range->get_x(0, nullptr));
    EXPECT_HR(E_POINTER, range->get_Length(nullptr));
    EXPECT_HR(E_POINTER, range->Index2Sec(0, nullptr));
    EXPECT_HR(E_POINTER, range->Sec2Index(0, nullptr));
    EXPECT_HR(E_POINTER, range->Steadiness(1, 0, 0, 0, nullptr));
    EXPECT_HR(E_POINTER, range->Breaches(0, 0, &value, nullptr));
    EXPECT_HR(E_POINTER, range->Breaches2(0, 0, kNoPhase, nullptr, &value));
    EXPECT_HR(E_POINTER, range->get_Event(nullptr));
    EXPECT_HR(E_POINTER, range->GetBounds(&value, &value, &value, nullptr));
    EXPECT_HR(E_POINTER, range->get_ValidCoordinate(0, nullptr));
    EXPECT_HR(E_POINTER, range->GetNearestArea(0, 0, &area, &value, nullptr));
    EXPECT_HR(E_POINTER, range->get_Trace(nullptr));
    EXPECT_HR(E_POINTER, range->get_IndexBase(nullptr));
    // Channel 1 was never added, yet the null output is what is reported, so pointers are checked
    // before the channel.
    EXPECT_HR(E_POINTER, range->get_UserData(1, 0, nullptr));
}

} // namespace
