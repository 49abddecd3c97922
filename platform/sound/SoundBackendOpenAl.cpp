/*
 * Implements the sound backend on OpenAL. openOpenAlBackend opens a device and context and wraps
 * them in a shared Output that the backend and every voice hold, so the context lasts until the
 * last voice is gone. StaticVoice plays whole sound data from one OpenAL buffer, kept in a Samples
 * object shared by a voice and its duplicates. StreamVoice feeds a source a queue of pieces and
 * recycles the buffers it has played. Each OpenAL call that can fail is checked by clearing
 * alGetError before the call and reading it after.
 */
#include "platform/sound/SoundBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

namespace platform::sound {

namespace {

/// The opened device with its context, made current for the process (one output per program). Shared by the
/// backend and every voice, because the program may keep a voice (the tone) beyond the sound manager.
class Output {
public:
    Output(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {}
    // Unsets the current context before destroying it, and destroys the context before closing its
    // device.
    ~Output()
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

private:
    ALCdevice* m_device;
    ALCcontext* m_context;
};

std::optional<ALenum> alFormatOf(const WAVEFORMATEX& format)
{
    // Only PCM with 8 or 16 bits in one or two channels and a nonzero rate maps to an OpenAL
    // format; anything else is refused. The nonzero rate keeps setFrequency from dividing by zero.
    if (format.wFormatTag != WAVE_FORMAT_PCM || format.nSamplesPerSec == 0) {
        return std::nullopt;
    }
    if (format.nChannels == 1 && format.wBitsPerSample == 8) {
        return AL_FORMAT_MONO8;
    }
    if (format.nChannels == 1 && format.wBitsPerSample == 16) {
        return AL_FORMAT_MONO16;
    }
    if (format.nChannels == 2 && format.wBitsPerSample == 8) {
        return AL_FORMAT_STEREO8;
    }
    if (format.nChannels == 2 && format.wBitsPerSample == 16) {
        return AL_FORMAT_STEREO16;
    }
    return std::nullopt;
}

Error alError(const char* what)
{
    // alGetError returns the pending error and clears it, so the code in the message is the one
    // the failed call left.
    return Error{E_FAIL, std::string("cannot ") + what + " (OpenAL error " + std::to_string(alGetError()) + ")"};
}

/// One OpenAL source with the settings every voice shares.
class Voice {
public:
    Voice(std::shared_ptr<Output> output, ALuint source, DWORD rate, DWORD flags)
        : m_output(std::move(output)), m_source(source), m_rate(rate)
    {
        // Voices that are not placed in space play at the listener, unattenuated.
        const bool placed = (flags & DSBCAPS_CTRL3D) != 0;
        alSourcei(m_source, AL_SOURCE_RELATIVE, placed ? AL_FALSE : AL_TRUE);
    }
    ~Voice()
    {
        alSourceStop(m_source);
        alDeleteSources(1, &m_source);
    }
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    ALuint source() const { return m_source; }
    DWORD rate() const { return m_rate; }
    bool isPlaying() const
    {
        ALint state = AL_STOPPED;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    // volume is in hundredths of a decibel, with gain = 10^(volume / 2000): 0 gives 1, -600 about
    // 0.5 and -2000 gives 0.1.
    void setVolume(LONG volume) { alSourcef(m_source, AL_GAIN, static_cast<ALfloat>(std::pow(10.0, volume / 2000.0))); }
    void setFrequency(DWORD hertz)
    {
        if (hertz > 0) {
            // Pitch is the ratio to the data's own rate, so 22050 Hz on 44100 Hz data plays at
            // 0.5; 0 Hz leaves the pitch as it is.
            alSourcef(m_source, AL_PITCH, static_cast<ALfloat>(static_cast<double>(hertz) / m_rate));
        }
    }
    void setPan(LONG pan)
    {
        // pan from -10000 to 10000 becomes x from -1 to 1, placed on the unit circle in front of
        // the listener: 0 gives (0, 0, -1) and -10000 gives (-1, 0, 0).
        const double x = std::clamp(pan / 10000.0, -1.0, 1.0);
        alSource3f(m_source, AL_POSITION, static_cast<ALfloat>(x), 0.0F, static_cast<ALfloat>(-std::sqrt(1 - x * x)));
    }
    void setPosition(float x, float y, float z) { alSource3f(m_source, AL_POSITION, x, y, z); }

private:
    // Held so the device and context outlive this source, since members are destroyed only after
    // the destructor body has deleted the source.
    std::shared_ptr<Output> m_output;
    ALuint m_source;
    DWORD m_rate;
};

Result<ALuint> newSource()
{
    ALuint source = 0;
    (void)alGetError(); // Clears an old error, so the check below sees this call's.
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return alError("create a voice");
    }
    return source;
}

/// Sound data shared by a voice and its duplicates.
class Samples {
public:
    explicit Samples(ALuint buffer) : m_buffer(buffer) {}
    ~Samples() { alDeleteBuffers(1, &m_buffer); }
    Samples(const Samples&) = delete;
    Samples& operator=(const Samples&) = delete;
    ALuint buffer() const { return m_buffer; }

private:
    ALuint m_buffer;
};

class StaticVoice final : public SoundBuffer {
public:
    StaticVoice(std::shared_ptr<Output> output, std::shared_ptr<Samples> samples, ALuint source, DWORD rate,
                DWORD flags)
        : m_voice(std::move(output), source, rate, flags), m_samples(std::move(samples)), m_flags(flags)
    {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(m_samples->buffer()));
    }
    // Detaches the data before the members are destroyed. m_samples goes before m_voice and may
    // delete the buffer, which OpenAL does not delete while a source still holds it.
    ~StaticVoice() override { alSourcei(m_voice.source(), AL_BUFFER, 0); }

    Status play(bool looping) override
    {
        // Looping is set on every play, so a one-shot play after a looping one does not loop.
        alSourcei(m_voice.source(), AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        alSourcePlay(m_voice.source());
        return {};
    }
    void stop() override { alSourceStop(m_voice.source()); }
    bool isPlaying() const override { return m_voice.isPlaying(); }
    void setVolume(LONG volume) override { m_voice.setVolume(volume); }
    void setFrequency(DWORD hertz) override { m_voice.setFrequency(hertz); }
    void setPan(LONG pan) override { m_voice.setPan(pan); }
    void setPosition(float x, float y, float z) override { m_voice.setPosition(x, y, z); }

    const std::shared_ptr<Samples>& samples() const { return m_samples; }
    DWORD rate() const { return m_voice.rate(); }
    DWORD flags() const { return m_flags; }

private:
    Voice m_voice;
    std::shared_ptr<Samples> m_samples;
    DWORD m_flags;
};

/// A source fed with a queue of OpenAL buffers; played buffers are kept for the next pieces.
class StreamVoice final : public StreamBuffer {
public:
    StreamVoice(std::shared_ptr<Output> output, ALuint source, ALenum format, DWORD rate, DWORD flags)
        : m_voice(std::move(output), source, rate, flags), m_format(format)
    {
    }
    ~StreamVoice() override
    {
        // Detaching unqueues every buffer; then all the buffers this voice ever made are deleted,
        // and the source itself goes later with m_voice.
        alSourceStop(m_voice.source());
        alSourcei(m_voice.source(), AL_BUFFER, 0);
        alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
    }

    Status play(bool /*looping*/) override
    {
        // m_playing records what the caller asked for, apart from the source's own state; queue
        // uses it to restart a source that ran dry.
        m_playing = true;
        alSourcePlay(m_voice.source());
        return {};
    }
    void stop() override
    {
        m_playing = false;
        alSourceStop(m_voice.source());
    }
    bool isPlaying() const override { return m_voice.isPlaying(); }
    void setVolume(LONG volume) override { m_voice.setVolume(volume); }
    void setFrequency(DWORD hertz) override { m_voice.setFrequency(hertz); }
    void setPan(LONG pan) override { m_voice.setPan(pan); }
    void setPosition(float x, float y, float z) override { m_voice.setPosition(x, y, z); }

    Status queue(std::span<const std::uint8_t> piece) override
    {
        (void)alGetError(); // As in newSource.
        ALuint buffer = 0;
        // A played buffer from m_free is reused. A new one is made only when none is left, and it
        // is recorded in m_buffers for the destructor.
        if (m_free.empty()) {
            alGenBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR) {
                return alError("create a stream piece");
            }
            m_buffers.push_back(buffer);
        } else {
            buffer = m_free.back();
            m_free.pop_back();
        }
        alBufferData(buffer, m_format, piece.data(), static_cast<ALsizei>(piece.size()),
                     static_cast<ALsizei>(m_voice.rate()));
        alSourceQueueBuffers(m_voice.source(), 1, &buffer);
        // This check also catches an alBufferData error, since OpenAL keeps the first error until
        // alGetError reads it. The buffer goes back to m_free for the next piece.
        if (alGetError() != AL_NO_ERROR) {
            m_free.push_back(buffer);
            return alError("queue a stream piece");
        }
        // A source that ran dry stops by itself; it goes on once it has pieces again.
        if (m_playing && !m_voice.isPlaying()) {
            alSourcePlay(m_voice.source());
        }
        return {};
    }
    std::size_t takeProcessed() override
    {
        ALint processed = 0;
        alGetSourcei(m_voice.source(), AL_BUFFERS_PROCESSED, &processed);
        // Processed buffers leave the queue oldest first and join m_free; the count tells the
        // caller how many pieces were played.
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_voice.source(), 1, &buffer);
            m_free.push_back(buffer);
        }
        return static_cast<std::size_t>(std::max(processed, 0));
    }

private:
    Voice m_voice;
    ALenum m_format;
    // play, stop and queue may be called from different threads.
    std::atomic<bool> m_playing = false;
    /// Every buffer this voice made, and those not queued now.
    std::vector<ALuint> m_buffers;
    std::vector<ALuint> m_free;
};

class OpenAlBackend final : public SoundBackend {
public:
    explicit OpenAlBackend(std::shared_ptr<Output> output) : m_output(std::move(output)) {}

    Result<std::unique_ptr<SoundBuffer>> createBuffer(const WAVEFORMATEX& format, std::span<const std::uint8_t> data,
                                                      DWORD flags) override
    {
        const std::optional<ALenum> alFormat = alFormatOf(format);
        if (!alFormat) {
            return Error{E_FAIL, "a sound format the output cannot play"};
        }
        (void)alGetError(); // As in newSource.
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            return alError("create sound data");
        }
        // Wrapped before the data is loaded, so on a failed load the return deletes the buffer
        // through Samples.
        auto samples = std::make_shared<Samples>(buffer);
        // Whole sample frames only: OpenAL refuses a size that is not a multiple of the frame.
        const std::size_t frame = static_cast<std::size_t>(format.nChannels) * format.wBitsPerSample / 8;
        alBufferData(buffer, *alFormat, data.data(), static_cast<ALsizei>(data.size() / frame * frame),
                     static_cast<ALsizei>(format.nSamplesPerSec));
        if (alGetError() != AL_NO_ERROR) {
            return alError("load sound data");
        }
        return voiceOver(std::move(samples), format.nSamplesPerSec, flags);
    }

    Result<std::unique_ptr<SoundBuffer>> duplicate(const SoundBuffer& buffer) override
    {
        // buffer must be a StaticVoice from this backend. The copy shares its samples, rate and
        // flags but gets a source of its own.
        const auto& original = static_cast<const StaticVoice&>(buffer);
        return voiceOver(original.samples(), original.rate(), original.flags());
    }

    Result<std::unique_ptr<StreamBuffer>> createStream(const WAVEFORMATEX& format, DWORD flags) override
    {
        const std::optional<ALenum> alFormat = alFormatOf(format);
        if (!alFormat) {
            return Error{E_FAIL, "a sound format the output cannot play"};
        }
        const Result<ALuint> source = newSource();
        if (!source) {
            return source.error();
        }
        // The stream holds no buffers yet; queue makes them as pieces arrive.
        return std::unique_ptr<StreamBuffer>(
            std::make_unique<StreamVoice>(m_output, *source, *alFormat, format.nSamplesPerSec, flags));
    }

private:
    Result<std::unique_ptr<SoundBuffer>> voiceOver(std::shared_ptr<Samples> samples, DWORD rate, DWORD flags)
    {
        const Result<ALuint> source = newSource();
        if (!source) {
            // On failure, samples is released, which deletes the data unless another voice still
            // shares it.
            return source.error();
        }
        return std::unique_ptr<SoundBuffer>(
            std::make_unique<StaticVoice>(m_output, std::move(samples), *source, rate, flags));
    }

    std::shared_ptr<Output> m_output;
};

} // namespace

Result<std::unique_ptr<SoundBackend>> openOpenAlBackend(const char* deviceName)
{
    // deviceName goes to alcOpenDevice unchanged; null there asks for the default device.
    ALCdevice* device = alcOpenDevice(deviceName);
    if (!device) {
        return Error{E_FAIL, "no sound output"};
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // A failed start undoes what was opened, in reverse order.
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return Error{E_FAIL, "cannot start the sound output"};
    }
    return std::unique_ptr<SoundBackend>(std::make_unique<OpenAlBackend>(std::make_shared<Output>(device, context)));
}

} // namespace platform::sound
