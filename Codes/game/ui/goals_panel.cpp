// The goals panel.
#include "ui/goals_panel.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/font.h"
#include "gui/gui_material.h"
#include "gui/skin.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "ui/icon_tables.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace grv {

namespace {

// An instance of the shared model with its animation attached and its clip started. A file
// that cannot be found gives an empty model, which draws nothing.
std::unique_ptr<ruvo::MOModel> makeModel(const char* modelPath, const char* animationPath) {
    // The loaded model serves only as a prototype. Each caller owns its instance through the
    // unique_ptr, so its position and clip are its own. A missing animation does not stop the
    // model from being returned.
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    ruvo::MOModel* prototype = content.LoadModel(modelPath);
    if (!prototype)
        return nullptr;
    std::unique_ptr<ruvo::MOModel> model(ruvo::MOModel::createInstance(prototype));
    if (!model)
        return nullptr;
    if (ruvo::MOAnimation* animation = content.LoadAnimation(animationPath))
        model->AddAnimation(animation);
    model->playAnimation(GoalsPanel::kClip);
    return model;
}

// From its first frame, playing again: a clip played once stops at its end.
void restartClip(ruvo::MOModel* model) {
    if (model)
        model->playAnimation(GoalsPanel::kClip);
}

// Several goals that rise or finish in the same frame share one playback instead of restarting the
// sound over itself.
void playUnlessPlaying(ruvo::Sound* sound) {
    if (sound && !sound->isPlaying())
        sound->play();
}

} // namespace

// Shortens by whole division, so it rounds down: 1999 gives 1 with the thousand suffix, 999999
// gives 999 with it, and 1000000 gives 1 with the million suffix. Negative numbers fall under the
// first case and are written in full.
std::u16string formatShortNumber(std::int32_t n) {
    if (n < 1000)
        return ruvo::wstrprintf(u"%d", n);
    const ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    if (n < 1000000)
        return ruvo::wstrprintf(u"%d%s", n / 1000, locale.getStringW("num_short_thousand").c_str());
    return ruvo::wstrprintf(u"%d%s", n / 1000000, locale.getStringW("num_short_million").c_str());
}

GoalsPanel::GoalsPanel(const char* name, ruvo::GUI::ParentControl* parent)
    : Panel(name, parent), rows{{{ruvo::GUI::CONTROL_PANEL, this},
                                 {ruvo::GUI::CONTROL_PANEL, this},
                                 {ruvo::GUI::CONTROL_PANEL, this}}} {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    getSound = content.LoadSound(kGetSoundPath);
    finishSound = content.LoadSound(kFinishSoundPath);
    if (finishSound)
        finishSound->setVolume(1.5f);
    for (Slot& slot : slots) {
        // Each slot gets its own instances, because goals are reached at different times and their
        // clips must run independently.
        slot.effectModel = makeModel(kEffectModelPath, kEffectAnimationPath);
        slot.checkModel = makeModel(kCheckModelPath, kCheckAnimationPath);
    }
    // Fills a parabola for the icon's jump: 0 at index 0, 1 at index 25 and 0 again at index 50.
    // Index 10 gives d = -0.6 and so a height of 0.64. Draw() uses indexes up to 50.
    for (std::size_t i = 0; i < pulse.size(); ++i) {
        const float d = (static_cast<float>(i) - 25.0f) / 25.0f;
        pulse[i] = 1.0f - d * d;
    }
}

GoalsPanel::~GoalsPanel() = default;

void GoalsPanel::OnPointerEnter(std::int32_t button, std::int32_t px, std::int32_t py) {
    Control::OnPointerEnter(button, px, py);
}

void GoalsPanel::OnPointerLeave(std::int32_t button) {
    Control::OnPointerLeave(button);
}

void GoalsPanel::OnPointerDown(std::int32_t button, std::int32_t px, std::int32_t py) {
    Control::OnPointerDown(button, px, py);
}

void GoalsPanel::SetSkin(ruvo::GUI::SkinContainer* skin, const char* skinName) {
    ruvo::GUI::SkinControl* entry =
        ruvo::GUI::findSkinEntry(skin, ruvo::GUI::CONTROL_PANEL, skinName,
                                 "GRV::GoalsPanel::SetSkin() Skin '%s' not found in container\n");
    // With no such skin the rows keep the look they had.
    if (!entry)
        return;
    rows[0].SetSkin(*entry, "panel-first");
    rows[1].SetSkin(*entry, "panel-second");
    rows[2].SetSkin(*entry, "panel-third");
}

// Prepares the slots for a new set of goals. With shownCount back at 0, a goal that already has
// some progress jumps on the next draw, and finish sounds can play again.
void GoalsPanel::resetGoals() {
    for (Slot& slot : slots) {
        restartClip(slot.effectModel.get());
        restartClip(slot.checkModel.get());
        slot.shownCount = 0;
        slot.finishPlayed = false;
        slot.bouncing = false;
        slot.bounceProgress = 0.0f;
    }
}

// Position and size are shares of the parent's area, not pixels: in a parent 1280 wide, x 0.75 and
// width 0.25 cover 960 to 1280. Without a parent the area is empty.
ruvo::Rect GoalsPanel::GetAreaRect() {
    const ruvo::Rect area = Control::parent ? Control::parent->GetAreaRect() : ruvo::Rect{};
    const float W = area.right - area.left;
    const float H = area.bottom - area.top;
    const float left = area.left + x * W;
    const float top = area.top + y * H;
    return {left, top, left + width * W, top + height * H};
}

const ruvo::Matrix4f* GoalsPanel::GetWorldMatrix() {
    return Control::GetWorldMatrix();
}

const ruvo::Matrix4f* GoalsPanel::GetViewMatrix() {
    return Control::GetViewMatrix();
}

const ruvo::Matrix4f* GoalsPanel::GetProjectionMatrix() {
    return Control::GetProjectionMatrix();
}

void GoalsPanel::Draw() {
    if (!visible)
        return;
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const float W = static_cast<float>(device.getWidth());
    const float H = static_cast<float>(device.getHeight());
    // The sizes are meant for a 1280 by 720 screen and scale with each side separately. At 1920 by
    // 1080 the first row is 196.5 wide, the step 183 and the height 126.
    const float rowW = 131.0f * W / 1280.0f;
    const float step = 122.0f * W / 1280.0f;
    const float h = 84.0f * H / 720.0f;

    std::vector<Goal> goals = ProfileManager::getInstance().getGoals();
    if (goals.size() > std::size_t(kSlotCount)) {
        // The slots are indexed by row: a script that adds more goals gets the first five.
        if (!warnedTooManyGoals)
            ruvo::Logger::getInstance().warning(
                "GRV::GoalsPanel::Draw() %d goals, only the first %d are shown\n",
                static_cast<int>(goals.size()), kSlotCount);
        warnedTooManyGoals = true;
        // This shortens the local list only; the profile keeps its goals.
        goals.resize(std::size_t(kSlotCount));
    }
    const std::int32_t n = static_cast<std::int32_t>(goals.size());
    const ruvo::Rect area = Control::parent ? Control::parent->GetAreaRect() : ruvo::Rect{};
    const float pw = area.right - area.left;
    const float ph = area.bottom - area.top;
    if (pw <= 0.0f || ph <= 0.0f)
        return; // no area to lay the strip out in
    // The first row is wider than the others: three goals at width 1280 take 2 * 122 + 131 = 375
    // pixels. With no goals the loop below draws nothing.
    const float total = std::trunc(static_cast<float>(n - 1) * step + rowW);

    // The strip ends at the right edge and sits on the bottom edge.
    set_left((pw - total) / pw);
    // Shares of the parent's area, as GetAreaRect() expects. They are set again on each draw
    // because both the number of goals and the screen size can change.
    set_top((ph - h) / ph);
    SetWidth(total / pw);
    SetHeight(h / ph);
    if (total <= 0.0f)
        return;

    const float frameSeconds = ::getFrameSeconds();
    // One font, from the first row's current look, serves all the counters. Without it the
    // backgrounds and icons are still drawn, but no numbers.
    ruvo::GUI::Font* font = nullptr;
    if (const ruvo::GUI::SkinState* look = rows[0]->GetCurrentState())
        font = look->font;
    // The distance from the strip's right edge to the current row's left edge. For three goals at
    // width 1280 it runs 375, 244, 122.
    float c = total;
    for (std::int32_t i = 0; i < n; ++i) {
        const Goal& g = goals[std::size_t(i)];
        Slot& s = slots[std::size_t(i)];
        const float rowWidth = i == 0 ? rowW : step;

        // The row's background. Its parent is this panel, so it is placed in the strip.
        ruvo::GUI::InnerPart& row = rows[std::size_t(std::min(i, 2))];
        // Goals from the third on share the last row object, so it must be placed and drawn within
        // the same pass, before the next goal moves it.
        row->set_left((total - c) / total);
        row->set_top(0.0f);
        row->SetWidth(rowWidth / total);
        row->SetHeight(1.0f);
        row->SetState(state);
        row.Draw();

        // The row's content area in screen pixels, used for the icon and counter. It is rowW wide
        // for every row, although later backgrounds are only one step wide; the first is shifted
        // right by 13.
        ruvo::Rect R;
        R.left = area.left + pw - c + (i == 0 ? 13.0f : 0.0f);
        R.top = area.top + ph - h;
        R.right = R.left + rowW;
        R.bottom = area.top + ph;

        // The counter: a rise starts a jump, and the shown count catches up on the next frame,
        // so rises during a jump start no second one.
        if (s.shownCount < g.current && !g.reached) {
            if (s.bouncing) {
                s.shownCount = g.current;
            } else {
                s.bouncing = true;
                s.bounceProgress = 0.0f;
                playUnlessPlaying(getSound);
            }
        }
        // Checked before the progress moves on, so a jump that ran past its end comes to rest here
        // before the icon is drawn.
        if (s.bounceProgress >= 1.0f) {
            s.bounceProgress = 0.0f;
            s.bouncing = false;
        }

        const float cx = (R.left + R.right) * 0.5f;
        const float cy = (R.top + R.bottom) * 0.5f;
        std::int32_t k = 0;
        if (s.bouncing) {
            // Half way through, 0.5 * 51 gives 25, the top of the jump. The clamp keeps the index
            // inside the table.
            k = std::clamp(static_cast<std::int32_t>(s.bounceProgress * 51.0f), 0, 50);
            s.bounceProgress += 2.0f * frameSeconds; // a jump lasts half a second
        }
        // Without a jump k is 0 and the pulse is 0, so the icon rests at the row's centre.
        // Subtracting moves it up, since y grows downwards.
        drawIcon(getEntityIcon(g.uid), cx, cy - kJumpHeight * pulse[std::size_t(k)]);

        if (g.reached) {
            // The flag keeps the sound to one playing per goal, because this branch runs on each
            // frame once the goal is reached. resetGoals() clears it.
            if (!s.finishPlayed) {
                playUnlessPlaying(finishSound);
                s.finishPlayed = true;
            }
            drawModels(s, cx, cy);
        } else if (font) {
            drawCounter(*font, R, area.top + ph, g.current, g.target);
        }
        c -= rowWidth;
    }
}

// Draws the icon centred on the point. Corners and texture coordinates run in the same order:
// bottom left, top left, top right, bottom right. pictureShare() gives the part of the texture to
// use, so its far edges need not be at 1.
void GoalsPanel::drawIcon(ruvo::Texture* icon, float x, float y) {
    if (!icon)
        return;
    const float left = x - kIconSize * 0.5f;
    const float top = y - kIconSize * 0.5f;
    const ruvo::Vector3f corners[4] = {{left, top + kIconSize, 0.0f},
                                       {left, top, 0.0f},
                                       {left + kIconSize, top, 0.0f},
                                       {left + kIconSize, top + kIconSize, 0.0f}};
    const ruvo::Vector2f share = ruvo::GUI::pictureShare(icon);
    const ruvo::Vector2f uv[4] = {
        {0.0f, share.y}, {0.0f, 0.0f}, {share.x, 0.0f}, {share.x, share.y}};
    ruvo::GUI::ScreenMaterial material;
    material.colour = 0xFFFFFFFF;
    material.texture = icon;
    ruvo::GUI::drawScreenQuad(corners, uv, material);
}

void GoalsPanel::drawModels(Slot& slot, float x, float y) {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ruvo::Renderer* renderer = device.getRenderer();
    if (!renderer)
        return;
    // The pooled quads so far go first; the models are drawn at once, over them.
    ruvo::GUI::flushScreen();
    // One unit is one pixel here, so the models can be placed with the same centre as the icon;
    // their depth of -128 lies within the range given.
    renderer->setOrtho2DPixel(static_cast<int>(device.getWidth()),
                              static_cast<int>(device.getHeight()), -1024.0f, 1024.0f);
    renderer->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    const float seconds = ::getFrameSeconds();
    for (ruvo::MOModel* model : {slot.effectModel.get(), slot.checkModel.get()}) {
        if (!model)
            continue;
        model->transform.setTranslation({x, y, -128.0f});
        // The clips advance only here, so they move on only in frames where the goal is drawn as
        // reached.
        model->update(seconds);
        model->render();
    }
    ruvo::GUI::flushScreen();
}

void GoalsPanel::drawCounter(ruvo::GUI::Font& font, const ruvo::Rect& row, float bandBottom,
                             std::int32_t current, std::int32_t target) {
    // The font belongs to the skin and may be used elsewhere, so its size is kept and put back
    // after drawing.
    const std::int32_t size = font.GetSize();
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const std::int32_t W = device.getWidth();
    const std::int32_t H = device.getHeight();
    std::int32_t shown = size;
    if (W == 1280 && H == 1024)
        shown = 15;
    else if ((W == 1920 && H == 1080) || (W == 1024 && H == 768))
        shown = 20;
    // Set even when unchanged: glyphs shared with a larger font may have been rebuilt since.
    font.SetSize(shown);
    ruvo::Rect band = row;
    // Must come after SetSize(), because the line height depends on it. With the bottom at 720 and
    // a line height of 20, the text's band starts at 690.
    band.top = bandBottom - 10.0f - font.GetLineHeight();
    // Each side is shortened on its own, so 950 of 2500 reads as 950 against 2 with the thousand
    // suffix.
    const std::u16string text = ruvo::wstrprintf(u"%s / %s", formatShortNumber(current).c_str(),
                                                 formatShortNumber(target).c_str());
    font.outlineColour = 0xFF000000;
    font.outlineWidth = 1.0f;
    font.DrawTextInRect(0.0f, 0.0f, text.c_str(), 1, -1, 1, band);
    font.SetSize(size);
}

} // namespace grv
