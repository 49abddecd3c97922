/*
 * Reads single facts from shot and aiming COM objects. Each reader turns a null object or a failed
 * getter into a fixed fallback, so callers can chain them without checking results. The
 * subTargetOf and isMatch overloads for shots and aimings first go through attributesOf, so both a
 * missing attribute object and an unreadable field end in the same fallback.
 */
#include "talvodesk/core/document/ShotFacts.h"

namespace talvodesk {

using platform::com::ComPtr;

ComPtr<IAimingAttr> attributesOf(IAiming* aiming)
{
    ComPtr<IAimingAttr> attributes;
    // The reset makes a failed getter return null even if it wrote a pointer before failing.
    if (!aiming || FAILED(aiming->get_Attr(attributes.put()))) {
        attributes.reset();
    }
    return attributes;
}

ComPtr<IAimingAttr> attributesOf(IShot* shot)
{
    ComPtr<IAimingAttr> attributes;
    if (!shot || FAILED(shot->get_Attr(attributes.put()))) {
        attributes.reset();
    }
    return attributes;
}

std::optional<LONG> subTargetOf(IAimingAttr* attributes)
{
    LONG subTarget = 0;
    // A null attribute object, from attributesOf failing, ends here as nullopt.
    if (!attributes || FAILED(attributes->get_SubTarget(&subTarget))) {
        return std::nullopt;
    }
    return subTarget;
}

std::optional<LONG> subTargetOf(IAiming* aiming)
{
    return subTargetOf(attributesOf(aiming).get());
}

std::optional<LONG> subTargetOf(IShot* shot)
{
    return subTargetOf(attributesOf(shot).get());
}

float resultOf(IShot* shot)
{
    float result = 0;
    // A missing shot and a failed read both give 0, which cannot be told apart from a real score
    // of 0.
    return shot && SUCCEEDED(shot->get_Result(&result)) ? result : 0;
}

DATE shotTimeOf(IShot* shot)
{
    DATE time = 0;
    return shot && SUCCEEDED(shot->get_ShotTime(&time)) ? time : 0;
}

bool isMissed(IShot* shot)
{
    VARIANT_BOOL missed = VARIANT_FALSE;
    return shot && SUCCEEDED(shot->get_Missed(&missed)) && missed == VARIANT_TRUE;
}

bool isMatch(IAimingAttr* attributes)
{
    // Starting at true makes a null object, a failed read or a true flag all count as a match
    // shot; only a false that was read makes a sighting.
    VARIANT_BOOL match = VARIANT_TRUE;
    return !attributes || FAILED(attributes->get_Match(&match)) || match == VARIANT_TRUE;
}

bool isMatch(IAiming* aiming)
{
    return isMatch(attributesOf(aiming).get());
}

bool isMatch(IShot* shot)
{
    return isMatch(attributesOf(shot).get());
}

namespace {

// Shared by both collection types, which each expose get_Count; a null collection or a failed read
// counts as 0.
template <typename Collection> long countIn(Collection* collection)
{
    LONG count = 0;
    return collection && SUCCEEDED(collection->get_Count(&count)) ? count : 0;
}

} // namespace

long countOf(IShotCollection* shots)
{
    return countIn(shots);
}

long countOf(IAimingCollection* aimings)
{
    return countIn(aimings);
}

} // namespace talvodesk
