/*
 * Builds content that follows wholly from a generation number, and checks a file by reading the
 * generation from its first eight bytes and comparing every byte with that generation's content.
 */
#include "platform/fs/tests/support/SaveLoop.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::fs::testing {

std::vector<std::uint8_t> saveLoopContent(std::uint64_t generation)
{
    // Seven sizes in turn; generation 3 gives 4096 + 27000 = 31096 bytes.
    std::vector<std::uint8_t> bytes(4096 + (generation % 7) * 9000);
    std::memcpy(bytes.data(), &generation, sizeof generation);
    for (std::size_t i = sizeof generation; i < bytes.size(); ++i) {
        // Generation 1 at byte 8 gives (31 + 8) % 251 = 39.
        bytes[i] = static_cast<std::uint8_t>((generation * 31 + i) % 251);
    }
    return bytes;
}

std::optional<std::uint64_t> savedGeneration(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::uint64_t generation = 0;
    if (bytes.size() < sizeof generation) {
        return std::nullopt;
    }
    std::memcpy(&generation, bytes.data(), sizeof generation);
    // A file that is longer, shorter or differs anywhere gives nothing; a missing file reads as
    // empty.
    return bytes == saveLoopContent(generation) ? std::optional(generation) : std::nullopt;
}

bool holdsWholeSaveLoopContent(const std::filesystem::path& path)
{
    return savedGeneration(path).has_value();
}

} // namespace platform::fs::testing
