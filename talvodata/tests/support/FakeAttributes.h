/*
 * Stands in for IAimingAttr in tests. It keeps sample rate, event, sub-target, coefficient and two
 * flags as plain fields behind getters and setters. The named-value and time members answer
 * E_NOTIMPL, and `matchReadable` lets a test make `get_Match` fail while still writing the flag.
 */
#pragma once

#include "interfaces/talvodata/IAimingAttr.h"
#include "interfaces/talvodata/IEventParams.h"
#include "platform/com/ComObject.h"

namespace talvodata::testing {

/// Attributes that answer what ranges, shots and collections ask of them: sample rate, event, sub-target,
/// correction coefficient, match flag and the use of real breaches. `Event` fails while none is set.
class FakeAttributes final : public platform::com::ComObject<IAimingAttr> {
public:
    explicit FakeAttributes(LONG sampleRate, IEventParams* event = nullptr) : m_sampleRate(sampleRate), m_event(event)
    {
    }

    HRESULT get_SampleRate(LONG* pVal) override
    {
        *pVal = m_sampleRate;
        return S_OK;
    }
    HRESULT put_SampleRate(LONG newVal) override
    {
        m_sampleRate = newVal;
        return S_OK;
    }
    HRESULT get_Event(IEventParams** pVal) override
    {
        *pVal = nullptr;
        // The output is nulled first, so a caller that ignores the E_UNEXPECTED still sees no
        // event.
        return m_event ? m_event.copyTo(pVal) : E_UNEXPECTED;
    }
    HRESULT put_Event(IEventParams* newVal) override
    {
        m_event = platform::com::ComPtr<IEventParams>(newVal);
        return S_OK;
    }
    HRESULT get_SubTarget(LONG* pVal) override
    {
        *pVal = m_subTarget;
        return S_OK;
    }
    HRESULT put_SubTarget(LONG newVal) override
    {
        m_subTarget = newVal;
        return S_OK;
    }
    HRESULT get_FCoefficient(LONG* pVal) override
    {
        *pVal = m_coefficient;
        return S_OK;
    }
    HRESULT put_FCoefficient(LONG newVal) override
    {
        m_coefficient = newVal;
        return S_OK;
    }
    HRESULT get_Match(VARIANT_BOOL* pVal) override
    {
        *pVal = m_match;
        // The flag is written even when the call reports E_FAIL.
        return matchReadable ? S_OK : E_FAIL;
    }
    HRESULT put_Match(VARIANT_BOOL newVal) override
    {
        // Any value other than VARIANT_TRUE is stored as VARIANT_FALSE, so getters only ever
        // return the two canonical booleans.
        m_match = newVal == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_UseRealBreaches(VARIANT_BOOL* pVal) override
    {
        *pVal = m_useRealBreaches;
        return S_OK;
    }
    HRESULT put_UseRealBreaches(VARIANT_BOOL newVal) override
    {
        m_useRealBreaches = newVal == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // These members are outside what the fake supports and never touch their arguments.
    HRESULT get_Value(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT put_Value(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT putref_Value(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT get_EnterTime(DATE*) override { return E_NOTIMPL; }
    HRESULT put_EnterTime(DATE) override { return E_NOTIMPL; }
    HRESULT get_StartTime(DATE*) override { return E_NOTIMPL; }
    HRESULT put_StartTime(DATE) override { return E_NOTIMPL; }

    /// False: `Match` fails, as attributes of another maker may.
    bool matchReadable = true;

private:
    // The private destructor keeps code outside the class from deleting an instance or building
    // one on the stack.
    ~FakeAttributes() override = default;

    LONG m_sampleRate;
    platform::com::ComPtr<IEventParams> m_event;
    // Sub-target 1 and coefficient 0 are what a fresh instance reports until a setter changes
    // them.
    LONG m_subTarget = 1;
    LONG m_coefficient = 0;
    VARIANT_BOOL m_match = VARIANT_TRUE;
    VARIANT_BOOL m_useRealBreaches = VARIANT_FALSE;
};

} // namespace talvodata::testing
