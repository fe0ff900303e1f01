// The image.
#include "gui/image.h"

#include "graphics/texture.h"
#include "gui/gui_material.h"
#include "resource/resource_manager.h"

#include <cstring>

namespace ruvo::GUI {

namespace {

// Draws one textured quad in window pixels. The three setters store the texture and refresh uv
// through UpdateUV; Draw then works out the rect from the positioning mode, swaps in the region's
// coordinates when a region is set, and flushes the quad at once. uvMode is read only in UpdateUV,
// so a change to the field shows after the next UpdateUV call or the next texture set.
Vector3f corner(float x, float y) {
    return {x, y, 0.0f};
}

} // namespace

Image::Image(const char* name, ParentControl* parent) : Control(CONTROL_IMAGE, name, parent) {}

bool Image::SetImage(const char* path) {
    // Dropped even when the path is null or loading fails, since the texels chose a part of the
    // former texture.
    regionSet = false;
    if (!path) {
        texture = nullptr;
        return false;
    }
    texture = ContentManager::getInstance().LoadTexture2D(path, false);
    if (texture)
        UpdateUV();
    return texture != nullptr;
}

bool Image::SetTexture(Texture* value) {
    regionSet = false;
    texture = value;
    if (texture)
        UpdateUV();
    return texture != nullptr;
}

bool Image::SetImageRegion(Texture* value, float left, float top, float right, float bottom) {
    region = {left, top, right, bottom};
    regionSet = true;
    texture = value;
    if (texture)
        UpdateUV();
    return texture != nullptr;
}

void Image::UpdateUV() {
    const Vector2f share = pictureShare(texture);
    const float U = share.x;
    const float V = share.y;
    // The same four corners move on by one place per mode. Mode 1 gives the quad's bottom-left (U,
    // V), the picture's bottom-right, which is a quarter turn clockwise. Any other value leaves uv
    // as it was.
    switch (uvMode) {
    case 0:
        uv[0] = {0, V}, uv[1] = {0, 0}, uv[2] = {U, 0}, uv[3] = {U, V};
        break;
    case 1:
        uv[0] = {U, V}, uv[1] = {0, V}, uv[2] = {0, 0}, uv[3] = {U, 0};
        break;
    case 2:
        uv[0] = {U, 0}, uv[1] = {U, V}, uv[2] = {0, V}, uv[3] = {0, 0};
        break;
    case 3:
        uv[0] = {0, 0}, uv[1] = {U, 0}, uv[2] = {U, V}, uv[3] = {0, V};
        break;
    default:
        break;
    }
}

void Image::Draw() {
    if (!texture || !visible)
        return;
    float left, top, w, h;
    const std::int32_t mode = GetPositioning();
    if (mode == POSITIONING_PERCENTS) {
        const Rect p = parent ? parent->GetAreaRect() : Rect{};
        const float W = p.right - p.left;
        const float H = p.bottom - p.top;
        // With x = 0.25 and a parent from 100 to 500 this gives 0.25 * 400 + 100 = 200.
        left = x * W + p.left;
        top = y * H + p.top;
        w = width * W;
        h = height * H;
    } else if (mode == POSITIONING_ABSOLUTE) {
        left = x;
        top = y;
        w = width;
        h = height;
    } else {
        const Rect r = GetAbsoluteRect();
        left = r.left;
        top = r.top;
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    const Vector3f corners[4] = {corner(left, top + h), corner(left, top), corner(left + w, top),
                                 corner(left + w, top + h)};
    // A copy, so a region never overwrites the coordinates UpdateUV keeps in uv.
    Vector2f coordinates[4] = {uv[0], uv[1], uv[2], uv[3]};
    if (regionSet)
        regionCoordinates(*texture, region, coordinates);
    ScreenMaterial material;
    // Opacity becomes the top byte over white: 0.5 gives 127, so 0x7FFFFFFF, and the texture keeps
    // its own colours.
    material.colour = (static_cast<std::uint32_t>(opacity * 255.0f) << 24) | 0xFFFFFFu;
    material.texture = texture;
    material.blend = blend;
    material.litMaterial = true;
    drawScreenQuad(corners, coordinates, material);
    // Images keep their order among text and other immediately flushed drawing.
    flushScreen();
}

void Image::SetProperty(const char* property, const char* value) {
    if (property && value && std::strcmp(property, "image") == 0)
        SetImage(value);
}

} // namespace ruvo::GUI
