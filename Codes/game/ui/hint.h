// grv::Hint: the game's information bubble. A wooden window that shows, in one of sixteen fixed
// layouts, a caption, up to two more labels, up to three item icons and a few decorative images:
// the level's pointer-over hints, the HUD's board hints, the level and medal hints of the map,
// the planet and the hub, the notifications' text bubbles.
//
// The bubble owns its parts and draws those of its layout itself, in a fixed order per layout.
// They are unnamed (they raise no events), have the bubble's container as parent, and are never
// added to it, so they take no input and the container draws nothing of them. The container's
// area is the bubble's own screen rect: part rects are fractions of the bubble.
//
// A layout sizes the bubble (fractions of its parent, pixels for layouts 11 and 12, whose
// callers position it in pixels) and arranges the parts it uses; parts it does not use keep
// their rect and visibility. A medal mode (setMedalLayout) rearranges layout 10.
//
// placeAt and showText show the bubble beside a screen point after a wait of one second of
// application time; showing it through SetVisible or applyVisible from hidden cancels the wait.
//
// Skin (the game skin "store/gui/grv.moss", loaded at construction): the type 0 entry
// "popup-hint-wood" (element "popup-body", the wooden body), the panels "panel-back-2" and
// "popup-hint-wood-small" and the labels "label-default", "label-medium" and "label-large".
// Main thread only.
#pragma once

#include "core/rect.h"
#include "gui/widget.h"
#include "gui/window.h"

#include <cstdint>
#include <memory>

namespace ruvo {
class Texture;
namespace GUI {
class Font;
class Image;
class Label;
class Panel;
class SkinContainer;
} // namespace GUI
} // namespace ruvo

namespace grv {

// Layout types, by what they show.
enum HintLayout : std::int32_t {
    HINT_PRODUCTION = 0,  // a workshop's inputs, product and cycle time
    HINT_UPGRADE = 1,     // a workshop's next level: present and next time
    HINT_STORAGE = 2,     // the storage's contents as a grid of cells
    HINT_ANIMAL = 3,      // animal purchase information
    HINT_TEXT = 4,        // a caption and a text
    HINT_WELL = 5,        // the well
    HINT_WELL_TOP = 6,    // the well at its top level
    HINT_BOARD = 7,       // a board: input to product
    HINT_BOARD_TWO = 8,   // a board: two inputs to product
    HINT_CAPTION = 9,     // a caption only
    HINT_MEDAL = 10,      // a level or location with its medal and time (see setMedalLayout)
    HINT_TUTORIAL = 11,   // a tutorial text next to an arrow (330 x 143 pixels)
    HINT_PLAIN = 12,      // a plain framed text (pixels)
    HINT_ARROW_TEXT = 13, // the text beside an arrow at a screen point
    HINT_NOTICE = 14,     // a notice with one icon
    HINT_NOTICE_TWO = 15, // a notice with two icons
};

// Medal modes of layout 10.
enum HintMedal : std::int32_t {
    HINT_MEDAL_NONE = -1, // before the first setMedalLayout: no content rect
    HINT_MEDAL_TIME = 0,
    HINT_MEDAL_CAPTION = 1,
    HINT_MEDAL_SILVER = 2,
    HINT_MEDAL_GOLD = 3,
};

// The bubble's parts, for part().
enum class HintPart : std::int32_t {
    Caption,
    Label2,
    Label3,
    IconBack1,
    IconBack2,
    IconBack3,
    Icon1,
    Icon2,
    Icon3,
    Arrow1,
    Arrow2,
    Timer1,
    Timer2,
    Round1,
    Round2,
    Clock,
    Cup,
    LineH,
    LineV,
    StorageCell,
    BackPanel,
    SmallWood,
    Body,
};

class Hint : public ruvo::GUI::Window {
public:
    // Hidden, layout 0, in parentContainer (which the caller adds it to).
    explicit Hint(ruvo::GUI::ParentControl* parentContainer);
    ~Hint() override;

    // After the wait, when visible: the body and the window (not for layouts 10 and 12), then
    // the layout's parts, each with the bubble's opacity.
    void Draw() override;
    // Only on a change; showing from hidden cancels the wait.
    void SetVisible(bool value) override;
    // The visible flag: the bubble has no skin state of its own to show.
    void Show() override;
    // The font of the container; the body takes the element "popup-body" of the type 0 entry
    // of that name (logged when the container has none).
    void SetSkin(ruvo::GUI::SkinContainer* skin, const char* skinName) override;
    // The bubble's screen rect: its parts are fractions of it.
    ruvo::Rect GetAreaRect() override;
    // As SetVisible, also when the state does not change.
    void applyVisible(bool value);

    // Stores the type, sizes the bubble and arranges the parts. Types 3 to 8 are arranged here,
    // the others by relayout.
    void setLayout(std::int32_t type);
    // Arranges the parts of the current type when it is 0, 1, 2 or 9 to 15.
    void relayout();
    // Stores the mode and arranges caption, cup, clock, time and frame for it (modes 0 to 3).
    void setMedalLayout(std::int32_t mode);

    // printf-style wide formats ("%s" takes a wide string); "$" keys are localised. A null
    // format changes nothing.
    void setText(const char16_t* format, ...);
    void setCaption(const char16_t* format, ...);
    void setText2(const char16_t* format, ...);
    void setText3(const char16_t* format, ...);
    // The second label (setTime, setTimeText) or the third shows the time as minutes:seconds.
    void setTime(std::uint32_t ms);
    void setTimeText(std::uint32_t ms);
    void setSecondTime(std::uint32_t ms);

    // The entity icon of id (0 clears the picture; the icon stays visible), then relayout.
    void setIcon1(std::int32_t id);
    void setIcon2(std::int32_t id);
    void setIcon3(std::int32_t id);
    // The same without relayout.
    void setIcon(std::int32_t id);
    void setSecondIcon(std::int32_t id);
    void setThirdIcon(std::int32_t id);
    // The first icon from the achievement icons (index 0 to 33), without relayout.
    void setAchievementIcon(std::int32_t index);

    // Shows the bubble with its content 40 pixels right of and below the screen point (x, y),
    // kept 20 pixels inside the window's right edge, after a wait of 1000 ms. The bubble is
    // then placed in pixels: for bubbles in absolute positioning.
    void placeAt(float x, float y);
    // Layout 12 in absolute positioning with text (a "$" key is localised), then placeAt.
    void showText(float x, float y, const char16_t* text);
    // The screen rect of what the bubble shows: for layout 12 and medal modes 0 and 1 the
    // caption's text grown by the margins, for medal modes 2 and 3 the bubble, else empty.
    ruvo::Rect getContentRect();

    std::int32_t getLayout() const { return layoutType; }
    std::int32_t getMedalMode() const { return medalMode; }
    bool isAppearPending() const { return appearPending; }
    std::int32_t getAppearDelay() const { return appearDelay; }
    ruvo::GUI::Font* getFont() const { return font; }
    ruvo::GUI::SkinContainer* getSkin() const { return skin; }
    ruvo::Texture* getStorageAtlas() const { return storageAtlas; }
    const ruvo::Rect& getMargins() const { return margins; }
    // The part; null for a value outside the list.
    ruvo::GUI::Control* part(HintPart which) const;
    ruvo::GUI::Label& getCaption() const { return *caption; }
    ruvo::GUI::Label& getLabel2() const { return *label2; }
    ruvo::GUI::Label& getLabel3() const { return *label3; }
    // n = 1 to 3.
    ruvo::GUI::Image* getIcon(int n) const;
    ruvo::GUI::Image* getIconBack(int n) const;
    ruvo::GUI::InnerPart& getBody() { return body; }

    // Milliseconds of the wait placeAt starts.
    static constexpr std::int32_t kAppearDelay = 1000;
    // Cells of the storage grid: 10 columns of 5.
    static constexpr std::int32_t kStorageCells = 50;

protected:
    // Draws one part with the bubble's opacity, after its per-frame update (attachment, effect).
    virtual void drawPart(ruvo::GUI::Control& part);

private:
    void drawStorage();
    // Sets a part's rect in fractions of the bubble.
    void place(HintPart which, float left, float top, float width, float height);
    void show(HintPart which, bool value);
    void sizeBubble(float width, float height);
    void skinCaption(const char* name);
    void frameCaption();

    std::int32_t layoutType = HINT_PRODUCTION;
    ruvo::GUI::InnerPart body;
    ruvo::GUI::Font* font = nullptr; // the skin container's
    std::unique_ptr<ruvo::GUI::Panel> backPanel;
    std::unique_ptr<ruvo::GUI::Panel> smallWood;
    std::unique_ptr<ruvo::GUI::Label> caption;
    std::unique_ptr<ruvo::GUI::Label> label2;
    std::unique_ptr<ruvo::GUI::Label> label3;
    std::unique_ptr<ruvo::GUI::Image> iconBack[3];
    std::unique_ptr<ruvo::GUI::Image> lineH;
    std::unique_ptr<ruvo::GUI::Image> lineV;
    std::unique_ptr<ruvo::GUI::Image> round[2];
    std::unique_ptr<ruvo::GUI::Image> clock;
    std::unique_ptr<ruvo::GUI::Image> cup;
    std::unique_ptr<ruvo::GUI::Image> arrow[2];
    std::unique_ptr<ruvo::GUI::Image> timer[2];
    std::unique_ptr<ruvo::GUI::Image> icon[3];
    std::unique_ptr<ruvo::GUI::Image> storageCell;
    ruvo::Texture* storageAtlas = nullptr;    // the content manager's
    ruvo::GUI::SkinContainer* skin = nullptr; // the content manager's
    std::int32_t medalMode = HINT_MEDAL_NONE;
    ruvo::Rect margins{15.0f, 10.0f, 15.0f, 10.0f}; // left, top, right, bottom, in pixels
    bool appearPending = false;
    std::int32_t appearDelay = 0;
};

} // namespace grv
