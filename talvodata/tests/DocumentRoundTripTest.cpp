#include "talvodata/tests/support/DocumentClasses.h"
#include "talvodata/tests/support/Events.h"
#include "talvodata/tests/support/TempFolder.h"

#include "interfaces/talvodata/Guids.h"
#include "interfaces/talvodata/IAiming.h"
#include "interfaces/talvodata/IAimingCollection.h"
#include "interfaces/talvodata/IShot.h"
#include "interfaces/talvodata/ITalvoDocument.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/StreamForms.h"
#include "platform/com/Variant.h"
#include "platform/testing/Matchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace talvodata {
namespace {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

// Documents built through the object model from a seeded generator, hostile values among them: a save either
// refuses one, saying which value, or what it wrote loads back equal, field by field.

/// Values as another program using the library might set them: mostly plain, sometimes the extremes.
class Hostile {
public:
    explicit Hostile(std::uint32_t seed) : m_random(seed) {}

    bool chance(int percent) { return static_cast<int>(m_random() % 100) < percent; }
    int below(int bound) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(bound)); }

    double time()
    {
        constexpr double kSpecial[] = {
            std::numeric_limits<double>::quiet_NaN(),   std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),   std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::denorm_min(), 0.0};
        return chance(8) ? kSpecial[below(std::size(kSpecial))]
                         : std::uniform_real_distribution<double>(-1e6, 3e6)(m_random);
    }
    LONG integer()
    {
        constexpr LONG kSpecial[] = {std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), -1, 0};
        return chance(20) ? kSpecial[below(std::size(kSpecial))] : static_cast<LONG>(m_random());
    }
    Bstr text()
    {
        if (chance(10)) {
            return {};
        }
        std::u16string text;
        for (int i = below(12); i > 0; --i) {
            // Now and then a lone surrogate or a zero character.
            text.push_back(chance(10) ? static_cast<char16_t>(0xD800 + below(0x800))
                                      : static_cast<char16_t>(below(0x3000)));
        }
        return Bstr(text);
    }

    /// A named value of any kind a bag holds; `owner` is the object the value is put on, which a value may hold.
    Variant value(IDispatch* owner, IDispatch* otherShot, IDispatch* event)
    {
        switch (below(12)) {
        case 0:
            return Variant::fromInt32(integer());
        case 1:
            return Variant::fromDouble(time());
        case 2:
            return Variant::fromDate(time());
        case 3:
            return Variant::fromString(text());
        case 4:
            return Variant::fromBool(chance(50));
        case 5:
            return Variant::fromFloat(static_cast<float>(time()));
        case 6:
            return raw(kRawTypes[below(std::size(kRawTypes))]);
        case 7:
            return Variant::null();
        case 8:
            return Variant::fromDispatch(otherShot); // stored as a copy
        case 9:
            return Variant::fromDispatch(owner); // holds what holds it
        case 10:
            return Variant::fromDispatch(event); // no file may make one
        default:
            return Variant::fromDispatch(nullptr);
        }
    }

private:
    static constexpr VARTYPE kRawTypes[] = {VT_I2, VT_UI1, VT_I8, VT_ERROR, VT_CY, VT_DECIMAL};

    /// A value of `type` with random bits.
    Variant raw(VARTYPE type)
    {
        VARIANT value;
        VariantInit(&value);
        value.vt = type;
        value.llVal = (static_cast<LONGLONG>(m_random()) << 32) | m_random();
        return Variant::adopt(value);
    }

    std::mt19937 m_random;
};

/// The aimings of a built document in the order they were made, and the keys put on each object, for the comparison.
struct Keys {
    std::vector<IAiming*> aimings;
    std::vector<Bstr> document;
    std::vector<std::vector<Bstr>> attributes; // per aiming
    std::vector<std::vector<std::vector<Bstr>>> shots;
    std::vector<std::vector<Bstr>> channels;
    /// Empties the values that hold their own owner, whose reference cycles would outlive the document.
    std::vector<std::function<void()>> cycles;
};

template <typename Owner>
void putValues(Hostile& hostile, Owner* owner, IDispatch* shot, IDispatch* event, std::vector<Bstr>& keys, Keys& all)
{
    for (int i = hostile.below(4); i > 0; --i) {
        Bstr key = hostile.text();
        const Variant value = hostile.value(owner, shot, event);
        if (FAILED(owner->put_Value(key.get(), value.get()))) {
            continue;
        }
        if (value.type() == VT_DISPATCH && value.get().pdispVal == owner) {
            all.cycles.push_back([owner = ComPtr<Owner>(owner), key = Bstr::copyOf(key.get())] {
                (void)owner->put_Value(key.get(), Variant().get()); // Emptying a value cannot fail.
            });
        }
        keys.push_back(std::move(key));
    }
}

ComPtr<IAiming> buildAiming(Hostile& hostile, IEventParams* event, Keys& keys, IDispatch* documentShot)
{
    ComPtr<IAiming> aiming;
    EXPECT_HR(S_OK, CoCreateInstance(CLSID_Aiming, nullptr, CLSCTX_ALL, IAiming::kIid, aiming.putVoid()));
    ComPtr<IAimingAttr> attributes;
    ComPtr<IAimingTrace> trace;
    EXPECT_HR(S_OK, aiming->get_Attr(attributes.put()));
    EXPECT_HR(S_OK, aiming->get_Trace(trace.put()));
    EXPECT_HR(S_OK, attributes->put_SampleRate(200));
    EXPECT_HR(S_OK, attributes->put_Event(event));
    EXPECT_HR(S_OK, attributes->put_Match(hostile.chance(70) ? VARIANT_TRUE : VARIANT_FALSE));
    (void)attributes->put_StartTime(hostile.time()); // Puts take any time: the save decides.
    (void)attributes->put_EnterTime(hostile.time());
    (void)attributes->put_FCoefficient(hostile.integer());
    (void)attributes->put_SubTarget(hostile.integer());
    keys.channels.emplace_back();
    for (int i = hostile.below(3); i > 0; --i) {
        Bstr name = hostile.text();
        LONG index = 0;
        if (SUCCEEDED(trace->AddUserData(name.get(), &index))) {
            keys.channels.back().push_back(std::move(name));
        }
    }
    for (int i = hostile.below(40); i > 0; --i) {
        EXPECT_HR(S_OK, hostile.chance(10) ? trace->AddInvalid() : trace->_Add(hostile.integer(), hostile.integer()));
    }
    keys.shots.emplace_back();
    for (int i = hostile.below(3); i > 0; --i) {
        ComPtr<IShot> shot;
        EXPECT_HR(S_OK, aiming->AddShot(hostile.chance(20) ? VARIANT_TRUE : VARIANT_FALSE, shot.put()));
        (void)shot->put_ShotTime(hostile.time());
        (void)shot->put_Hidden(hostile.chance(20) ? VARIANT_TRUE : VARIANT_FALSE);
        keys.shots.back().emplace_back();
        putValues(hostile, shot.get(), documentShot, event, keys.shots.back().back(), keys);
    }
    if (hostile.chance(60)) {
        EXPECT_HR(S_OK, trace->put_ReadOnly(VARIANT_TRUE));
    }
    keys.attributes.emplace_back();
    putValues(hostile, attributes.get(), documentShot, event, keys.attributes.back(), keys);
    return aiming;
}

std::vector<std::uint8_t> recordOf(IUnknown* object)
{
    auto stream = platform::com::makeComObject<platform::com::MemoryStream>();
    EXPECT_HR(S_OK, platform::com::writeObject(stream.get(), object));
    return stream->bytes();
}

void expectSameBits(double expected, double actual)
{
    EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof expected)) << expected << " against " << actual;
}

void expectSameValue(const Variant& expected, const Variant& actual)
{
    ASSERT_EQ(expected.type(), actual.type());
    const VARIANT& a = expected.get();
    const VARIANT& b = actual.get();
    switch (a.vt) {
    case VT_BSTR:
        EXPECT_EQ(a.bstrVal == nullptr, b.bstrVal == nullptr);
        EXPECT_EQ(platform::com::viewOf(a.bstrVal), platform::com::viewOf(b.bstrVal));
        return;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        EXPECT_EQ(a.punkVal == nullptr, b.punkVal == nullptr);
        if (a.punkVal && b.punkVal) {
            EXPECT_EQ(recordOf(a.punkVal), recordOf(b.punkVal));
        }
        return;
    case VT_NULL:
        return;
    default:
        // The stored bytes of the value: 1, 2, 4 or 8 by its type (an 8-byte one keeps all random bits).
        const std::size_t size = a.vt == VT_UI1                                                       ? 1
                                 : a.vt == VT_I2 || a.vt == VT_BOOL                                   ? 2
                                 : a.vt == VT_I8 || a.vt == VT_CY || a.vt == VT_R8 || a.vt == VT_DATE ? 8
                                                                                                      : 4;
        EXPECT_EQ(0, std::memcmp(&a.llVal, &b.llVal, size)) << "type " << a.vt;
    }
}

template <typename Owner> void expectSameValues(Owner* expected, Owner* actual, const std::vector<Bstr>& keys)
{
    for (const Bstr& key : keys) {
        Variant a;
        Variant b;
        EXPECT_HR(S_OK, expected->get_Value(key.get(), a.put()));
        EXPECT_HR(S_OK, actual->get_Value(key.get(), b.put()));
        expectSameValue(a, b);
    }
}

void expectSameTrace(IAimingTrace& expected, IAimingTrace& actual, const std::vector<Bstr>& channels)
{
    LONG first[2] = {};
    LONG count[2] = {};
    EXPECT_HR(S_OK, expected.get_First(&first[0]));
    EXPECT_HR(S_OK, actual.get_First(&first[1]));
    EXPECT_HR(S_OK, expected.get_Count(&count[0]));
    EXPECT_HR(S_OK, actual.get_Count(&count[1]));
    ASSERT_EQ(first[0], first[1]);
    ASSERT_EQ(count[0], count[1]);
    for (LONG i = first[0]; i < first[0] + count[0]; ++i) {
        LONG a[2] = {};
        LONG b[2] = {};
        EXPECT_HR(S_OK, expected._GetPoint(i, &a[0], &a[1]));
        EXPECT_HR(S_OK, actual._GetPoint(i, &b[0], &b[1]));
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[1]);
    }
    // A trace without samples is stored without its channels: they hold nothing.
    for (const Bstr& name : count[0] > 0 ? channels : std::vector<Bstr>{}) {
        LONG index[2] = {};
        EXPECT_HR(S_OK, expected.GetUserData(name.get(), &index[0]));
        EXPECT_HR(S_OK, actual.GetUserData(name.get(), &index[1]));
        EXPECT_EQ(index[0], index[1]);
    }
}

void expectSameAiming(IAiming& expected, IAiming& actual, const Keys& keys)
{
    // The collection puts sighting aimings first, whatever order they were made in.
    const std::size_t n = std::find(keys.aimings.begin(), keys.aimings.end(), &expected) - keys.aimings.begin();
    ASSERT_LT(n, keys.aimings.size());
    ComPtr<IAimingAttr> attributes[2];
    EXPECT_HR(S_OK, expected.get_Attr(attributes[0].put()));
    EXPECT_HR(S_OK, actual.get_Attr(attributes[1].put()));
    DATE times[2][2] = {};
    LONG numbers[2][2] = {};
    VARIANT_BOOL match[2] = {};
    for (int i = 0; i < 2; ++i) {
        EXPECT_HR(S_OK, attributes[i]->get_StartTime(&times[i][0]));
        EXPECT_HR(S_OK, attributes[i]->get_EnterTime(&times[i][1]));
        EXPECT_HR(S_OK, attributes[i]->get_FCoefficient(&numbers[i][0]));
        EXPECT_HR(S_OK, attributes[i]->get_SubTarget(&numbers[i][1]));
        EXPECT_HR(S_OK, attributes[i]->get_Match(&match[i]));
    }
    expectSameBits(times[0][0], times[1][0]);
    expectSameBits(times[0][1], times[1][1]);
    EXPECT_EQ(numbers[0][0], numbers[1][0]);
    EXPECT_EQ(numbers[0][1], numbers[1][1]);
    EXPECT_EQ(match[0], match[1]);
    expectSameValues(attributes[0].get(), attributes[1].get(), keys.attributes[n]);
    ComPtr<IAimingTrace> traces[2];
    EXPECT_HR(S_OK, expected.get_Trace(traces[0].put()));
    EXPECT_HR(S_OK, actual.get_Trace(traces[1].put()));
    expectSameTrace(*traces[0], *traces[1], keys.channels[n]);
    LONG shots[2] = {};
    EXPECT_HR(S_OK, expected.get_ShotCount(&shots[0]));
    EXPECT_HR(S_OK, actual.get_ShotCount(&shots[1]));
    ASSERT_EQ(shots[0], shots[1]);
    for (LONG s = 1; s <= shots[0]; ++s) {
        ComPtr<IShot> shot[2];
        EXPECT_HR(S_OK, expected.get_Shot(s, shot[0].put()));
        EXPECT_HR(S_OK, actual.get_Shot(s, shot[1].put()));
        DATE time[2] = {};
        VARIANT_BOOL flags[2][2] = {};
        LONG index[2] = {};
        for (int i = 0; i < 2; ++i) {
            EXPECT_HR(S_OK, shot[i]->get_ShotTime(&time[i]));
            EXPECT_HR(S_OK, shot[i]->get_Missed(&flags[i][0]));
            EXPECT_HR(S_OK, shot[i]->get_Hidden(&flags[i][1]));
            EXPECT_HR(S_OK, shot[i]->get_TraceIndex(&index[i]));
        }
        expectSameBits(time[0], time[1]);
        EXPECT_EQ(flags[0][0], flags[1][0]);
        EXPECT_EQ(flags[0][1], flags[1][1]);
        EXPECT_EQ(index[0], index[1]);
        expectSameValues(shot[0].get(), shot[1].get(), keys.shots[n][static_cast<std::size_t>(s - 1)]);
    }
}

ComPtr<IAiming> aimingAt(ITalvoDocument& document, LONG n)
{
    ComPtr<IAimingCollection> aimings;
    ComPtr<IAiming> aiming;
    EXPECT_HR(S_OK, document.get_Aimings(aimings.put()));
    EXPECT_HR(S_OK, aimings->get_Item(n, aiming.put()));
    return aiming;
}

class DocumentRoundTripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::registerDocumentClassesWhereMissing(); }
    static void TearDownTestSuite()
    {
        platform::setFailureLogger([](const platform::Error&) {});
    }

    static ComPtr<ITalvoDocument> newDocument()
    {
        ComPtr<ITalvoDocument> document;
        EXPECT_HR(S_OK,
                  CoCreateInstance(CLSID_TalvoDocument, nullptr, CLSCTX_ALL, ITalvoDocument::kIid, document.putVoid()));
        return document;
    }

    testsupport::TempFolder m_folder;
};

std::vector<std::string> s_details;

TEST_F(DocumentRoundTripTest, SaveRefusesWhatLoadWouldAndAllElseLoadsBackEqual)
{
    platform::setFailureLogger([](const platform::Error& error) { s_details.push_back(error.detail); });
    const ComPtr<IEventParams> event = testsupport::shippedEvent("AR10");
    int refused = 0;
    int equal = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Hostile hostile(seed);
        Keys keys;
        const auto breakCycles = [&keys] {
            for (const auto& empty : keys.cycles) {
                empty();
            }
        };
        auto built = newDocument();
        ASSERT_HR(S_OK, built->put_Event(event.get()));
        (void)built->put_ShooterName(hostile.text().get());
        ComPtr<IAimingCollection> aimings;
        ASSERT_HR(S_OK, built->get_Aimings(aimings.put()));
        ComPtr<IShot> firstShot;
        for (int i = hostile.below(4); i > 0; --i) {
            ComPtr<IAiming> aiming = buildAiming(hostile, event.get(), keys, firstShot.get());
            ASSERT_HR(S_OK, aimings->Add(aiming.get()));
            keys.aimings.push_back(aiming.get());
            if (!firstShot) {
                (void)aiming->get_Shot(1, firstShot.put()); // A later value may hold it.
            }
        }
        putValues(hostile, built.get(), firstShot.get(), event.get(), keys.document, keys);
        const auto path = m_folder.path() / ("practice " + std::to_string(seed) + ".talvo");
        ASSERT_HR(S_OK, built->put_FileName(Bstr(path.string()).get()));
        s_details.clear();
        if (FAILED(built->Save())) {
            ++refused;
            EXPECT_FALSE(std::filesystem::exists(path));
            ASSERT_FALSE(s_details.empty());
            EXPECT_NE(std::string::npos, s_details.front().find("cannot be stored")) << s_details.front();
            breakCycles();
            continue;
        }
        auto loaded = newDocument();
        ASSERT_HR(S_OK, loaded->put_FileName(Bstr(path.string()).get()));
        ASSERT_HR(S_OK, loaded->Load());
        Bstr shooter[2];
        EXPECT_HR(S_OK, built->get_ShooterName(shooter[0].put()));
        EXPECT_HR(S_OK, loaded->get_ShooterName(shooter[1].put()));
        EXPECT_EQ(shooter[0].view(), shooter[1].view());
        expectSameValues(built.get(), loaded.get(), keys.document);
        LONG count[2] = {};
        ComPtr<IAimingCollection> loadedAimings;
        ASSERT_HR(S_OK, loaded->get_Aimings(loadedAimings.put()));
        EXPECT_HR(S_OK, aimings->get_Count(&count[0]));
        EXPECT_HR(S_OK, loadedAimings->get_Count(&count[1]));
        ASSERT_EQ(count[0], count[1]);
        for (LONG n = 1; n <= count[0]; ++n) {
            expectSameAiming(*aimingAt(*built, n), *aimingAt(*loaded, n), keys);
        }
        breakCycles();
        ++equal;
    }
    EXPECT_GT(refused, 50);
    EXPECT_GT(equal, 50);
}

} // namespace
} // namespace talvodata
