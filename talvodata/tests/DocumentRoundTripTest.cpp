/*
 * Builds documents through the object model from 300 seeds, filling them with hostile values:
 * non-finite times, extreme integers, strings with lone surrogates, raw variant types, and objects
 * that hold themselves. Each document is saved. A refused save must log a "cannot be stored"
 * detail and leave no file; otherwise the file is loaded into a fresh document and compared. The
 * comparison reduces every stored field to the integer vectors of Fields, reading only keys whose
 * put succeeded, as recorded in Keys. A second test checks that setters of stored numbers refuse
 * NaN and infinities with E_INVALIDARG and keep their previous value.
 */
#include "talvodata/tests/support/DocumentClasses.h"
#include "talvodata/tests/support/Events.h"
#include "talvodata/tests/support/TempFolder.h"

#include "interfaces/talvodata/Guids.h"
#include "interfaces/talvodata/IAiming.h"
#include "interfaces/talvodata/IAimingCollection.h"
#include "interfaces/talvodata/IShot.h"
#include "interfaces/talvodata/ITalvoDocument.h"
#include "interfaces/talvodata/ITargetElement.h"
#include "interfaces/talvodata/ITargetParams.h"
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
    // A fixed seed reproduces the same sequence, so a failing seed named by SCOPED_TRACE rebuilds
    // the same document.
    explicit Hostile(std::uint32_t seed) : m_random(seed) {}

    // True when the next value modulo 100 falls below percent, so chance(8) holds for 8 of the 100
    // residues.
    bool chance(int percent) { return static_cast<int>(m_random() % 100) < percent; }
    // Returns a value in [0, bound); bound must be positive.
    int below(int bound) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(bound)); }

    double time()
    {
        constexpr double kSpecial[] = {
            std::numeric_limits<double>::quiet_NaN(),   std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),   std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::denorm_min(), 0.0};
        // One time in about 12 this is a special value; otherwise it is uniform in [-1e6, 3e6).
        return chance(8) ? kSpecial[below(std::size(kSpecial))]
                         : std::uniform_real_distribution<double>(-1e6, 3e6)(m_random);
    }
    LONG integer()
    {
        constexpr LONG kSpecial[] = {std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), -1, 0};
        // Otherwise the full 32 random bits are reinterpreted as a LONG, so negative values come
        // up too.
        return chance(20) ? kSpecial[below(std::size(kSpecial))] : static_cast<LONG>(m_random());
    }
    Bstr text()
    {
        // Returns a default-constructed Bstr, which fieldsOf tells apart from a string by its null
        // flag.
        if (chance(10)) {
            return {};
        }
        std::u16string text;
        // Between 0 and 11 characters.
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
        // Cases 0 to 10 each take one twelfth; the remaining twelfth falls to the default, a null
        // dispatch pointer.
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
            return Variant::fromDispatch(otherShot); // Stored as a copy.
        case 9:
            return Variant::fromDispatch(owner); // Holds what holds it.
        case 10:
            return Variant::fromDispatch(event); // No file may make one.
        default:
            return Variant::fromDispatch(nullptr);
        }
    }

private:
    // Types that the plain Variant factories above do not make.
    static constexpr VARTYPE kRawTypes[] = {VT_I2, VT_UI1, VT_I8, VT_ERROR, VT_CY, VT_DECIMAL};

    /// A value of `type` with random bits.
    Variant raw(VARTYPE type)
    {
        VARIANT value;
        VariantInit(&value);
        // Sets only the type and fills all 64 bits of llVal; fieldsOf masks types narrower than 8
        // bytes down to their own low bytes.
        value.vt = type;
        value.llVal = (static_cast<LONGLONG>(m_random()) << 32) | m_random();
        return Variant::adopt(value);
    }

    std::mt19937 m_random;
};

/// The aimings of a built document in the order they were made, and the keys put on each object, for the comparison.
struct Keys {
    // Raw pointers, kept alive by the document's collection; expectSameAiming finds an aiming's
    // index here by its address.
    std::vector<IAiming*> aimings;
    std::vector<Bstr> document;
    std::vector<std::vector<Bstr>> attributes; // Per aiming.
    // Indexed by aiming, then by shot in AddShot order, matching get_Shot(s) at s - 1.
    std::vector<std::vector<std::vector<Bstr>>> shots;
    // User-data channel names per aiming, recorded only when AddUserData succeeded.
    std::vector<std::vector<Bstr>> channels;
    /// Empties the values that hold their own owner, whose reference cycles would outlive the document.
    std::vector<std::function<void()>> cycles;
};

// Puts 0 to 3 values on owner; a refused put is skipped without recording its key, so the
// comparison reads only values that were stored.
template <typename Owner>
void putValues(Hostile& hostile, Owner* owner, IDispatch* shot, IDispatch* event, std::vector<Bstr>& keys, Keys& all)
{
    for (int i = hostile.below(4); i > 0; --i) {
        Bstr key = hostile.text();
        const Variant value = hostile.value(owner, shot, event);
        if (FAILED(owner->put_Value(key.get(), value.get()))) {
            continue;
        }
        // Only a value that is the owner itself is recorded as a cycle; the captured ComPtr and
        // copied key stay valid after this loop moves the key.
        if (value.type() == VT_DISPATCH && value.get().pdispVal == owner) {
            all.cycles.push_back([owner = ComPtr<Owner>(owner), key = Bstr::copyOf(key.get())] {
                (void)owner->put_Value(key.get(), Variant().get()); // Emptying a value cannot fail.
            });
        }
        keys.push_back(std::move(key));
    }
}

// Sample rate and event are required to succeed, while the hostile setters may refuse. The trace
// gets 0 to 2 channels and 0 to 39 points, a tenth of them invalid, then 0 to 2 shots. ReadOnly is
// set in 60% of aimings, after all points are added, and the attribute values are put last.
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
    (void)attributes->put_StartTime(hostile.time()); // A time no record holds is refused here already.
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
        // Both arms must succeed, so hostile integers are never refused as trace points.
        EXPECT_HR(S_OK, hostile.chance(10) ? trace->AddInvalid() : trace->_Add(hostile.integer(), hostile.integer()));
    }
    keys.shots.emplace_back();
    for (int i = hostile.below(3); i > 0; --i) {
        ComPtr<IShot> shot;
        EXPECT_HR(S_OK, aiming->AddShot(hostile.chance(20) ? VARIANT_TRUE : VARIANT_FALSE, shot.put()));
        (void)shot->put_ShotTime(hostile.time());
        (void)shot->put_Hidden(hostile.chance(20) ? VARIANT_TRUE : VARIANT_FALSE);
        keys.shots.back().emplace_back();
        // documentShot is the first shot of an earlier aiming, or null while none exists yet.
        putValues(hostile, shot.get(), documentShot, event, keys.shots.back().back(), keys);
    }
    if (hostile.chance(60)) {
        EXPECT_HR(S_OK, trace->put_ReadOnly(VARIANT_TRUE));
    }
    keys.attributes.emplace_back();
    putValues(hostile, attributes.get(), documentShot, event, keys.attributes.back(), keys);
    return aiming;
}

/// What an object stores, as numbers (a double as its bits, so NaN compares too), for a field by field comparison
/// that names the object in its failure.
using Fields = std::vector<std::int64_t>;

// Copies the bit pattern, so two NaNs with equal bits compare equal and 0.0 differs from -0.0.
std::int64_t bitsOf(double value)
{
    std::int64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Fields fieldsOf(const Variant& value)
{
    const VARIANT& v = value.get();
    // The type comes first, so equal bits under different types still differ.
    Fields fields{v.vt};
    if (v.vt == VT_BSTR) {
        const UINT length = SysStringLen(v.bstrVal);
        fields.reserve(2 + length);
        // A null flag followed by every character, so a null string and an empty one yield
        // different Fields.
        fields.push_back(v.bstrVal == nullptr);
        fields.insert(fields.end(), v.bstrVal, v.bstrVal + length);
    } else if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) {
        // An object is compared by the bytes writeObject persists for it, not by its address, so a
        // stored copy can equal the original.
        auto record = platform::com::makeComObject<platform::com::MemoryStream>();
        EXPECT_HR(S_OK, platform::com::writeObject(record.get(), v.punkVal));
        const std::vector<std::uint8_t> bytes = record->bytes();
        fields.insert(fields.end(), bytes.begin(), bytes.end());
    } else if (v.vt != VT_NULL && v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) {
        // The stored bytes of the value: 1, 2, 4 or 8 by its type.
        const int size = v.vt == VT_UI1                                                       ? 1
                         : v.vt == VT_I2 || v.vt == VT_BOOL                                   ? 2
                         : v.vt == VT_I8 || v.vt == VT_CY || v.vt == VT_R8 || v.vt == VT_DATE ? 8
                                                                                              : 4;
        // The mask keeps the low 8*size bits; for size 2 it is ~0ULL >> 48, that is 0xFFFF.
        fields.push_back(v.llVal & static_cast<std::int64_t>(~0ULL >> (64 - 8 * size)));
    }
    return fields;
}

// Concatenates the Fields of each key's value in key order; every recorded key must still read
// back with S_OK.
template <typename Owner> Fields valuesOf(Owner& owner, const std::vector<Bstr>& keys)
{
    Fields fields;
    for (const Bstr& key : keys) {
        Variant value;
        EXPECT_HR(S_OK, owner.get_Value(key.get(), value.put()));
        const Fields one = fieldsOf(value);
        fields.insert(fields.end(), one.begin(), one.end());
    }
    return fields;
}

Fields fieldsOf(IAimingAttr& attributes, const std::vector<Bstr>& keys)
{
    DATE start = 0;
    DATE enter = 0;
    LONG coefficient = 0;
    LONG subTarget = 0;
    VARIANT_BOOL match = VARIANT_FALSE;
    EXPECT_HR(S_OK, attributes.get_StartTime(&start));
    EXPECT_HR(S_OK, attributes.get_EnterTime(&enter));
    EXPECT_HR(S_OK, attributes.get_FCoefficient(&coefficient));
    EXPECT_HR(S_OK, attributes.get_SubTarget(&subTarget));
    EXPECT_HR(S_OK, attributes.get_Match(&match));
    // Times enter as bits, so a NaN or infinity that was kept compares exactly.
    Fields fields{bitsOf(start), bitsOf(enter), coefficient, subTarget, match};
    const Fields values = valuesOf(attributes, keys);
    fields.insert(fields.end(), values.begin(), values.end());
    return fields;
}

Fields fieldsOf(IShot& shot, const std::vector<Bstr>& keys)
{
    DATE time = 0;
    VARIANT_BOOL missed = VARIANT_FALSE;
    VARIANT_BOOL hidden = VARIANT_FALSE;
    LONG index = 0;
    EXPECT_HR(S_OK, shot.get_ShotTime(&time));
    EXPECT_HR(S_OK, shot.get_Missed(&missed));
    EXPECT_HR(S_OK, shot.get_Hidden(&hidden));
    EXPECT_HR(S_OK, shot.get_TraceIndex(&index));
    // Missed and TraceIndex are not set by buildAiming, so they are compared as the object reports
    // them.
    Fields fields{bitsOf(time), missed, hidden, index};
    const Fields values = valuesOf(shot, keys);
    fields.insert(fields.end(), values.begin(), values.end());
    return fields;
}

Fields fieldsOf(IAimingTrace& trace, const std::vector<Bstr>& channels)
{
    LONG first = 0;
    LONG count = 0;
    EXPECT_HR(S_OK, trace.get_First(&first));
    EXPECT_HR(S_OK, trace.get_Count(&count));
    // First and count lead, then the points at indices first to first + count - 1.
    Fields fields{first, count};
    for (LONG i = first; i < first + count; ++i) {
        LONG x = 0;
        LONG y = 0;
        EXPECT_HR(S_OK, trace._GetPoint(i, &x, &y));
        fields.insert(fields.end(), {x, y});
    }
    // A trace without samples is stored without its channels: they hold nothing.
    for (const Bstr& name : count > 0 ? channels : std::vector<Bstr>{}) {
        LONG index = 0;
        EXPECT_HR(S_OK, trace.GetUserData(name.get(), &index));
        fields.push_back(index);
    }
    return fields;
}

// Calls one of IAiming's getters through a member pointer, so one helper serves get_Attr and
// get_Trace.
template <typename Part> ComPtr<Part> partOf(IAiming& aiming, HRESULT (IAiming::*get)(Part**))
{
    ComPtr<Part> part;
    EXPECT_HR(S_OK, (aiming.*get)(part.put()));
    return part;
}

void expectSameAiming(IAiming& expected, IAiming& actual, const Keys& keys)
{
    // The collection puts sighting aimings first, whatever order they were made in.
    const std::size_t n = std::find(keys.aimings.begin(), keys.aimings.end(), &expected) - keys.aimings.begin();
    // Fails when expected was not one of the aimings made for this seed.
    ASSERT_LT(n, keys.aimings.size());
    EXPECT_EQ(fieldsOf(*partOf(expected, &IAiming::get_Attr), keys.attributes[n]),
              fieldsOf(*partOf(actual, &IAiming::get_Attr), keys.attributes[n]));
    EXPECT_EQ(fieldsOf(*partOf(expected, &IAiming::get_Trace), keys.channels[n]),
              fieldsOf(*partOf(actual, &IAiming::get_Trace), keys.channels[n]));
    LONG shots[2] = {};
    EXPECT_HR(S_OK, expected.get_ShotCount(&shots[0]));
    EXPECT_HR(S_OK, actual.get_ShotCount(&shots[1]));
    ASSERT_EQ(shots[0], shots[1]);
    // Shots are numbered from 1, and shotKeys is indexed from 0.
    for (LONG s = 1; s <= shots[0]; ++s) {
        ComPtr<IShot> shot[2];
        EXPECT_HR(S_OK, expected.get_Shot(s, shot[0].put()));
        EXPECT_HR(S_OK, actual.get_Shot(s, shot[1].put()));
        const auto& shotKeys = keys.shots[n][static_cast<std::size_t>(s - 1)];
        EXPECT_EQ(fieldsOf(*shot[0], shotKeys), fieldsOf(*shot[1], shotKeys)) << "shot " << s;
    }
}

// Item numbers start at 1, as the callers' loops assume.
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
    // Runs once before the suite, so CoCreateInstance can find the document classes.
    static void SetUpTestSuite() { testsupport::registerDocumentClassesWhereMissing(); }
    static void TearDownTestSuite()
    {
        // Replaces the logger that appends to s_details with one that drops errors, so failures
        // after the suite are not collected.
        platform::setFailureLogger([](const platform::Error&) {});
    }

    static ComPtr<ITalvoDocument> newDocument()
    {
        ComPtr<ITalvoDocument> document;
        EXPECT_HR(S_OK,
                  CoCreateInstance(CLSID_TalvoDocument, nullptr, CLSCTX_ALL, ITalvoDocument::kIid, document.putVoid()));
        return document;
    }

    // Each test writes its files under this folder.
    testsupport::TempFolder m_folder;
};

// Collects the detail of each logged failure; it is cleared before each save, so front() is that
// save's first detail.
std::vector<std::string> s_details;

TEST_F(DocumentRoundTripTest, SaveRefusesWhatLoadWouldAndAllElseLoadsBackEqual)
{
    platform::setFailureLogger([](const platform::Error& error) { s_details.push_back(error.detail); });
    // One event is shared by the document and every aiming it holds.
    const ComPtr<IEventParams> event = testsupport::shippedEvent("AR10");
    int refused = 0;
    int equal = 0;
    // 300 seeds, and both outcomes must occur more than 50 times, so the generator must yield
    // documents of both kinds.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Hostile hostile(seed);
        Keys keys;
        // Called on both the refused and the loaded path, so objects that hold themselves are
        // released before the next seed.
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
        // Makes 0 to 3 aimings; until an aiming yields a first shot, firstShot stays null and the
        // next aiming tries again.
        for (int i = hostile.below(4); i > 0; --i) {
            ComPtr<IAiming> aiming = buildAiming(hostile, event.get(), keys, firstShot.get());
            ASSERT_HR(S_OK, aimings->Add(aiming.get()));
            keys.aimings.push_back(aiming.get());
            if (!firstShot) {
                (void)aiming->get_Shot(1, firstShot.put()); // A later value may hold it.
            }
        }
        // Document values come last, so they may refer to a shot of any aiming.
        putValues(hostile, built.get(), firstShot.get(), event.get(), keys.document, keys);
        const auto path = m_folder.path() / ("practice " + std::to_string(seed) + ".talvo");
        ASSERT_HR(S_OK, built->put_FileName(Bstr(path.string()).get()));
        s_details.clear();
        if (FAILED(built->Save())) {
            ++refused;
            // A refused save must leave nothing at the path.
            EXPECT_FALSE(std::filesystem::exists(path));
            ASSERT_FALSE(s_details.empty());
            EXPECT_NE(std::string::npos, s_details.front().find("cannot be stored")) << s_details.front();
            breakCycles();
            continue;
        }
        // A fresh document, so everything compared below comes from the file.
        auto loaded = newDocument();
        ASSERT_HR(S_OK, loaded->put_FileName(Bstr(path.string()).get()));
        ASSERT_HR(S_OK, loaded->Load());
        Bstr shooter[2];
        EXPECT_HR(S_OK, built->get_ShooterName(shooter[0].put()));
        EXPECT_HR(S_OK, loaded->get_ShooterName(shooter[1].put()));
        EXPECT_EQ(shooter[0].view(), shooter[1].view());
        EXPECT_EQ(valuesOf(*built, keys.document), valuesOf(*loaded, keys.document));
        LONG count[2] = {};
        ComPtr<IAimingCollection> loadedAimings;
        ASSERT_HR(S_OK, loaded->get_Aimings(loadedAimings.put()));
        EXPECT_HR(S_OK, aimings->get_Count(&count[0]));
        EXPECT_HR(S_OK, loadedAimings->get_Count(&count[1]));
        ASSERT_EQ(count[0], count[1]);
        // Compared in collection order, which may differ from build order; expectSameAiming finds
        // the keys by the built aiming's address.
        for (LONG n = 1; n <= count[0]; ++n) {
            expectSameAiming(*aimingAt(*built, n), *aimingAt(*loaded, n), keys);
        }
        breakCycles();
        ++equal;
    }
    EXPECT_GT(refused, 50);
    EXPECT_GT(equal, 50);
}

/// A put of a number that a record stores, and what reads it back (for a put that adds, the count of what it added).
struct StoredNumber {
    const char* name;
    double valid;
    std::function<HRESULT(double)> put;
    std::function<double()> get;
};

// Adapts a typed put and get pair to double; get must succeed, and T is converted both ways with
// static_cast.
template <typename Object, typename T>
StoredNumber stored(const char* name, double valid, Object* object, HRESULT (Object::*put)(T),
                    HRESULT (Object::*get)(T*))
{
    // Captures the object pointer and member pointers by value, so the adapter outlives this call.
    return {name, valid, [=](double value) { return (object->*put)(static_cast<T>(value)); },
            [=] {
                T value{};
                EXPECT_HR(S_OK, (object->*get)(&value));
                return static_cast<double>(value);
            }};
}

// For an adding setter, reads the count of added items, so a refused add shows as an unchanged
// count.
template <typename Object> std::function<double()> counted(Object* object, HRESULT (Object::*get)(LONG*))
{
    return [=] {
        LONG count = 0;
        EXPECT_HR(S_OK, (object->*get)(&count));
        return static_cast<double>(count);
    };
}

TEST_F(DocumentRoundTripTest, SettersOfStoredNumbersRefuseWhatNoRecordHoldsAndKeepTheValue)
{
    // A minimal document that can be saved: one aiming with rate, event, one point and one shot.
    auto document = newDocument();
    ASSERT_HR(S_OK, document->put_Event(testsupport::shippedEvent("AR10").get()));
    ComPtr<IAiming> aiming;
    ASSERT_HR(S_OK, CoCreateInstance(CLSID_Aiming, nullptr, CLSCTX_ALL, IAiming::kIid, aiming.putVoid()));
    auto attributes = partOf(*aiming, &IAiming::get_Attr);
    ASSERT_HR(S_OK, attributes->put_SampleRate(200));
    ASSERT_HR(S_OK, attributes->put_Event(testsupport::shippedEvent("AR10").get()));
    ASSERT_HR(S_OK, partOf(*aiming, &IAiming::get_Trace)->_Add(10, 20));
    ComPtr<IShot> shot;
    ASSERT_HR(S_OK, aiming->AddShot(VARIANT_FALSE, shot.put()));
    ComPtr<IAimingCollection> aimings;
    ASSERT_HR(S_OK, document->get_Aimings(aimings.put()));
    ASSERT_HR(S_OK, aimings->Add(aiming.get()));
    // An event definition with a face and an element of it, all of which an event file stores.
    ComPtr<IEventParams> event;
    ASSERT_HR(S_OK, CoCreateInstance(CLSID_EventParams, nullptr, CLSCTX_ALL, IEventParams::kIid, event.putVoid()));
    ComPtr<ITargetParams> face;
    ComPtr<ITargetElement> element;
    ASSERT_HR(S_OK, event->get_Target(1, face.put()));
    ASSERT_HR(S_OK, face->AddElement(elementPolygon, 1, 2, 3, 4, element.put()));

    // Each valid value is put first, so kept is a value the setter itself stored; for adders, kept
    // is the count after that add.
    const StoredNumber setters[] = {
        stored("StartTime", 45000.25, attributes.get(), &IAimingAttr::put_StartTime, &IAimingAttr::get_StartTime),
        stored("EnterTime", -1.5, attributes.get(), &IAimingAttr::put_EnterTime, &IAimingAttr::get_EnterTime),
        stored("ShotTime", 45000.5, shot.get(), &IShot::put_ShotTime, &IShot::get_ShotTime),
        stored("Caliber", 4.5, event.get(), &IEventParams::put_Caliber, &IEventParams::get_Caliber),
        stored("DisplayCaliber", 5, event.get(), &IEventParams::put_DisplayCaliber, &IEventParams::get_DisplayCaliber),
        stored("Distance", 10, event.get(), &IEventParams::put_Distance, &IEventParams::get_Distance),
        stored("FormWidth", 170, face.get(), &ITargetParams::put_FormWidth, &ITargetParams::get_FormWidth),
        stored("FormHeight", -170, face.get(), &ITargetParams::put_FormHeight, &ITargetParams::get_FormHeight),
        stored("InnerTen", 5, face.get(), &ITargetParams::put_InnerTen, &ITargetParams::get_InnerTen),
        stored("RingThickness", 0.2, face.get(), &ITargetParams::put_RingThickness, &ITargetParams::get_RingThickness),
        stored("Black", 30.5, face.get(), &ITargetParams::put_Black, &ITargetParams::get_Black),
        stored("TextHeight", 2, face.get(), &ITargetParams::put_TextHeight, &ITargetParams::get_TextHeight),
        stored("TraceThickness", 0.5, face.get(), &ITargetParams::put_TraceThickness,
               &ITargetParams::get_TraceThickness),
        {"Ring", 45.5, [&](double value) { return face->put_Ring(3, static_cast<float>(value)); },
         [&] {
             float ring = 0;
             EXPECT_HR(S_OK, face->get_Ring(3, &ring));
             return static_cast<double>(ring);
         }},
        {"AddElement", 0,
         [&](double value) {
             ComPtr<ITargetElement> added;
             // The tested number goes into the second float argument of a rectangle element.
             return face->AddElement(elementRectangle, 0, static_cast<float>(value), 1, 1, added.put());
         },
         counted(face.get(), &ITargetParams::get_ElementCount)},
        stored("Result", 10.9, element.get(), &ITargetElement::put_Result, &ITargetElement::get_Result),
        stored("Left", -3, element.get(), &ITargetElement::put_Left, &ITargetElement::get_Left),
        stored("Top", 3, element.get(), &ITargetElement::put_Top, &ITargetElement::get_Top),
        stored("Width", 6, element.get(), &ITargetElement::put_Width, &ITargetElement::get_Width),
        stored("Height", 7, element.get(), &ITargetElement::put_Height, &ITargetElement::get_Height),
        stored("BorderWidth", 0.3, element.get(), &ITargetElement::put_BorderWidth, &ITargetElement::get_BorderWidth),
        {"AddPoint x", 1, [&](double value) { return element->AddPoint(static_cast<float>(value), 0); },
         counted(element.get(), &ITargetElement::get_PointCount)},
        {"AddPoint y", 1, [&](double value) { return element->AddPoint(0, static_cast<float>(value)); },
         counted(element.get(), &ITargetElement::get_PointCount)},
    };
    // Only the non-finite values are required to be refused.
    constexpr double kUnstorable[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity()};
    for (const StoredNumber& setter : setters) {
        SCOPED_TRACE(setter.name);
        ASSERT_HR(S_OK, setter.put(setter.valid));
        const double kept = setter.get();
        for (const double value : kUnstorable) {
            SCOPED_TRACE(value);
            EXPECT_HR(E_INVALIDARG, setter.put(value));
            // Compared by bits, so a refusal must leave even the sign and payload untouched.
            EXPECT_EQ(bitsOf(kept), bitsOf(setter.get()));
        }
    }

    // The document touched by refused puts must still save and load.
    const auto path = m_folder.path() / "after refusals.talvo";
    ASSERT_HR(S_OK, document->put_FileName(Bstr(path.string()).get()));
    EXPECT_HR(S_OK, document->Save());
    auto loaded = newDocument();
    ASSERT_HR(S_OK, loaded->put_FileName(Bstr(path.string()).get()));
    EXPECT_HR(S_OK, loaded->Load());
    // The standalone event is not part of the document, so it is written to a memory stream,
    // rewound to the start, and read into a new EventParams.
    auto record = platform::com::makeComObject<platform::com::MemoryStream>();
    ASSERT_HR(S_OK, platform::com::writeObject(record.get(), event.get()));
    ComPtr<IEventParams> read;
    ASSERT_HR(S_OK, CoCreateInstance(CLSID_EventParams, nullptr, CLSCTX_ALL, IEventParams::kIid, read.putVoid()));
    ASSERT_HR(S_OK, record->Seek(0, STREAM_SEEK_SET, nullptr));
    EXPECT_HR(S_OK, platform::com::readObject(record.get(), read.get()));
}

} // namespace
} // namespace talvodata
