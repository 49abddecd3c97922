/*
 * Reads and writes WAVE files whole in memory. Opening for reading loads and parses the file, and
 * Read serves its data chunk through a cursor that ResetFile rewinds. Opening for writing keeps
 * the format and gathers written bytes; Close then builds a RIFF file with fmt, fact and data
 * chunks and writes it as one replacement. m_mode says which of the two is open; Close clears it
 * along with the buffers, and Open closes first.
 */
#include "platform/sound/WaveDiskFile.h"

#include "platform/sound/internal/RiffParser.h"

#include "platform/fs/AtomicWrite.h"
#include "platform/fs/ReadFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace platform::sound {

namespace {

constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kPcmFormatSize = 16;

void append(std::vector<std::uint8_t>& bytes, std::string_view id)
{
    bytes.insert(bytes.end(), id.begin(), id.end());
}

void appendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendU16(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

CWaveDiskFile::~CWaveDiskFile()
{
    (void)Close(); // A caller that cares about the write closes the file itself.
}

HRESULT CWaveDiskFile::Open(const std::filesystem::path& path, const WAVEFORMATEX* format, WaveOpenMode mode)
{
    (void)Close(); // As in the destructor.
    if (mode == WaveOpenMode::Read) {
        return openForReading(path);
    }
    if (mode != WaveOpenMode::Write || !format) {
        return E_INVALIDARG;
    }
    m_format = *format;
    m_path = path;
    m_mode = WaveOpenMode::Write;
    return S_OK;
}

HRESULT CWaveDiskFile::openForReading(const std::filesystem::path& path)
{
    // Read whole, so a file that has no business being this large is refused before it is read.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileSize) {
        return E_FAIL;
    }
    auto file = fs::readFileStart(path, kMaxFileSize + 1); // It may have grown since.
    if (!file || file->size() > kMaxFileSize) {
        return E_FAIL;
    }
    std::optional<internal::ParsedWave> wave = internal::parseWave(*file);
    if (!wave) {
        return E_FAIL;
    }
    // m_bytes keeps the whole file; Read copies from its range dataStart to dataStart + dataSize.
    m_format = std::move(wave->format);
    m_bytes = std::move(*file);
    m_dataStart = wave->dataStart;
    m_dataSize = wave->dataSize;
    m_cursor = 0;
    m_mode = WaveOpenMode::Read;
    return S_OK;
}

HRESULT CWaveDiskFile::Close()
{
    // Taking the mode out first means a second Close writes nothing.
    const std::optional<WaveOpenMode> mode = std::exchange(m_mode, std::nullopt);
    HRESULT hr = S_OK;
    if (mode == WaveOpenMode::Write) {
        const WAVEFORMATEX& format = *m_format;
        const bool pcm = format.wFormatTag == WAVE_FORMAT_PCM;
        std::vector<std::uint8_t> file;
        append(file, "RIFF");
        appendU32(file, 0); // Patched below, once the size is known.
        append(file, "WAVE");
        append(file, "fmt ");
        // A non-PCM fmt chunk adds a 2-byte count of its extra bytes after the 16 PCM bytes.
        appendU32(file, static_cast<std::uint32_t>(pcm ? kPcmFormatSize : kPcmFormatSize + 2 + format.extra.size()));
        appendU16(file, format.wFormatTag);
        appendU16(file, format.nChannels);
        appendU32(file, format.nSamplesPerSec);
        appendU32(file, format.nAvgBytesPerSec);
        appendU16(file, format.nBlockAlign);
        appendU16(file, format.wBitsPerSample);
        if (!pcm) {
            appendU16(file, static_cast<std::uint16_t>(format.extra.size()));
            file.insert(file.end(), format.extra.begin(), format.extra.end());
            // Chunks start at even offsets, so an odd fmt chunk gets a pad byte that its size
            // field does not count.
            if (file.size() & 1) {
                file.push_back(0);
            }
        }
        append(file, "fact");
        appendU32(file, 4);
        appendU32(file, 0);
        append(file, "data");
        appendU32(file, static_cast<std::uint32_t>(m_bytes.size()));
        file.insert(file.end(), m_bytes.begin(), m_bytes.end());
        // Odd data gets a pad byte, while the data size written above stays unpadded.
        if (m_bytes.size() & 1) {
            file.push_back(0);
        }
        // The RIFF size counts everything after its own 8-byte header. PCM with 3 data bytes makes
        // a 60-byte file (12 + 24 + 12 + 8 + 3 + 1 pad), so the size is 52, written little-endian
        // into bytes 4 to 7.
        const auto riffSize = static_cast<std::uint32_t>(file.size() - kChunkHeader);
        for (int i = 0; i < 4; ++i) {
            file[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riffSize >> (8 * i));
        }
        // Only the write's result is returned; the state below is cleared even when the write
        // fails.
        hr = fs::writeFileAtomically(m_path, file, fs::WriteMode::Replace).code();
    }
    m_format.reset();
    m_bytes.clear();
    m_dataSize = 0;
    m_cursor = 0;
    return hr;
}

HRESULT CWaveDiskFile::Write(const std::uint8_t* data, DWORD size, DWORD* written)
{
    if (m_mode != WaveOpenMode::Write) {
        return CO_E_NOTINITIALIZED;
    }
    if (!data || !written) {
        return E_INVALIDARG;
    }
    if (m_bytes.size() + size > 0xFFFFFFF0U) {
        return E_FAIL; // A RIFF file cannot hold more.
    }
    m_bytes.insert(m_bytes.end(), data, data + size);
    *written = size;
    return S_OK;
}

HRESULT CWaveDiskFile::ResetFile()
{
    if (m_mode != WaveOpenMode::Read) {
        return CO_E_NOTINITIALIZED;
    }
    // Rewinding keeps the loaded file; only the cursor goes back.
    m_cursor = 0;
    return S_OK;
}

HRESULT CWaveDiskFile::Read(std::uint8_t* buffer, DWORD wanted, DWORD* read)
{
    if (m_mode != WaveOpenMode::Read) {
        return CO_E_NOTINITIALIZED;
    }
    if (!buffer || !read) {
        return E_INVALIDARG;
    }
    // m_cursor never passes m_dataSize, so this subtraction cannot wrap. At the end, Read succeeds
    // with 0 bytes, which fillPiece's repeat loop takes as the end of the data.
    const DWORD count = std::min(wanted, m_dataSize - m_cursor);
    std::memcpy(buffer, m_bytes.data() + m_dataStart + m_cursor, count);
    m_cursor += count;
    *read = count;
    return S_OK;
}

} // namespace platform::sound
