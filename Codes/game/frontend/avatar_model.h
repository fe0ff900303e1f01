// grv::loadAvatarModel: puts the player's avatar model (with its animations attached) into a
// model slot, for the story scenes and the planet. The profile's avatar code (0 to 5) and its
// grown-up flag choose the model: the child set ("npc_boy", "npc_girl") or the adult outfits.
#pragma once

namespace ruvo {
class MOModel;
}

namespace grv {

// The adult set when adultOnly, or when not childOnly and the player has grown up; otherwise
// the child set. A code outside 0 to 5 loads nothing and leaves the slot as it was. The model
// is shared content; no animation is selected and the model is not placed.
void loadAvatarModel(ruvo::MOModel*& slot, bool childOnly, bool adultOnly);

// The model name loadAvatarModel picks (null for none).
const char* avatarModelName(int code, bool adult);

} // namespace grv
