// The tables that turn the game's ids into icon textures: entities (creatures, buildings by
// upgrade level, transports, products, money, hint portraits), large creature portraits,
// cut-scene portraits, achievements (earned and not), collection sets and items (found and
// not), and the NPC portraits cut from the 4 x 4 atlas "store/textures/ui/icons/npcs".
//
// Icons are the content manager's shared textures, loaded with mip-maps off (the atlas with
// them on); paths carry no extension, the content manager completes it. A missing file gives
// what ContentManager::LoadTexture2D gives for one. An id without an icon gives null. Main
// thread.
#pragma once

#include "core/rect.h"

#include <cstdint>
#include <string>

namespace ruvo {
class Texture;
namespace GUI {
class Button;
class Image;
} // namespace GUI
} // namespace ruvo

namespace grv {

// Entity ids: creatures 1..7 and 9..11, buildings 100..184, car 200..204, plane 205..209,
// products 301..325, money 400, hint portraits 501..509, the helper 516.
ruvo::Texture* getEntityIcon(std::int32_t id);
// Creature kinds 1..7 and 9..11.
ruvo::Texture* getCreatureBigIcon(std::int32_t kind);
// Cut-scene actors 1..18 but 3.
ruvo::Texture* getNpcCutsceneIcon(std::int32_t actor);
// Achievement indices 0..33.
ruvo::Texture* getAchievementIcon(std::int32_t index);
ruvo::Texture* getAchievementDisabledIcon(std::int32_t index);
// Collection sets 1..17 and items 1..85.
ruvo::Texture* getCollectionSetIcon(std::int32_t set);
ruvo::Texture* getCollectionItemIcon(std::int32_t item);
ruvo::Texture* getCollectionItemDisabledIcon(std::int32_t item);

// The NPC's atlas cell (NPC ids 501..516) as the picture of the image or the glyph of the
// button. An id outside the atlas table leaves the control as it was. Both give false, as
// callers expect.
bool applyNpcIcon(std::int32_t id, ruvo::GUI::Image* image);
bool applyNpcButtonIcon(std::int32_t id, ruvo::GUI::Button* button);

// The paths behind the functions above, empty for an id without an icon.
std::string entityIconPath(std::int32_t id);
std::string creatureBigIconPath(std::int32_t kind);
std::string npcCutsceneIconPath(std::int32_t actor);
std::string achievementIconPath(std::int32_t index, bool disabled);
std::string collectionSetIconPath(std::int32_t set);
std::string collectionItemIconPath(std::int32_t item, bool disabled);

inline constexpr const char* kNpcAtlasPath = "store/textures/ui/icons/npcs";
// The NPC's cell in an atlas textureWidth texels wide (cells of textureWidth / 4); false for
// an id outside the table.
bool npcAtlasRegion(std::int32_t id, std::uint32_t textureWidth, ruvo::Rect& region);

} // namespace grv
