// ruvo::GUI::Scheme: the layout loader and skin holder at the base of every menu manager. For
// now it keeps the path of the skin that the manager loads once the device exists; layouts and
// skins come with their files.
#pragma once

#include <string>

namespace ruvo::GUI {

class Scheme {
public:
    Scheme() = default;
    Scheme(const Scheme&) = delete;
    Scheme& operator=(const Scheme&) = delete;

    // The game's skin replaces the default one; the application sets it before the device
    // starts.
    void setGameSkin() { skinPath = "store/gui/grv.moss"; }
    const std::string& getSkinPath() const { return skinPath; }

protected:
    std::string skinPath = "store/gui/default.moss";
};

} // namespace ruvo::GUI
