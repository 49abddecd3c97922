/*
 * Keeps an ordered list of shots that belong to one event and derives totals, averages, series and
 * match or sighting subsets from it. Add is the only way a shot gets in. It refuses a shot whose
 * aiming names another event, ignores a shot already held, and takes on the first shot's event
 * when the collection has none yet. Series, subsets and range collections are new collections
 * built with the same event and filled through Add, so the same rules apply to them. Public
 * methods take the lock, and the private helpers expect it to be held already.
 */
#include "talvodata/ShotCollection.h"

#include "platform/com/ObjectIdentity.h"
#include "platform/com/Property.h"
#include "talvodata/ObjectEnum.h"
#include "talvodata/RangeCollection.h"

#include <algorithm>
#include <cstdint>

namespace talvodata {

using platform::com::ComPtr;
using platform::com::copyItem;
using platform::com::isSameObject;

namespace {

// Used when there is no event, or when the event's MaxShotsPerSerie is below 1.
constexpr LONG kDefaultSerieLength = 10;

/// The event of the shot's aiming, or null when its attributes have none.
HRESULT eventOf(IShot& shot, ComPtr<IEventParams>& event)
{
    ComPtr<IAimingAttr> attributes;
    RETURN_IF_FAILED(shot.get_Attr(attributes.put()));
    // A failing get_Event is not passed on: the shot is treated as having no event, and the caller
    // decides what that means.
    if (!attributes || FAILED(attributes->get_Event(event.put()))) {
        event.reset();
    }
    return S_OK;
}

// Reports the aiming's Match flag. A shot with no attributes gives E_FAIL, so subset fails on it
// instead of placing it on either side.
HRESULT isMatchShot(IShot& shot, bool& match)
{
    ComPtr<IAimingAttr> attributes;
    RETURN_IF_FAILED(shot.get_Attr(attributes.put()));
    if (!attributes) {
        return E_FAIL;
    }
    VARIANT_BOOL value = VARIANT_FALSE;
    RETURN_IF_FAILED(attributes->get_Match(&value));
    match = value == VARIANT_TRUE;
    return S_OK;
}

} // namespace

ComPtr<CShotCollection> CShotCollection::create()
{
    return platform::com::makeComObject<CShotCollection>();
}

void CShotCollection::setEvent(ComPtr<IEventParams> event)
{
    auto guard = lock();
    m_event = std::move(event);
}

// Returns an empty collection bound to this one's event, so every Add into it is checked against
// that event.
ComPtr<CShotCollection> CShotCollection::sameEventCollection() const
{
    auto collection = create();
    collection->setEvent(m_event);
    return collection;
}

HRESULT CShotCollection::get_Item(LONG nShot, IShot** pVal)
{
    auto guard = lock();
    return copyItem(m_shots, nShot, pVal);
}

HRESULT CShotCollection::get_Count(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = static_cast<LONG>(m_shots.size());
    return S_OK;
}

// Adds up get_Result over every shot. The first failing shot stops the loop and its error is
// returned. The caller holds the lock.
HRESULT CShotCollection::result(float& sum) const
{
    sum = 0;
    for (const ComPtr<IShot>& shot : m_shots) {
        float score = 0;
        RETURN_IF_FAILED(shot->get_Result(&score));
        sum += score;
    }
    return S_OK;
}

HRESULT CShotCollection::get_Result(float* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    float sum = 0;
    const HRESULT hr = result(sum);
    *pVal = SUCCEEDED(hr) ? sum : 0.0f;
    return hr;
}

HRESULT CShotCollection::get_AverageResult(float* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    // An empty collection averages 0 with S_OK, and there is no division by zero.
    if (m_shots.empty()) {
        return S_OK;
    }
    float sum = 0;
    RETURN_IF_FAILED(result(sum));
    *pVal = sum / static_cast<float>(m_shots.size());
    return S_OK;
}

// For example, an event with MaxShotsPerSerie 0, or no event at all, gives 10.
HRESULT CShotCollection::serieLength(LONG& length) const
{
    length = kDefaultSerieLength;
    if (m_event) {
        LONG perSerie = 0;
        RETURN_IF_FAILED(m_event->get_MaxShotsPerSerie(&perSerie));
        if (perSerie >= 1) {
            length = perSerie;
        }
    }
    return S_OK;
}

HRESULT CShotCollection::get_SerieCount(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = 0;
    LONG length = 0;
    RETURN_IF_FAILED(serieLength(length));
    const auto count = static_cast<LONG>(m_shots.size());
    *pVal = count / length + (count % length != 0 ? 1 : 0);
    return S_OK;
}

HRESULT CShotCollection::get_Serie(LONG nSerie, IShotCollection** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    // Series are numbered from 1.
    if (nSerie < 1) {
        return E_FAIL;
    }
    LONG length = 0;
    RETURN_IF_FAILED(serieLength(length));
    // The bounds are computed in 64 bits so that nSerie * length cannot overflow LONG. With 25
    // shots and a length of 10, series 3 spans 20 to 25. Series 4 clamps to 25 to 25 and returns
    // an empty collection with S_OK.
    const auto count = static_cast<std::int64_t>(m_shots.size());
    const std::int64_t begin = std::min(count, (std::int64_t{nSerie} - 1) * length);
    const std::int64_t end = std::min(count, std::int64_t{nSerie} * length);
    auto serie = sameEventCollection();
    for (std::int64_t i = begin; i < end; ++i) {
        if (FAILED(serie->Add(m_shots[static_cast<std::size_t>(i)].get()))) {
            return E_FAIL;
        }
    }
    return serie.copyTo(pVal);
}

HRESULT CShotCollection::Add(IShot* Shot)
{
    auto guard = lock();
    if (!Shot) {
        return E_INVALIDARG;
    }
    ComPtr<IEventParams> event;
    RETURN_IF_FAILED(eventOf(*Shot, event));
    // A shot from another event is refused. While the collection has no event, any shot passes.
    if (m_event && !isSameObject(m_event.get(), event.get())) {
        return E_INVALIDARG;
    }
    // Adding the same shot again keeps a single entry and still succeeds.
    if (m_held.contains(Shot)) {
        return S_OK;
    }
    m_shots.emplace_back(Shot);
    m_held.add(Shot);
    // In a collection made without an event, the first accepted shot decides the event for all
    // later Adds.
    if (!m_event) {
        m_event = std::move(event);
    }
    return S_OK;
}

// Copies, in order, each shot whose Match flag equals match. One shot without attributes fails the
// whole call.
HRESULT CShotCollection::subset(bool match, IShotCollection** pVal) const
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    auto selected = sameEventCollection();
    for (const ComPtr<IShot>& shot : m_shots) {
        bool isMatch = false;
        RETURN_IF_FAILED(isMatchShot(*shot, isMatch));
        if (isMatch == match) {
            RETURN_IF_FAILED(selected->Add(shot.get()));
        }
    }
    return selected.copyTo(pVal);
}

HRESULT CShotCollection::get_Sighting(IShotCollection** pVal)
{
    auto guard = lock();
    return subset(/*match=*/false, pVal);
}

HRESULT CShotCollection::get_Match(IShotCollection** pVal)
{
    auto guard = lock();
    return subset(/*match=*/true, pVal);
}

// Builds a range collection over the same event from each shot that is not missed, passing the
// window to IShot::Range. Any failure on a shot or on Add becomes E_FAIL, and nothing partial is
// returned.
HRESULT CShotCollection::Range(float firstSeconds, float lastSeconds, IRangeCollection** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    auto ranges = CRangeCollection::create();
    ranges->setEvent(m_event);
    for (const ComPtr<IShot>& shot : m_shots) {
        VARIANT_BOOL missed = VARIANT_FALSE;
        RETURN_IF_FAILED(shot->get_Missed(&missed));
        if (missed == VARIANT_TRUE) {
            continue;
        }
        ComPtr<IRange> range;
        if (FAILED(shot->Range(firstSeconds, lastSeconds, range.put())) || FAILED(ranges->Add(range.get()))) {
            return E_FAIL;
        }
    }
    return ranges.copyTo(pVal);
}

HRESULT CShotCollection::get_Event(IEventParams** pVal)
{
    auto guard = lock();
    return m_event.copyTo(pVal);
}

HRESULT CShotCollection::get__NewEnum(IUnknown** pVal)
{
    auto guard = lock();
    return enumerateObjects(m_shots, pVal);
}

} // namespace talvodata
