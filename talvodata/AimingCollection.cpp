/*
 * Keeps an ordered list of aimings that all share one event, with sighting aimings (Match false)
 * ahead of match aimings, and saves it as a record of the event's short name followed by each
 * aiming object. Add enforces the shared event and the ordering, and it ignores an aiming already
 * recorded in m_held. Sighting and match sub-collections, the flat shot collection and the
 * enumerator are built anew from the list on each call. FindAiming caches shot owners in
 * m_shotOwners and confirms a cached entry before rebuilding the whole map. Save and load report
 * each aiming through the progress connection point, and a load whose event is not installed
 * leaves a message for get_ReadErrorMsg.
 */
#include "talvodata/AimingCollection.h"

#include "platform/com/ObjectIdentity.h"
#include "platform/com/StreamForms.h"
#include "talvodata/Aiming.h"
#include "talvodata/ProgressRelay.h"
#include "talvodata/ShotCollection.h"

#include "interfaces/talvodata/DispIds.h"
#include "platform/com/ClassTable.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/Property.h"
#include "platform/time/OleDate.h"

namespace talvodata {

using platform::com::Bstr;
using platform::com::bytesLeft;
using platform::com::ComPtr;
using platform::com::copyItem;
using platform::com::copyRequired;
using platform::com::identityOf;
using platform::com::isSameObject;
using platform::com::Notify;
using platform::com::readBstr;
using platform::com::readInt32;
using platform::com::readObject;
using platform::com::Variant;
using platform::com::writeBstr;
using platform::com::writeInt32;
using platform::com::writeObject;

namespace {

/// A sighting aiming is one whose attributes say Match false; unreadable attributes count as a match, the default.
bool isMatchAiming(IAiming& aiming)
{
    ComPtr<IAimingAttr> attributes;
    VARIANT_BOOL match = VARIANT_TRUE;
    if (SUCCEEDED(aiming.get_Attr(attributes.put())) && attributes) {
        (void)attributes->get_Match(&match); // On failure the default stays.
    }
    return match != VARIANT_FALSE;
}

ComPtr<IEventParams> eventOf(IAiming& aiming)
{
    ComPtr<IAimingAttr> attributes;
    ComPtr<IEventParams> event;
    // Gives a null event when the aiming has no attributes or its event cannot be read; on a
    // failed read, reset drops anything the call left behind.
    if (SUCCEEDED(aiming.get_Attr(attributes.put())) && attributes && FAILED(attributes->get_Event(event.put()))) {
        event.reset();
    }
    return event;
}

} // namespace

CAimingCollection::CAimingCollection(ComPtr<IEventManager> events)
    : m_events(std::move(events)),
      m_progress(platform::com::makeComObject<platform::com::ConnectionPoint>(this, _IAimingCollectionEvents::kIid))
{
}

CAimingCollection::~CAimingCollection()
{
    m_progress->detachContainer();
}

platform::Result<ComPtr<CAimingCollection>> CAimingCollection::create()
{
    ComPtr<IEventManager> events;
    const HRESULT hr = CoCreateInstance(CLSID_EventManager, nullptr, CLSCTX_ALL, IEventManager::kIid, events.putVoid());
    if (FAILED(hr)) {
        return platform::Error{hr, "the event manager cannot be made"};
    }
    return platform::com::makeComObject<CAimingCollection>(std::move(events));
}

const CLSID& CAimingCollection::persistentClassId() const
{
    return CLSID_AimingCollection;
}

HRESULT CAimingCollection::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    if (!point) {
        return E_POINTER;
    }
    *point = nullptr;
    // Only the collection's event interface has a connection point; for any other interface the
    // output stays null.
    if (riid != _IAimingCollectionEvents::kIid) {
        return CONNECT_E_NOCONNECTION;
    }
    return ComPtr<IConnectionPoint>(m_progress).copyTo(point);
}

HRESULT CAimingCollection::get_Item(LONG nIndex, IAiming** pVal)
{
    auto guard = lock();
    return copyItem(m_aimings, nIndex, pVal);
}

HRESULT CAimingCollection::get_Count(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = static_cast<LONG>(m_aimings.size());
    return S_OK;
}

HRESULT CAimingCollection::get_Event(IEventParams** pVal)
{
    auto guard = lock();
    return copyRequired(m_event, pVal);
}

HRESULT CAimingCollection::put_Event(IEventParams* newVal)
{
    return putChecked(m_event, ComPtr<IEventParams>(newVal), newVal != nullptr, Notify::Always, markDirty());
}

// Builds a new shot collection on each call, walking the aimings in list order and each aiming's
// shots from index 1. Any failed call aborts, and the partly built collection is released.
HRESULT CAimingCollection::get_Shots(VARIANT_BOOL IncludeHidden, IShotCollection** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    ComPtr<CShotCollection> shots = CShotCollection::create();
    shots->setEvent(m_event);
    for (const ComPtr<IAiming>& aiming : m_aimings) {
        LONG count = 0;
        RETURN_IF_FAILED(aiming->get_ShotCount(&count));
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IShot> shot;
            RETURN_IF_FAILED(aiming->get_Shot(i, shot.put()));
            VARIANT_BOOL hidden = VARIANT_FALSE;
            RETURN_IF_FAILED(shot->get_Hidden(&hidden));
            // A shot is left out only when IncludeHidden is zero and the shot reports exactly
            // VARIANT_TRUE.
            if (IncludeHidden == 0 && hidden == VARIANT_TRUE) {
                continue;
            }
            RETURN_IF_FAILED(shots->Add(shot.get()));
        }
    }
    *pVal = shots.detach();
    return S_OK;
}

HRESULT CAimingCollection::Add(IAiming* Aiming)
{
    auto guard = lock();
    if (!Aiming) {
        return E_INVALIDARG;
    }
    ComPtr<IEventParams> event = eventOf(*Aiming);
    // An aiming whose event is a different object from the collection's event is refused.
    // isSameObject compares identities, so two interface pointers to one event count as the same.
    if (m_event && !isSameObject(m_event.get(), event.get())) {
        return E_INVALIDARG;
    }
    // Adding an aiming that is already held changes nothing and still succeeds.
    if (m_held.contains(Aiming)) {
        return S_OK;
    }
    // A match aiming goes to the end. A sighting aiming goes after the leading sighting aimings:
    // with S1 S2 M1, a new S3 is inserted before M1, giving S1 S2 S3 M1.
    auto position = m_aimings.end();
    if (!isMatchAiming(*Aiming)) {
        // Behind the leading sighting aimings, ahead of every match aiming.
        position = m_aimings.begin();
        while (position != m_aimings.end() && !isMatchAiming(**position)) {
            ++position;
        }
    }
    m_aimings.insert(position, ComPtr<IAiming>(Aiming));
    m_held.add(Aiming);
    // The first aiming added to a collection without an event gives the collection its event.
    if (!m_event) {
        m_event = std::move(event);
    }
    setDirty();
    return S_OK;
}

// Called with the lock already held by get_Sighting or get_Match. The event is set before the
// aimings are added, so Add checks each aiming against it. The order is kept because the source
// list already follows Add's sighting-first rule.
HRESULT CAimingCollection::subCollection(bool match, IAimingCollection** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    auto created = create();
    if (!created) {
        return toHresult(created);
    }
    ComPtr<CAimingCollection> result = std::move(created).value();
    if (m_event) {
        RETURN_IF_FAILED(result->put_Event(m_event.get()));
    }
    for (const ComPtr<IAiming>& aiming : m_aimings) {
        if (isMatchAiming(*aiming) == match) {
            RETURN_IF_FAILED(result->Add(aiming.get()));
        }
    }
    *pVal = result.detach();
    return S_OK;
}

HRESULT CAimingCollection::get_Sighting(IAimingCollection** pVal)
{
    auto guard = lock();
    return subCollection(/*match=*/false, pVal);
}

HRESULT CAimingCollection::get_Match(IAimingCollection** pVal)
{
    auto guard = lock();
    return subCollection(/*match=*/true, pVal);
}

HRESULT CAimingCollection::FindAiming(IShot* Shot, IAiming** pVal)
{
    auto guard = lock();
    if (!Shot || !pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    // Shots are keyed by COM identity, so any interface pointer to the same shot finds the same
    // entry.
    IUnknown* const identity = identityOf(Shot);
    // An entry may be stale (shots come and go inside the aimings): it counts only once its aiming confirms it.
    if (const auto known = m_shotOwners.find(identity); known != m_shotOwners.end()) {
        bool holds = false;
        RETURN_IF_FAILED(holdsShot(*known->second, identity, holds));
        if (holds) {
            return ComPtr<IAiming>(known->second).copyTo(pVal);
        }
    }
    // Reached on a cache miss or a stale entry. The map is rebuilt from every aiming; a shot no
    // aiming holds ends with S_OK and a null result.
    RETURN_IF_FAILED(mapShotOwners());
    const auto found = m_shotOwners.find(identity);
    return found == m_shotOwners.end() ? S_OK : ComPtr<IAiming>(found->second).copyTo(pVal);
}

// Scans the aiming's shots from index 1 and stops at the first whose identity matches.
HRESULT CAimingCollection::holdsShot(IAiming& aiming, IUnknown* identity, bool& holds)
{
    holds = false;
    LONG count = 0;
    RETURN_IF_FAILED(aiming.get_ShotCount(&count));
    for (LONG i = 1; i <= count && !holds; ++i) {
        ComPtr<IShot> shot;
        RETURN_IF_FAILED(aiming.get_Shot(i, shot.put()));
        holds = identityOf(shot.get()) == identity;
    }
    return S_OK;
}

HRESULT CAimingCollection::mapShotOwners()
{
    m_shotOwners.clear();
    for (const ComPtr<IAiming>& aiming : m_aimings) {
        LONG count = 0;
        RETURN_IF_FAILED(aiming->get_ShotCount(&count));
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IShot> shot;
            RETURN_IF_FAILED(aiming->get_Shot(i, shot.put()));
            m_shotOwners.emplace(identityOf(shot.get()), aiming.get()); // The first aiming holding it wins.
        }
    }
    return S_OK;
}

// Makes a one-shot aiming for a miss. It has a read-only trace, a sample rate of 200, the
// collection's event and the given match flag. Its single shot and its enter time are stamped with
// the same local time, and the aiming is then added to this collection.
HRESULT CAimingCollection::AddMissed(VARIANT_BOOL Match, IAiming** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    // The new aiming takes the collection's event, so without one nothing can be made.
    if (!m_event) {
        return E_UNEXPECTED;
    }
    auto created = CAiming::create();
    if (!created) {
        return toHresult(created);
    }
    ComPtr<IAiming> aiming = std::move(created).value();
    ComPtr<IAimingTrace> trace;
    ComPtr<IAimingAttr> attributes;
    RETURN_IF_FAILED(aiming->get_Trace(trace.put()));
    RETURN_IF_FAILED(trace->put_ReadOnly(VARIANT_TRUE));
    RETURN_IF_FAILED(aiming->get_Attr(attributes.put()));
    // A new aiming's rate is still zero, which put_SampleRate's one-setting rule needs. The event
    // is set before Add so Add's event check passes.
    RETURN_IF_FAILED(attributes->put_SampleRate(200));
    RETURN_IF_FAILED(attributes->put_Event(m_event.get()));
    RETURN_IF_FAILED(attributes->put_Match(Match));
    ComPtr<IShot> shot;
    RETURN_IF_FAILED(aiming->AddShot(VARIANT_TRUE, shot.put()));
    const DATE now = platform::time::nowLocal();
    RETURN_IF_FAILED(shot->put_ShotTime(now));
    RETURN_IF_FAILED(attributes->put_EnterTime(now));
    RETURN_IF_FAILED(Add(aiming.get()));
    *pVal = aiming.detach();
    return S_OK;
}

HRESULT CAimingCollection::get__NewEnum(IUnknown** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    // The enumerator gets a snapshot, so later changes to the collection do not show in an
    // enumeration already handed out.
    std::vector<Variant> aimings;
    aimings.reserve(m_aimings.size());
    for (const ComPtr<IAiming>& aiming : m_aimings) {
        aimings.push_back(Variant::fromDispatch(aiming.get()));
    }
    return platform::com::makeComObject<platform::com::EnumVariant>(std::move(aimings)).copyTo(pVal);
}

HRESULT CAimingCollection::get_ReadErrorMsg(BSTR* pVal)
{
    auto guard = lock();
    return m_readErrorMsg.copyTo(pVal);
}

HRESULT CAimingCollection::saveRecord(IStream* stream)
{
    // Without an event the record could not be read back as a practice: nothing is written.
    if (!m_event) {
        return E_UNEXPECTED;
    }
    Bstr shortName;
    RETURN_IF_FAILED(m_event->get_ShortName(shortName.put()));
    // The layout is the version, the count, the event's short name, and then each aiming written
    // as an object.
    const auto count = static_cast<LONG>(m_aimings.size());
    RETURN_IF_FAILED(writeInt32(stream, kRecordVersion));
    RETURN_IF_FAILED(writeInt32(stream, count));
    RETURN_IF_FAILED(writeBstr(stream, shortName.get()));
    for (LONG i = 0; i < count; ++i) {
        // Progress runs 1-based against the total before each aiming is written, for example 1 of
        // 3, 2 of 3 and 3 of 3.
        fireProgress(*m_progress, i + 1, count);
        RETURN_IF_FAILED(writeObject(stream, m_aimings[static_cast<std::size_t>(i)].get()));
    }
    return S_OK;
}

HRESULT CAimingCollection::loadRecord(IStream* stream)
{
    // All state, including the read error message, is cleared first. A failure after this point
    // leaves the aimings read so far and, once found, the event.
    m_aimings.clear();
    m_held.clear();
    m_shotOwners.clear();
    m_event.reset();
    m_readErrorMsg = Bstr();
    std::int32_t version = 0;
    std::int32_t count = 0;
    RETURN_IF_FAILED(readRecordVersion(stream, kRecordVersion, version));
    RETURN_IF_FAILED(readInt32(stream, count));
    Bstr shortName;
    RETURN_IF_FAILED(readBstr(stream, shortName));
    ComPtr<IEventParams> event;
    if (m_events->FindByShortName(shortName.get(), event.put()) != S_OK || !event) {
        m_readErrorMsg = Bstr(u"Missing shooting event " + std::u16string(shortName.view()) +
                              u". Please install it and restart the program.");
        return E_FAIL;
    }
    m_event = std::move(event);
    // Version 1 has one more 32-bit word after the short name; it is read and dropped.
    if (version == 1) {
        std::int32_t ignored = 0;
        RETURN_IF_FAILED(readInt32(stream, ignored));
    }
    std::uint64_t left = 0;
    constexpr std::uint64_t kSmallestAiming = 16 + 4; // A class identifier and a version.
    RETURN_IF_FAILED(bytesLeft(stream, left));
    // Each aiming takes at least 20 bytes, so a negative count or one that cannot fit in the bytes
    // left fails before any aiming is made. For example, a count of 3 with 50 bytes left needs 60
    // and fails.
    if (count < 0 || static_cast<std::uint64_t>(count) * kSmallestAiming > left) {
        return E_FAIL;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        fireProgress(*m_progress, i + 1, count);
        auto created = CAiming::create();
        if (!created) {
            return toHresult(created);
        }
        ComPtr<IAiming> aiming = std::move(created).value();
        // Add applies the ordering and the event check again, so an aiming read with a different
        // event fails the load.
        if (FAILED(readObject(stream, aiming.get())) || FAILED(Add(aiming.get()))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

} // namespace talvodata
