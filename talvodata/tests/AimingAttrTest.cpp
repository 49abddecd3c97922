/*
 * Checks CAimingAttr's COM properties and its saved record: a new object's defaults, the sample
 * rate's limits and one-time setting, how Match reads VARIANT_BOOL values and when the object
 * turns dirty, a save and load round trip, version 1 records, and the refusal of unknown events,
 * newer versions and saving without an event. Objects come from CAimingAttr::create and go through
 * a MemoryStream.
 */
#include "talvodata/AimingAttr.h"

#include "talvodata/tests/support/Events.h"

#include "platform/com/MemoryStream.h"
#include "platform/com/StreamForms.h"
#include "platform/testing/Matchers.h"

using namespace talvodata;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::makeComObject;
using platform::com::MemoryStream;
using platform::com::Variant;
using platform::com::writeBstr;
using platform::com::writeDouble;
using platform::com::writeInt32;
using talvodata::testsupport::shippedEvent;

namespace {

// Creates an object through the factory; a failed creation is recorded as a test failure and gives
// null.
ComPtr<CAimingAttr> newAttributes()
{
    auto attributes = CAimingAttr::create();
    EXPECT_THAT(attributes, IsOk());
    return attributes ? std::move(attributes).value() : nullptr;
}

// Saves into a memory stream with the dirty flag cleared, then loads a fresh object from it.
ComPtr<CAimingAttr> reloaded(CAimingAttr& attributes)
{
    auto stream = makeComObject<MemoryStream>();
    EXPECT_HR(S_OK, attributes.Save(stream.get(), TRUE));
    // Writing leaves the stream's position after the record, so it is moved back to the start
    // before Load reads.
    EXPECT_HR(S_OK, stream->Seek(0, STREAM_SEEK_SET, nullptr));
    auto loaded = newAttributes();
    EXPECT_HR(S_OK, loaded->Load(stream.get()));
    return loaded;
}

TEST(AimingAttrTest, ANewObjectHoldsTheDefaults)
{
    auto attributes = newAttributes();
    // Each out value starts away from the default it should read, so a getter that wrote nothing
    // would fail.
    VARIANT_BOOL match = VARIANT_FALSE;
    LONG subTarget = 0;
    LONG rate = -1;
    ASSERT_HR(S_OK, attributes->get_Match(&match));
    ASSERT_HR(S_OK, attributes->get_SubTarget(&subTarget));
    ASSERT_HR(S_OK, attributes->get_SampleRate(&rate));
    EXPECT_EQ(VARIANT_TRUE, match);
    EXPECT_EQ(1, subTarget);
    EXPECT_EQ(0, rate);
    ComPtr<IEventParams> event;
    // Without an event the getter gives E_UNEXPECTED; a null out pointer and a null event are
    // refused as arguments.
    EXPECT_HR(E_UNEXPECTED, attributes->get_Event(event.put()));
    EXPECT_HR(E_POINTER, attributes->get_Event(nullptr));
    EXPECT_HR(E_INVALIDARG, attributes->put_Event(nullptr));
    EXPECT_HR(S_FALSE, attributes->IsDirty());
}

TEST(AimingAttrTest, TheSampleRateIsSetOnceWithinItsLimits)
{
    // The accepted range is 20 to 500 inclusive: 19 and 501 lie just outside it and -200 well
    // outside.
    for (LONG rate : {19, 501, -200}) {
        SCOPED_TRACE(rate);
        EXPECT_HR(E_INVALIDARG, newAttributes()->put_SampleRate(rate));
    }
    for (LONG rate : {20, 500}) {
        SCOPED_TRACE(rate);
        auto attributes = newAttributes();
        ASSERT_HR(S_OK, attributes->put_SampleRate(rate));
        // Once set, the rate refuses any second value, even one within the limits, and keeps the
        // first.
        EXPECT_HR(E_UNEXPECTED, attributes->put_SampleRate(200));
        LONG stored = 0;
        ASSERT_HR(S_OK, attributes->get_SampleRate(&stored));
        EXPECT_EQ(rate, stored);
    }
}

TEST(AimingAttrTest, OnlyVariantTrueMeansTrueAndDirtyFollowsChanges)
{
    auto attributes = newAttributes();
    // Putting the default true again changes nothing, so the object stays clean.
    ASSERT_HR(S_OK, attributes->put_Match(VARIANT_TRUE));
    EXPECT_HR(S_FALSE, attributes->IsDirty());
    // 1 is nonzero but not VARIANT_TRUE (-1), so it stores false and, as that differs from the
    // default, marks the object dirty.
    ASSERT_HR(S_OK, attributes->put_Match(1));
    VARIANT_BOOL match = VARIANT_TRUE;
    ASSERT_HR(S_OK, attributes->get_Match(&match));
    EXPECT_EQ(VARIANT_FALSE, match);
    EXPECT_HR(S_OK, attributes->IsDirty());

    auto quiet = newAttributes();
    // Neither a sub-target change nor an empty value under an absent name marks the object dirty.
    ASSERT_HR(S_OK, quiet->put_SubTarget(2));
    ASSERT_HR(S_OK, quiet->put_Value(Bstr("absent").get(), Variant().get()));
    EXPECT_HR(S_FALSE, quiet->IsDirty());
}

TEST(AimingAttrTest, RecordsRoundTripButRealBreachesStayInMemory)
{
    auto attributes = newAttributes();
    // The event is found again on load from the record, as the short name read back shows.
    ASSERT_HR(S_OK, attributes->put_Event(shippedEvent("AR10").get()));
    ASSERT_HR(S_OK, attributes->put_SampleRate(200));
    ASSERT_HR(S_OK, attributes->put_StartTime(46000.5));
    ASSERT_HR(S_OK, attributes->put_EnterTime(46000.75));
    ASSERT_HR(S_OK, attributes->put_FCoefficient(12));
    ASSERT_HR(S_OK, attributes->put_Match(VARIANT_FALSE));
    ASSERT_HR(S_OK, attributes->put_SubTarget(2));
    ASSERT_HR(S_OK, attributes->put_UseRealBreaches(VARIANT_TRUE));
    ASSERT_HR(S_OK, attributes->put_Value(Bstr("_position").get(), Variant::fromString(Bstr("prone")).get()));

    auto loaded = reloaded(*attributes);
    Bstr shortName;
    ComPtr<IEventParams> event;
    ASSERT_HR(S_OK, loaded->get_Event(event.put()));
    ASSERT_HR(S_OK, event->get_ShortName(shortName.put()));
    EXPECT_EQ("AR10", shortName.toUtf8());
    DATE start = 0;
    LONG coefficient = 0;
    LONG subTarget = 0;
    VARIANT_BOOL match = VARIANT_TRUE;
    VARIANT_BOOL real = VARIANT_TRUE;
    ASSERT_HR(S_OK, loaded->get_StartTime(&start));
    ASSERT_HR(S_OK, loaded->get_FCoefficient(&coefficient));
    ASSERT_HR(S_OK, loaded->get_SubTarget(&subTarget));
    ASSERT_HR(S_OK, loaded->get_Match(&match));
    ASSERT_HR(S_OK, loaded->get_UseRealBreaches(&real));
    EXPECT_EQ(46000.5, start);
    EXPECT_EQ(12, coefficient);
    EXPECT_EQ(2, subTarget);
    EXPECT_EQ(VARIANT_FALSE, match);
    // UseRealBreaches was put as true but loads as false, so it is not kept in the record.
    EXPECT_EQ(VARIANT_FALSE, real);
    Variant position;
    ASSERT_HR(S_OK, loaded->get_Value(Bstr("_position").get(), position.put()));
    EXPECT_EQ("prone", Bstr::copyOf(position.get().bstrVal).toUtf8());
    EXPECT_HR(S_FALSE, loaded->IsDirty());
}

TEST(AimingAttrTest, VersionOneRecordsReadTheirMatchWord)
{
    // A version 1 record: the version word, the event's short name, a second string, start and
    // enter times, then five 32-bit words with the rate first and the match word third.
    for (std::int32_t matchWord : {1, 2}) {
        SCOPED_TRACE(matchWord);
        auto stream = makeComObject<MemoryStream>();
        ASSERT_HR(S_OK, writeInt32(stream.get(), 1));
        ASSERT_HR(S_OK, writeBstr(stream.get(), Bstr("AR10").get()));
        ASSERT_HR(S_OK, writeBstr(stream.get(), Bstr("ignored").get()));
        ASSERT_HR(S_OK, writeDouble(stream.get(), 1.0, "StartTime"));
        ASSERT_HR(S_OK, writeDouble(stream.get(), 2.0, "EnterTime"));
        for (std::int32_t field : {600, 0, matchWord, 0, 0}) { // Rate beyond the put limits, as stored.
            ASSERT_HR(S_OK, writeInt32(stream.get(), field));
        }
        ASSERT_HR(S_OK, stream->Seek(0, STREAM_SEEK_SET, nullptr));
        auto loaded = newAttributes();
        ASSERT_HR(S_OK, loaded->Load(stream.get()));
        VARIANT_BOOL match = VARIANT_FALSE;
        LONG rate = 0;
        LONG subTarget = 0;
        ASSERT_HR(S_OK, loaded->get_Match(&match));
        ASSERT_HR(S_OK, loaded->get_SampleRate(&rate));
        ASSERT_HR(S_OK, loaded->get_SubTarget(&subTarget));
        // Only a match word of 1 reads as true; 2 reads as false.
        EXPECT_EQ(matchWord == 1 ? VARIANT_TRUE : VARIANT_FALSE, match);
        EXPECT_EQ(600, rate);
        // The sub-target reads as 1 whichever match word was stored.
        EXPECT_EQ(1, subTarget);
    }
}

TEST(AimingAttrTest, RecordsOfUnknownEventsOrVersionsAreRefused)
{
    auto stream = makeComObject<MemoryStream>();
    // A version 3 record naming no known event is refused; nothing after the name is written.
    ASSERT_HR(S_OK, writeInt32(stream.get(), 3));
    ASSERT_HR(S_OK, writeBstr(stream.get(), Bstr("NO-SUCH-EVENT").get()));
    ASSERT_HR(S_OK, stream->Seek(0, STREAM_SEEK_SET, nullptr));
    EXPECT_HR(E_FAIL, newAttributes()->Load(stream.get()));

    auto newer = makeComObject<MemoryStream>();
    // A version word of 4 is refused on its own.
    ASSERT_HR(S_OK, writeInt32(newer.get(), 4));
    ASSERT_HR(S_OK, newer->Seek(0, STREAM_SEEK_SET, nullptr));
    EXPECT_HR(E_FAIL, newAttributes()->Load(newer.get()));

    auto withoutEvent = newAttributes();
    auto sink = makeComObject<MemoryStream>();
    // Saving an object that has no event fails with E_UNEXPECTED.
    EXPECT_HR(E_UNEXPECTED, withoutEvent->Save(sink.get(), TRUE));
}

} // namespace
