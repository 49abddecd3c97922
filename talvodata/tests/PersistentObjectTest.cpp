/*
 * Checks the version word that leads each persistent object's record. Saving must write the
 * class's current version, and loading must accept versions 0 to that current one and refuse
 * negative and newer ones. Each case saves an object, patches the first 32-bit word of a copy of
 * the record, and reshapes the copy where version 0 had a different layout. Each copy is then
 * loaded into a freshly created object. The helpers reduce objects of different classes, created
 * in different ways, to IUnknown so one table of cases can hold them all.
 */
#include "talvodata/PersistentObject.h"

#include "talvodata/AimingAttr.h"
#include "talvodata/AimingCollection.h"
#include "talvodata/AimingTrace.h"
#include "talvodata/EventParams.h"
#include "talvodata/Shot.h"
#include "talvodata/TargetElement.h"
#include "talvodata/TargetParams.h"
#include "talvodata/tests/support/AimingBuilder.h"
#include "talvodata/tests/support/Bytes.h"
#include "talvodata/tests/support/Events.h"

#include "platform/testing/Matchers.h"

#include <cstring>
#include <functional>
#include <limits>

using namespace talvodata;
using platform::com::ComPtr;
using talvodata::testsupport::AimingBuilder;
using talvodata::testsupport::Bytes;
using talvodata::testsupport::loadRecord;
using talvodata::testsupport::savedRecord;
using talvodata::testsupport::shippedEvent;
using Record = std::vector<std::uint8_t>;

namespace {

// Goes through the object's own unknown() accessor, so objects of every class in the table end as
// the same pointer type.
template <typename T> ComPtr<IUnknown> unknownOf(const T& object)
{
    return ComPtr<IUnknown>(object->unknown());
}

template <typename T> ComPtr<IUnknown> created()
{
    auto object = T::create();
    // The requires-expression picks the branch at compile time. Creators returning a result with
    // value() are checked with IsOk and give null on failure, after the expectation has recorded
    // it; other creators return the object itself.
    if constexpr (requires { object.value(); }) {
        EXPECT_THAT(object, IsOk());
        return object ? unknownOf(object.value()) : nullptr;
    } else {
        return unknownOf(object);
    }
}

// The attributes are saved with the AR10 event set, so their record carries that event's short
// name, which withoutSubTarget counts when locating the word to remove.
ComPtr<IUnknown> attributesOfAR10()
{
    auto attributes = CAimingAttr::create().value();
    EXPECT_HR(S_OK, attributes->put_Event(shippedEvent("AR10").get()));
    return unknownOf(attributes);
}

// Like the attributes, the collection is saved with the AR10 event set.
ComPtr<IUnknown> collectionOfAR10()
{
    auto collection = CAimingCollection::create().value();
    EXPECT_HR(S_OK, collection->put_Event(shippedEvent("AR10").get()));
    return unknownOf(collection);
}

Record withVersion(Record record, std::int32_t version)
{
    // Writes the version in native byte order over the first four bytes; the loop asserts that
    // every record has at least four.
    std::memcpy(record.data(), &version, sizeof version);
    return record;
}

/// Version 0 of the attributes has no SubTarget: the word after the match flag goes.
Record withoutSubTarget(Record record)
{
    // Offset from the front: 4 bytes of version, the AR10 text as Bytes encodes it, two 8-byte
    // values, two 4-byte values and the 1-byte match flag. The 4 bytes starting there are removed.
    const std::size_t at = 4 + Bytes().bstr(u"AR10").bytes().size() + 2 * 8 + 2 * 4 + 1;
    record.erase(record.begin() + static_cast<std::ptrdiff_t>(at),
                 record.begin() + static_cast<std::ptrdiff_t>(at + 4));
    return record;
}

TEST(PersistentObjectTest, RecordsOfEveryVersionUpToTheirOwnLoadOthersFail)
{
    struct Case {
        const char* name;
        std::function<ComPtr<IUnknown>()> saved;
        std::function<ComPtr<IUnknown>()> fresh;
        std::int32_t current;
        std::function<Record(Record)> asVersionZero;
    };
    // Passes the record on unchanged apart from the version word already written into it.
    const auto same = [](Record record) { return record; };
    // saved builds the object whose record is taken, fresh builds an empty object of the same
    // class to load into, and current is the version that class is expected to write.
    const std::vector<Case> cases = {
        {"Aiming", [] { return unknownOf(AimingBuilder().samples(20).shot().build()); }, created<CAiming>, 2, same},
        {"AimingAttr", attributesOfAR10, created<CAimingAttr>, 3, withoutSubTarget},
        {"AimingCollection", collectionOfAR10, created<CAimingCollection>, 2, same},
        {"AimingTrace", created<CAimingTrace>, created<CAimingTrace>, 4, same},
        // Versions 0 of these stored nothing after the version word.
        {"Shot", created<CShot>, created<CShot>, 3, same},
        {"EventParams", [] { return ComPtr<IUnknown>(shippedEvent("AR10")); }, created<CEventParams>, 4, same},
        {"TargetParams", created<CTargetParams>, created<CTargetParams>, 1, same},
        {"TargetElement", created<CTargetElement>, created<CTargetElement>, 5, same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Record record = savedRecord(c.saved().get());
        // Guards the memcpy below, which reads the first four bytes.
        ASSERT_GE(record.size(), 4U);
        std::int32_t written = 0;
        std::memcpy(&written, record.data(), sizeof written);
        EXPECT_EQ(c.current, written);
        // The six loads probe both ends of the int32 range, -1, version 0 in its older layout, the
        // record as written, and one above current. Only version 0 and the current one are
        // expected to load.
        const std::pair<Record, HRESULT> loads[] = {
            {withVersion(record, std::numeric_limits<std::int32_t>::min()), E_FAIL},
            {withVersion(record, -1), E_FAIL},
            {c.asVersionZero(withVersion(record, 0)), S_OK},
            {record, S_OK},
            {withVersion(record, c.current + 1), E_FAIL},
            {withVersion(record, std::numeric_limits<std::int32_t>::max()), E_FAIL},
        };
        for (const auto& [bytes, expected] : loads) {
            std::int32_t version = 0;
            std::memcpy(&version, bytes.data(), sizeof version);
            // Traces the version actually in the bytes, so a failure names it.
            SCOPED_TRACE(version);
            // A fresh object for every load, so no state left by an earlier load can change the
            // result.
            EXPECT_HR(expected, loadRecord(c.fresh().get(), bytes));
        }
    }
}

} // namespace
