// grv::Popup ("GRVPopup" in layouts): the decorated dialog frame of the game's screens. A window
// drawn as a tiled body with a frame, a header band with a caption and two side ornaments above
// the body, an optional close button at the top right corner ("<name>-close", whose click
// reaches the screen's handler like any child's), and a body container that screens fill with
// controls by code.
//
// Layout properties: "caption" (text; "$" keys are localised), "header", "body" and
// "closebutton" (on exactly for "true"; header and body start on, the close button off).
// Skin: an entry of type 0 with the elements "popup-header", "popup-tile" (repeated) and
// "popup-frame"; the close button takes the button skin "button-close" of the same container.
// The decorations' sizes follow the game window: they are made for 1280 x 720 and scale with
// it. Children of the popup and of its body are fractions of the popup's own rect.
#pragma once

#include "gui/container.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "gui/window.h"

#include <memory>

namespace ruvo::GUI {
class Button;
class Font;
class Image;
class MenuManager;
} // namespace ruvo::GUI

namespace grv {

class Popup : public ruvo::GUI::Window {
public:
    Popup(const char* name, ruvo::GUI::ParentControl* parent);
    ~Popup() override;

    // Nothing while hidden: the body's tile and frame, the window's children, the header with
    // its ornaments and caption, the close button, then the body container.
    void Draw() override;
    // Only the visible flag: a popup needs no skin state of its own.
    void Show() override;
    // The window's, only on a change.
    void SetVisible(bool value) override;
    // Each stores the value, updates the bounds and lays the decorations out again.
    void SetWidth(float value) override;
    void SetHeight(float value) override;
    void set_left(float value) override;
    void set_top(float value) override;
    // The window's properties first, then "caption", "header", "body" and "closebutton".
    void SetProperty(const char* property, const char* value) override;
    // The caption takes the container's default font with a black outline, even when the
    // entry is missing (logged); then the parts take their elements.
    void SetSkin(ruvo::GUI::SkinContainer* skin, const char* skinName) override;
    // From the parent's area A and the popup's fractions: left = A.left + x * A.right, top =
    // A.top + y * A.bottom, then width * (A.right - A.left) by height * (A.bottom - A.top).
    // Without a parent, the zero rect.
    ruvo::Rect GetAreaRect() override;

    // Places the header, the ornaments and the close button after the popup's rect.
    void layoutFrame();
    // Fractions of the game window, added to the header rect to give the caption rect.
    void setCaptionMargins(float left, float top, float right, float bottom);
    void addToBody(ruvo::GUI::Control* control);
    // A direct child of the body container; null for none.
    ruvo::GUI::Control* findInBody(const char* name);

    void setHeaderShown(bool value) { showHeader = value; }
    void setBodyShown(bool value) { showBody = value; }
    void setCloseButtonShown(bool value) { showCloseButton = value; }
    bool isHeaderShown() const { return showHeader; }
    bool isBodyShown() const { return showBody; }
    bool isCloseButtonShown() const { return showCloseButton; }

    ruvo::GUI::Caption& getCaption() { return caption; }
    ruvo::GUI::Font* getCaptionFont() const { return captionFont.get(); }
    const ruvo::Rect& getCaptionMargins() const { return captionMargins; }
    ruvo::GUI::Button* getCloseButton() const { return closeButton; }
    ruvo::GUI::Container& getBody() { return body; }
    ruvo::GUI::InnerPart& getHeader() { return header; }
    ruvo::GUI::InnerPart& getFrame() { return frame; }
    ruvo::GUI::InnerPart& getTile() { return tile; }
    ruvo::GUI::Image* getLeftDecor() const { return leftDecor.get(); }
    ruvo::GUI::Image* getRightDecor() const { return rightDecor.get(); }

private:
    ruvo::GUI::InnerPart header;
    ruvo::GUI::InnerPart frame;
    ruvo::GUI::InnerPart tile;
    std::unique_ptr<ruvo::GUI::Image> leftDecor;
    std::unique_ptr<ruvo::GUI::Image> rightDecor;
    ruvo::GUI::Button* closeButton = nullptr; // a child of the container part
    ruvo::Rect captionMargins;                // pixels
    ruvo::GUI::Caption caption;
    // A copy of the skin's default font: the outline is the caption's alone.
    std::unique_ptr<ruvo::GUI::Font> captionFont;
    bool showHeader = true;
    bool showBody = true;
    bool showCloseButton = false;
    ruvo::GUI::Container body;
};

// The control popupName of the manager's window windowName; null when either is missing.
ruvo::GUI::Control* findPopup(ruvo::GUI::MenuManager& manager, const char* windowName,
                              const char* popupName);
// A control of that popup, among its own children or its body's; null when missing.
ruvo::GUI::Control* findInPopup(ruvo::GUI::MenuManager& manager, const char* windowName,
                                const char* popupName, const char* name);

} // namespace grv
