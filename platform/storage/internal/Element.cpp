/*
 * Gives a stream element's size and moves its bytes from the file into memory, for one stream or
 * for every stream below a storage. A stream either has `stored` set with `data` empty, or
 * `stored` null with its bytes in `data`.
 */
#include "platform/storage/internal/Element.h"

#include "platform/storage/internal/StoredStream.h"

namespace platform::storage::internal {

std::uint64_t streamSize(const Element& stream)
{
    return stream.stored ? stream.stored->size() : stream.data.size();
}

Status loadStream(Element& stream)
{
    if (!stream.stored) {
        return {};
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(stream.stored->size()));
    // The bytes are read into a local vector first, so a failed read leaves the element still
    // stored and unchanged.
    if (Status status = stream.stored->read(0, data); !status) {
        return status;
    }
    stream.data = std::move(data);
    stream.stored.reset();
    return {};
}

Status loadStreams(Element& storage)
{
    // Its own stack: storages of a hostile file may nest as deep as the reader allows.
    std::vector<Element*> pending{&storage};
    while (!pending.empty()) {
        Element* element = pending.back();
        pending.pop_back();
        if (Status status = loadStream(*element); !status) {
            return status;
        }
        // Storages and streams alike are pushed; loadStream returns at once for any element
        // without `stored`.
        for (auto& [name, child] : element->children) {
            pending.push_back(child.get());
        }
    }
    return {};
}

} // namespace platform::storage::internal
