// The credits over the town: their set-up (the camera's path model, four characters walking
// their own copies of the credits path) and the text rising over a darkening backdrop, which
// ends the scene once it has scrolled away and the backdrop is black. The outro scrolls the same
// text over its dance without ending.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/rect.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "gui/font.h"
#include "gui/gui_material.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "resource/locale_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"

#include <algorithm>
#include <cmath>

namespace grv {

namespace {

const char* const kCreditsModel = "store/models/credits";
constexpr float kStartBelow = 1.1f;     // window heights
constexpr float kRisePerSecond = 60.0f; // pixels of game time
constexpr float kFadePerSecond = 50.0f; // backdrop alpha
constexpr float kOpaque = 255.0f;
constexpr std::uint32_t kTextColour = 0xffffffff;
constexpr std::uint32_t kOutlineColour = 0xff282828;
constexpr std::int32_t kAlignment = 1;

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

void attach(ruvo::MOModel& model, const std::string& animation) {
    if (ruvo::MOAnimation* loaded = content().LoadAnimation(animation))
        model.AddAnimation(loaded);
}

// The GUI's default font, from the skin of the device's menu manager.
ruvo::GUI::Font* defaultFont() {
    ruvo::GUI::MenuManager* gui = ruvo::DeviceManager::getInstance().getMenuManager();
    ruvo::GUI::SkinContainer* skin = gui ? gui->getSkin() : nullptr;
    return skin ? skin->GetDefaultFont() : nullptr;
}

void blackBackdrop(float width, float height, std::uint32_t alpha) {
    const ruvo::Vector3f corners[4] = {
        {0.0f, height, 0.0f}, {0.0f, 0.0f, 0.0f}, {width, 0.0f, 0.0f}, {width, height, 0.0f}};
    const ruvo::Vector2f uv[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    ruvo::GUI::ScreenMaterial material;
    material.colour = alpha << 24;
    material.texturing = false;
    material.textureStage = false;
    material.blend = alpha < 255;
    ruvo::GUI::drawScreenQuad(corners, uv, material);
    ruvo::GUI::flushScreen();
}

} // namespace

void SceneGameBrief::setUpCredits() {
    creditsScroll = float(ruvo::DeviceManager::getInstance().getHeight()) * kStartBelow;
    creditsModel = content().LoadModel(kCreditsModel);
    if (requireModel(creditsModel, kCreditsModel)) {
        attach(*creditsModel, "store/models/animation/credits");
        if (creditsModel->hasAnimation("process")) {
            creditsModel->playAnimation("process");
            creditsModel->looping = 1;
        }
    } else {
        creditsModel = nullptr;
    }
    loadCharacter(0, "npc_elder", {"idle", "smoke", "talk_1", "talk_2", "talk_3", "walk"});
    loadCharacter(1, "npc_trader", {"walk", "talk_1", "talk_2", "talk_3", "idle"});
    loadCharacter(2, "npc_mayor", {"idle", "look", "talk_1", "talk_2", "walk"});
    loadCharacter(3, "npc_cook", {"idle", "talk_1", "talk_2", "talk_3", "walk"});
    // Each walker has a path of its own, so four walk the one path apart.
    for (auto& path : pathModels) {
        path.reset(content().CreateModel(kCreditsModel));
        if (!requireModel(path.get(), kCreditsModel)) {
            path.reset();
            continue;
        }
        attach(*path, "store/models/animation/credits.mobva");
    }
    // The camera rides the credits path; the zoom between the presets stays out of it.
    cameraLocked = true;
}

void SceneGameBrief::drawCreditsText() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ruvo::Renderer* r = device.getRenderer();
    if (!r)
        return;
    const float width = float(device.getWidth());
    const float height = float(device.getHeight());
    // 1, 2.
    r->setOrtho2DPixel(int(width), int(height), -1.0f, 1.0f);
    if (location == kCreditsId)
        blackBackdrop(width, height, std::uint32_t(std::clamp(creditsFade, 0.0f, kOpaque)));
    // 3.
    const std::u16string credits = ruvo::LocaleManager::getInstance().getStringW("str_credits");
    const std::u16string text =
        ruvo::wstrprintf(u"Grovia (v%d.%d.%d)\n\n%ls", 1, 4, 0, credits.c_str());
    // 4 to 7: without a font nothing scrolls, and only a key or a click ends the credits.
    if (ruvo::GUI::Font* font = defaultFont()) {
        // The font is the GUI's: its looks go back as they were.
        const std::uint32_t colour = font->colour;
        const std::uint32_t outlineColour = font->outlineColour;
        const float outlineWidth = font->outlineWidth;
        font->colour = kTextColour;
        font->outlineColour = kOutlineColour;
        font->outlineWidth = 1.0f;
        const ruvo::Rect area{0.0f, creditsScroll, width, creditsScroll + height};
        font->DrawTextInRect(0.0f, 0.0f, text.c_str(), kAlignment, -1, 0, area);
        ruvo::GUI::flushScreen();
        font->colour = colour;
        font->outlineColour = outlineColour;
        font->outlineWidth = outlineWidth;

        const float deltaMs =
            float(ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta);
        creditsScroll -= deltaMs / 1000.0f * kRisePerSecond;
        const ruvo::Rect measured =
            font->MeasureTextInRect({0.0f, 0.0f, width, height}, text.c_str(), kAlignment, -1);
        creditsRect = {measured.left, measured.top, measured.right, measured.bottom};
        if (location == kCreditsId && std::fabs(creditsScroll) > measured.bottom - measured.top) {
            creditsFade = std::min(creditsFade + kFadePerSecond * getFrameSeconds(), kOpaque);
            if (creditsFade >= kOpaque && getStatus() != GAME_STATUS_EXIT)
                setStatus(GAME_STATUS_EXIT);
        }
    }
    // 8.
    r->applyCamera();
}

} // namespace grv
