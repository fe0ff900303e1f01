// The hint bubble: construction, texts, icons, visibility, placement and skin.
#include "ui/hint.h"

#include "core/device_manager.h"
#include "core/timer.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/panel.h"
#include "gui/skin.h"
#include "resource/resource_manager.h"
#include "ui/icon_tables.h"

#include <cstdarg>
#include <string>

namespace grv {

using namespace ruvo::GUI;
using ruvo::Rect;

namespace {

// Builds the bubble's parts, fills them with text, times and icons, and puts the bubble beside a
// screen point. The constructor makes the parts as children of the inherited container and skins
// them from one skin file; the setters then write straight into those labels and images. showText
// runs the full path: layout, positioning, text, then placeAt, which measures the finished content
// through getContentRect. Visibility and the waiting state are shared between placeAt and
// applyVisible, so the way the bubble is shown decides whether it waits.
const char kSkinPath[] = "store/gui/grv.moss";

// An unnamed picture in the bubble's container.
std::unique_ptr<Image> picture(ParentControl* parent, const char* path) {
    auto image = std::make_unique<Image>(nullptr, parent);
    // Without a path the image starts with no picture; the item icons and the storage cell are
    // made this way and get a texture later.
    if (path)
        image->SetImage(path);
    return image;
}

// Takes a va_list because a variadic function cannot pass its "..." on to another. The list is
// used up here, so each caller starts and ends its own and does not read it afterwards.
void setLabelText(Label& label, const char16_t* format, va_list args) {
    if (format)
        label.SetTextV(format, args);
}

// Splits the milliseconds into time fields and prints minutes and seconds, so 83000 ms shows 1
// minute and 23 seconds. The finished string goes in as an argument of "%s", not as the format.
void setLabelTime(Label& label, std::uint32_t ms) {
    ruvo::SplitTime split;
    ruvo::splitMilliseconds(ms, split);
    std::u16string text;
    ruvo::formatTimeW(split, text, "%M:%S");
    label.SetText(u"%s", text.c_str());
}

// Id 0 means no icon and gives a null texture without asking the icon table; any other id is
// passed on unchecked.
ruvo::Texture* entityIconOrNone(std::int32_t id) {
    return id == 0 ? nullptr : getEntityIcon(id);
}

} // namespace

// The base Window is constructed first, so its container already exists when the parts take its
// address as their parent.
Hint::Hint(ParentControl* parentContainer)
    : Window(nullptr, parentContainer), body(CONTROL_WINDOW, &container),
      backPanel(std::make_unique<Panel>(nullptr, &container)),
      smallWood(std::make_unique<Panel>(nullptr, &container)),
      caption(std::make_unique<Label>(nullptr, &container)),
      label2(std::make_unique<Label>(nullptr, &container)),
      label3(std::make_unique<Label>(nullptr, &container)),
      lineH(picture(&container, "store/textures/ui/line_horizontal")),
      lineV(picture(&container, "store/textures/ui/line_vertical")),
      clock(picture(&container, "store/textures/ui/hints/clock")),
      cup(picture(&container, "store/textures/ui/hints/gold_cup")),
      storageCell(picture(&container, nullptr)) {
    // Arrays of owning pointers start out null and are filled here, one image per slot.
    for (auto& back : iconBack)
        back = picture(&container, "store/textures/ui/hints/back");
    for (auto& r : round)
        r = picture(&container, "store/textures/ui/hints/round");
    for (auto& a : arrow)
        a = picture(&container, "store/textures/ui/hints/arrow_green");
    for (auto& t : timer)
        t = picture(&container, "store/textures/ui/hints/timer");
    for (auto& i : icon)
        i = picture(&container, nullptr);
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    storageAtlas = content.LoadTexture2D("store/textures/ui/icons/items_storage", true);
    skin = content.LoadSkin(kSkinPath);

    // Also sets font, so it has to follow the loading of the skin.
    SetSkin(skin, "popup-hint-wood");
    backPanel->SetSkin(skin, "panel-back-2");
    for (Label* label : {caption.get(), label2.get(), label3.get()})
        label->SetSkin(skin, "label-default");
    smallWood->SetSkin(skin, "popup-hint-wood-small");
}

// Defined here, where the part classes are complete; the header only declares them, and unique_ptr
// needs the full type to delete its object.
Hint::~Hint() = default;

// The bubble keeps ownership of the returned control. Parts that come in groups are found by
// subtracting the group's first enumerator, so the enumerators of a group must stay consecutive
// and in array order: Icon2 is 7 and Icon1 is 6, which gives icon[1].
Control* Hint::part(HintPart which) const {
    switch (which) {
    case HintPart::Caption:
        return caption.get();
    case HintPart::Label2:
        return label2.get();
    case HintPart::Label3:
        return label3.get();
    case HintPart::IconBack1:
    case HintPart::IconBack2:
    case HintPart::IconBack3:
        return iconBack[int(which) - int(HintPart::IconBack1)].get();
    case HintPart::Icon1:
    case HintPart::Icon2:
    case HintPart::Icon3:
        return icon[int(which) - int(HintPart::Icon1)].get();
    case HintPart::Arrow1:
    case HintPart::Arrow2:
        return arrow[int(which) - int(HintPart::Arrow1)].get();
    case HintPart::Timer1:
    case HintPart::Timer2:
        return timer[int(which) - int(HintPart::Timer1)].get();
    case HintPart::Round1:
    case HintPart::Round2:
        return round[int(which) - int(HintPart::Round1)].get();
    case HintPart::Clock:
        return clock.get();
    case HintPart::Cup:
        return cup.get();
    case HintPart::LineH:
        return lineH.get();
    case HintPart::LineV:
        return lineV.get();
    case HintPart::StorageCell:
        return storageCell.get();
    case HintPart::BackPanel:
        return backPanel.get();
    case HintPart::SmallWood:
        return smallWood.get();
    case HintPart::Body:
        return body.control;
    }
    // Reached only by a value cast from an integer that matches no enumerator.
    return nullptr;
}

// Counts from 1, so 3 gives icon[2]; anything outside 1 to 3 gives null.
Image* Hint::getIcon(int n) const {
    return n >= 1 && n <= 3 ? icon[n - 1].get() : nullptr;
}

Image* Hint::getIconBack(int n) const {
    return n >= 1 && n <= 3 ? iconBack[n - 1].get() : nullptr;
}

Rect Hint::GetAreaRect() {
    return GetAbsoluteRect();
}

void Hint::SetSkin(SkinContainer* container, const char* skinName) {
    // The font follows the container even when the named entry is not found; in that case the body
    // keeps the skin it had.
    font = container ? container->GetDefaultFont() : nullptr;
    if (SkinControl* entry =
            findSkinEntry(container, CONTROL_WINDOW, skinName,
                          "grv::Hint::SetSkin() Skin '%s' not found in container\n"))
        body.SetSkin(*entry, "popup-body");
}

// ---- Visibility -------------------------------------------------------------------------------

void Hint::SetVisible(bool value) {
    // placeAt has already set the visible flag, so SetVisible(true) during the wait does nothing
    // and the wait goes on.
    if (value != visible)
        applyVisible(value);
}

void Hint::applyVisible(bool value) {
    // Tests the old state, so it must come before the base call changes it. Hiding a waiting
    // bubble leaves appearPending set; the next showing from hidden clears it here.
    if (!visible)
        appearPending = false;
    Window::SetVisible(value);
}

void Hint::Show() {
    SetVisible(true);
}

// ---- Texts --------------------------------------------------------------------------------------

void Hint::setText(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    setLabelText(*caption, format, args);
    va_end(args);
}

// Writes the same label as setText, so the later of the two calls wins.
void Hint::setCaption(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    setLabelText(*caption, format, args);
    va_end(args);
}

void Hint::setText2(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    setLabelText(*label2, format, args);
    va_end(args);
}

void Hint::setText3(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    setLabelText(*label3, format, args);
    va_end(args);
}

// Shares the second label with setText2 and setTimeText; each call replaces what the others wrote.
void Hint::setTime(std::uint32_t ms) {
    setLabelTime(*label2, ms);
}

void Hint::setTimeText(std::uint32_t ms) {
    setLabelTime(*label2, ms);
}

void Hint::setSecondTime(std::uint32_t ms) {
    setLabelTime(*label3, ms);
}

// ---- Icons --------------------------------------------------------------------------------------

void Hint::setIcon1(std::int32_t id) {
    setIcon(id);
    relayout();
}

void Hint::setIcon2(std::int32_t id) {
    setSecondIcon(id);
    relayout();
}

void Hint::setIcon3(std::int32_t id) {
    setThirdIcon(id);
    relayout();
}

void Hint::setIcon(std::int32_t id) {
    icon[0]->SetTexture(entityIconOrNone(id));
}

void Hint::setSecondIcon(std::int32_t id) {
    icon[1]->SetTexture(entityIconOrNone(id));
}

void Hint::setThirdIcon(std::int32_t id) {
    icon[2]->SetTexture(entityIconOrNone(id));
}

void Hint::setAchievementIcon(std::int32_t index) {
    // Index 0 is an ordinary achievement here, not a request to clear the picture as with entity
    // ids.
    icon[0]->SetTexture(getAchievementIcon(index));
}

// ---- Placement ----------------------------------------------------------------------------------

Rect Hint::getContentRect() {
    // The plain layout is tested first, so a medal mode left from earlier has no effect on it.
    if (layoutType == HINT_PLAIN || medalMode == HINT_MEDAL_TIME ||
        medalMode == HINT_MEDAL_CAPTION) {
        // With margins of 15, 10, 15 and 10, a caption at (100, 50, 300, 80) gives (85, 40, 315,
        // 90).
        const Rect text = caption->GetAbsoluteRect();
        return {text.left - margins.left, text.top - margins.top, text.right + margins.right,
                text.bottom + margins.bottom};
    }
    if (medalMode == HINT_MEDAL_SILVER || medalMode == HINT_MEDAL_GOLD)
        return GetAbsoluteRect();
    return {};
}

// Needs the layout and text in place, since both rects are measured here. The margins mx and my
// assume content centred in the bubble: 400 wide with content 300 wide gives mx = 50, so px = 100
// puts left at 90 and the content at 140, 40 pixels from the point.
void Hint::placeAt(float px, float py) {
    const Rect content = getContentRect();
    const Rect own = GetAbsoluteRect();
    const float w = own.right - own.left;
    const float h = own.bottom - own.top;
    const float mx = (w - (content.right - content.left)) / 2.0f;
    const float my = (h - (content.bottom - content.top)) / 2.0f;
    float left = px + 40.0f - mx;
    const float top = py + 40.0f - my;
    const float screenWidth = static_cast<float>(ruvo::DeviceManager::getInstance().getWidth());
    const float contentRight = left + w - mx;
    // Continuing that example, the content ends at 440; on a screen 430 wide left moves back by 10
    // + 20 to 60, and the content ends at 410.
    if (contentRight >= screenWidth)
        left -= contentRight - screenWidth + 20.0f;
    set_left(left);
    set_top(top);
    // Set together with the visible flag instead of through SetVisible, which would clear it when
    // showing from hidden.
    appearPending = true;
    visible = true; // directly: the wait decides when it is first drawn
    // A further call during the wait starts the full delay again.
    appearDelay = kAppearDelay;
}

// The order matters: getContentRect depends on the layout, and placeAt measures the caption after
// its text is set. A null text shows as an empty one.
void Hint::showText(float px, float py, const char16_t* text) {
    setLayout(HINT_PLAIN);
    set_positioning(POSITIONING_ABSOLUTE);
    // The text is not a format: a "%" in it prints as written.
    setText(u"%s", text ? text : u"");
    placeAt(px, py);
}

} // namespace grv
