// Fuzz target of WAV effects: the bytes as a WAV resource made into a ruvo::WavSound by the
// OpenAL manager (on OpenAL Soft's silent driver), decoded whole by freealut after our checks.
#include "fuzz_support.h"
#include "sound/al/openAL_sound_manager.h"
#include "sound/sound.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    static ruvo::OpenALSoundManager* manager = new ruvo::OpenALSoundManager(false);
    ruvo::MemorySoundResource resource("store/sounds/fuzz.wav", ruvo::SoundResource::kTypeWav,
                                       std::vector<unsigned char>(data, data + size));
    ruvo::Sound* sound = manager->createSound(resource);
    sound->getLength();
    manager->removeSound(sound);
    return 0;
}
