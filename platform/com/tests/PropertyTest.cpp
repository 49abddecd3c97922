/*
 * Tests the property helpers: the notify policies of storeProperty, inclusive ranges with NaN
 * outside them, VARIANT_BOOL conversion, required objects and one-based items. Holder exposes the
 * protected put and get wrappers of ComObject so puts can be checked for when they tell their
 * owner and when they refuse. Most tests run a table of cases, each under a trace naming its
 * inputs.
 */
#include "platform/com/Property.h"
#include "platform/com/ComObject.h"

#include "platform/testing/Matchers.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace platform::com;

namespace {

// A minimal interface for the tests; the protected destructor keeps callers from deleting through
// it.
struct IHolder : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = makeGuid("6A1B2C3D-0000-4000-8000-0000000000A1");

protected:
    ~IHolder() = default;
};

// Makes ComObject's protected property helpers public so the tests can call them directly.
class Holder final : public ComObject<IHolder> {
public:
    using ComObject::getFlag;
    using ComObject::getProperty;
    using ComObject::putChecked;
    using ComObject::putProperty;

private:
    ~Holder() override = default;
};

// A VARIANT_BOOL stored straight into a flag would make any non-zero value true.
template <typename H>
concept StoresRawFlag = requires(H& holder, bool& flag, VARIANT_BOOL value)
{
    holder.putProperty(flag, value);
};
// Proves putProperty rejects a bool field paired with a raw VARIANT_BOOL, so a flag put must go
// through fromVariantBool.
static_assert(!StoresRawFlag<Holder>);

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(PropertyTest, StoreTellsTheOwnerAsThePolicySays)
{
    struct Case {
        Notify when;
        float stored;
        float put;
        bool told;
    };
    // NaN never equals itself, so OnChange tells for NaN onto NaN, while 0 and -0 compare equal
    // and count as no change.
    const Case cases[] = {
        {Notify::Never, 1.0F, 2.0F, false},   {Notify::Never, 1.0F, 1.0F, false},
        {Notify::Always, 1.0F, 2.0F, true},   {Notify::Always, 1.0F, 1.0F, true},
        {Notify::OnChange, 1.0F, 2.0F, true}, {Notify::OnChange, 1.0F, 1.0F, false},
        {Notify::OnChange, kNaN, kNaN, true}, {Notify::OnChange, 0.0F, -0.0F, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.when) << ": " << c.stored << " -> " << c.put);
        float field = c.stored;
        EXPECT_EQ(c.told, storeProperty(field, c.put, c.when));
        // The field takes the put value whether or not the owner is told.
        EXPECT_TRUE(field == c.put || (std::isnan(field) && std::isnan(c.put)));
    }
}

TEST(PropertyTest, RangeHoldsBothBoundsAndNoNaN)
{
    struct Case {
        float value;
        bool inside;
    };
    // Both bounds are inside, values just past them are outside, and NaN fails both comparisons.
    const Case cases[] = {{2.0F, true}, {1000.0F, true}, {1.99F, false}, {1000.5F, false}, {kNaN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.inside, inRange(c.value, 2.0F, 1000.0F));
    }
}

TEST(PropertyTest, OnlyVariantTrueIsTrue)
{
    EXPECT_TRUE(fromVariantBool(VARIANT_TRUE));
    EXPECT_FALSE(fromVariantBool(VARIANT_FALSE));
    // 1 is non-zero but is not VARIANT_TRUE, so it reads as false.
    EXPECT_FALSE(fromVariantBool(1));
}

TEST(PropertyTest, PutsTellOnlyAfterStoringAndRefuseWithoutStoring)
{
    auto holder = makeComObject<Holder>();
    LONG field = 5;
    LONG seen = 0;
    int told = 0;
    const auto tell = [&] {
        seen = field;
        ++told;
    };
    // An equal value does not tell; the change to 7 tells once, and `seen` being 7 shows the tell
    // runs after the store.
    EXPECT_HR(S_OK, holder->putProperty(field, 5, Notify::OnChange, tell));
    EXPECT_HR(S_OK, holder->putProperty(field, 7, Notify::OnChange, tell));
    EXPECT_EQ(1, told);
    EXPECT_EQ(7, seen);

    // A false check refuses with E_INVALIDARG and does not tell, even under Notify::Always.
    EXPECT_HR(E_INVALIDARG, holder->putChecked(field, 11, inRange(11, 0, 10), Notify::Always, tell));
    EXPECT_EQ(1, told);
    EXPECT_HR(S_OK, holder->putChecked(field, 10, inRange(10, 0, 10)));
    LONG read = 0;
    EXPECT_HR(S_OK, holder->getProperty(field, &read));
    EXPECT_EQ(10, read);
    EXPECT_HR(E_POINTER, holder->getProperty(field, static_cast<LONG*>(nullptr)));
    EXPECT_HR(E_POINTER, holder->getFlag(true, nullptr));
}

TEST(PropertyTest, RequiredObjectIsUnexpectedUntilSet)
{
    const auto stale = makeComObject<Holder>();
    ComPtr<IHolder> field;
    // The stale pointer shows that a failed copy clears the caller's out-pointer.
    IHolder* out = stale.get(); // A failure must not leave the caller's old pointer behind.
    EXPECT_HR(E_POINTER, copyRequired(field, static_cast<IHolder**>(nullptr)));
    EXPECT_HR(E_UNEXPECTED, copyRequired(field, &out));
    EXPECT_EQ(nullptr, out);

    field = makeComObject<Holder>();
    EXPECT_HR(S_OK, copyRequired(field, &out));
    EXPECT_EQ(field.get(), out);
    out->Release();
}

TEST(PropertyTest, ItemsCountFromOneAndRefuseAHeldOutPointer)
{
    const std::vector<ComPtr<IHolder>> items = {makeComObject<Holder>(), makeComObject<Holder>()};
    struct Case {
        LONG index;
        HRESULT expected;
    };
    // LONG's extremes show the bound test runs before index - 1 is formed, so neither end wraps.
    for (const Case c :
         {Case{std::numeric_limits<LONG>::min(), E_INVALIDARG}, Case{-1, E_INVALIDARG}, Case{0, E_INVALIDARG},
          Case{1, S_OK}, Case{2, S_OK}, Case{3, E_INVALIDARG}, Case{std::numeric_limits<LONG>::max(), E_INVALIDARG}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.expected == S_OK, isOneBasedIndex(c.index, items.size()));
        IHolder* out = nullptr;
        EXPECT_HR(c.expected, copyItem(items, c.index, &out));
        // index - 1 is evaluated only for the cases expected to succeed.
        EXPECT_EQ(c.expected == S_OK ? items[static_cast<std::size_t>(c.index - 1)].get() : nullptr, out);
        if (out) {
            out->Release();
        }
    }
    EXPECT_FALSE(isOneBasedIndex(1, 0));
    IHolder* held = items[0].get();
    // A held pointer is refused and left as it was, since overwriting it would leak its reference.
    EXPECT_HR(E_POINTER, copyItem(items, 1, &held));
    EXPECT_EQ(items[0].get(), held);
    EXPECT_HR(E_POINTER, copyItem(items, 1, static_cast<IHolder**>(nullptr)));
}

} // namespace
