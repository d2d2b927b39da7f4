#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace engine::audio {

/// One SDL audio device, mono 16-bit. Live: SDL's audio thread asks `mix` for samples as it needs them
/// (a window on the real clock). Lockstep: the main thread hands over the samples of each frame with
/// Push, and the device thread takes them in order, waiting for them when it is ahead; so a run on the
/// simulated clock, through SDL's file-writing driver, writes exactly the sound of its frames.
class SdlAudioOutput {
public:
    /// Called on the device thread with the output buffer to fill (live only).
    using MixFunction = std::function<void(float* out, int frames)>;

    SdlAudioOutput() = default;
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    /// Opens the device of SDL_AUDIODRIVER (else SDL's default) at `sampleRate`. False, with `error`
    /// set, when SDL has no device to give.
    bool Open(int sampleRate, bool lockstep, MixFunction mix, std::string& error);
    /// Lockstep: queues `frames` samples (-1..1); waits while more than half a second is queued.
    void Push(const float* samples, int frames);
    /// Holds the device (it plays silence and asks for nothing) or lets it go on.
    void SetPaused(bool paused);
    /// Name of SDL's audio driver in use.
    const std::string& Driver() const { return _driver; }
    int SampleRate() const { return _sampleRate; }
    /// Lockstep: lets the device write what is queued (up to a second), then closes it.
    void Close();

private:
    static void Callback(void* self, std::uint8_t* stream, int length);
    void Fill(std::int16_t* out, int frames);

    std::uint32_t _device = 0;
    bool _lockstep = false;
    int _sampleRate = 0;
    std::string _driver;
    MixFunction _mix;
    std::mutex _lock;
    std::condition_variable _changed;
    std::deque<std::int16_t> _queue;
    bool _closing = false;
};

}  // namespace engine::audio
