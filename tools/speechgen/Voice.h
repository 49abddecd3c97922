#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace speechgen {

/// espeak-ng's library speaking in one voice at the pace of a range officer, each call's words into samples of
/// their own. espeak-ng keeps its state in the process: one Voice at a time, on one thread.
class Voice {
public:
    /// espeak-ng set up to speak with the voice `name` ("de", "cmn-latn-pinyin"); nothing, with `error` saying
    /// why, when the library or the voice cannot be had.
    static std::unique_ptr<Voice> open(const std::string& name, std::string& error);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    /// The samples of `words`, 16-bit mono at sampleRate(); words within [[ ]] are espeak-ng's phonemes. Nothing
    /// when espeak-ng fails.
    std::optional<std::vector<std::int16_t>> speak(const std::string& words);
    std::uint32_t sampleRate() const { return m_sampleRate; }

private:
    explicit Voice(std::uint32_t sampleRate) : m_sampleRate(sampleRate) {}

    std::uint32_t m_sampleRate;
};

/// `samples` (at `rate` a second) without the quiet at either end, so a prompt sounds the moment it is played, and
/// with the loudest sample 1 dB below full scale. Silence becomes no samples.
std::vector<std::int16_t> trimmedAndLevelled(const std::vector<std::int16_t>& samples, std::uint32_t rate);

} // namespace speechgen
