// The per-user folder that holds the log, the profiles and "lastprofile".
#pragma once

#include <string>

namespace ruvo {

// $APPDATA when set, else $XDG_DATA_HOME, else $HOME/.local/share, followed by
// "NorvaneEntertainment/DRB/Grovia", without a trailing separator. The whole chain is created
// when missing, so the log can open on a first start.
std::string getUserFolderPath();

} // namespace ruvo
