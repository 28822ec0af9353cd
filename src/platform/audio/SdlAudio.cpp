// The default output device through SDL's audio subsystem.
#include "platform/audio/Audio.h"

#include <SDL.h>

namespace tsukimi::platform {
namespace {

class SdlAudio final : public Audio
{
public:
    // The device is closed before the subsystem is left. A failed Open still leaves initialised_
    // set, so the subsystem is also left here.
    ~SdlAudio() override
    {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(std::string* error)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = std::string("SDL audio: ") + SDL_GetError();
            return false;
        }
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = AudioRate;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = AudioPeriodFrames;
        want.callback = &SdlAudio::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // With no allowed changes, SDL converts to exactly the requested 44100 Hz 16-bit stereo,
        // so the callback can treat the stream as that format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            if (error) *error = std::string("SDL audio device: ") + SDL_GetError();
            return false;
        }
        const char* driver = SDL_GetCurrentAudioDriver();
        name_ = std::string("SDL ") + (driver ? driver : "?");
        // Unpausing starts the callbacks on SDL's audio thread; name_ is already set by then.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    std::string Name() const override { return name_; }
    std::unique_ptr<AudioTicker> StartTicker(uint32_t periodMs, std::function<void()> tick) override
    {
        return StartThreadTicker(periodMs, std::move(tick));
    }

private:
    static void Callback(void* self, Uint8* stream, int length)
    {
        auto* audio = static_cast<SdlAudio*>(self);
        // The length is in bytes, and each 16-bit stereo frame is 4 bytes, so 2048 bytes mix 512
        // frames.
        audio->mixer_.Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
    }

    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
    std::string name_;
};

} // namespace

std::unique_ptr<Audio> OpenSdlAudio(std::string* error)
{
    auto audio = std::make_unique<SdlAudio>();
    if (!audio->Open(error)) return nullptr;
    return audio;
}

} // namespace tsukimi::platform
