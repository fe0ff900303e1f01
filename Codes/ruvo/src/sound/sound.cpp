// The sound base and the silent substitute sound.
#include "sound/sound.h"

namespace ruvo {

Sound::Sound(SoundManager* manager_, std::int32_t category_)
    : manager(manager_), category(category_) {}

EmptySound::EmptySound() : Sound(nullptr, SOUND_CATEGORY_EFFECTS) {}

} // namespace ruvo
