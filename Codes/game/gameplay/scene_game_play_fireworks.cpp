// The end-of-level fireworks over the results screen: a salvo of animated firework models by
// the medal won (four small ones for the slower time, six large ones and falling paper
// streamers for the faster), launched again one by one at random moments until the salvo's
// time runs out, each of the first 24 places with its own salute; on the last level a finale
// of seventeen, under a black that fades in until the level is left. Everything is drawn in
// window pixels over the world.
#include "gameplay/scene_game_play.h"

#include "core/device_manager.h"
#include "core/random.h"
#include "d3d9/d3d9.h"
#include "gameplay/screen_overlay.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/vertex_format.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace grv {

namespace {

using Names = std::initializer_list<const char*>;

// A set of the salvo tables: the firework and the variants that may burst with it.
struct FireworkSet {
    const char* name;
    // Copying an initializer_list copies no elements, so this one points at the same backing array
    // as the named list it was built from. Those lists stand at namespace scope and their arrays
    // live for the whole run; a set built from a list local to a function would be left pointing
    // at a dead array.
    Names variants;
};

// The same four names as kPlainVariants in another order, so one index can give different
// variants: index 1 is firework_4 here and firework_3 there.
constexpr Names kSmallVariants = {"firework_2", "firework_4", "firework_5", "firework_3"};
constexpr Names kPlainVariants = {"firework_2", "firework_3", "firework_4", "firework_5"};
constexpr Names kThemes = {"firework_stars", "firework_summer", "firework_autumn", "firework_candy",
                           "firework_plumage"};
constexpr Names kThemesAndPlumage8 = {"firework_stars", "firework_summer",  "firework_autumn",
                                      "firework_candy", "firework_plumage", "firework_plumage_8"};
constexpr Names kThemes6 = {"firework_stars_6", "firework_summer_6",  "firework_autumn_6",
                            "firework_candy_6", "firework_plumage_6", "firework_plumage_8"};
constexpr Names kThemes8 = {"firework_stars_8", "firework_summer_8", "firework_autumn_8",
                            "firework_candy_8", "firework_plumage_8"};

constexpr std::initializer_list<FireworkSet> kLargeSalvo = {
    {"firework_1", kPlainVariants},
    {"firework_8", kThemes8},
    {"firework_9", kThemes},
    {"firework_5", kThemesAndPlumage8},
};
constexpr std::initializer_list<FireworkSet> kFinale = {
    {"firework_1", kPlainVariants},
    {"firework_2", kThemesAndPlumage8},
    {"firework_3", kThemesAndPlumage8},
    {"firework_4", kThemesAndPlumage8},
    {"firework_5", kThemesAndPlumage8},
    {"firework_6", kThemes6},
    {"firework_7", kThemes6},
    {"firework_8", kThemes8},
    {"firework_9", kThemes},
};

constexpr std::int32_t kSmallSalvoSize = 4;
constexpr std::int32_t kLargeSalvoSize = 6;
// Counts the random part alone; spawnFinale puts the rocket_spray in front of it, which makes 16 +
// 1 = 17.
constexpr std::int32_t kFinaleSize = 16;
constexpr float kFinaleSeconds = 15.0f;
constexpr float kLargeSalvoSeconds = 5.0f;
constexpr float kSmallSalvoSeconds = 3.0f;
constexpr float kFireworkDepth = -128.0f;
constexpr float kStreamerDepth = -64.0f;
constexpr float kFireworkScale = 78.0f;
constexpr std::uint32_t kStreamerAlphaReference = 40;

const char* const kStreamerTextures[4] = {
    "store/textures/firework/serpentine_4.", "store/textures/firework/serpentine_3.",
    "store/textures/firework/serpentine_2.", "store/textures/firework/serpentine_1."};

// There is no bounds check: the index must lie between 0 and size - 1, which randomIndex supplies.
// The result refers into the list's backing array, so the list has to outlive the use of it.
template <class T> const T& pick(std::initializer_list<T> list, std::int32_t index) {
    return list.begin()[index];
}

// The index randomInt gives for a list: 0 to its size less one.
std::int32_t randomIndex(std::size_t size) {
    // Both ends of the range count, so a list of five gives 0 to 4. An empty list would ask for 0
    // to -1, so every table must keep at least one entry.
    return randomInt(0, std::int32_t(size) - 1);
}

// An instance of "store/models/<name>" with its animation; none when the model is missing.
std::unique_ptr<ruvo::MOModel> makeFireworkModel(const std::string& name) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    ruvo::MOModel* prototype = content.LoadModel("store/models/" + name);
    if (!prototype)
        return nullptr;
    // The unique_ptr owns the new instance alone; the prototype is a raw pointer from the
    // ContentManager and is not freed here. A model whose animation fails to load is still
    // returned, and launchFireworks passes it over if it has no "process".
    std::unique_ptr<ruvo::MOModel> model(ruvo::MOModel::createInstance(prototype));
    if (ruvo::MOAnimation* animation = content.LoadAnimation("store/models/animation/" + name))
        model->AddAnimation(animation);
    return model;
}

// The streamer's turn of one frame by its motion; 7 to 9 turn back the other way.
ruvo::Matrix4f streamerTurn(std::int32_t motion, float a) {
    using M = ruvo::Matrix4f;
    // Motions 1 to 3 turn about one axis, 4 to 9 about two. Motions 7 and 8 take the axes of 4 and
    // 5 with the angle negated, while 9 pairs z with x, which none of 4 to 6 does. addStreamer
    // draws 1 to 9, so its streamers do not reach the default.
    switch (motion) {
    case 1:
        return M::rotationX(a);
    case 2:
        return M::rotationY(a);
    case 3:
        return M::rotationZ(a);
    case 4:
        return multiplyMatrix4(M::rotationX(a), M::rotationY(a));
    case 5:
        return multiplyMatrix4(M::rotationY(a), M::rotationZ(a));
    case 6:
        return multiplyMatrix4(M::rotationY(a), M::rotationX(a));
    case 7:
        return multiplyMatrix4(M::rotationX(-a), M::rotationY(-a));
    case 8:
        return multiplyMatrix4(M::rotationY(-a), M::rotationZ(-a));
    case 9:
        return multiplyMatrix4(M::rotationZ(-a), M::rotationX(-a));
    default:
        return M();
    }
}

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

} // namespace

// --- Loading the salvos -------------------------------------------------------------------

void SceneGamePlay::loadFirework(const std::string& name, const char* secondName, bool scattered) {
    // A missing file still takes its place, so the salvo is loaded once however it went.
    Firework firework;
    firework.model = makeFireworkModel(name);
    if (secondName)
        firework.secondModel = makeFireworkModel(secondName);
    firework.scattered = scattered;
    fireworks.push_back(std::move(firework));
    // The salvo's clock starts when its last firework is loaded, so time spent before that does
    // not shorten the show.
    fireworkTime = 0.0f;
}

void SceneGamePlay::spawnSmallSalvo() {
    // A filled list means the salvo is already loaded, which lets updateFireworks call this every
    // frame. After releaseFireworks empties the list, the next call would load a fresh salvo.
    if (!fireworks.empty())
        return;
    for (std::int32_t i = 0; i < kSmallSalvoSize; ++i)
        loadFirework("firework_1", pick(kSmallVariants, randomIndex(kSmallVariants.size())), true);
}

void SceneGamePlay::spawnLargeSalvo() {
    if (!fireworks.empty())
        return;
    for (std::int32_t i = 0; i < kLargeSalvoSize; ++i) {
        // The set is drawn first and the variant from that set's own list, so a firework_8 bursts
        // only with a kThemes8 variant. Draws are independent, and the same pair may come up more
        // than once among the six.
        const FireworkSet& set = pick(kLargeSalvo, randomIndex(kLargeSalvo.size()));
        loadFirework(set.name, pick(set.variants, randomIndex(set.variants.size())), true);
    }
}

void SceneGamePlay::spawnFinale() {
    if (!fireworks.empty())
        return;
    // Being first, the rocket_spray holds place 0 and with it the first salute. It has no second
    // model, and as it is not scattered launchFireworks sends it up from the middle of the bottom
    // edge.
    loadFirework("rocket_spray", nullptr, false);
    for (std::int32_t i = 0; i < kFinaleSize; ++i) {
        const FireworkSet& set = pick(kFinale, randomIndex(kFinale.size()));
        loadFirework(set.name, pick(set.variants, randomIndex(set.variants.size())), true);
    }
}

void SceneGamePlay::releaseFireworks() {
    fireworks.clear();
    streamers.clear();
    streamerBatch.reset();
}

// --- One frame ----------------------------------------------------------------------------

void SceneGamePlay::updateFireworks() {
    ruvo::Renderer* r = renderer();
    if (!r)
        return;
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    r->flush();
    r->setOrtho2DPixel(device.getWidth(), device.getHeight(), 0.0f, 1024.0f);
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    const float frameSeconds = getFrameSeconds();
    // The time is added before the salvo is spawned, and loading resets it to zero, so on the
    // loading frame the limits below are compared with 0.
    fireworkTime += frameSeconds;

    const std::int32_t medal = ProfileManager::getInstance().getLastMedal();
    const bool finale = levelIndex == kLastLevelIndex;
    bool done = false;
    if (finale) {
        spawnFinale();
        done = fireworkTime > kFinaleSeconds;
    } else if (medal == 2) {
        spawnLargeSalvo();
        done = fireworkTime > kLargeSalvoSeconds;
    }
    // This is a separate test, not part of the chain above, so medals 1 and 0 also count on the
    // last level. There spawnSmallSalvo finds the finale loaded and adds nothing, but its time
    // limit still applies.
    if (medal == 1) {
        spawnSmallSalvo();
        done = done || fireworkTime > kSmallSalvoSeconds;
    } else if (medal == 0) {
        done = true;
    }

    if (finale) {
        drawFinaleFade();
        // The fade is drawn with the value of the frame before and then advanced; the clamp keeps
        // it within 0 to kFadeBlack, which the shift into the alpha byte in drawFinaleFade relies
        // on.
        fadeAlpha = std::clamp(fadeAlpha + kFadePerSecond * frameSeconds, 0.0f, kFadeBlack);
        done = done || fadeAlpha > kFadeDone;
    }

    // The models and streamers stand at negative depths, -128 and -64, so the range is widened to
    // both signs after the fade, which lies at depth 0.
    r->setOrtho2DPixel(device.getWidth(), device.getHeight(), -1024.0f, 1024.0f);
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    if (medal == 2)
        stepStreamers(done);
    launchFireworks(done);

    r->flush();
    // Culling and the camera go back to what the world's drawing needs, after the flush so that
    // nothing held in the renderer is drawn under the wrong projection.
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    r->applyCamera();
    // Leaving comes last, once the fireworks have been stepped and drawn, so nothing in this
    // method touches the level after quitLevel.
    if (finale && fadeAlpha >= kFadeBlack)
        quitLevel();
}

void SceneGamePlay::drawFinaleFade() {
    ruvo::Renderer* r = renderer();
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const float width = float(device.getWidth());
    const float height = float(device.getHeight());
    const float middle = height / 2.0f;
    struct Corner {
        float x, y, z;
    };
    // The upper and the lower half of the screen.
    const Corner corners[8] = {{-1.0f, 0.0f, 0.0f},   {width, 0.0f, 0.0f},   {width, middle, 0.0f},
                               {-1.0f, middle, 0.0f}, {-1.0f, middle, 0.0f}, {width, middle, 0.0f},
                               {width, height, 0.0f}, {-1.0f, height, 0.0f}};
    // Each half is a quad of its own corners, cut into two triangles: 0-1-2 and 0-2-3 above, 4-5-6
    // and 4-6-7 below. On a window 720 high the halves meet at 360.
    static constexpr std::uint16_t kIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    // The fade value loses its fraction and becomes the top byte of the colour, with red, green
    // and blue left at zero: 128.7 gives 0x80000000, a black at about half strength.
    drawScreenChunk(*r, corners, d3d9::D3DFVF_XYZ, int(sizeof(Corner)), 8, kIndices, 12,
                    std::uint32_t(fadeAlpha) << 24, nullptr);
}

void SceneGamePlay::stepStreamers(bool done) {
    ruvo::Renderer* r = renderer();
    // An empty list gets a streamer at once; otherwise one comes on about one frame in three. Once
    // done is set none are added, but those in the air go on falling.
    if (!done && (streamers.empty() || randomInt(1, 3) == 2))
        addStreamer();
    // The batch is made on first use and kept until releaseFireworks. If none can be made the
    // streamers still move and expire, and only their drawing is skipped.
    if (!streamerBatch)
        streamerBatch.reset(r->newVertexBatch());
    const float frameSeconds = getFrameSeconds();
    // One full turn a second: a frame of 1/60 s turns a streamer by 6 degrees about each axis of
    // its motion.
    const float turn = frameSeconds * 2.0f * std::numbers::pi_v<float>;
    const float height = float(ruvo::DeviceManager::getInstance().getHeight());
    r->setRenderState(ruvo::STATE_TEXTURE_STAGE, 1);
    r->setRenderState(ruvo::STATE_LIT_MATERIAL_COLORS, 0);
    r->setRenderState(ruvo::STATE_ALPHA_BLEND, 1);
    r->setRenderState(ruvo::STATE_ALPHA_REFERENCE, kStreamerAlphaReference);
    r->setRenderState(ruvo::STATE_ALPHA_TEST, 1);
    r->setRenderState(ruvo::STATE_TEXTURING, 1);
    r->setRenderState(ruvo::STATE_CULL_COUNTER_CLOCKWISE, 0);
    r->setRenderState(ruvo::STATE_ADDED_COLOR, 1);
    for (Streamer& streamer : streamers) {
        // The place is read before the turn and written back after it, so the streamer spins about
        // its own centre whatever the product does to the translation. Writing it back also sets
        // the depth, which addStreamer left at 0.
        ruvo::Vector3f place = streamer.matrix.getTranslation();
        place.y += streamer.speed * frameSeconds;
        streamer.matrix = multiplyMatrix4(streamer.matrix, streamerTurn(streamer.motion, turn));
        streamer.matrix.setTranslation({place.x, place.y, kStreamerDepth});
        if (!streamerBatch)
            continue;
        appendBillboardQuad(streamer.matrix.getTranslation(), *streamerBatch, streamer.matrix.m,
                            streamer.size);
        if (streamer.texture)
            streamer.texture->bindDefault();
        // Each streamer is flushed by itself, because its quad must be drawn while its own texture
        // is bound.
        streamerBatch->flush();
        if (streamer.texture)
            streamer.texture->unbind();
    }
    r->setRenderState(ruvo::STATE_ADDED_COLOR, 0);
    r->setRenderState(ruvo::STATE_ALPHA_TEST, 0);
    // Element 13 is the y of the translation, and y grows downward, so a streamer goes once it is
    // below the bottom edge. At 100 to 200 pixels a second a window 720 high is crossed in 7.2 to
    // 3.6 seconds.
    std::erase_if(streamers,
                  [height](const Streamer& streamer) { return streamer.matrix.m[13] > height; });
}

void SceneGamePlay::addStreamer() {
    const std::int32_t width = ruvo::DeviceManager::getInstance().getWidth();
    Streamer streamer;
    // The starting tilt is pi divided by a whole number from 1 to 10, so from 180 degrees down to
    // 18.
    streamer.matrix =
        ruvo::Matrix4f::rotationX(std::numbers::pi_v<float> / float(randomInt(1, 10)));
    // The range 0 to 3 must follow the size of kStreamerTextures. A texture that fails to load
    // leaves the pointer null, and stepStreamers then draws without binding one.
    streamer.texture =
        ruvo::ContentManager::getInstance().LoadTexture2D(kStreamerTextures[randomInt(0, 3)], true);
    streamer.size = float(randomInt(4, 16));
    streamer.motion = randomInt(1, 9);
    streamer.speed = float(randomInt(100, 200));
    // On a window 1280 wide x falls between 20 and 1280; the width must be at least 20 for the
    // range to hold anything. The streamer starts at the top edge, y = 0.
    streamer.matrix.setTranslation({float(randomInt(10, width - 10) + 10), 0.0f, 0.0f});
    streamers.push_back(streamer);
}

void SceneGamePlay::launchFireworks(bool done) {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const std::int32_t width = device.getWidth();
    const std::int32_t height = device.getHeight();
    const float frameSeconds = getFrameSeconds();
    for (std::size_t i = 0; i < fireworks.size(); ++i) {
        Firework& firework = fireworks[i];
        ruvo::MOModel* model = firework.model.get();
        ruvo::MOModel* second = firework.secondModel.get();
        // One without its animation would stand still on the screen once launched.
        if (!model || !model->hasAnimation("process"))
            continue;
        // A resting firework is launched on about one frame in 60. The unscattered one must also
        // pass a second draw that succeeds two times in three, so it goes up about one frame in
        // 90. After done nothing new starts, but a running animation plays out.
        if (!model->playing && !done && randomInt(1, 60) == 2 &&
            (firework.scattered || randomInt(1, 3) != 2)) {
            // Half a turn about z negates x and y, which points the model's y up the window while
            // window y grows downward.
            model->transform = ruvo::Matrix4f::rotationZ(std::numbers::pi_v<float>);
            if (firework.scattered)
                model->transform.setTranslation(
                    {float(randomInt(0, width)), float(randomInt(0, height)), kFireworkDepth});
            else
                model->transform.setTranslation(
                    {float(width) / 2.0f, float(height), kFireworkDepth});
            // The divisor runs from 130 to 150, so the scale varies from 0.6 down to 0.52.
            const float s = kFireworkScale / float(randomInt(130, 150));
            model->scale = {s, s, s};
            model->playAnimation("process");
            // Only a salute that exists plays: without a sound manager there is none.
            if (i < kSaluteSounds && i < fireworkSounds.size() && fireworkSounds[i])
                fireworkSounds[i]->play();
            if (second) {
                second->playAnimation("process");
                // The variant takes the place and scale just drawn for the first model, so both
                // burst at one spot.
                second->transform = model->transform;
                second->scale = model->scale;
            }
        }
        model->update(frameSeconds);
        if (second)
            second->update(frameSeconds);
        // The first model's animation decides for both: when it ends the variant is no longer
        // drawn either.
        if (model->playing) {
            if (second)
                second->render();
            model->render();
        }
    }
}

} // namespace grv
