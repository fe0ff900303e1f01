// Buttons, check buttons and check boxes.
#include "gui/button.h"

#include "core/converters.h"
#include "core/string_utils.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/font.h"
#include "gui/gui_material.h"
#include "gui/skin.h"
#include "resource/resource_manager.h"

#include <algorithm>
#include <cstring>

namespace ruvo::GUI {

namespace {

// Draws push buttons, check buttons and check boxes, and applies their layout properties and
// skins. Setters and SetProperty fill the caption, glyph and scale fields, SetSkin hands over the
// skin element, and Draw reads them all each frame, painting the body first, then the glyph, then
// the caption. Flat controls are laid out from their absolute rect, oriented ones from the view
// matrix through drawOriented. Button and CheckButton share ButtonBase but differ in how they pick
// the glyph texture and fade the caption. CheckBox is built from two skinned parts instead and
// toggles itself when a click is released.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

const char* kClickSound = "store/sounds/sfx_menu_click";
const char* kDisabledSound = "store/sounds/sfx_nothing";

Texture* loadTexture(const char* path) {
    return path ? ContentManager::getInstance().LoadTexture2D(path) : nullptr;
}

Vector3f at(const Rect& r, bool right, bool bottom) {
    return {right ? r.right : r.left, bottom ? r.bottom : r.top, 0.0f};
}

// The glyph square of a button: side = scale x the shorter side, centred in the rect.
void drawGlyphSquare(const Rect& r, float scale, Texture* texture, const Vector2f uv[4]) {
    // For a rect from (100, 50) to (300, 110) and scale 0.5, w is 200, h is 60 and side is 30, so
    // the square runs from (185, 65) to (215, 95).
    const float w = r.right - r.left;
    const float h = r.bottom - r.top;
    const float side = scale * std::min(w, h);
    const float left = r.left + w * 0.5f - side * 0.5f;
    const float top = r.top + h * 0.5f - side * 0.5f;
    const Rect square{left, top, left + side, top + side};
    // Bottom left, top left, top right, bottom right: the uv arrays of both Draw methods use the
    // same order, with v growing downwards.
    const Vector3f corners[4] = {at(square, false, true), at(square, false, false),
                                 at(square, true, false), at(square, true, true)};
    ScreenMaterial material;
    material.texture = texture; // a check button without its disabled glyph: untextured
    material.texturing = texture != nullptr;
    drawScreenQuad(corners, uv, material);
}

// A control in positioning mode 2: its quad's corners from the view matrix, glyph over the
// whole quad, the caption along the quad moved in by the padding.
void drawOriented(Control& c, bool withGlyph, Texture* texture, const Vector2f uv[4],
                  Caption& caption, Font* font) {
    const Matrix4f* view = c.GetViewMatrix();
    const Matrix4f identity;
    const Matrix4f& m = view ? *view : identity;
    const float w = c.GetWidth();
    const float h = c.GetHeight();
    const BillboardCorners q = billboardCorners(Vector3f(c.GetX(), c.GetY(), c.GetZ()), m.m, w, h);
    if (withGlyph) {
        // The billboard numbers its corners top right, top left, bottom right, bottom left, so 3,
        // 1, 0, 2 puts them in the order of the uv array.
        const Vector3f corners[4] = {q.corner[3], q.corner[1], q.corner[0], q.corner[2]};
        ScreenMaterial material;
        material.texture = texture;
        material.texturing = texture != nullptr;
        drawScreenQuad(corners, uv, material);
    }
    if (!font)
        return;
    // The first two axes of the view rotation are the camera's right and up directions in world
    // space, so the padding moves within the plane of the quad.
    const Vector3f right(m.m[0], m.m[4], m.m[8]);
    const Vector3f up(m.m[1], m.m[5], m.m[9]);
    const Rect p = c.GetPadding();
    // Padding counts as a fraction of the quad's size: with w = 4 and a left padding of 0.1 the
    // caption starts 0.4 units in. Three corners are enough, as they fix the plane and both edges.
    const Vector3f p0 = q.corner[0] + right * (-p.right * w) + up * (-p.top * h);
    const Vector3f p1 = q.corner[1] + right * (p.left * w) + up * (-p.top * h);
    const Vector3f p2 = q.corner[2] + right * (-p.right * w) + up * (p.bottom * h);
    caption.Draw3D(*font, p0, p1, p2);
}

// The caption in the padded rect with the state's font, its alpha faded with the control for
// this draw only when fade is set.
void drawCaption(Control& c, Caption& caption, Font* font, bool fade) {
    if (!font)
        return;
    // The font belongs to the skin state, so its colour must be put back after the draw or the
    // faded alpha would carry over to the next one. Fading replaces the alpha byte and does not
    // multiply it: 0xFF102030 at opacity 0.5 gives 127, hence 0x7F102030. Opacity has to lie in 0
    // to 1 for the byte to fit.
    const std::uint32_t kept = font->colour;
    if (fade)
        font->colour =
            (kept & 0xFFFFFFu) | (static_cast<std::uint32_t>(c.GetOpacity() * 255.0f) << 24);
    caption.Draw(*font, reduceByPadding(c.GetAbsoluteRect(), c.GetPadding()));
    font->colour = kept;
}

} // namespace

// ---- ButtonBase -----------------------------------------------------------------------------

ButtonBase::ButtonBase(std::int32_t type, const char* name, ParentControl* parent,
                       const char* glyphScaleProperty)
    : SkinnedControl(type, name, parent, false), widget(createDirectXWidget(this)),
      glyphScaleProperty(glyphScaleProperty) {
    SetClickSound(kClickSound);
    SetDisabledClickSound(kDisabledSound);
    // The button listens to itself: a key release reaches ButtonListener::OnKeyUp, which passes it
    // on to OnListenedKeyUp. Another SetListener call takes this role away.
    SetListener(this);
}

ButtonBase::~ButtonBase() = default;

void ButtonBase::DrawColored(std::uint32_t colour) {
    if (widget)
        widget->DrawColored(colour);
}

// Names are compared with their case, and unknown ones are ignored. "glyph" goes through the
// virtual SetGlyph, so a Button also drops its chosen region.
void ButtonBase::SetProperty(const char* property, const char* value) {
    if (!property || !value)
        return;
    if (is(property, "caption"))
        caption.SetText(utf8ToUtf16(value).c_str());
    else if (is(property, "glyph"))
        SetGlyph(value);
    else if (is(property, glyphScaleProperty))
        StringToFoat(value, glyphScale);
    else if (is(property, "glyph-disabled"))
        SetDisabledGlyph(value);
}

// When no element is found, the elements set earlier stay in use.
void ButtonBase::SetSkin(SkinContainer* skin, const char* skinName) {
    // Buttons and check buttons report a missing entry alike.
    if (SkinElement* element =
            findSkinElement(skin, type, skinName, "button-body",
                            "GUI::Button::SetSkin() Skin '%s' not found in container\n"))
        SetElementsSkin(element);
}

void ButtonBase::SetCaptionF(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    caption.SetTextV(format, args);
    va_end(args);
}

// A failed load or a null path also replaces the previous disabled glyph with null.
bool ButtonBase::SetDisabledGlyph(const char* path) {
    disabledGlyph = loadTexture(path);
    return disabledGlyph != nullptr;
}

// ---- Button ---------------------------------------------------------------------------------

Button::Button(const char* name, ParentControl* parent)
    : ButtonBase(CONTROL_BUTTON, name, parent, "glyphScale") {}

void Button::Draw() {
    // Without a current state there is no font to read, so nothing is drawn.
    if (!visible || !currentState)
        return;
    if (widget)
        widget->Draw();
    Font* font = currentState->font;
    const bool oriented = GetPositioning() == POSITIONING_ORIENTED;
    // An enabled button shows glyph. A disabled one shows disabledGlyph, and falls back to glyph
    // only when flat; an oriented one without a disabled glyph gets a null texture and an
    // untextured quad.
    Texture* texture = enabled || (!oriented && !disabledGlyph) ? glyph : disabledGlyph;
    const Vector2f share = pictureShare(texture);
    Vector2f uv[4] = {{0, share.y}, {0, 0}, {share.x, 0}, {share.x, share.y}};
    // A chosen region replaces the coordinates computed from the picture's share of the texture.
    if (glyphRegionSet && texture)
        regionCoordinates(*texture, glyphRegion, uv);
    if (oriented) {
        drawOriented(*this, glyph != nullptr, texture, uv, caption, font);
        return;
    }
    if (glyph) {
        // With a glyph set, the flat case always yields a texture, because of the fallback above.
        // The flag is written to the texture itself, so it stays off for other users of that
        // texture.
        texture->mipmaps = false;
        drawGlyphSquare(GetAbsoluteRect(), glyphScale, texture, uv);
    }
    drawCaption(*this, caption, font, true);
}

void Button::SetOpacity(float value) {
    Control::SetOpacity(value);
}

bool Button::SetGlyph(const char* path) {
    glyphRegionSet = false;
    if (!path) {
        glyph = nullptr;
        return true;
    }
    glyph = loadTexture(path);
    return glyph != nullptr;
}

// Gives true for null as well, since clearing the glyph counts as success; CheckButton's version
// gives false there.
bool Button::SetGlyphTexture(Texture* texture) {
    glyph = texture;
    glyphRegionSet = false;
    return true;
}

// The region is kept even when texture is null; Draw therefore tests both before using it.
bool Button::SetGlyphRegion(Texture* texture, const Rect& region) {
    glyph = texture;
    glyphRegion = region;
    glyphRegionSet = true;
    return texture != nullptr;
}

// ---- CheckButton ----------------------------------------------------------------------------

CheckButton::CheckButton(const char* name, ParentControl* parent)
    : ButtonBase(CONTROL_CHECK_BUTTON, name, parent, "glyphscale") {}

void CheckButton::SetState(std::int32_t value) {
    requestedState = value;
    SkinnedControl::SetState(checked ? STATE_CHECKED : value);
}

// The event is not examined, so the release of any key flips the flag.
void CheckButton::OnListenedKeyUp(const KeyEvent&) {
    checked = !checked;
    if (checked)
        SetState(STATE_CHECKED);
}

// Calls the base SetState and not the override, so that showing the checked look does not
// overwrite requestedState.
void CheckButton::Draw() {
    // The checked flag is a field screens write: the look follows it every frame.
    SkinnedControl::SetState(checked ? STATE_CHECKED : requestedState);
    if (!visible || !currentState)
        return;
    if (widget)
        widget->Draw();
    Font* font = currentState->font;
    static const Vector2f full[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    // There is no fallback to glyph here, unlike in Button. The later tests look at glyph, so a
    // disabled glyph shows only when a normal one is set too.
    Texture* texture = enabled ? glyph : disabledGlyph;
    if (GetPositioning() == POSITIONING_ORIENTED) {
        drawOriented(*this, glyph != nullptr, texture, full, caption, font);
        return;
    }
    if (glyph)
        drawGlyphSquare(GetAbsoluteRect(), glyphScale, texture, full);
    drawCaption(*this, caption, font, false);
}

// A null path clears the glyph but gives false, where Button gives true.
bool CheckButton::SetGlyph(const char* path) {
    glyph = loadTexture(path);
    return glyph != nullptr;
}

bool CheckButton::SetGlyphTexture(Texture* texture) {
    glyph = texture;
    return texture != nullptr;
}

// ---- CheckBox -------------------------------------------------------------------------------

CheckBox::CheckBox(const char* name, ParentControl* parent)
    : SkinnedControl(CONTROL_CHECK_BOX, name, parent, false),
      partParent(this,
                 PartParent::mode(POSITIONING_PERCENTS) | PartParent::mode(POSITIONING_ORIENTED),
                 true),
      body(CONTROL_CHECK_BOX, &partParent), select(CONTROL_CHECK_BOX, &partParent) {
    SetClickSound(kClickSound);
    SetDisabledClickSound(kDisabledSound);
}

// Members are destroyed in reverse order, so both parts go before the partParent they point to.
// Keep partParent declared ahead of them.
CheckBox::~CheckBox() = default;

SkinnedControl* CheckBox::GetBodyPart() const {
    return body.control;
}

SkinnedControl* CheckBox::GetSelectPart() const {
    return select.control;
}

// The mark is drawn second so that it lies on top of the box.
void CheckBox::Draw() {
    body.Draw();
    if (checked)
        select.Draw();
}

void CheckBox::OnPointerUp(std::int32_t, std::int32_t px, std::int32_t py) {
    // Only the release of a click on it: a disabled box, a press that began elsewhere and a
    // press dragged out before the release leave it as it is. (The container hands a release
    // outside every child to the pressed control too, so the point is what tells them apart.)
    if (enabled && pressed && pointInRect(GetImpactRect(), px, py))
        checked = !checked;
    // Cleared on every release, whether or not it flipped the box, so the next flip needs a new
    // press.
    pressed = false;
}

// Both parts take their look from one skin entry; if it is missing, both keep what they had.
void CheckBox::SetSkin(SkinContainer* skin, const char* skinName) {
    SkinControl* entry =
        findSkinEntry(skin, CONTROL_CHECK_BOX, skinName,
                      "GUI::CheckBox::SetSkin() Skin '%s' not found in container\n");
    if (!entry)
        return;
    body.SetSkin(*entry, "checkbox-body");
    select.SetSkin(*entry, "checkbox-select");
}

} // namespace ruvo::GUI
