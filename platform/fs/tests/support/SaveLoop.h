#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform::fs::testing {

/// The content the save loop writes in its generation `generation`: its size and every byte follow from the
/// generation, which the first eight bytes hold, so a torn or mixed file shows.
std::vector<std::uint8_t> saveLoopContent(std::uint64_t generation);

/// The generation whose whole content `path` holds; nothing when it holds no whole content.
std::optional<std::uint64_t> savedGeneration(const std::filesystem::path& path);

/// Whether `path` holds a whole content of some generation.
bool holdsWholeSaveLoopContent(const std::filesystem::path& path);

} // namespace platform::fs::testing
