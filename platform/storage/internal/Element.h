#pragma once

#include "platform/storage/internal/ElementName.h"

#include "platform/com/Guid.h"
#include "platform/com/Result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::storage::internal {

class StoredStream;
struct Element;
/// Children in the format's name order, which is the order the directory tree is written in.
using ElementMap = std::map<std::u16string, std::shared_ptr<Element>, ElementNameLess>;

enum class ElementType { Storage, Stream };

/// One storage or stream of a compound file held in memory. Shared: a stream or storage object keeps its element,
/// so one destroyed or replaced under an open object goes on as a detached element instead of dangling.
struct Element {
    std::u16string name;
    ElementType type = ElementType::Stream;
    CLSID clsid{};
    std::vector<std::uint8_t> data;
    /// A stream opened from a file that has not been loaded: its bytes are still there, and `data` is empty.
    std::shared_ptr<const StoredStream> stored;
    ElementMap children;
};

/// The size of a stream, loaded or still in its file.
std::uint64_t streamSize(const Element& stream);
/// Brings a stream still in its file into `data`, for a change or a whole copy. Errors: STG_E_READFAULT.
Status loadStream(Element& stream);
/// loadStream for every stream below `storage`.
Status loadStreams(Element& storage);

} // namespace platform::storage::internal
