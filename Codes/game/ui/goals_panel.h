// grv::GoalsPanel ("GRVGoals"): the HUD strip in the lower right corner that shows the level's
// goals, one row per goal with the goal's icon and a "count / target" counter. A rising
// counter makes the icon jump once with a sound; a goal reached swaps its counter for a check
// mark drawn from two animated models, with a second sound.
//
// The strip lays itself out every frame from the window size and the profile's goal list,
// which it only reads: its layout only places it in a window, and it takes no properties. Its
// skin entry (type 7) gives the rows their looks ("panel-first", "panel-second" for the second
// row, "panel-third" for every further row) and the first row's font the counters; the panel's
// own body is never drawn.
//
// A level has at most five goals; a longer list shows its first five rows, with one warning.
#pragma once

#include "gui/panel.h"
#include "gui/widget.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ruvo {
class MOModel;
class Sound;
class Texture;
namespace GUI {
class Font;
}
} // namespace ruvo

namespace grv {

// A counter as the strip shows it: below 1000 the number, below a million the whole thousands
// and the "num_short_thousand" text, from a million on the whole millions and
// "num_short_million".
std::u16string formatShortNumber(std::int32_t n);

class GoalsPanel : public ruvo::GUI::Panel, public ruvo::GUI::ParentControl {
public:
    static constexpr std::int32_t kSlotCount = 5;
    static constexpr const char* kGetSoundPath = "store/sounds/sfx_target_get";
    static constexpr const char* kFinishSoundPath = "store/sounds/sfx_target_finish";
    static constexpr const char* kEffectModelPath = "store/models/complete_effect";
    static constexpr const char* kEffectAnimationPath = "store/models/animation/complete_effect";
    static constexpr const char* kCheckModelPath = "store/models/complete_check";
    static constexpr const char* kCheckAnimationPath = "store/models/animation/complete_check";
    // The clip both models play.
    static constexpr const char* kClip = "process";
    // Icons are drawn at this many pixels whatever the window.
    static constexpr float kIconSize = 128.0f;
    // How far a jumping icon rises at the top of its jump, in pixels.
    static constexpr float kJumpHeight = 40.0f;

    // What the panel remembers of each row between frames.
    struct Slot {
        std::unique_ptr<ruvo::MOModel> effectModel;
        std::unique_ptr<ruvo::MOModel> checkModel;
        bool finishPlayed = false;
        std::int32_t shownCount = 0;
        bool bouncing = false;
        float bounceProgress = 0.0f; // 0..1 through a jump
    };

    GoalsPanel(const char* name, ruvo::GUI::ParentControl* parent);
    ~GoalsPanel() override;

    // Per frame, while visible: the strip, then each row (background, counter state, icon,
    // and the check models or the counter text).
    void Draw() override;
    // The plain control's handling, whatever the panel's becomes.
    void OnPointerEnter(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerLeave(std::int32_t button) override;
    void OnPointerDown(std::int32_t button, std::int32_t px, std::int32_t py) override;
    // Takes no layout properties.
    void SetProperty(const char*, const char*) override {}
    // The rows' elements of the entry of that name; a missing entry is logged and changes
    // nothing.
    void SetSkin(ruvo::GUI::SkinContainer* skin, const char* skinName) override;

    // A level restart: every slot forgets its counter and jump, both models start over.
    void resetGoals();

    // The parent of the row controls: the panel's own rect, and its matrices.
    ruvo::Rect GetAreaRect() override;
    const ruvo::Matrix4f* GetWorldMatrix() override;
    const ruvo::Matrix4f* GetViewMatrix() override;
    const ruvo::Matrix4f* GetProjectionMatrix() override;

    const Slot& GetSlot(std::int32_t i) const { return slots[std::size_t(i)]; }
    // Row 0, row 1, and every further row.
    ruvo::GUI::SkinnedControl* GetRowControl(std::int32_t i) const {
        return rows[std::size_t(i)].control;
    }
    ruvo::Sound* GetGetSound() const { return getSound; }
    ruvo::Sound* GetFinishSound() const { return finishSound; }
    float GetPulse(std::int32_t i) const { return pulse[std::size_t(i)]; }

protected:
    // The look lies in the rows: the panel is never hidden for lacking a body.
    bool HasOwnElement() const override { return false; }

private:
    // A pooled quad of the icon, kIconSize square, centred on (x, y); nothing without one.
    void drawIcon(ruvo::Texture* icon, float x, float y);
    // Both models drawn at once at (x, y, -128) in a pixel projection of the window.
    void drawModels(Slot& slot, float x, float y);
    // The counter centred in the row's text band, in the first row's font.
    void drawCounter(ruvo::GUI::Font& font, const ruvo::Rect& row, float bandBottom,
                     std::int32_t current, std::int32_t target);

    std::array<ruvo::GUI::InnerPart, 3> rows;
    std::array<Slot, kSlotCount> slots;
    // f(i) = 1 - ((i - 25) / 25)^2: the height of a jump through its 51 steps.
    std::array<float, 51> pulse{};
    ruvo::Sound* getSound = nullptr; // the content manager's
    ruvo::Sound* finishSound = nullptr;
    bool warnedTooManyGoals = false;
};

} // namespace grv
