// The planet scene's frame: the clock, the idle zoom, the icon highlights, the fly-to, the
// drawing steps in their order (sky box, halo, body, map, water, stones, decorations, birds,
// critters, UFO, satellite, figure, clouds), then the rotation, the picking and the hint.
#include "frontend/scene_planet.h"

#include "core/device_manager.h"
#include "core/feature_table.h"
#include "core/random.h"
#include "core/timer.h"
#include "frontend/scene_message.h"
#include "gameplay/sky_vertex.h"
#include "graphics/camera.h"
#include "graphics/clouds.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "profile/profile_manager.h"
#include "resource/mo_material.h"
#include "sound/sound.h"
#include "sound/sound_bank.h"
#include "ui/cutscene_menu.h"

#include <cmath>
#include <cstdio>

namespace grv {

namespace {

constexpr std::uint32_t kClearColour = 0xFFFF0000u;
constexpr std::uint32_t kFogColour = 0xFF00B4F0u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kWaterColour = 0xFFFF002Eu;
// Half the edge of the sky cube. It is larger than the farthest zoom distance of 1900, which keeps
// the camera inside the cube.
constexpr float kSkyHalf = 2000.0f;
// Decorations whose turned z lies below this are skipped. Being under zero, it keeps those
// slightly behind the middle of the planet.
constexpr float kFarSide = -180.0f;
constexpr float kPi = 3.14159265f;

// appendSkyFace() writes nine floats per vertex in a fixed order: position, normal, direction. A
// change of the vertex format stops the build here instead of garbling the sky.
static_assert(kSkyFvf == 0x10112);

// update() tests this for null before it draws. The drawing steps dereference it without a test
// and rely on that.
ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

bool featureOn(const char* name) {
    return ruvo::FeatureTable::getInstance().isEnabled(name);
}

// A tag's matrix by value (getMatrix caches it in the tag).
ruvo::Matrix4f tagMatrix(ruvo::MOTag& tag) {
    ruvo::Matrix4f out;
    tag.getMatrix(out);
    return out;
}

// The tag of that name on a model, or null.
ruvo::MOTag* tagOf(ruvo::MOModel* model, const char* name) {
    return model ? model->getTag(name) : nullptr;
}

void advance(ruvo::MOModel* model, float seconds) {
    if (model)
        model->update(double(seconds));
}

// A missing model counts as stopped, so the cycles that wait for a clip to end do not hang on it.
bool isPlaying(const ruvo::MOModel* model) {
    return model && model->playing != 0;
}

// Plays a clip once. With looping off, callers can watch the playing flag to learn when to start
// the next one.
void startClip(ruvo::MOModel* model, const char* clip) {
    if (!model)
        return;
    model->SetAnimation(clip);
    model->looping = 0;
    model->playing = 1;
    restartModelAnimation(model);
}

void setVisible(ruvo::MOModel* model, const char* mesh, bool visible) {
    if (ruvo::MOMesh* found = model ? model->getMesh(mesh) : nullptr)
        found->visible = visible ? 1 : 0;
}

// The six faces of the sky cube, each as two triangles; a corner's cube-map direction is the
// corner itself.
void appendSkyFace(SkyVertex*& out, const ruvo::Vector3f& normal, const ruvo::Vector3f corners[4]) {
    // The corners must come in strip order: the triangles 0-1-2 and 2-1-3 share the edge 1-2. The
    // caller's pointer moves on by six vertices per face.
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i : order) {
        const ruvo::Vector3f& c = corners[i];
        *out++ = {c.x, c.y, c.z, normal.x, normal.y, normal.z, c.x, c.y, c.z};
    }
}

} // namespace

void ScenePlanet::update() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ruvo::Renderer* r = renderer();
    // There is no camera before load(), and in that case the clock and the idle counters stand
    // still too.
    if (!camera || !r)
        return;
    // 1. Camera and lights, the planet's up.
    camera->setWidth(std::uint32_t(device.getWidth()));
    camera->setHeight(std::uint32_t(device.getHeight()));
    r->setLights(lights.get());
    r->setCamera(camera.get());
    // Set to y for the planet's frame only; it goes back to z after the pass.
    r->upVector = {0.0f, 1.0f, 0.0f};

    // 2. The clock and the idle zoom.
    const float deltaMs = float(ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta);
    // Nearly every step below works in seconds through dt. The idle counters and the flight use
    // milliseconds.
    dt = deltaMs / 1000.0f;
    totalTime += dt;
    menuIdle += deltaMs;
    // Pointer events reset the counter. After ten quiet seconds the camera goes back out, and the
    // zoom step is set to match so that the next wheel notch counts from there.
    if (menuIdle > kIdleLimit) {
        menuIdle = 0.0f;
        targetDistance = kDefaultDistance;
        zoomStep = 3;
    }
    // 3, 4.
    highlightIcons();
    // The flight turns the planet before drawing, so its step shows in this frame, whereas drag
    // and spin come after drawing and show in the next.
    if (flyActive)
        stepFlyTo(deltaMs);

    // 5. Drawing.
    r->setClearColor(kClearColour);
    r->beginPass(0);
    // Must run before drawBody(), which places the fog by the camera's distance.
    updateZoom();
    r->setRenderState(ruvo::STATE_FOG, 0);
    drawSkybox();
    // The halo is left out when the frame rate is 20 or lower.
    if (device.getFps() > 20.0f)
        drawHalo();
    r->pushMatrix();
    // Everything up to the matching pop stands on the body and turns with it, except where a step
    // loads its own matrix.
    r->multiplyMatrix(ruvo::MATRIX_WORLD, currentRotation.m);
    drawBody();
    r->setMaterialColor(kWaterColour);
    if (water)
        water->render();
    // Back to white, or the stones and decorations would take on the water's colour.
    r->setMaterialColor(kWhite);
    treesOn = featureOn("PLANET_TREE");
    grassOn = featureOn("PLANET_GRASS");
    stonesOn = featureOn("PLANET_STONE");
    cloudsOn = featureOn("PLANET_CLOUD");
    if (stonesOn && stones)
        stones->render();
    // Trees and grass are drawn with both sides visible, so culling is off just for them.
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    if (!mapUnfolded)
        drawDecorations();
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    drawBirds();
    drawCritters();
    drawUfo();
    // This replaces the body's rotation with an identity matrix, so anything that must turn with
    // the planet has to be drawn before it.
    drawSatellite();
    stepSatelliteSound();
    r->popMatrix();
    drawFigure();
    drawClouds();
    // drawBody() and drawClouds() leave the fog on.
    r->setRenderState(ruvo::STATE_FOG, 0);

    // 6. Rotation, picking, the end of the pass and the hint.
    updateRotation();
    // Picked with the rotation just computed. The result lights the icon in the next frame and
    // decides what a click opens.
    hoveredIcon = pickIcon();
    r->endPass();
    r->upVector = {0.0f, 0.0f, 1.0f};
    if (hintState == 1 || hintState == 2) {
        hint->render();
        stepHint();
    }
}

void ScenePlanet::highlightIcons() {
    char name[32];
    for (std::int32_t id = 1; id <= kIconCount; ++id) {
        std::snprintf(name, sizeof name, "planet_icon_%d", id);
        // Every icon is written each frame, so the one the pointer has left goes dark again. With
        // no icon hovered the id is 0 and matches none.
        if (ruvo::WrappedMesh* mesh = planet ? planet->getWrappedMesh(name) : nullptr)
            if (mesh->material)
                mesh->material->highlight = id == hoveredIcon ? 1.5f : 0.0f;
    }
}

void ScenePlanet::stepFlyTo(float deltaMs) {
    flyTime += deltaMs;
    // Runs from 0 at the click to 1 after ten seconds.
    const float t = (flyTime - flyStart) / flyDuration;
    ruvo::Quaternionf q = quaternionFromMatrix(currentRotation);
    // Each frame starts from the current rotation, not from the one at the click, so the turn
    // closes in much faster than t suggests: after one second t is 0.1 and each frame covers a
    // tenth of what is left.
    q = ruvo::Quaternionf::slerp(q, flyTarget, t);
    setRotation(q);
    // Both the camera and the rotation must have arrived. The equality works because updateZoom()
    // sets z to the target value itself.
    if (camera->getPosition().z == kNearDistance && ruvo::Quaternionf::nearlyEquals(q, flyTarget)) {
        // Cleared before the command goes out, so one flight sends one command.
        flyActive = false;
        if (owner)
            owner->onMenuCommand(commandOfType(flyType), 0);
    }
}

void ScenePlanet::setRotation(const ruvo::Quaternionf& q) {
    currentRotation = ruvo::Matrix4f();
    rotationFromQuaternion(currentRotation, q);
    // The 3x3 copies must follow, because updateRotation() rebuilds the current rotation from the
    // base later in the same frame and would otherwise undo the flight.
    workRotation = q.toMatrix3f();
    baseRotation = workRotation;
}

void ScenePlanet::drawSkybox() {
    ruvo::Renderer& r = *renderer();
    r.pushMatrix();
    // The camera is inside the cube and looks at the inner sides of its faces.
    r.setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    r.multiplyMatrix(ruvo::MATRIX_WORLD, currentRotation.m);
    const float h = kSkyHalf;
    // Each row holds the normal first and then four corners in strip order.
    const ruvo::Vector3f faces[6][5] = {
        {{1, 0, 0}, {h, -h, -h}, {h, -h, h}, {h, h, -h}, {h, h, h}},
        {{-1, 0, 0}, {-h, h, -h}, {-h, h, h}, {-h, -h, -h}, {-h, -h, h}},
        {{0, 1, 0}, {h, h, -h}, {h, h, h}, {-h, h, -h}, {-h, h, h}},
        {{0, -1, 0}, {-h, -h, -h}, {-h, -h, h}, {h, -h, -h}, {h, -h, h}},
        {{0, 0, 1}, {-h, -h, h}, {-h, h, h}, {h, -h, h}, {h, h, h}},
        {{0, 0, -1}, {-h, h, -h}, {-h, -h, -h}, {h, h, -h}, {h, -h, -h}},
    };
    // Six faces of two triangles, three vertices each.
    SkyVertex vertices[36];
    SkyVertex* out = vertices;
    for (const auto& face : faces)
        appendSkyFace(out, face[0], face + 1);
    // Lighting is put back to what it was, while culling is simply switched on again at the end.
    const std::uint32_t lighting = r.getRenderState(ruvo::STATE_LIGHTING);
    r.setRenderState(ruvo::STATE_LIGHTING, 0);
    r.setMaterialColor(kWhite);
    if (skybox)
        skybox->bind(0);
    r.drawTriangleListUP(kSkyFvf, vertices, 12, sizeof(SkyVertex));
    if (skybox)
        skybox->unbind();
    r.setRenderState(ruvo::STATE_LIGHTING, lighting);
    r.setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    r.popMatrix();
}

void ScenePlanet::drawHalo() {
    ruvo::Renderer& r = *renderer();
    r.pushMatrix();
    // The halo does not turn with the planet: the identity matrix keeps the quad facing the camera
    // on the z axis.
    r.loadIdentity();
    // Without this the halo's quad would fill the depth buffer and could hide parts of the body,
    // which is drawn after it.
    r.setRenderState(ruvo::STATE_DEPTH_WRITE, 0);
    r.setRenderState(ruvo::STATE_LIGHTING, 0);
    r.setRenderState(ruvo::STATE_ALPHA_BLEND, 1);
    r.setMaterialColor(kWhite);
    if (atmosphere)
        atmosphere->bind(0);
    // Swings between 565 and 575 about every 6.3 seconds.
    const float half = 570.0f + 5.0f * std::sin(totalTime);
    r.drawQuad(half, half);
    if (atmosphere)
        atmosphere->unbind();
    r.popMatrix();
    r.setRenderState(ruvo::STATE_DEPTH_WRITE, 1);
    r.setRenderState(ruvo::STATE_ALPHA_BLEND, 0);
}

void ScenePlanet::drawBody() {
    ruvo::Renderer& r = *renderer();
    r.setRenderState(ruvo::STATE_FOG, 1);
    // The fog moves with the camera so that the planet looks equally hazy at each zoom: it runs
    // from 1740 to 2180 at distance 1900 and from 440 to 880 at 600.
    const int start = int(camera->getPosition().z - 160.0f);
    r.setFog(float(start), float(start + 440), kFogColour);
    if (planet)
        planet->render();
    // For the next frames: the icons of unlocked locations only.
    setVisible(planet, "planet", true);
    setVisible(planet, "planet_icon_1", isIconUnlocked(1));
    setVisible(planet, "planet_icon_2", isIconUnlocked(2));
    setVisible(planet, "planet_icon_3", isIconUnlocked(3));
    setVisible(planet, "planet_icon_4", isIconUnlocked(4));
    setVisible(planet, "icon_4_flowers", isIconUnlocked(4));

    // The unfolded map faces the camera and does not turn with the planet. The push and pop bring
    // back the body's rotation for the water and stones that follow.
    if (mapUnfolded && mapModel) {
        r.pushMatrix();
        r.loadIdentity();
        r.rotate(-90.0f, 1.0f, 0.0f, 0.0f);
        advance(mapModel, 3.0f * dt);
        mapModel->render();
        r.popMatrix();
    }
}

void ScenePlanet::drawDecorations() {
    if (featureOn("PLANET_ANIMATION_TREE"))
        for (auto& tree : trees)
            advance(tree.get(), dt);
    if (featureOn("PLANET_ANIMATION_GRASS"))
        for (auto& tuft : grass)
            advance(tuft.get(), dt);
    // The feature table switches features off on weak machines: without the "lower" features
    // only the even variants are drawn, half of each.
    const bool thinTrees = !featureOn("PLANET_TREE_LOWER");
    const bool thinGrass = !featureOn("PLANET_GRASS_LOWER");
    const float* m = currentRotation.m;
    for (const std::unique_ptr<PlanetDecoration>& decoration : decorations) {
        const ruvo::Matrix4f matrix = tagMatrix(decoration->tag);
        const ruvo::Vector3f& p = decoration->tag.position;
        // This is the z of the decoration after the planet's turn. A tag at (0, 0, 500) has z =
        // 500 on the unturned planet and is drawn; half a turn about y makes it -500 and it is
        // skipped.
        if (p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14] < kFarSide)
            continue;
        const bool isTree = decoration->kind != DECORATION_GRASS;
        const bool odd = (decoration->variant & 1) != 0;
        if (odd && (isTree ? thinTrees : thinGrass))
            continue;
        // The mask keeps the index within the four models.
        const std::size_t variant = std::size_t(decoration->variant & 3);
        if (isTree && treesOn) {
            ruvo::MOModel* tree = trees[variant].get();
            if (!tree)
                continue;
            // All decorations of a variant share one model, so the season's material and the
            // transform must be set before each render. The kind is a valid index here because
            // grass was ruled out.
            if (ruvo::WrappedMesh* first = tree->getWrappedMeshByIndex(0))
                if (ruvo::MOMaterial* season = treeMaterials[std::size_t(decoration->kind)])
                    first->material = season;
            tree->transform = matrix;
            tree->render();
        } else if (!isTree && grassOn) {
            if (ruvo::MOModel* tuft = grass[variant].get()) {
                tuft->transform = matrix;
                tuft->render();
            }
        }
    }
}

void ScenePlanet::drawBirds() {
    // The wings run at one and a half times normal speed, the flight path at a tenth.
    advance(bird.get(), 1.5f * dt);
    advance(birdPath, dt / 10.0f);
    if (!bird)
        return;
    bird->scale = {0.2f, 0.2f, 0.2f};
    char name[32];
    for (int i = 1; i <= 4; ++i) {
        // One model is drawn four times, so all the birds share the same pose.
        std::snprintf(name, sizeof name, "tag_planet_bird_%d", i);
        if (ruvo::MOTag* tag = tagOf(birdPath, name)) {
            ruvo::Matrix4f turned;
            // The half turn about z is combined with each tag's matrix, so the bird's heading
            // differs from the tag's.
            ruvo::Matrix4f::multiply(turned, ruvo::Matrix4f::rotationZ(kPi), tagMatrix(*tag));
            bird->transform = turned;
            bird->render();
        }
    }
}

void ScenePlanet::drawCritters() {
    // A path that never plays (a missing model) must not stop the cycle.
    if (!isPlaying(critterPaths[0]) && !isPlaying(critterPaths[1]) && !isPlaying(critterPaths[2]))
        startClip(critterPaths[0], "process");
    // In turn, not as alternatives: a path started by the one before runs in the same frame,
    // so the critters take its clip at once.
    const char* clip = nullptr;
    ruvo::MOModel* current = nullptr;
    if (isPlaying(critterPaths[0])) {
        clip = "walk";
        current = critterPaths[0];
        advance(current, dt);
        // Started here, path 1 already counts as playing in the next test, so there is no frame
        // without a current path.
        if (!isPlaying(current))
            startClip(critterPaths[1], "process");
    }
    if (isPlaying(critterPaths[1])) {
        static const char* const kRest[] = {"eat", "idle", "turn"};
        // Drawn anew each frame, but used only when an animal has finished its clip, so a resting
        // animal changes its action clip by clip.
        clip = kRest[::randomInt(0, 2)];
        current = critterPaths[1];
        advance(current, dt);
        if (!isPlaying(current)) {
            startClip(critterPaths[2], "process");
            // Cuts the resting clips short, so both animals start walking in this same frame
            // together with path 2.
            if (hare)
                hare->playing = 0;
            if (squirrel)
                squirrel->playing = 0;
        }
    }
    if (isPlaying(critterPaths[2])) {
        clip = "walk";
        current = critterPaths[2];
        advance(current, dt);
        // The cycle closes here; path 0 is first advanced in the next frame.
        if (!isPlaying(current))
            startClip(critterPaths[0], "process");
    }
    if (!current || !clip)
        return;
    struct Critter {
        ruvo::MOModel* model;
        const char* tagFormat;
    };
    const Critter critters[2] = {{hare, "tag_hare_%d"}, {squirrel, "tag_squirrel_%d"}};
    char name[32];
    for (const Critter& critter : critters) {
        ruvo::MOModel* model = critter.model;
        if (!model)
            continue;
        if (!model->playing) {
            startClip(model, clip);
            model->scale = {1.0f, 1.0f, 1.0f};
        }
        advance(model, dt);
        // Three hares and three squirrels come from one model each and move in step.
        for (int i = 1; i <= 3; ++i) {
            std::snprintf(name, sizeof name, critter.tagFormat, i);
            if (ruvo::MOTag* tag = tagOf(current, name)) {
                const ruvo::Matrix4f matrix = tagMatrix(*tag);
                // The shadow goes first and writes no depth, so the animal is drawn over it.
                drawShadow(matrix, 80.0f);
                model->scale = {1.0f, 1.0f, 1.0f};
                model->transform = matrix;
                model->render();
            }
        }
    }
}

void ScenePlanet::drawUfo() {
    ruvo::Renderer& r = *renderer();
    // The light show runs only while the UFO hovers at the end of its path. The coin toss delays a
    // step by a random number of frames.
    if (ufoPath && !ufoPath->playing && ::randomInt(1, 2) == 1 && ufoLight) {
        const bool idle = !ufoLight->playing;
        if (ufoLightStep == 0 && idle) {
            startClip(ufoLight.get(), "light_in");
            ufoLightStep = 1;
        } else if (ufoLightStep < 6 && idle) {
            // Steps 1 to 5 each play this clip, so it runs five times before the light goes out.
            startClip(ufoLight.get(), "steal_cycle");
            ++ufoLightStep;
        } else if (ufoLightStep == 6 && idle) {
            startClip(ufoLight.get(), "light_out");
            ufoLightStep = 7;
        }
        // The flag is read afresh: "light_out" may have been started just above, and the UFO must
        // not leave until it has ended.
        if (ufoLightStep > 6 && !ufoLight->playing) {
            // The paths go 1, 2, 3 and then 1 again, since 0 is replaced by 1.
            ufoPathIndex = (ufoPathIndex + 1) % 4;
            if (ufoPathIndex == 0)
                ufoPathIndex = 1;
            char clip[32];
            std::snprintf(clip, sizeof clip, "animation_%d", ufoPathIndex);
            startClip(ufoPath, clip);
            ufoLightStep = 0;
        }
    }
    // Culling stays off until the end of drawSatellite(), which switches it on again.
    r.setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    ruvo::MOTag* tag = tagOf(ufoPath, "tag_ufo");
    if (ufoLight && tag) {
        ufoLight->scale = {1.15f, 1.15f, 1.15f};
        ufoLight->transform = tagMatrix(*tag);
        advance(ufoLight.get(), 2.0f * dt);
        ufoLight->render();
    }
    advance(ufoPath, dt);
    if (ufo && tag) {
        ufo->transform = tagMatrix(*tag);
        advance(ufo.get(), 2.0f * dt);
        ufo->render();
    }
}

void ScenePlanet::drawSatellite() {
    ruvo::Renderer& r = *renderer();
    // The satellite follows its own path and does not turn with the planet.
    r.loadIdentity();
    advance(satellitePath, dt);
    if (satellite) {
        // Without the tag the satellite stays where it was last placed.
        if (ruvo::MOTag* tag = tagOf(satellitePath, "tag_satelite"))
            satellite->transform = tagMatrix(*tag);
        advance(satellite, dt);
        satellite->render();
    }
    r.setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
}

void ScenePlanet::stepSatelliteSound() {
    if (satelliteCountdown > 0.0f)
        satelliteCountdown -= dt;
    if (satelliteCountdown > 0.0f)
        return;
    ruvo::Sound* sound = sounds ? sounds->getSound("satelite") : nullptr;
    // The countdown stays at or below zero while the sound is missing or still playing, so the
    // test repeats every frame until it can start.
    if (!sound || sound->isPlaying())
        return;
    // Counted from the start of the sound: a draw of 5 with a sound of 8 seconds repeats it as
    // soon as it ends.
    satelliteCountdown = float(::randomInt(0, 60));
    sound->play();
}

void ScenePlanet::drawFigure() {
    // Nothing is drawn until a path tag has been chosen.
    if (!figure || !figureTag || !figurePath)
        return;
    if (!figure->playing)
        figure->playAnimation("walk");
    // The path moves before its tag is read, so the figure stands at this frame's position.
    advance(figurePath.get(), dt);
    ruvo::MOTag* tag = figurePath->getTag(figureTag);
    if (!tag)
        return;
    ruvo::Renderer& r = *renderer();
    // The figure walks on the body, so it turns with it.
    r.pushMatrix();
    r.multiplyMatrix(ruvo::MATRIX_WORLD, currentRotation.m);
    figure->scale = {1.0f, 1.0f, 1.0f};
    figure->transform = tagMatrix(*tag);
    // Needs the transform set just above, and the body's rotation on the matrix stack.
    drawShadow(figure->transform, 64.0f);
    advance(figure, dt);
    figure->render();
    r.popMatrix();
}

void ScenePlanet::drawClouds() {
    if (!cloudsOn || !clouds)
        return;
    ruvo::Renderer& r = *renderer();
    // Fog is switched off again by update() after this step.
    r.setRenderState(ruvo::STATE_FOG, 1);
    r.setRenderState(ruvo::STATE_ALPHA_TEST, 0);
    r.setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    // The clouds' distance alpha is the material colour's: the stage must modulate it.
    r.setRenderState(ruvo::STATE_TEXTURE_STAGE, 1);
    clouds->draw();
    r.setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
}

// The matrix is relative to the body, so the renderer's world matrix must already hold the
// planet's rotation when this is called.
void ScenePlanet::drawShadow(const ruvo::Matrix4f& matrix, float size) {
    if (!shadow)
        return;
    ruvo::Renderer& r = *renderer();
    const float* m = matrix.m;
    const ruvo::Vector3f first{m[0], m[1], m[2]};
    const ruvo::Vector3f second{m[4], m[5], m[6]};
    // The cross product of the first two axes points away from the ground. Scaled to 25 units
    // whatever the model's scale, it lifts the shadow clear of the surface.
    ruvo::Vector3f up = ruvo::Vector3f::cross(first, second);
    const float length = up.length();
    // A collapsed matrix gives a zero vector; the shadow then lies at the position itself instead
    // of dividing by zero.
    if (length > 0.0f)
        up = up * (25.0f / length);
    const ruvo::Vector3f centre = matrix.getTranslation() + up;
    float view[16];
    // The billboard needs the view matrix to face the camera.
    r.getMatrix(ruvo::MATRIX_VIEW, view);
    r.setRenderState(ruvo::STATE_ALPHA_BLEND, 1);
    r.setRenderState(ruvo::STATE_DEPTH_TEST, 1);
    r.setRenderState(ruvo::STATE_DEPTH_WRITE, 0);
    r.setRenderState(ruvo::STATE_TEXTURING, 1);
    r.setRenderState(ruvo::STATE_CULL_COUNTER_CLOCKWISE, 0);
    r.setMaterialColor(kWhite);
    shadow->bind(0);
    // The size is doubled here: 80 for the animals becomes 160, 64 for the figure 128.
    r.drawBillboard(centre, view, size * 2.0f);
    shadow->unbind();
    r.setRenderState(ruvo::STATE_DEPTH_WRITE, 1);
    r.setRenderState(ruvo::STATE_ALPHA_BLEND, 0);
}

} // namespace grv
