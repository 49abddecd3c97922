/*
 * Reads, writes and seeks one stream element through IStream-style calls, with its own position
 * and the access it was opened with. Clones share the element and start at the same position, then
 * move independently. Reads of a stream still in the file go straight to the file. Write and
 * SetSize first load it into `data`, so from then on every object on that element sees the
 * in-memory bytes. Each call holds the document mutex.
 */
#include "platform/storage/internal/ElementStream.h"

#include "platform/storage/internal/CompoundFileWriter.h"
#include "platform/storage/internal/StoredStream.h"

#include "platform/com/SeekTarget.h"
#include "platform/com/WriteAt.h"

#include <algorithm>
#include <cstring>

namespace platform::storage::internal {

ElementStream::ElementStream(std::shared_ptr<Document> document, std::shared_ptr<Element> element, AccessMode access,
                             std::uint64_t position)
    : m_document(std::move(document)), m_element(std::move(element)), m_access(access), m_position(position)
{
}

HRESULT ElementStream::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    std::lock_guard guard(m_document->mutex());
    if (pcbRead) {
        *pcbRead = 0;
    }
    if (!pv && cb > 0) {
        return STG_E_INVALIDPOINTER;
    }
    if (!m_access.read) {
        return STG_E_ACCESSDENIED;
    }
    const std::uint64_t size = streamSize(*m_element);
    // Reading at or past the end gives 0 bytes and S_OK. Example: size 10, position 8, cb 5 gives
    // available 2 and count 2, leaving the position at 10.
    const std::uint64_t available = m_position < size ? size - m_position : 0;
    const auto count = static_cast<ULONG>(std::min<std::uint64_t>(cb, available));
    if (m_element->stored) {
        if (Status status = m_element->stored->read(m_position, {static_cast<std::uint8_t*>(pv), count}); !status) {
            return reportFailure(status.error());
        }
    } else if (count > 0) {
        std::memcpy(pv, m_element->data.data() + m_position, count);
    }
    m_position += count;
    if (pcbRead) {
        *pcbRead = count;
    }
    return S_OK;
}

HRESULT ElementStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    std::lock_guard guard(m_document->mutex());
    if (pcbWritten) {
        *pcbWritten = 0;
    }
    if (!pv && cb > 0) {
        return STG_E_INVALIDPOINTER;
    }
    if (!m_access.write) {
        return STG_E_ACCESSDENIED;
    }
    const std::uint64_t end = m_position + cb;
    // The limit is checked on the end position before loading, so a write that would exceed
    // kMaxStreamSize leaves the stream as it was.
    if (end > kMaxStreamSize) {
        return STG_E_MEDIUMFULL;
    }
    if (Status loaded = loadStream(*m_element); !loaded) {
        return reportFailure(loaded.error());
    }
    com::writeAt(m_element->data, m_position, pv, cb);
    m_position = end;
    m_document->markChanged();
    if (pcbWritten) {
        *pcbWritten = cb;
    }
    return S_OK;
}

HRESULT ElementStream::Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition)
{
    std::lock_guard guard(m_document->mutex());
    // Seeking needs neither read nor write access; for a stream still in the file, the end comes
    // from its StoredStream size.
    RETURN_IF_FAILED(com::seekTarget(move, origin, m_position, streamSize(*m_element), m_position));
    if (newPosition) {
        *newPosition = m_position;
    }
    return S_OK;
}

HRESULT ElementStream::SetSize(ULONGLONG newSize)
{
    std::lock_guard guard(m_document->mutex());
    if (!m_access.write) {
        return STG_E_ACCESSDENIED;
    }
    if (newSize > kMaxStreamSize) {
        return STG_E_MEDIUMFULL;
    }
    if (Status loaded = loadStream(*m_element); !loaded) {
        return reportFailure(loaded.error());
    }
    // Shrinking drops the bytes past newSize but leaves the position alone, so it may now sit past
    // the end, where Read returns nothing.
    m_element->data.resize(static_cast<std::size_t>(newSize));
    m_document->markChanged();
    return S_OK;
}

HRESULT ElementStream::Commit(DWORD /*flags*/)
{
    // Writes already go into the shared element, so a stream has nothing of its own to flush.
    return S_OK;
}

HRESULT ElementStream::Stat(STATSTG* statstg, DWORD flags)
{
    std::lock_guard guard(m_document->mutex());
    if (!statstg) {
        return STG_E_INVALIDPOINTER;
    }
    *statstg = STATSTG{};
    if (!(flags & STATFLAG_NONAME)) {
        statstg->name = m_element->name;
    }
    statstg->type = STGTY_STREAM;
    statstg->size = streamSize(*m_element);
    statstg->mode = stgmOf(m_access);
    return S_OK;
}

HRESULT ElementStream::Clone(IStream** stream)
{
    std::lock_guard guard(m_document->mutex());
    if (!stream) {
        return STG_E_INVALIDPOINTER;
    }
    *stream = com::makeComObject<ElementStream>(m_document, m_element, m_access, m_position).detach();
    return S_OK;
}

} // namespace platform::storage::internal
