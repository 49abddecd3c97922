/*
 * Checks the shot object of an aiming through its COM interface: aimings are built with
 * AimingBuilder, shots are fetched with shotOf, and breaches are read back with breachOf. The
 * tests cover how the breach follows the trace, the offsets, the real breaches and the microphone
 * phase. They also cover what a missed shot reports, which fields go through IPersistStreamInit,
 * and when ranges are cached. Several tests change the aiming's attributes after the shot exists
 * and read the breach again, which shows the breach is not fixed when the shot is added.
 */
#include "talvodata/Shot.h"

#include "talvodata/tests/support/AimingBuilder.h"

#include "platform/com/MemoryStream.h"
#include "platform/testing/Matchers.h"

#include <cmath>
#include <limits>

using namespace talvodata;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::makeComObject;
using platform::com::MemoryStream;
using platform::com::Variant;
using talvodata::testsupport::AimingBuilder;

namespace {

// Fetches a shot from the aiming by number; every test here uses the default of 1, the only shot
// built. A failed call is reported as a test failure, and the empty pointer is still returned.
ComPtr<IShot> shotOf(CAiming& aiming, LONG number = 1)
{
    ComPtr<IShot> shot;
    EXPECT_HR(S_OK, aiming.get_Shot(number, shot.put()));
    return shot;
}

// Both coordinates start at -1, so a Breach call that writes nothing shows up as -1 rather than as
// a plausible zero.
std::pair<float, float> breachOf(IShot& shot)
{
    float x = -1;
    float y = -1;
    EXPECT_HR(S_OK, shot.Breach(&x, &y));
    return {x, y};
}

// A missed shot ignores its offset: OffsetX is set to 3, yet the breach stays (0, 0), the result
// is 0, the area index is -1 and Range refuses with E_UNEXPECTED.
TEST(ShotTest, AMissedShotScoresNothingAndHasNoRange)
{
    auto aiming = AimingBuilder().samples(50).shot(/*missed=*/true).build();
    auto shot = shotOf(*aiming);
    ASSERT_HR(S_OK, shot->put_OffsetX(3.0f));
    float result = -1;
    LONG area = 0;
    ASSERT_HR(S_OK, shot->get_Result(&result));
    ASSERT_HR(S_OK, shot->get_AreaIndex(&area));
    EXPECT_EQ(0.0f, result);
    EXPECT_EQ(-1, area);
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), breachOf(*shot));
    ComPtr<IRange> range;
    EXPECT_HR(E_UNEXPECTED, shot->Range(-1, 0, range.put()));
}

TEST(ShotTest, TheBreachIsTheTracePointAtTheShotPlusTheOffsets)
{
    // The builder's position is in hundredths of a millimetre, so at(250, -100) reads back as
    // (2.5, -1.0) mm.
    auto aiming = AimingBuilder().at(250, -100).samples(100).shot().conclude().build();
    auto shot = shotOf(*aiming);
    EXPECT_EQ(std::make_pair(2.5f, -1.0f), breachOf(*shot));
    ASSERT_HR(S_OK, shot->put_OffsetX(0.5f));
    ASSERT_HR(S_OK, shot->put_OffsetY(-0.25f));
    // Offsets add to the trace point: 2.5 + 0.5 = 3.0 and -1.0 - 0.25 = -1.25.
    EXPECT_EQ(std::make_pair(3.0f, -1.25f), breachOf(*shot));
    float breachX = 0;
    ASSERT_HR(S_OK, shot->get_BreachX(&breachX));
    EXPECT_EQ(3.0f, breachX);
}

TEST(ShotTest, RealBreachesNeedBothCoordinatesAndTheAttributesConsent)
{
    auto aiming = AimingBuilder().at(100, 100).samples(20).shot().build();
    auto shot = shotOf(*aiming);
    // Setting only the x coordinate neither exposes it nor makes the real breach valid: the getter
    // still gives 0.
    ASSERT_HR(S_OK, shot->put_RealBreachX(4.0f));
    float real = -1;
    VARIANT_BOOL valid = VARIANT_TRUE;
    ASSERT_HR(S_OK, shot->get_RealBreachX(&real));
    ASSERT_HR(S_OK, shot->get_IsRealBreachValid(&valid));
    EXPECT_EQ(0.0f, real);
    EXPECT_EQ(VARIANT_FALSE, valid);

    ComPtr<IAimingAttr> attributes;
    ASSERT_HR(S_OK, aiming->get_Attr(attributes.put()));
    ASSERT_HR(S_OK, attributes->put_UseRealBreaches(VARIANT_TRUE));
    // Turning on UseRealBreaches changes nothing while y is missing, so the breach stays at the
    // trace point (100, 100), that is (1, 1) mm.
    EXPECT_EQ(std::make_pair(1.0f, 1.0f), breachOf(*shot)); // Only one coordinate: still extrapolated.

    ASSERT_HR(S_OK, shot->put_RealBreachY(-2.0f));
    ASSERT_HR(S_OK, shot->put_OffsetX(1.0f));
    // With both coordinates set, the real breach replaces the trace point and the offsets still
    // add: 4 + 1 = 5 for x, and -2 + 0 for y.
    EXPECT_EQ(std::make_pair(5.0f, -2.0f), breachOf(*shot));
}

TEST(ShotTest, AChangedCoefficientExtrapolatesAgain)
{
    // Moving 10 hundredths of a millimetre per sample along x: a 5 ms lead at 200 Hz is one sample ahead.
    auto aiming = AimingBuilder().samples(100, /*stepX=*/10).shot().conclude().build();
    auto shot = shotOf(*aiming);
    // The expectation moves by exactly one step of 0.1 mm, from 9.9 to 10.0, once the coefficient
    // becomes 5. This matches the one-sample lead that the comment above works out.
    EXPECT_FLOAT_EQ(9.9f, breachOf(*shot).first);
    ComPtr<IAimingAttr> attributes;
    ASSERT_HR(S_OK, aiming->get_Attr(attributes.put()));
    ASSERT_HR(S_OK, attributes->put_FCoefficient(5));
    EXPECT_FLOAT_EQ(10.0f, breachOf(*shot).first);
}

TEST(ShotTest, ResultsComeFromTheEventsFace)
{
    // A shot at the centre scores 10.9, and one 2.5 mm out scores 10.0. The scoring comes from the
    // event's face and not from a fixed formula in the shot.
    auto centre = AimingBuilder().samples(10).shot().conclude().build();
    float result = 0;
    ASSERT_HR(S_OK, shotOf(*centre)->get_Result(&result));
    EXPECT_FLOAT_EQ(10.9f, result);

    auto edgeOfTen = AimingBuilder().at(250, 0).samples(10).shot().conclude().build();
    ASSERT_HR(S_OK, shotOf(*edgeOfTen)->get_Result(&result));
    EXPECT_FLOAT_EQ(10.0f, result);
}

TEST(ShotTest, TheMicrophonePhaseIsANamedValue)
{
    auto aiming = AimingBuilder().samples(10).build();
    ComPtr<IShot> withPhase;
    ComPtr<IShot> without;
    // AddShot2 takes the phase as an argument, while AddShot has no phase to take.
    ASSERT_HR(S_OK, aiming->AddShot2(VARIANT_FALSE, 0.25, withPhase.put()));
    ASSERT_HR(S_OK, aiming->AddShot(VARIANT_FALSE, without.put()));
    double phase = 0;
    ASSERT_HR(S_OK, withPhase->get_microphonePhase(&phase));
    EXPECT_EQ(0.25, phase);
    ASSERT_HR(S_OK, without->get_microphonePhase(&phase));
    // Without a phase the getter answers NaN rather than failing, and no "_microphone_phase" named
    // value is stored at all (VT_EMPTY).
    EXPECT_TRUE(std::isnan(phase));
    Variant stored;
    ASSERT_HR(S_OK, without->get_Value(Bstr("_microphone_phase").get(), stored.put()));
    EXPECT_EQ(VT_EMPTY, stored.type());
}

TEST(ShotTest, AStoredPhaseOfAnyFiniteSizePlacesTheBreachOnTheCurveOrIsLeftOut)
{
    // Sample rate 200 and a lead of 15 ms: k = 3 samples. The last three samples: (1.0, -2.0), (2.5, -1.0) and
    // (5.0, 1.5) mm.
    constexpr double kLead = 3.0;
    // Fits the quadratic through three samples a, b and c, taken at u = 0, 1 and 2, and maps phase
    // p to u = p + 1. It then adds the slope at u times kLead. Example for x with a = 1.0, b =
    // 2.5, c = 5.0: linear is 5 - 1.5 - 2.5 = 1.0 and quadratic is 2.5 + 0.5 - 2.5 = 0.5. Phase 0
    // gives u = 1, the point 1 + 1 + 0.5 = 2.5 = b, and a slope of 1 + 1 = 2, so 2.5 + 2 × 3 =
    // 8.5.
    const auto alongCurve = [&](double a, double b, double c, double phase) {
        const double linear = 2 * b - 1.5 * a - 0.5 * c;
        const double quadratic = 0.5 * c + 0.5 * a - b;
        const double u = phase + 1;
        return static_cast<float>(a + linear * u + quadratic * u * u + (linear + 2 * quadratic * u) * kLead);
    };
    // Builds the same trace for each case and stores the phase as a named value after the shot
    // exists. The coefficient of 15 gives the three-sample lead used by alongCurve.
    const auto shotWithPhase = [](Variant phase) {
        auto aiming = AimingBuilder()
                          .samples(5)
                          .at(100, -200)
                          .samples(1)
                          .at(250, -100)
                          .samples(1)
                          .at(500, 150)
                          .samples(1)
                          .shot()
                          .conclude()
                          .build();
        ComPtr<IAimingAttr> attributes;
        EXPECT_HR(S_OK, aiming->get_Attr(attributes.put()));
        EXPECT_HR(S_OK, attributes->put_FCoefficient(15));
        auto shot = shotOf(*aiming);
        EXPECT_HR(S_OK, shot->put_Value(Bstr("_microphone_phase").get(), phase.get()));
        return shot;
    };
    // A shot without a usable phase lands where phase 1 does, that is on the last of the three
    // samples.
    const double phaseless = 1;
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double stored;
        double curveAt; // The phase the breach lies at.
    };
    // Values from -0.5 to 1.7 put the breach on the curve at that very phase. The huge and
    // infinite values fall back to the phaseless breach, although the getter still returns them
    // unchanged.
    for (const Case c :
         {Case{-0.5, -0.5}, Case{-0.09375, -0.09375}, Case{0, 0}, Case{0.5, 0.5}, Case{1, 1}, Case{1.7, 1.7},
          Case{1e30, phaseless}, Case{infinity, phaseless}, Case{-infinity, phaseless}}) {
        SCOPED_TRACE(c.stored);
        auto shot = shotWithPhase(Variant::fromDouble(c.stored));
        double phase = 0;
        ASSERT_HR(S_OK, shot->get_microphonePhase(&phase));
        EXPECT_EQ(c.stored, phase);
        EXPECT_EQ(std::make_pair(alongCurve(1.0, 2.5, 5.0, c.curveAt), alongCurve(-2.0, -1.0, 1.5, c.curveAt)),
                  breachOf(*shot));
    }
}

TEST(ShotTest, HiddenIsTrueOnlyForVariantTrueAndIsStored)
{
    auto aiming = AimingBuilder().samples(10).shot().build();
    auto shot = shotOf(*aiming);
    // Only VARIANT_TRUE (-1) sets the flag, so passing 1 reads back as VARIANT_FALSE.
    ASSERT_HR(S_OK, shot->put_Hidden(1));
    VARIANT_BOOL hidden = VARIANT_TRUE;
    ASSERT_HR(S_OK, shot->get_Hidden(&hidden));
    EXPECT_EQ(VARIANT_FALSE, hidden);
    ASSERT_HR(S_OK, shot->put_Hidden(VARIANT_TRUE));
    ASSERT_HR(S_OK, shot->put_OffsetX(2.0f));

    ComPtr<IPersistStreamInit> persist = shot.queryInterface<IPersistStreamInit>();
    auto stream = makeComObject<MemoryStream>();
    ASSERT_HR(S_OK, persist->Save(stream.get(), TRUE));
    const auto bytes = stream->bytes();
    ASSERT_GE(bytes.size(), 6u);
    // The saved record must begin with this fixed header, which puts the hidden flag at a known
    // place in the stream.
    EXPECT_EQ((std::vector<std::uint8_t>{3, 0, 0, 0, 0, 1}),
              std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6));

    // A fresh shot loaded from the same stream gets the hidden flag back, but not the offset set
    // before saving.
    auto loaded = CShot::create();
    ASSERT_HR(S_OK, stream->Seek(0, STREAM_SEEK_SET, nullptr));
    ASSERT_HR(S_OK, loaded->Load(stream.get()));
    float offset = -1;
    ASSERT_HR(S_OK, loaded->get_Hidden(&hidden));
    ASSERT_HR(S_OK, loaded->get_OffsetX(&offset));
    EXPECT_EQ(VARIANT_TRUE, hidden);
    EXPECT_EQ(0.0f, offset); // Offsets are not stored.
}

TEST(ShotTest, VersionOneRecordsHaveNoHiddenFlagOrNamedValues)
{
    // A stream in the older layout still loads. The test checks the missed flag, trace index and
    // shot time it carries, and expects the hidden flag to default to false.
    auto stream = makeComObject<MemoryStream>(
        std::vector<std::uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 44, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    auto loaded = CShot::create();
    ASSERT_HR(S_OK, loaded->Load(stream.get()));
    VARIANT_BOOL missed = VARIANT_FALSE;
    VARIANT_BOOL hidden = VARIANT_TRUE;
    LONG index = 0;
    DATE time = 0;
    ASSERT_HR(S_OK, loaded->get_Missed(&missed));
    ASSERT_HR(S_OK, loaded->get_Hidden(&hidden));
    ASSERT_HR(S_OK, loaded->get_TraceIndex(&index));
    ASSERT_HR(S_OK, loaded->get_ShotTime(&time));
    EXPECT_EQ(VARIANT_TRUE, missed);
    EXPECT_EQ(VARIANT_FALSE, hidden);
    EXPECT_EQ(300, index);
    EXPECT_EQ(1.0, time);

    auto newer = makeComObject<MemoryStream>(std::vector<std::uint8_t>{4, 0, 0, 0});
    // The record named newer is refused with E_FAIL rather than read as best it can.
    EXPECT_HR(E_FAIL, CShot::create()->Load(newer.get()));
}

TEST(ShotTest, RangesAreKeptOnceTheTraceIsReadOnly)
{
    auto live = AimingBuilder().samples(300).shot().build();
    auto liveShot = shotOf(*live);
    ComPtr<IRange> first;
    ComPtr<IRange> second;
    // Before the trace is concluded, each Range call builds a new object, even for the same
    // arguments.
    ASSERT_HR(S_OK, liveShot->Range(-1, 0, first.put()));
    ASSERT_HR(S_OK, liveShot->Range(-1, 0, second.put()));
    EXPECT_NE(first.get(), second.get());

    auto concluded = AimingBuilder().samples(300).shot().conclude().build();
    auto shot = shotOf(*concluded);
    ASSERT_HR(S_OK, shot->Range(-1, 0, first.put()));
    ASSERT_HR(S_OK, shot->Range(-1, 0, second.put()));
    // Once concluded, the same arguments hand back the very same range object.
    EXPECT_EQ(first.get(), second.get());
    LONG count = 0;
    ASSERT_HR(S_OK, first->get_Count(&count));
    EXPECT_EQ(201, count);
    ComPtr<IRange> other;
    // A different first argument gets its own range instead of the cached one.
    ASSERT_HR(S_OK, shot->Range(-0.5f, 0, other.put()));
    EXPECT_NE(first.get(), other.get());
}

} // namespace
