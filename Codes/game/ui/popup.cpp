// The popup control.
#include "ui/popup.h"

#include "core/device_manager.h"
#include "core/string_utils.h"
#include "gui/button.h"
#include "gui/font.h"
#include "gui/image.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace grv {

using namespace ruvo::GUI;
using ruvo::Rect;

namespace {

// Draws a framed popup window with a header, two ornaments, a caption, a close button and a
// separate body for its content. The header and ornaments are placed in screen pixels, so
// layoutFrame() must run again whenever the popup moves or changes size; the setters and Draw()
// see to that. Draw() paints the parts in a fixed order from back to front. The functions at the
// end find controls by name in the popup and its body.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// An ornament: unnamed, placed in pixels.
std::unique_ptr<Image> ornament(ParentControl* parent, const char* path) {
    auto image = std::make_unique<Image>(nullptr, parent);
    image->set_positioning(POSITIONING_ABSOLUTE);
    image->SetVisible(true);
    image->SetImage(path);
    return image;
}

void place(Control& control, float left, float top, float width, float height) {
    control.set_left(left);
    control.set_top(top);
    control.SetWidth(width);
    control.SetHeight(height);
}

} // namespace

// The parts take the window's container as their parent, so the container, a member of the base
// class, is there before them. Only the close button is also added to it as a child.
Popup::Popup(const char* name, ParentControl* parent)
    : Window(name, parent), header(CONTROL_WINDOW, &container), frame(CONTROL_WINDOW, &container),
      tile(CONTROL_WINDOW, &container),
      leftDecor(ornament(&container, "store/textures/ui/decor_left.")),
      rightDecor(ornament(&container, "store/textures/ui/decor_right.")), body(&container) {
    header->set_positioning(POSITIONING_ABSOLUTE);
    // The button is named after its popup, "popup-options" giving "popup-options-close", so a
    // handler can tell by the name which popup a click closes.
    const std::string closeName = std::string(name ? name : "") + "-close";
    closeButton = new Button(closeName.c_str(), &container);
    closeButton->set_left(0.0f);
    closeButton->set_top(0.0f);
    closeButton->SetWidth(0.0f);
    closeButton->SetHeight(0.0f);
    // Off until the first draw shows it: nothing to hit before the popup is laid out.
    closeButton->SetVisible(false);
    container.AddChild(closeButton);
}

Popup::~Popup() = default;

Rect Popup::GetAreaRect() {
    if (!parent)
        return {};
    const Rect a = parent->GetAreaRect();
    Rect r;
    r.left = a.left + x * a.right;
    r.top = a.top + y * a.bottom;
    r.right = r.left + width * (a.right - a.left);
    r.bottom = r.top + height * (a.bottom - a.top);
    return r;
}

// Places header, ornaments and close button around the popup's current rect. It needs a parent,
// because the rect is worked out from it.
void Popup::layoutFrame() {
    if (!parent)
        return; // no rect to follow yet
    const Rect r = GetAbsoluteRect();
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const float screenWidth = static_cast<float>(device.getWidth());
    const float screenHeight = static_cast<float>(device.getHeight());
    const float w = r.right - r.left;
    const float h = r.bottom - r.top;
    const float cx = r.left + 8.0f + w / 2.0f;
    // A little less than a quarter of the screen's width, cut to whole pixels: a width of 1280
    // gives 632 / 2 = 316. The left ornament and the header start that far left of cx, and the
    // right ornament, 246 wide at that width, ends that far right of it.
    const float b = std::trunc(std::trunc(screenWidth / 2.0f - 8.0f) / 2.0f);

    place(*leftDecor, cx - b, r.top - 35.0f, 0.19218f * screenWidth, 0.1f * screenHeight);
    place(*rightDecor, cx + b - 246.0f, r.top - 35.0f, 0.19218f * screenWidth, 0.1f * screenHeight);
    place(*header.control, cx - b, r.top - 75.0f, 0.49062f * screenWidth, 0.10833f * screenHeight);
    // A layout sets the size one side at a time: the fractions wait for both.
    if (w != 0.0f && h != 0.0f)
        place(*closeButton, 1.0f - 47.0f / w, -36.0f / h, 86.0f / w, 86.0f / h);
    // The close button hangs over the corner: clicks on it must reach the popup.
    container.GrowBounds(closeButton->GetAbsoluteRect());
}

// Tile and frame come first as the background, then the window's children, the header with its
// caption, the close button and last the body.
void Popup::Draw() {
    if (!visible)
        return;
    layoutFrame();
    if (showBody) {
        tile.Draw();
        frame.Draw();
    }
    // Hidden while Window::Draw() paints the children, or it would be drawn there, under the
    // header. It is shown again below only if the popup has a close button, so otherwise it stays
    // hidden.
    closeButton->Hide();
    Window::Draw();
    if (showHeader) {
        header.Draw();
        leftDecor->Draw();
        rightDecor->Draw();
        if (caption.HasText() && captionFont) {
            Rect r = header->GetAbsoluteRect();
            // All four margins are added, so a right or bottom margin must be negative to move
            // that edge inwards.
            r.left += captionMargins.left;
            r.top += captionMargins.top;
            r.right += captionMargins.right;
            r.bottom += captionMargins.bottom;
            caption.Draw(*captionFont, r);
        }
    }
    if (showCloseButton) {
        closeButton->BringToFront();
        closeButton->Show();
        closeButton->Draw();
    }
    body.Draw();
}

void Popup::Show() {
    visible = true;
}

// Passes on real changes only; setting the present state again does nothing.
void Popup::SetVisible(bool value) {
    if (value != visible)
        Window::SetVisible(value);
}

// Lays out again at once, as the other setters do, so the close button's place and the area for
// clicks fit before the next draw.
void Popup::SetWidth(float value) {
    Window::SetWidth(value);
    layoutFrame();
}

void Popup::SetHeight(float value) {
    Window::SetHeight(value);
    layoutFrame();
}

void Popup::set_left(float value) {
    Window::set_left(value);
    layoutFrame();
}

void Popup::set_top(float value) {
    Window::set_top(value);
    layoutFrame();
}

// The base class sees each property first. The three flags turn on only for exactly "true"; other
// text, even "True" or "1", turns them off.
void Popup::SetProperty(const char* property, const char* value) {
    Window::SetProperty(property, value);
    if (!property || !value)
        return;
    if (is(property, "caption"))
        caption.SetText(ruvo::utf8ToUtf16(value).c_str());
    else if (is(property, "header"))
        showHeader = is(value, "true");
    else if (is(property, "body"))
        showBody = is(value, "true");
    else if (is(property, "closebutton"))
        showCloseButton = is(value, "true");
}

void Popup::SetSkin(SkinContainer* skin, const char* skinName) {
    // The old font goes first, so a skin without a default font leaves none, and Draw() then
    // leaves out the caption.
    captionFont.reset();
    if (Font* font = skin ? skin->GetDefaultFont() : nullptr) {
        // Works on a copy, so the black outline belongs to this caption alone and the skin's font
        // stays as it is.
        captionFont = std::make_unique<Font>(*font);
        captionFont->outlineColour = 0xFF000000u;
        captionFont->outlineWidth = 1.0f;
    }
    SkinControl* entry = findSkinEntry(skin, CONTROL_WINDOW, skinName,
                                       "grv::Popup::SetSkin() Skin '%s' not found in container\n");
    // The caption's font is already set at this point; header, tile, frame and close button keep
    // their former look when the entry is missing.
    if (!entry)
        return;
    header.SetSkin(*entry, "popup-header");
    if (tile.widget) {
        tile.widget->mode = WIDGET_TILE;
        const std::int32_t insets[4] = {25, 15, 34, 30};
        std::copy(insets, insets + 4, tile.widget->insets);
    }
    tile.SetSkin(*entry, "popup-tile");
    if (frame.widget) {
        const std::int32_t insets[4] = {0, 0, -8, -16};
        std::copy(insets, insets + 4, frame.widget->insets);
    }
    frame.SetSkin(*entry, "popup-frame");
    closeButton->SetSkin(skin, "button-close");
}

// Takes fractions of the screen and stores pixels: a left margin of 0.05 on a screen 1280 wide
// becomes 64. The device size is read only here, so after a change of resolution the margins must
// be set again.
void Popup::setCaptionMargins(float left, float top, float right, float bottom) {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const float w = static_cast<float>(device.getWidth());
    const float h = static_cast<float>(device.getHeight());
    captionMargins = {left * w, top * h, right * w, bottom * h};
}

// The body is a container of its own, drawn after the rest. A control added here is not among the
// window's own children, so it has to be looked up with findInBody().
void Popup::addToBody(Control* control) {
    body.AddChild(control);
}

Control* Popup::findInBody(const char* name) {
    return body.FindChild(name);
}

// Null when the manager has no such window or the window has no such popup.
Control* findPopup(ruvo::GUI::MenuManager& manager, const char* windowName, const char* popupName) {
    ruvo::GUI::Window* window = manager.getWindow(windowName);
    return window ? window->GetContainer()->FindChild(popupName) : nullptr;
}

Control* findInPopup(ruvo::GUI::MenuManager& manager, const char* windowName, const char* popupName,
                     const char* name) {
    Control* popup = findPopup(manager, windowName, popupName);
    if (!popup || !popup->HasContainer())
        return nullptr;
    // The popup's own container comes first, so if a name is also used in the body, the control in
    // the container is the one returned.
    if (Control* found = popup->GetContainer()->FindChild(name))
        return found;
    // Only a Popup has a body; for other controls the search ends with the container.
    if (auto* framed = dynamic_cast<Popup*>(popup))
        return framed->findInBody(name);
    return nullptr;
}

} // namespace grv
