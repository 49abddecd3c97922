/*
 * Implements a target face: the sheet size, a radius for each ring score from 1 to 10, text and
 * color settings, a picture and an ordered list of CTargetElement objects. Accessors lock the
 * object and refuse values outside their ranges before storing them. score, pointArea and
 * nearestArea hand the free functions a FaceGeometry built under the lock, and look() gathers the
 * face together with each element's look. saveRecord and loadRecord write and read a versioned
 * record in which each element is nested as a whole object, carrying its own class identifier and
 * record.
 */
#include "talvodata/TargetParams.h"

#include "interfaces/talvodata/Guids.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/Property.h"
#include "platform/com/StreamForms.h"

namespace talvodata {

using platform::com::bytesLeft;
using platform::com::ComPtr;
using platform::com::copyProperty;
using platform::com::inRange;
using platform::com::isOneBasedIndex;
using platform::com::readFloat;
using platform::com::readInt32;
using platform::com::readObject;
using platform::com::readUInt32;
using platform::com::Variant;
using platform::com::writeFloat;
using platform::com::writeInt32;
using platform::com::writeObject;
using platform::com::writeUInt32;

namespace {

// Only version 1 exists, so loadRecord reads every field without version branches.
constexpr std::int32_t kRecordVersion = 1;
// The smallest nested element: a class identifier and a record version.
constexpr std::uint64_t kSmallestElement = 16 + 4;

// Ring scores run from 1 to 10 and map to m_rings[score - 1]: score 1 reads slot 0 and score 10
// reads slot 9.
bool validRing(LONG score)
{
    return score >= 1 && score <= 10;
}

} // namespace

ComPtr<CTargetParams> CTargetParams::create()
{
    return ComPtr<CTargetParams>(new CTargetParams());
}

HRESULT CTargetParams::get_FormWidth(float* pVal)
{
    return getProperty(m_formWidth, pVal);
}

HRESULT CTargetParams::put_FormWidth(float newVal)
{
    return putStoredNumber(m_formWidth, newVal);
}

HRESULT CTargetParams::get_FormHeight(float* pVal)
{
    return getProperty(m_formHeight, pVal);
}

HRESULT CTargetParams::put_FormHeight(float newVal)
{
    return putStoredNumber(m_formHeight, newVal);
}

HRESULT CTargetParams::get_InnerTen(float* pVal)
{
    return getProperty(m_innerTen, pVal);
}

HRESULT CTargetParams::put_InnerTen(float newVal)
{
    return putStoredNumber(m_innerTen, newVal);
}

HRESULT CTargetParams::get_RingThickness(float* pVal)
{
    return getProperty(m_ringThickness, pVal);
}

HRESULT CTargetParams::put_RingThickness(float newVal)
{
    return putStoredNumber(m_ringThickness, newVal);
}

HRESULT CTargetParams::get_Black(float* pVal)
{
    return getProperty(m_black, pVal);
}

HRESULT CTargetParams::put_Black(float newVal)
{
    return putStoredNumber(m_black, newVal);
}

HRESULT CTargetParams::get_TextHeight(float* pVal)
{
    return getProperty(m_textHeight, pVal);
}

HRESULT CTargetParams::put_TextHeight(float newVal)
{
    // Written as !(newVal < 0.0F), so zero and positive heights pass and a negative height is
    // refused.
    return putStoredNumber(m_textHeight, newVal, !(newVal < 0.0F));
}

HRESULT CTargetParams::get_LastNumberedRing(LONG* pVal)
{
    return getProperty(m_lastNumberedRing, pVal);
}

HRESULT CTargetParams::put_LastNumberedRing(LONG newVal)
{
    // Bounded by inRange between 0 and 10; putChecked refuses anything outside.
    return putChecked(m_lastNumberedRing, newVal, inRange(newVal, 0, 10));
}

HRESULT CTargetParams::get_TextOrientation(LONG* pVal)
{
    return getProperty(m_textOrientation, pVal);
}

HRESULT CTargetParams::put_TextOrientation(LONG newVal)
{
    // Only the two orientations 0 and 1 are accepted.
    return putChecked(m_textOrientation, newVal, newVal == 0 || newVal == 1);
}

HRESULT CTargetParams::get_FillCenter(enumTargetFillCenter* pVal)
{
    return getProperty(m_fillCenter, pVal);
}

HRESULT CTargetParams::put_FillCenter(enumTargetFillCenter newVal)
{
    // Only the three named fill modes are accepted; any other enum value is refused.
    return putChecked(m_fillCenter, newVal, newVal == NoFill || newVal == FillCenter || newVal == FillInnerTen);
}

HRESULT CTargetParams::get_BackgroundColor(OLE_COLOR* pVal)
{
    return getProperty(m_backgroundColor, pVal);
}

HRESULT CTargetParams::put_BackgroundColor(OLE_COLOR newVal)
{
    return putProperty(m_backgroundColor, newVal);
}

HRESULT CTargetParams::get_BlackColor(OLE_COLOR* pVal)
{
    return getProperty(m_blackColor, pVal);
}

HRESULT CTargetParams::put_BlackColor(OLE_COLOR newVal)
{
    return putProperty(m_blackColor, newVal);
}

HRESULT CTargetParams::get_RingColor(OLE_COLOR* pVal)
{
    return getProperty(m_ringColor, pVal);
}

HRESULT CTargetParams::put_RingColor(OLE_COLOR newVal)
{
    return putProperty(m_ringColor, newVal);
}

HRESULT CTargetParams::get_TraceThickness(float* pVal)
{
    return getProperty(m_traceThickness, pVal);
}

HRESULT CTargetParams::put_TraceThickness(float newVal)
{
    return putStoredNumber(m_traceThickness, newVal, !(newVal < 0.0F));
}

HRESULT CTargetParams::get_InnerRingColor(OLE_COLOR* pVal)
{
    return getProperty(m_innerRingColor, pVal);
}

HRESULT CTargetParams::put_InnerRingColor(OLE_COLOR newVal)
{
    return putProperty(m_innerRingColor, newVal);
}

HRESULT CTargetParams::get_BreachColor(OLE_COLOR* pVal)
{
    return getProperty(m_breachColor, pVal);
}

HRESULT CTargetParams::put_BreachColor(OLE_COLOR newVal)
{
    return putProperty(m_breachColor, newVal);
}

HRESULT CTargetParams::get_SelectedBreachColor(OLE_COLOR* pVal)
{
    return getProperty(m_selectedBreachColor, pVal);
}

HRESULT CTargetParams::put_SelectedBreachColor(OLE_COLOR newVal)
{
    return putProperty(m_selectedBreachColor, newVal);
}

// A null pVal gives E_POINTER before the score is checked; a score outside 1..10 gives
// E_INVALIDARG.
HRESULT CTargetParams::get_Ring(LONG Score, float* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    if (!validRing(Score)) {
        return E_INVALIDARG;
    }
    *pVal = m_rings[Score - 1];
    return S_OK;
}

// Refuses a bad score or a radius that isStorableNumber rejects, in either case leaving m_rings
// unchanged.
HRESULT CTargetParams::put_Ring(LONG Score, float newVal)
{
    auto guard = lock();
    if (!validRing(Score) || !platform::com::isStorableNumber(newVal)) {
        return E_INVALIDARG;
    }
    m_rings[Score - 1] = newVal;
    return S_OK;
}

HRESULT CTargetParams::get_Picture(IDispatch** pVal)
{
    auto guard = lock();
    return m_picture.get(pVal);
}

HRESULT CTargetParams::put_Picture(IDispatch* newVal)
{
    auto guard = lock();
    m_picture.set(newVal);
    return S_OK;
}

// Each value goes through the element's own put_ methods, so the element's validation applies. The
// first failure returns before the push, so nothing is added and *ppElement is not written. On
// success m_elements keeps its own copy of the pointer, and detach hands the local reference to
// the caller. The element's own lock is taken while this object's lock is held.
HRESULT CTargetParams::AddElement(enumTargetElementType Type, float Left, float Top, float Width, float Height,
                                  ITargetElement** ppElement)
{
    auto guard = lock();
    if (!ppElement) {
        return E_POINTER;
    }
    auto element = CTargetElement::create();
    RETURN_IF_FAILED(element->put_Type(Type));
    RETURN_IF_FAILED(element->put_Left(Left));
    RETURN_IF_FAILED(element->put_Top(Top));
    RETURN_IF_FAILED(element->put_Width(Width));
    RETURN_IF_FAILED(element->put_Height(Height));
    m_elements.push_back(element);
    *ppElement = element.detach();
    return S_OK;
}

// The index is one-based: with 2 elements, 1 and 2 are valid and 0 or 3 give E_INVALIDARG.
HRESULT CTargetParams::get_Elements(LONG index, ITargetElement** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    if (!isOneBasedIndex(index, m_elements.size())) {
        return E_INVALIDARG;
    }
    return ComPtr<ITargetElement>(m_elements[index - 1]).copyTo(pVal);
}

HRESULT CTargetParams::get_ElementCount(LONG* pVal)
{
    auto guard = lock();
    return copyProperty(static_cast<LONG>(m_elements.size()), pVal);
}

// A linear search returns the first element in list order whose area index equals nArea, so when
// indexes repeat the earlier element wins. When none matches it returns S_OK and leaves *pVal as
// it was. Each scoring() call takes that element's lock while this object's lock is held.
HRESULT CTargetParams::get_Areas(LONG nArea, ITargetElement** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    for (const auto& element : m_elements) {
        if (element->scoring().areaIndex == nArea) {
            return ComPtr<ITargetElement>(element).copyTo(pVal);
        }
    }
    return S_OK;
}

// The enumerator gets its own vector of variants built at call time, so elements added afterwards
// do not appear in it.
HRESULT CTargetParams::get__NewEnum(IUnknown** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    std::vector<Variant> items;
    items.reserve(m_elements.size());
    for (const auto& element : m_elements) {
        items.push_back(Variant::fromDispatch(element.get()));
    }
    *pVal = platform::com::makeComObject<platform::com::EnumVariant>(std::move(items)).detach()->unknown();
    return S_OK;
}

HRESULT CTargetParams::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == ITargetParams::kIid ? S_OK : S_FALSE;
}

// Takes no lock itself; score, pointArea and nearestArea call it while holding the lock.
FaceGeometry CTargetParams::geometry() const
{
    return {m_formWidth, m_formHeight, m_rings, m_elements};
}

float CTargetParams::score(float x, float y, float caliber) const
{
    auto guard = lock();
    return scoreOnFace(geometry(), x, y, caliber);
}

AreaHit CTargetParams::pointArea(float x, float y) const
{
    auto guard = lock();
    return pointAreaOnFace(geometry(), x, y);
}

AreaHit CTargetParams::nearestArea(float x, float y) const
{
    auto guard = lock();
    return nearestAreaOnFace(geometry(), x, y);
}

// Element looks are gathered in list order, each under that element's own lock, while the face's
// lock is held throughout.
FaceLook CTargetParams::look() const
{
    auto guard = lock();
    FaceLook look;
    look.formWidth = m_formWidth;
    look.formHeight = m_formHeight;
    look.black = m_black;
    look.innerTen = m_innerTen;
    look.ringThickness = m_ringThickness;
    look.rings = m_rings;
    look.textHeight = m_textHeight;
    look.lastNumberedRing = m_lastNumberedRing;
    look.textOrientation = m_textOrientation;
    look.fillCenter = m_fillCenter;
    look.backgroundColor = m_backgroundColor;
    look.blackColor = m_blackColor;
    look.ringColor = m_ringColor;
    look.innerRingColor = m_innerRingColor;
    look.picture = m_picture.picture();
    look.elements.reserve(m_elements.size());
    for (const auto& element : m_elements) {
        look.elements.push_back(element->look());
    }
    return look;
}

const CLSID& CTargetParams::persistentClassId() const
{
    return CLSID_TargetParams;
}

// The write order is the record format and must match loadRecord. After the count, each element is
// written by writeObject with its class identifier and its own record, which is what
// kSmallestElement measures.
HRESULT CTargetParams::saveRecord(IStream* stream)
{
    RETURN_IF_FAILED(writeInt32(stream, kRecordVersion));
    RETURN_IF_FAILED(writeUInt32(stream, m_backgroundColor));
    RETURN_IF_FAILED(writeUInt32(stream, m_blackColor));
    RETURN_IF_FAILED(writeUInt32(stream, m_breachColor));
    RETURN_IF_FAILED(writeUInt32(stream, m_innerRingColor));
    RETURN_IF_FAILED(writeUInt32(stream, m_ringColor));
    RETURN_IF_FAILED(writeUInt32(stream, m_selectedBreachColor));
    RETURN_IF_FAILED(writeInt32(stream, m_fillCenter));
    RETURN_IF_FAILED(writeFloat(stream, m_black, "Black"));
    RETURN_IF_FAILED(writeFloat(stream, m_formHeight, "FormHeight"));
    RETURN_IF_FAILED(writeFloat(stream, m_formWidth, "FormWidth"));
    RETURN_IF_FAILED(writeFloat(stream, m_innerTen, "InnerTen"));
    RETURN_IF_FAILED(writeFloat(stream, m_ringThickness, "RingThickness"));
    RETURN_IF_FAILED(writeFloat(stream, m_textHeight, "TextHeight"));
    RETURN_IF_FAILED(writeFloat(stream, m_traceThickness, "TraceThickness"));
    RETURN_IF_FAILED(writeInt32(stream, m_lastNumberedRing));
    RETURN_IF_FAILED(writeInt32(stream, m_textOrientation));
    for (float ring : m_rings) {
        RETURN_IF_FAILED(writeFloat(stream, ring, "Ring"));
    }
    RETURN_IF_FAILED(m_picture.save(stream));
    RETURN_IF_FAILED(writeInt32(stream, static_cast<std::int32_t>(m_elements.size())));
    for (const auto& element : m_elements) {
        RETURN_IF_FAILED(writeObject(stream, element->unknown()));
    }
    return S_OK;
}

// The fill mode is cast from the stored integer without the check that put_FillCenter applies.
HRESULT CTargetParams::loadRecord(IStream* stream)
{
    std::int32_t version = 0;
    RETURN_IF_FAILED(readRecordVersion(stream, kRecordVersion, version));
    RETURN_IF_FAILED(readUInt32(stream, m_backgroundColor));
    RETURN_IF_FAILED(readUInt32(stream, m_blackColor));
    RETURN_IF_FAILED(readUInt32(stream, m_breachColor));
    RETURN_IF_FAILED(readUInt32(stream, m_innerRingColor));
    RETURN_IF_FAILED(readUInt32(stream, m_ringColor));
    RETURN_IF_FAILED(readUInt32(stream, m_selectedBreachColor));
    std::int32_t fillCenter = 0;
    RETURN_IF_FAILED(readInt32(stream, fillCenter));
    m_fillCenter = static_cast<enumTargetFillCenter>(fillCenter);
    RETURN_IF_FAILED(readFloat(stream, m_black));
    RETURN_IF_FAILED(readFloat(stream, m_formHeight));
    RETURN_IF_FAILED(readFloat(stream, m_formWidth));
    RETURN_IF_FAILED(readFloat(stream, m_innerTen));
    RETURN_IF_FAILED(readFloat(stream, m_ringThickness));
    RETURN_IF_FAILED(readFloat(stream, m_textHeight));
    RETURN_IF_FAILED(readFloat(stream, m_traceThickness));
    RETURN_IF_FAILED(readInt32(stream, m_lastNumberedRing));
    RETURN_IF_FAILED(readInt32(stream, m_textOrientation));
    for (float& ring : m_rings) {
        RETURN_IF_FAILED(readFloat(stream, ring));
    }
    RETURN_IF_FAILED(m_picture.load(stream));
    std::int32_t count = 0;
    RETURN_IF_FAILED(readInt32(stream, count));
    std::uint64_t left = 0;
    RETURN_IF_FAILED(bytesLeft(stream, left));
    // Every nested element takes at least 20 bytes, so a count of 100 needs at least 2000 bytes
    // left. A larger count is refused before any element is created.
    if (count < 0 || static_cast<std::uint64_t>(count) * kSmallestElement > left) {
        return E_FAIL;
    }
    // Elements are appended to those already held. A failure partway leaves the elements loaded so
    // far in the list.
    for (std::int32_t i = 0; i < count; ++i) {
        auto element = CTargetElement::create();
        RETURN_IF_FAILED(readObject(stream, element->unknown()));
        m_elements.push_back(std::move(element));
    }
    return S_OK;
}

} // namespace talvodata
