// Checks a ".ptc" effect file as the game will use it: the particle kit opens it and loads
// every emitter, emitter names are unique in the file (the engine finds effects by name
// alone), its atlases are its own (the engine cannot fill atlases packed at run time), and
// every atlas picture is in the sample texture list at the size the file declares.
#pragma once

#include "texture_list.h"

#include <string>
#include <vector>

namespace tools {

// True when the file passes; otherwise one line per problem. emitters receives the emitters'
// paths ("folder/name") in walk order.
bool validateEffectFile(const std::string& bytes, const std::vector<ListedTexture>& textures,
                        std::vector<std::string>& problems, std::vector<std::string>* emitters);

} // namespace tools
