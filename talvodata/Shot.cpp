/*
 * A shot of an aiming holds the aiming's attributes, its trace and the shot's trace index. Its
 * breach is the real one when the attributes ask for it and one is held, otherwise the one a range
 * attached at that index extrapolates; the shot's offsets are then added. Score and area queries
 * hand that breach to the aiming's event on its sub-target. Range hands out windows of the trace
 * and keeps the two most asked ones for a read-only trace. setUp must come first: until it has
 * run, breach and range calls fail with E_UNEXPECTED.
 */
#include "talvodata/Shot.h"

#include "platform/com/Property.h"
#include "platform/com/StreamForms.h"

#include "talvodata/Range.h"

#include "interfaces/talvodata/IEventParams.h"

#include <cmath>

namespace talvodata {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::copyFlag;
using platform::com::copyProperty;
using platform::com::fromVariantBool;
using platform::com::Notify;
using platform::com::readDouble;
using platform::com::readFlag;
using platform::com::readInt32;
using platform::com::Variant;
using platform::com::writeDouble;
using platform::com::writeFlag;
using platform::com::writeInt32;

namespace {

// Built once on first use: the key under which m_values keeps the phase.
const Bstr& phaseKey()
{
    static const Bstr key("_microphone_phase");
    return key;
}

} // namespace

ComPtr<CShot> CShot::create()
{
    return platform::com::makeComObject<CShot>();
}

void CShot::setUp(ComPtr<IAimingAttr> attributes, ComPtr<IAimingTrace> trace, LONG traceIndex, bool missed)
{
    auto guard = lock();
    m_attributes = std::move(attributes);
    m_trace = std::move(trace);
    m_traceIndex = traceIndex;
    m_missed = missed;
}

HRESULT CShot::setMicrophonePhase(double phase)
{
    auto guard = lock();
    bool changed = false;
    // A NaN phase is stored as an empty value, which microphonePhase reads back as kNoPhase; the
    // shot turns dirty only when the stored value changed.
    RETURN_IF_FAILED(m_values.put(phaseKey().get(),
                                  std::isnan(phase) ? Variant().get() : Variant::fromDouble(phase).get(), changed));
    if (changed) {
        setDirty();
    }
    return S_OK;
}

const CLSID& CShot::persistentClassId() const
{
    return CLSID_Shot;
}

double CShot::microphonePhase() const
{
    Variant value;
    // A missing key and a value that is not a double both give kNoPhase.
    if (FAILED(m_values.get(phaseKey().get(), value.put())) || value.type() != VT_R8) {
        return kNoPhase;
    }
    // Any stored double, also one far outside a sample period: the range keeps the breach it gives finite.
    return value.get().dblVal;
}

HRESULT CShot::get_microphonePhase(double* pVal)
{
    auto guard = lock();
    return copyProperty(microphonePhase(), pVal);
}

// Runs under the caller's lock. A missed shot has breach (0, 0) with no offsets added; without
// attributes the call fails with x and y left at 0.
HRESULT CShot::breach(float& x, float& y)
{
    x = 0;
    y = 0;
    if (m_missed) {
        return S_OK;
    }
    if (!m_attributes) {
        return E_UNEXPECTED;
    }
    VARIANT_BOOL useReal = VARIANT_FALSE;
    RETURN_IF_FAILED(m_attributes->get_UseRealBreaches(&useReal));
    // The real breach is used only when the attributes ask for it and hasRealBreach holds;
    // otherwise the extrapolated one is.
    if (useReal == VARIANT_TRUE && hasRealBreach()) {
        x = m_realBreachX;
        y = m_realBreachY;
    } else {
        LONG coefficient = 0;
        RETURN_IF_FAILED(m_attributes->get_FCoefficient(&coefficient));
        // The cache is keyed by the coefficient alone: a new coefficient rebuilds it, and
        // loadRecord empties it.
        if (!m_breachCache.filled || m_breachCache.coefficient != coefficient) {
            // Released once read: the breach is kept, and a long practice has thousands of shots.
            ComPtr<IRange> range;
            // First and last both 0 leave the range on the whole trace, with relative index 0 at
            // the shot's sample, where the breach is taken.
            RETURN_IF_FAILED(newRange(0, 0, range.put()));
            float breachX = 0;
            float breachY = 0;
            RETURN_IF_FAILED(range->Breaches2(0, coefficient, microphonePhase(), &breachX, &breachY));
            m_breachCache = {true, coefficient, breachX, breachY};
        }
        x = m_breachCache.x;
        y = m_breachCache.y;
    }
    // Offsets are added after the cache, to either breach, so changing them needs no rebuild.
    x += m_offsetX;
    y += m_offsetY;
    return S_OK;
}

HRESULT CShot::Breach(float* x, float* y)
{
    auto guard = lock();
    if (!x || !y) {
        return E_POINTER;
    }
    return breach(*x, *y);
}

HRESULT CShot::get_BreachX(float* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    // The whole breach is worked out and y is dropped; get_BreachY does the same with x.
    float y = 0;
    return breach(*pVal, y);
}

HRESULT CShot::get_BreachY(float* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    float x = 0;
    return breach(x, *pVal);
}

// std::type_identity_t keeps missed out of deduction, so T comes from pVal alone and a literal
// such as -1 converts to it. *pVal holds missed until ask writes it: a missed shot returns S_OK
// with it, and a missing event, sub-target or breach gives E_FAIL.
template <typename T, typename Ask> HRESULT CShot::askEvent(T* pVal, std::type_identity_t<T> missed, Ask ask)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = missed;
    if (m_missed) {
        return S_OK;
    }
    ComPtr<IEventParams> event;
    LONG subTarget = 0;
    float x = 0;
    float y = 0;
    if (!m_attributes || FAILED(m_attributes->get_Event(event.put())) || !event ||
        FAILED(m_attributes->get_SubTarget(&subTarget)) || FAILED(breach(x, y))) {
        return E_FAIL;
    }
    return ask(*event, subTarget, x, y);
}

// A missed shot scores 0.
HRESULT CShot::get_Result(float* pVal)
{
    return askEvent(pVal, 0.0F, [&](IEventParams& event, LONG subTarget, float x, float y) {
        return event.GetBreachScore(x, y, subTarget, pVal);
    });
}

// A missed shot lies in area -1; the area centre the event gives is dropped.
HRESULT CShot::get_AreaIndex(LONG* pVal)
{
    return askEvent(pVal, -1, [&](IEventParams& event, LONG subTarget, float x, float y) {
        float centreX = 0;
        float centreY = 0;
        return event.GetPointArea(x, y, subTarget, pVal, &centreX, &centreY);
    });
}

HRESULT CShot::get_ShotTime(DATE* pVal)
{
    return getProperty(m_shotTime, pVal);
}

HRESULT CShot::put_ShotTime(DATE newVal)
{
    return putStoredNumber(m_shotTime, newVal, /*valid=*/true, Notify::OnChange, markDirty());
}

HRESULT CShot::get_Missed(VARIANT_BOOL* pVal)
{
    return getFlag(m_missed, pVal);
}

HRESULT CShot::get_Attr(IAimingAttr** pVal)
{
    auto guard = lock();
    return m_attributes.copyTo(pVal);
}

HRESULT CShot::get_Trace(IAimingTrace** pVal)
{
    auto guard = lock();
    return m_trace.copyTo(pVal);
}

HRESULT CShot::get_TraceIndex(LONG* pVal)
{
    return getProperty(m_traceIndex, pVal);
}

HRESULT CShot::Range(float First, float Last, IRange** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    if (m_missed) {
        return E_UNEXPECTED;
    }
    // Slot 0 holds the window from one second before the shot to the shot, and slot 1 holds the
    // whole trace; any other window is built anew each time.
    const int cacheSlot = First == -1.0f && Last == 0.0f ? 0 : First == 0.0f && Last == 0.0f ? 1 : -1;
    if (cacheSlot >= 0 && m_rangeCache[static_cast<std::size_t>(cacheSlot)]) {
        return m_rangeCache[static_cast<std::size_t>(cacheSlot)].copyTo(pVal);
    }
    ComPtr<IRange> range;
    RETURN_IF_FAILED(newRange(First, Last, range.put()));
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    // A range is kept only when the trace reports itself read-only, so its samples cannot change
    // under the kept window; newRange has already checked m_trace.
    if (cacheSlot >= 0 && SUCCEEDED(m_trace->get_ReadOnly(&readOnly)) && readOnly == VARIANT_TRUE) {
        m_rangeCache[static_cast<std::size_t>(cacheSlot)] = range;
    }
    *pVal = range.detach();
    return S_OK;
}

HRESULT CShot::newRange(float first, float last, IRange** range)
{
    if (!m_attributes || !m_trace) {
        return E_UNEXPECTED;
    }
    ComPtr<CRange> made = CRange::create(m_attributes);
    made->attach(m_trace, m_traceIndex);
    // First and last both 0 mean the whole trace and skip window; a window the trace cannot give
    // fails with E_FAIL, and made releases the range.
    if ((first != 0.0f || last != 0.0f) && !made->window(first, last)) {
        return E_FAIL;
    }
    *range = made.detach();
    return S_OK;
}

HRESULT CShot::get_RealBreachX(float* pVal)
{
    auto guard = lock();
    return copyProperty(hasRealBreach() ? m_realBreachX : 0.0f, pVal);
}

HRESULT CShot::put_RealBreachX(float newVal)
{
    return putProperty(m_realBreachX, newVal);
}

HRESULT CShot::get_RealBreachY(float* pVal)
{
    auto guard = lock();
    return copyProperty(hasRealBreach() ? m_realBreachY : 0.0f, pVal);
}

HRESULT CShot::put_RealBreachY(float newVal)
{
    return putProperty(m_realBreachY, newVal);
}

HRESULT CShot::get_IsRealBreachValid(VARIANT_BOOL* pVal)
{
    auto guard = lock();
    return copyFlag(hasRealBreach(), pVal);
}

HRESULT CShot::get_OffsetX(float* pVal)
{
    return getProperty(m_offsetX, pVal);
}

HRESULT CShot::put_OffsetX(float newVal)
{
    return putProperty(m_offsetX, newVal);
}

HRESULT CShot::get_OffsetY(float* pVal)
{
    return getProperty(m_offsetY, pVal);
}

HRESULT CShot::put_OffsetY(float newVal)
{
    return putProperty(m_offsetY, newVal);
}

HRESULT CShot::get_Hidden(VARIANT_BOOL* pVal)
{
    return getFlag(m_hidden, pVal);
}

HRESULT CShot::put_Hidden(VARIANT_BOOL newVal)
{
    return putProperty(m_hidden, fromVariantBool(newVal));
}

HRESULT CShot::saveRecord(IStream* stream)
{
    // Offsets and the real breach are not written; the phase travels inside m_values.
    RETURN_IF_FAILED(writeInt32(stream, kRecordVersion));
    RETURN_IF_FAILED(writeFlag(stream, m_missed));
    RETURN_IF_FAILED(writeFlag(stream, m_hidden));
    RETURN_IF_FAILED(writeInt32(stream, m_traceIndex));
    RETURN_IF_FAILED(writeDouble(stream, m_shotTime, "ShotTime"));
    return m_values.save(stream);
}

HRESULT CShot::loadRecord(IStream* stream)
{
    // Fields the record does not carry are reset first, so a load keeps no breach worked out for
    // the data it replaces.
    m_offsetX = 0;
    m_offsetY = 0;
    m_hidden = false;
    m_breachCache = {};
    std::int32_t version = 0;
    RETURN_IF_FAILED(readRecordVersion(stream, kRecordVersion, version));
    // A version-0 record holds nothing past its version.
    if (version == 0) {
        return S_OK;
    }
    // Before version 2, missed was a 32-bit word in which only 1 means missed.
    if (version < 2) {
        std::int32_t missedWord = 0;
        RETURN_IF_FAILED(readInt32(stream, missedWord));
        m_missed = missedWord == 1;
    } else {
        RETURN_IF_FAILED(readFlag(stream, m_missed));
    }
    // Only version 3 carries the hidden flag; other versions leave it false.
    if (version == 3) {
        RETURN_IF_FAILED(readFlag(stream, m_hidden));
    }
    RETURN_IF_FAILED(readInt32(stream, m_traceIndex));
    RETURN_IF_FAILED(readDouble(stream, m_shotTime));
    // Version-1 records have no key-value store, so no phase is read for them.
    if (version >= 2) {
        RETURN_IF_FAILED(m_values.load(stream));
    }
    return S_OK;
}

} // namespace talvodata
