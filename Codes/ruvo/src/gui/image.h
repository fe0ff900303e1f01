// ruvo::GUI::Image ("RUVOImage"): a textured rectangle without a skin (icons, pictures,
// portraits), drawn at once (the pool is flushed) so it keeps its place among text.
//
// Conventions the game's screens rely on: the picture is turned by uvMode (0 upright, 1 a
// quarter clockwise, 2 a half turn, 3 a quarter anticlockwise): set the field, then call
// UpdateUV. The layout property "image" is the picture's path.
#pragma once

#include "gui/control.h"

#include <cstdint>

namespace ruvo {
class Texture;
}

namespace ruvo::GUI {

class Image : public Control {
public:
    Image(const char* name, ParentControl* parent);

    void Draw() override;
    void SetProperty(const char* property, const char* value) override;

    // The content manager's texture at path (mip-maps off); null drops the picture. True when a
    // texture is set.
    bool SetImage(const char* path);
    bool SetTexture(Texture* value);
    // A part of the texture, in texels.
    bool SetImageRegion(Texture* value, float left, float top, float right, float bottom);
    // The corners' texture coordinates for uvMode.
    void UpdateUV();

    Texture* GetTexture() const { return texture; }
    // The part SetImageRegion chose; null while the whole texture shows.
    const Rect* GetImageRegion() const { return regionSet ? &region : nullptr; }
    const Vector2f* GetUV() const { return uv; }

    bool blend = true;
    std::int32_t uvMode = 0;

private:
    Rect region;
    bool regionSet = false;
    Texture* texture = nullptr; // the content manager's
    Vector2f uv[4];             // bottom-left, top-left, top-right, bottom-right
};

} // namespace ruvo::GUI
