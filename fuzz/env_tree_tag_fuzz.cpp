// Fuzz target: a location's ".mob" model read from arbitrary bytes, and every tag of it whose
// name begins "tag_env_tree" read as an environment-tree tag, as the world pass and the fruit
// spawner read them; also the input itself as one tag name.
#include "fuzz_support.h"
#include "gameplay/env_tree_tag.h"
#include "resource/mo_mesh.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::Resource resource =
        fuzzsupport::memoryResource(data, size, "store/models/fuzz_location.mob");
    ruvo::MOModel model;
    model.loadFromResource(*resource);
    for (ruvo::MOTag* tag : model.getTagsByPrefix("tag_env_tree"))
        if (tag)
            if (const auto parsed = grv::parseEnvTreeTag(tag->name))
                grv::envTreeModelIndex(parsed->number, 4), grv::envTreeSeason(parsed->tree);
    grv::parseEnvTreeTag(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
