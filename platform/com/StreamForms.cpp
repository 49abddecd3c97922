/*
 * Reads and writes the little-endian record forms of numbers, flags, GUIDs, strings, VARIANTs and
 * persistable objects over an IStream. Every reader fills its output only after a whole value has
 * been read and checked, and every writer refuses any value its reader would refuse, so a stored
 * record always reads back. Text and object values route through shared helpers, fromStoredText
 * and isStoredValueClass, so the reader and the writer apply one rule. Readers that fail after
 * consuming a length or a type move the seek pointer back over it as a best effort.
 */
#include "platform/com/StreamForms.h"

#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Persist.h"
#include "platform/com/Result.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace platform::com {

// writeValue and readValue copy the host's bytes of a value as they are, which is the stored form
// only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the record forms are little-endian");

HRESULT writeBytes(IStream* stream, const void* data, std::size_t size)
{
    // IStream counts in ULONG, so a larger buffer cannot be passed in one call.
    if (size > std::numeric_limits<ULONG>::max()) {
        return E_FAIL;
    }
    ULONG written = 0;
    const HRESULT hr = stream->Write(data, static_cast<ULONG>(size), &written);
    // A short transfer fails even when the stream itself reported success, and any stream error is
    // collapsed to E_FAIL.
    return SUCCEEDED(hr) && written == size ? S_OK : E_FAIL;
}

HRESULT readBytes(IStream* stream, void* data, std::size_t size)
{
    if (size > std::numeric_limits<ULONG>::max()) {
        return E_FAIL;
    }
    ULONG read = 0;
    const HRESULT hr = stream->Read(data, static_cast<ULONG>(size), &read);
    return SUCCEEDED(hr) && read == size ? S_OK : E_FAIL;
}

namespace {

template <typename T> HRESULT writeValue(IStream* stream, T value)
{
    return writeBytes(stream, &value, sizeof value);
}

template <typename T> HRESULT readValue(IStream* stream, T& value)
{
    // Reading into a temporary leaves `value` untouched when the read fails.
    T read{};
    RETURN_IF_FAILED(readBytes(stream, &read, sizeof read));
    value = read;
    return S_OK;
}

HRESULT seekBack(IStream* stream, LONGLONG bytes)
{
    // A negative offset from the current position, so `bytes` is how far to step back.
    return stream->Seek(-bytes, STREAM_SEEK_CUR, nullptr);
}

HRESULT refuseToStore(std::string detail)
{
    // The detail text travels with the E_INVALIDARG through reportFailure.
    return reportFailure(Error{E_INVALIDARG, std::move(detail)});
}

template <typename T> HRESULT writeNumber(IStream* stream, T value, std::string_view field)
{
    // A float is widened to double here, which keeps NaN and infinities as they are.
    if (!isStorableNumber(value)) {
        return refuseToStore(std::string(field) + " " +
                             (std::isnan(value) ? "nan"
                              : value > 0       ? "inf"
                                                : "-inf") +
                             " cannot be stored: a stored number is finite");
    }
    return writeValue(stream, value);
}

template <typename T> HRESULT readNumber(IStream* stream, T& value)
{
    T read{};
    RETURN_IF_FAILED(readValue(stream, read));
    // A non-finite number in a stream is refused as a corrupt record, and `value` keeps its old
    // content.
    if (!isStorableNumber(read)) {
        return E_FAIL;
    }
    value = read;
    return S_OK;
}

} // namespace

bool isStorableNumber(double value)
{
    return std::isfinite(value);
}

HRESULT writeInt32(IStream* stream, std::int32_t value)
{
    return writeValue(stream, value);
}
HRESULT readInt32(IStream* stream, std::int32_t& value)
{
    return readValue(stream, value);
}
HRESULT writeUInt32(IStream* stream, std::uint32_t value)
{
    return writeValue(stream, value);
}
HRESULT readUInt32(IStream* stream, std::uint32_t& value)
{
    return readValue(stream, value);
}
HRESULT writeInt16(IStream* stream, std::int16_t value)
{
    return writeValue(stream, value);
}
HRESULT readInt16(IStream* stream, std::int16_t& value)
{
    return readValue(stream, value);
}
HRESULT writeUInt16(IStream* stream, std::uint16_t value)
{
    return writeValue(stream, value);
}
HRESULT readUInt16(IStream* stream, std::uint16_t& value)
{
    return readValue(stream, value);
}
HRESULT writeFloat(IStream* stream, float value, std::string_view field)
{
    return writeNumber(stream, value, field);
}
HRESULT readFloat(IStream* stream, float& value)
{
    return readNumber(stream, value);
}
HRESULT writeDouble(IStream* stream, double value, std::string_view field)
{
    return writeNumber(stream, value, field);
}
HRESULT readDouble(IStream* stream, double& value)
{
    return readNumber(stream, value);
}

HRESULT writeFlag(IStream* stream, bool value)
{
    // Always exactly one byte, 1 or 0, though readFlag accepts any non-zero byte as true.
    return writeValue<std::uint8_t>(stream, value ? 1 : 0);
}

HRESULT readFlag(IStream* stream, bool& value)
{
    std::uint8_t byte = 0;
    RETURN_IF_FAILED(readValue(stream, byte));
    value = byte != 0;
    return S_OK;
}

HRESULT writeGuid(IStream* stream, const GUID& value)
{
    const auto bytes = platform::com::guidToBytes(value);
    return writeBytes(stream, bytes.data(), bytes.size());
}

HRESULT readGuid(IStream* stream, GUID& value)
{
    // The stored form has kGuidStreamSize bytes, converted by guidFromBytes rather than copied
    // into the GUID's layout.
    std::array<std::uint8_t, platform::com::kGuidStreamSize> bytes{};
    RETURN_IF_FAILED(readBytes(stream, bytes.data(), bytes.size()));
    value = platform::com::guidFromBytes(bytes.data());
    return S_OK;
}

HRESULT bytesLeft(IStream* stream, std::uint64_t& left)
{
    ULONGLONG position = 0;
    STATSTG stat;
    // Seeking by zero from the current position reports the position without moving it.
    if (FAILED(stream->Seek(0, STREAM_SEEK_CUR, &position)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME))) {
        return E_FAIL;
    }
    // The seek pointer may sit past the end, which leaves zero rather than an unsigned wrap.
    left = stat.size > position ? stat.size - position : 0;
    return S_OK;
}

HRESULT writeBstr(IStream* stream, BSTR text)
{
    if (!text) {
        // A null string is stored as a zero count with no characters, which readBstr turns back
        // into a null Bstr.
        return writeUInt32(stream, 0);
    }
    const std::uint32_t byteLength = SysStringByteLen(text);
    // For "ab" SysStringByteLen gives 4, so the count is 6 and six bytes follow; an empty but
    // non-null string stores a count of 2.
    RETURN_IF_FAILED(writeUInt32(stream, byteLength + 2));
    // The BSTR keeps its terminating zero character right after the text.
    return writeBytes(stream, text, byteLength + 2u);
}

HRESULT readBstr(IStream* stream, Bstr& text)
{
    // The output starts null so every failure leaves it null.
    text = Bstr();
    std::uint32_t count = 0;
    RETURN_IF_FAILED(readUInt32(stream, count));
    if (count == 0) {
        return S_OK;
    }
    std::uint64_t left = 0;
    // A count below 2 cannot hold the terminator, and a count beyond the stream is a lie.
    if (count < 2 || FAILED(bytesLeft(stream, left)) || count > left) {
        (void)seekBack(stream, 4); // Best effort: the record is already unreadable.
        return E_FAIL;
    }
    // For a count of 6 this allocates 4 bytes of text, two characters, plus the terminator the
    // allocation adds.
    Bstr read = Bstr::adopt(SysAllocStringByteLen(nullptr, count - 2));
    if (read.isNull()) {
        (void)seekBack(stream, 4); // As above.
        return E_OUTOFMEMORY;
    }
    // The count includes the terminator, which lands on the zero character the allocation already holds.
    if (FAILED(readBytes(stream, read.get(), count))) {
        (void)seekBack(stream, 4); // As above.
        return E_FAIL;
    }
    // Assigned only once every byte has arrived.
    text = std::move(read);
    return S_OK;
}

namespace {

// Types whose payload is a fixed number of bytes copied raw from the start of the VARIANT's union;
// 0 marks a type stored as text or as an object.
std::size_t payloadSize(VARTYPE type)
{
    switch (type) {
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
        return 2;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
        return 8;
    case VT_I1:
    case VT_UI1:
        return 1;
    default:
        return 0;
    }
}

HRESULT persistenceOf(IUnknown* object, ComPtr<IPersistStream>& stream, ComPtr<IPersistStreamInit>& init)
{
    // IPersistStream is preferred; IPersistStreamInit is asked only when it is missing, so on
    // success exactly one pointer is set and callers test persistStream to choose.
    const HRESULT hr = object->QueryInterface(IPersistStream::kIid, stream.putVoid());
    if (SUCCEEDED(hr)) {
        return hr;
    }
    // When neither interface exists, the failure of the second query is returned.
    return object->QueryInterface(IPersistStreamInit::kIid, init.putVoid());
}

HRESULT classOf(IUnknown* object, CLSID& classId)
{
    ComPtr<IPersistStream> persistStream;
    ComPtr<IPersistStreamInit> persistInit;
    RETURN_IF_FAILED(persistenceOf(object, persistStream, persistInit));
    return persistStream ? persistStream->GetClassID(&classId) : persistInit->GetClassID(&classId);
}

/// A file may only make the classes registered as stored values, never just any class the process has registered;
/// the one rule of the reader and the writer of objects held in values.
bool isStoredValueClass(const CLSID& classId)
{
    return ClassTable::instance().isStoredValueClass(classId);
}

/// What a value stored as text reads back as: the text converted to the stored type. The one rule of the reader and
/// the writer of such values.
HRESULT fromStoredText(Bstr text, VARTYPE type, Variant& value)
{
    Variant read = Variant::fromString(std::move(text));
    // A VT_BSTR value keeps its text as read; any other type must convert, or the read fails and
    // `value` is left as it was.
    if (type != VT_BSTR) {
        RETURN_IF_FAILED(read.changeType(type));
    }
    value = std::move(read);
    return S_OK;
}

HRESULT writeObjectValue(IStream* stream, IUnknown* object)
{
    CLSID classId{};
    // A null object passes through and is stored as an all-zero class identifier by writeObject.
    if (object && (FAILED(classOf(object, classId)) || !isStoredValueClass(classId))) {
        return refuseToStore("an object of class " + guidToString(classId) +
                             " cannot be stored in a value: no file may make one");
    }
    return writeObject(stream, object);
}

HRESULT writeAsText(IStream* stream, BSTR text, VARTYPE type)
{
    Variant back;
    // The text is converted back to its type before anything is written, so a value that would
    // fail readVariant is never stored.
    if (FAILED(fromStoredText(Bstr::copyOf(text), type, back))) {
        return refuseToStore("a value of type " + std::to_string(type) + " cannot be stored: its text \"" +
                             utf16ToUtf8(viewOf(text)) + "\" does not convert back");
    }
    return writeBstr(stream, text);
}

} // namespace

HRESULT writeObject(IStream* stream, IUnknown* object)
{
    if (!object) {
        // All zero stands for no object, which readObjectVariant reads back as a null pointer.
        return writeGuid(stream, GUID_NULL);
    }
    ComPtr<IPersistStream> persistStream;
    ComPtr<IPersistStreamInit> persistInit;
    RETURN_IF_FAILED(persistenceOf(object, persistStream, persistInit));
    CLSID classId{};
    RETURN_IF_FAILED(persistStream ? persistStream->GetClassID(&classId) : persistInit->GetClassID(&classId));
    RETURN_IF_FAILED(writeGuid(stream, classId));
    // TRUE asks the object to clear its dirty state after saving.
    return persistStream ? persistStream->Save(stream, TRUE) : persistInit->Save(stream, TRUE);
}

HRESULT readObject(IStream* stream, IUnknown* object)
{
    // The class is not checked: the caller already made the object that the record is loaded into.
    GUID ignored;
    RETURN_IF_FAILED(readGuid(stream, ignored));
    ComPtr<IPersistStream> persistStream;
    ComPtr<IPersistStreamInit> persistInit;
    RETURN_IF_FAILED(persistenceOf(object, persistStream, persistInit));
    return persistStream ? persistStream->Load(stream) : persistInit->Load(stream);
}

HRESULT writeVariant(IStream* stream, const VARIANT& value)
{
    // VariantCopyInd yields the referred value without VT_BYREF, so the recursion goes at most one
    // level.
    if (value.vt & VT_BYREF) {
        Variant referred;
        RETURN_IF_FAILED(VariantCopyInd(referred.put(), &value));
        return writeVariant(stream, referred.get());
    }
    RETURN_IF_FAILED(writeUInt16(stream, value.vt));
    if (const std::size_t size = payloadSize(value.vt)) {
        // The type tag is written before the payload, and the payload bytes start at the union's
        // first member.
        return writeBytes(stream, &value.llVal, size);
    }
    switch (value.vt) {
    case VT_BSTR:
        return writeBstr(stream, value.bstrVal);
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return writeObjectValue(stream, value.punkVal);
    case VT_NULL:
        // VT_NULL has no text of its own, so an empty string is stored and must still convert back
        // to VT_NULL.
        return writeAsText(stream, Bstr::empty().get(), value.vt);
    default: {
        Variant text;
        // Any other type is stored as its text, which writeAsText then checks for the round trip.
        if (FAILED(VariantChangeType(text.put(), &value, 0, VT_BSTR))) {
            return refuseToStore("a value of type " + std::to_string(value.vt) + " cannot be stored: it has no text");
        }
        return writeAsText(stream, text.get().bstrVal, value.vt);
    }
    }
}

namespace {

HRESULT readObjectVariant(IStream* stream, VARTYPE type, Variant& value)
{
    CLSID classId{};
    RETURN_IF_FAILED(readGuid(stream, classId));
    VARIANT read;
    VariantInit(&read);
    // The VARIANT is built with a null pointer first, so the all-zero class returns a null object
    // of the stored type.
    read.vt = type;
    read.punkVal = nullptr;
    if (classId == GUID_NULL) {
        value = Variant::adopt(read);
        return S_OK;
    }
    // The record that follows cannot be skipped without its class, so an unknown class fails the read.
    if (!isStoredValueClass(classId)) {
        return E_FAIL;
    }
    ComPtr<IUnknown> object;
    // The class has to be creatable here; a failure is reported as a corrupt record rather than
    // the creation error.
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IUnknown::kIid, object.putVoid()))) {
        return E_FAIL;
    }
    ComPtr<IPersistStream> persistStream;
    ComPtr<IPersistStreamInit> persistInit;
    RETURN_IF_FAILED(persistenceOf(object.get(), persistStream, persistInit));
    RETURN_IF_FAILED(persistStream ? persistStream->Load(stream) : persistInit->Load(stream));
    // VT_DISPATCH needs an IDispatch pointer in the union, so the object is queried for the
    // interface the type names.
    RETURN_IF_FAILED(object->QueryInterface(type == VT_DISPATCH ? IDispatch::kIid : IUnknown::kIid,
                                            reinterpret_cast<void**>(&read.punkVal)));
    value = Variant::adopt(read);
    return S_OK;
}

} // namespace

HRESULT readVariant(IStream* stream, Variant& value)
{
    // The output is reset first so a failed read leaves an empty value.
    value = Variant();
    std::uint16_t type = 0;
    RETURN_IF_FAILED(readUInt16(stream, type));
    if (const std::size_t size = payloadSize(type)) {
        VARIANT read;
        VariantInit(&read);
        read.vt = type;
        // The stored bytes land at the start of the union, mirroring writeVariant.
        RETURN_IF_FAILED(readBytes(stream, &read.llVal, size));
        value = Variant::adopt(read);
        return S_OK;
    }
    if (type == VT_DISPATCH || type == VT_UNKNOWN) {
        return readObjectVariant(stream, type, value);
    }
    Bstr text;
    if (const HRESULT hr = readBstr(stream, text); FAILED(hr)) {
        (void)seekBack(stream, 2); // Best effort, back to the type.
        return hr;
    }
    // The text is converted to the stored type, as writeAsText checked when it was written.
    return fromStoredText(std::move(text), type, value);
}

} // namespace platform::com
