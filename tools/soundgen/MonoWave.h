#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace soundgen {

/// Writes `samples` as a 16-bit mono PCM wave file of `rate` samples a second; false when it cannot.
bool writeMonoWave(const std::filesystem::path& path, std::span<const std::int16_t> samples, std::uint32_t rate);

} // namespace soundgen
