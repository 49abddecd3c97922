/*
 * Writes 16-bit mono samples as a PCM wave file through CWaveDiskFile, stopping at the first
 * failing step and reporting only success or failure.
 */
#include "tools/soundgen/MonoWave.h"

#include "platform/sound/WaveDiskFile.h"

namespace soundgen {

bool writeMonoWave(const std::filesystem::path& path, std::span<const std::int16_t> samples, std::uint32_t rate)
{
    const auto format = platform::sound::pcmFormat(1, rate, 16);
    platform::sound::CWaveDiskFile file;
    DWORD written = 0;
    // Each sample is two bytes, so 22050 samples become 44100 bytes to write.
    const auto bytes = static_cast<DWORD>(samples.size_bytes());
    // The && chain writes only after Open succeeds and closes only after Write succeeds.
    return SUCCEEDED(file.Open(path, &format, platform::sound::WaveOpenMode::Write)) &&
           SUCCEEDED(file.Write(reinterpret_cast<const std::uint8_t*>(samples.data()), bytes, &written)) &&
           SUCCEEDED(file.Close());
}

} // namespace soundgen
