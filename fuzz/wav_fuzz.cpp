// Fuzz target of WAV effects: the bytes as a WAV resource made into a ruvo::WavSound by the
// OpenAL manager (on OpenAL Soft's silent driver), decoded whole by freealut after our checks,
// then played as the game plays an effect (once, then looped at a place) over a loopback
// context mixed by the target.
#include "fuzz_support.h"
#include "sound/al/openAL_sound_manager.h"
#include "sound/sound.h"
#include "sound_harness.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    static ruvo::OpenALSoundManager* manager = new ruvo::OpenALSoundManager(false);
    static auto* loopback = new fuzzsupport::Loopback();
    ruvo::MemorySoundResource resource("store/sounds/fuzz.wav", ruvo::SoundResource::kTypeWav,
                                       std::vector<unsigned char>(data, data + size));
    ruvo::Sound* sound = manager->createSound(resource);
    sound->getLength();
    sound->play();
    for (int tick = 0; tick < 2; ++tick) {
        loopback->mix();
        manager->update();
    }
    sound->setPosition(10.0f, 0.0f, -5.0f);
    sound->playLooped();
    for (int tick = 0; tick < 2; ++tick) {
        loopback->mix();
        manager->update();
    }
    sound->stop();
    manager->removeSound(sound);
    return 0;
}
