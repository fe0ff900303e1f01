// ruvo::SoundBank: a small name-to-sound table that a scene, a building or a menu fills at load
// time and plays from by name. The bank does not own its sounds: they are shared content of the
// content manager, which deletes them with the scope that loaded them. Main thread only.
#pragma once

#include "sound/sound.h"

#include <functional>
#include <map>
#include <string>

namespace ruvo {

class SoundBank {
public:
    // How a bank gets a shared sound for a path: the content manager's LoadSound and
    // LoadBankSound. Registered once by whoever owns the content.
    using Loader = std::function<Sound*(const char* path)>;
    static void setLoaders(Loader loadSound, Loader loadBankSound);

    SoundBank() = default;
    ~SoundBank() = default;

    // Loads the sound of path under name (the path itself when name is null). The common form
    // goes through LoadSound; bankSound selects LoadBankSound, which building and level loading
    // use. A name already in the bank is refused and the first sound kept.
    bool LoadSound(const char* path, const char* name = nullptr, bool bankSound = false);
    // ruvo::Sound::stop on every sound, in name order.
    void stopAll();
    // The sound under name, or null.
    Sound* getSound(const std::string& name) const;

    std::map<std::string, Sound*> sounds;
};

} // namespace ruvo
