#include "engine/audio/sdl_audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine::audio {

namespace {
std::int16_t ToInt16(float x) { return static_cast<std::int16_t>(std::lround(std::clamp(x, -1.f, 1.f) * 32767.f)); }
}  // namespace

SdlAudioOutput::~SdlAudioOutput() { Close(); }

bool SdlAudioOutput::Open(int sampleRate, bool lockstep, MixFunction mix, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        if (SDL_WasInit(0) == 0) SDL_Quit();
        return false;
    }
    _lockstep = lockstep;
    _mix = std::move(mix);
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    // Any other format or rate the device wants, SDL converts to; the mixer keeps its own.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(0) == 0) SDL_Quit();
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    _driver = driver ? driver : "unknown";
    _sampleRate = sampleRate;
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    static_cast<SdlAudioOutput*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                             length / static_cast<int>(sizeof(std::int16_t)));
}

void SdlAudioOutput::Fill(std::int16_t* out, int frames) {
    if (!_lockstep) {
        float chunk[256];
        for (int done = 0; done < frames;) {
            const int n = std::min(frames - done, 256);
            _mix(chunk, n);
            for (int i = 0; i < n; ++i) out[done + i] = ToInt16(chunk[i]);
            done += n;
        }
        return;
    }
    std::unique_lock lock(_lock);
    int done = 0;
    while (done < frames) {
        _changed.wait(lock, [&] { return !_queue.empty() || _closing; });
        if (_queue.empty()) {
            // Closing: the rest is silence. Hold this last buffer back a moment, so that the device
            // learns of its shutdown before it asks again: a driver that writes as fast as it is fed
            // (SDL's file writer) would otherwise add silence until the close comes through.
            _changed.wait_for(lock, std::chrono::milliseconds(100), [] { return false; });
            break;
        }
        const int n = std::min<int>(frames - done, static_cast<int>(_queue.size()));
        std::copy_n(_queue.begin(), n, out + done);
        _queue.erase(_queue.begin(), _queue.begin() + n);
        done += n;
    }
    std::fill(out + done, out + frames, std::int16_t{0});
    lock.unlock();
    _changed.notify_all();
}

void SdlAudioOutput::Push(const float* samples, int frames) {
    if (!_device || !_lockstep) return;
    std::unique_lock lock(_lock);
    for (int i = 0; i < frames; ++i) _queue.push_back(ToInt16(samples[i]));
    _changed.notify_all();
    // A device that stops taking samples must not hold the game: after a second it goes on without it.
    const auto limit = static_cast<std::size_t>(_sampleRate / 2);
    _changed.wait_for(lock, std::chrono::seconds(1), [&] { return _queue.size() <= limit; });
}

void SdlAudioOutput::SetPaused(bool paused) {
    if (_device) SDL_PauseAudioDevice(_device, paused ? 1 : 0);
}

void SdlAudioOutput::Close() {
    if (!_device) return;
    if (_lockstep) {
        std::unique_lock lock(_lock);
        _changed.wait_for(lock, std::chrono::seconds(1), [&] { return _queue.empty(); });
    }
    {
        std::lock_guard lock(_lock);
        _closing = true;
    }
    _changed.notify_all();
    SDL_CloseAudioDevice(_device);
    _device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The last user of SDL frees its global state too (the sanitizer build reports it otherwise).
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace engine::audio
