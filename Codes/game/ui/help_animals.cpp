// The animal encyclopedia.
#include "ui/help_animals.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/matrix.h"
#include "core/quaternion.h"
#include "core/timer.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ui/help_animals_controller.h"
#include "ui/icon_tables.h"
#include "ui/key_tables.h"
#include "ui/popup.h"

#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

namespace grv {

namespace {

using ruvo::GUI::CheckButton;
using ruvo::GUI::Control;
using ruvo::GUI::MenuManager;

const char kLayout[] = "store/gui/help_animals.ui";
const char kWindow[] = "help-animals";
const char kPopup[] = "animals-windows";
const char kItemPrefix[] = "animals-button-item";
// The length without the terminating null, for the prefix test in onEvent.
constexpr std::size_t kItemPrefixLength = sizeof(kItemPrefix) - 1;

// Shares its value with kNoHat, but the two belong to different fields of Animal: flag and hat.
constexpr std::int32_t kAlways = -1;
// Indices into models, right behind the ten animals. The order ground, helmet, bucket must match
// kMoleParts, which makeModels loads to kGround + k.
constexpr std::int32_t kGround = 10;
constexpr std::int32_t kHelmet = 11;
constexpr std::int32_t kBucket = 12;
constexpr std::int32_t kNoHat = -1;
// The highest pageStart the next button can reach. Pages move by one animal at a time, so this is
// a count of skipped animals and not a page number.
constexpr std::int32_t kLastPageStart = 5;

// One row describes an animal completely: its texts, its model and clip, when it becomes available
// and how its preview is framed. Code refers to a row by its position, while callers and the
// selection use the id.
struct Animal {
    // Not the position plus one: there is no id 8, so position 7 holds id 9. Convert with
    // positionOf and animalIdAt.
    std::int32_t id;
    const char16_t* head;
    const char16_t* text;
    const char* model;
    const char* animation;
    // Must be a clip that the animation above brings in; otherwise makeModels starts nothing.
    const char* clip;
    const char* bonus; // null: the bonus image is hidden
    std::int32_t flag; // the help notification that makes it available, or kAlways
    // The camera's distance along z; larger animals stand further off, the bear at 600 against the
    // chicken's 300.
    float cameraZ;
    // Moves the model, not the camera, to bring it into the picture.
    ruvo::Vector3f offset;
    // Multiplies the elapsed time, so 0.5 plays the clip at half speed.
    float speed; // of its animation
    // Gives the animal a model of its own, which the destructor deletes, and the ground piece
    // beneath it.
    bool mole;
    std::int32_t hat; // the model worn on "tag_mole_head", or kNoHat
};

// In display order; the models' first ten places follow it.
const Animal kAnimals[HelpAnimals::kAnimalCount] = {
    {1,
     u"$animal_info_chicken_head",
     u"$animal_info_chicken_text",
     "store/models/chicken",
     "store/models/animation/chicken_idle",
     "idle",
     "store/textures/ui/icons/drop/bonus_egg",
     kAlways,
     300.0f,
     {0.0f, 0.0f, -32.0f},
     1.0f,
     false,
     kNoHat},
    {2,
     u"$animal_info_cow_head",
     u"$animal_info_cow_text",
     "store/models/cow",
     "store/models/animation/cow_idle",
     "idle",
     "store/textures/ui/icons/drop/bonus_nut_paste",
     11,
     600.0f,
     {0.0f, 16.0f, -88.0f},
     1.0f,
     false,
     kNoHat},
    {3,
     u"$animal_info_dog_head",
     u"$animal_info_dog_text",
     "store/models/dog",
     "store/models/animation/dog_idle",
     "idle",
     "store/textures/ui/icons/drop/bonus_sweater",
     15,
     365.0f,
     {0.0f, 0.0f, -55.0f},
     1.0f,
     false,
     kNoHat},
    {4,
     u"$animal_info_pig_head",
     u"$animal_info_pig_text",
     "store/models/pig",
     "store/models/animation/pig_idle",
     "idle",
     "store/textures/ui/icons/drop/bonus_egg",
     12,
     400.0f,
     {0.0f, 22.0f, -64.0f},
     1.0f,
     false,
     kNoHat},
    {5,
     u"$animal_info_bear_head",
     u"$animal_info_bear_text",
     "store/models/bear",
     "store/models/animation/bear_walk",
     "walk",
     nullptr,
     10,
     600.0f,
     {0.0f, 0.0f, -108.0f},
     1.0f,
     false,
     kNoHat},
    {6,
     u"$animal_info_cat_head",
     u"$animal_info_cat_text",
     "store/models/cat",
     "store/models/animation/cat_idle",
     "idle",
     "store/textures/ui/icons/drop/bonus_nut_paste",
     14,
     300.0f,
     {0.0f, 12.0f, -48.0f},
     1.0f,
     false,
     kNoHat},
    {7,
     u"$animal_info_sheep_head",
     u"$animal_info_sheep_text",
     "store/models/sheep",
     "store/models/animation/sheep_idle",
     "idle",
     "store/textures/ui/icons/drop/bonus_sweater",
     13,
     300.0f,
     {0.0f, 12.0f, -48.0f},
     1.0f,
     false,
     kNoHat},
    {9,
     u"$animal_info_mole_easy_head",
     u"$animal_info_mole_easy_text",
     "store/models/mole",
     "store/models/animation/mole_shake_off",
     "shake_off",
     nullptr,
     16,
     340.0f,
     {0.0f, 0.0f, -32.0f},
     1.0f / 1.8f,
     true,
     kNoHat},
    {10,
     u"$animal_info_mole_mid_head",
     u"$animal_info_mole_mid_text",
     "store/models/mole",
     "store/models/animation/mole_idle",
     "idle",
     nullptr,
     17,
     340.0f,
     {0.0f, 0.0f, -32.0f},
     0.5f,
     true,
     kBucket},
    {11,
     u"$animal_info_mole_hard_head",
     u"$animal_info_mole_hard_text",
     "store/models/mole",
     "store/models/animation/mole_shake_off",
     "shake_off",
     nullptr,
     18,
     340.0f,
     {0.0f, 0.0f, -32.0f},
     0.5f,
     true,
     kHelmet},
};

// The mole's ground, helmet and bucket, in the models' last three places.
const char* const kMoleParts[] = {"store/models/mole_ground", "store/models/mole_helmet",
                                  "store/models/mole_bucket"};

// The preview camera's width and height, equal because the preview textures are square. The
// textures' real size comes from previewSize and may differ.
constexpr std::uint32_t kCameraSize = 512;
constexpr float kCameraNear = 1.0f;
constexpr float kCameraFar = 7071.0f;
constexpr float kCameraFov = 25.0f;
constexpr float kCameraY = 100.0f;

ruvo::Logger& logger() {
    return ruvo::Logger::getInstance();
}

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

// The smallest power of two not below width / 4.
std::uint32_t previewSize(std::int32_t windowWidth) {
    // A window 1920 wide wants 480 and gets 512; one 1024 wide wants 256 and gets exactly 256. A
    // width below 4 gives 1.
    const std::int32_t wanted = windowWidth / 4;
    std::uint32_t size = 1;
    // Compared in 64 bits, which avoids mixing signed and unsigned values.
    while (static_cast<std::int64_t>(size) < wanted)
        size <<= 1;
    return size;
}

// Builds a control's name from its slot, which counts from 1: "animals-button-item" and 1 give
// "animals-button-item1".
std::string slotName(const char* prefix, std::int32_t n) {
    char name[48];
    std::snprintf(name, sizeof(name), "%s%d", prefix, static_cast<int>(n));
    return name;
}

} // namespace

// The result 0 means no such position; no animal has that id.
std::int32_t HelpAnimals::animalIdAt(std::int32_t position) {
    return position >= 0 && position < kAnimalCount ? kAnimals[position].id : 0;
}

// Sets up the manager first, then one preview texture per animal, and the models only if every
// texture could be made.
HelpAnimals::HelpAnimals(IHelpAnimalsController* owner_, MenuManager* manager)
    : owner(owner_), menuManager(manager) {
    for (std::int32_t p = 0; p < kAnimalCount; ++p)
        animalIds[p] = kAnimals[p].id;
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    if (!menuManager) {
        menuManager = new MenuManager(&device, device.getWidth(), device.getHeight());
        menuManager->setGameSkin();
        ownsManager = true;
    }

    // Fixed here from the window's width; a later resize redraws the previews but does not pick a
    // new size.
    const std::uint32_t size = previewSize(device.getWidth());
    logger().warning("Animals RT size %dx%d\n", static_cast<int>(size), static_cast<int>(size));
    ruvo::Renderer* r = renderer();
    for (ruvo::Texture*& preview : previews) {
        ruvo::Texture* made = r ? r->createTexture() : nullptr;
        // One failure ends the attempt for all animals. Textures already stored stay in previews
        // until the destructor, but pictureOf then uses the icons for every animal, so the page
        // never mixes the two kinds.
        if (!made || !made->GenTexture(size, size, 4)) {
            delete made;
            logger().error("Failed to create RenderTarget %dx%d\n", static_cast<int>(size),
                           static_cast<int>(size));
            renderFailed = true;
            break;
        }
        preview = made;
    }
    // The models serve only the previews, so without textures none are loaded.
    if (!renderFailed)
        makeModels();
}

// Fills models in the order of kAnimals and then adds the mole's parts. A model that cannot be had
// leaves a null in its place, which renderPreview checks for.
void HelpAnimals::makeModels() {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    for (std::int32_t p = 0; p < kAnimalCount; ++p) {
        const Animal& animal = kAnimals[p];
        // Each mole has a model of its own: they play different clips.
        ruvo::MOModel* model =
            animal.mole ? content.CreateModel(animal.model) : content.LoadModel(animal.model);
        models[p] = model;
        if (!model)
            continue;
        if (ruvo::MOAnimation* animation = content.LoadAnimation(animal.animation))
            model->AddAnimation(animation);
        // The clip is started only if the model really has it, for instance not when the animation
        // failed to load. A model without it is still drawn.
        if (model->hasAnimation(animal.clip)) {
            model->playAnimation(animal.clip);
            model->looping = 1;
        }
    }
    // One ground, helmet and bucket serve all three moles. That works because renderPreview sets
    // their transform anew just before each drawing.
    for (std::int32_t k = 0; k < 3; ++k)
        models[kGround + k] = content.LoadModel(kMoleParts[k]);
}

// Of the models only the moles' are deleted, as those came from CreateModel. The others and the
// mole's parts came from LoadModel and belong to the content manager. The mole flag must therefore
// decide the same way here as in makeModels.
HelpAnimals::~HelpAnimals() {
    for (ruvo::Texture* preview : previews)
        delete preview;
    for (std::int32_t p = 0; p < kAnimalCount; ++p)
        if (kAnimals[p].mole)
            delete models[p];
    if (ownsManager)
        delete menuManager;
}

ruvo::Texture* HelpAnimals::getPreview(std::int32_t i) const {
    return i >= 0 && i < kAnimalCount ? previews[i] : nullptr;
}

ruvo::MOModel* HelpAnimals::getModel(std::int32_t i) const {
    return i >= 0 && i < kModelCount ? models[i] : nullptr;
}

void HelpAnimals::render() {
    menuManager->render();
}

// The page can be filled only after the layout is loaded, since its buttons and labels come from
// there.
void HelpAnimals::load() {
    if (!owner)
        menuManager->onApplicationInit();
    menuManager->loadMenu(kLayout, this);
    if (!owner)
        menuManager->switchMenu(kWindow);
    buildPage();
    if (auto* first = dynamic_cast<CheckButton*>(findInPopup("animals-button-item1")))
        first->checked = false;
    // Has onUpdate draw all the animals again, not just the selected one.
    redrawFrames = 3;
}

// The page comes before the selection, because select reads the positions that buildPage stores in
// the buttons. Opening selects the chicken, id 1, but leaves pageStart as it was; onShow is what
// returns to the first page.
void HelpAnimals::show(bool open) {
    buildPage();
    if (open)
        select(1);
    shown = open;
    if (Control* popup = findPopup(*menuManager, kWindow, kPopup))
        popup->SetVisible(open);
    redrawFrames = 3;
}

void HelpAnimals::onShow() {
    pageStart = 0;
    redrawFrames = 3;
    buildPage();
}

void HelpAnimals::onResize(std::int32_t width, std::int32_t height) {
    MenuHandler::onResize(width, height);
    redrawFrames = 3;
}

Control* HelpAnimals::findInPopup(const char* name) const {
    return grv::findInPopup(*menuManager, kWindow, kPopup, name);
}

// Returns -1 for an id that is not in the table, such as 0 or 8; callers test for it before they
// index.
std::int32_t HelpAnimals::positionOf(std::int32_t id) const {
    for (std::int32_t p = 0; p < kAnimalCount; ++p)
        if (animalIds[p] == id)
            return p;
    return -1;
}

// Turning the hints off in the profile opens every animal at once. The position is not checked, so
// the caller must pass a valid one.
bool HelpAnimals::isAvailable(std::int32_t position) const {
    const ProfileManager& profile = ProfileManager::getInstance();
    const std::int32_t flag = kAnimals[position].flag;
    return profile.getHintsOff() || flag == kAlways || profile.isHelpNotificationDone(flag);
}

// The live preview, or the fixed icon when the textures could not be made.
ruvo::Texture* HelpAnimals::pictureOf(std::int32_t position) const {
    return renderFailed ? getCreatureBigIcon(animalIds[position]) : previews[position];
}

// Fills the slots with the available animals from pageStart on, blanks the slots left over, and
// sets the page turners. It does not check the selected animal's button; select does that
// afterwards.
void HelpAnimals::buildPage() {
    std::int32_t p = 0;
    // Skips pageStart available animals, not table rows. With only chicken, dog and pig available
    // and pageStart 1, it stops behind the chicken; the loop below then passes over the cow and
    // puts the dog in slot 1.
    for (std::int32_t passed = 0; p < kAnimalCount && passed < pageStart; ++p)
        if (isAvailable(p))
            ++passed;
    std::int32_t slot = 1;
    for (; slot <= kPageSize && p < kAnimalCount; ++p) {
        if (!isAvailable(p))
            continue;
        if (auto* button =
                dynamic_cast<CheckButton*>(findInPopup(slotName(kItemPrefix, slot).c_str()))) {
            button->SetGlyphTexture(pictureOf(p));
            const std::int32_t position = p;
            // The button carries the position in kAnimals, not the id. select and onEvent read it
            // back and accept it only at exactly this size, so the type must stay the same in all
            // three places.
            button->SetUserData(&position, sizeof(position));
            button->SetEnabled(true);
        }
        if (auto* label = dynamic_cast<ruvo::GUI::Label*>(
                findInPopup(slotName("animals-label-item", slot).c_str())))
            label->SetText(u"%s", entityNameKey(animalIds[p]).c_str());
        ++slot;
    }
    // Slots without an animal lose their user data as well, which is how select and onEvent
    // recognise them as empty.
    for (; slot <= kPageSize; ++slot) {
        if (auto* button =
                dynamic_cast<CheckButton*>(findInPopup(slotName(kItemPrefix, slot).c_str()))) {
            button->SetEnabled(false);
            button->FreeUserData();
            button->SetGlyphTexture(nullptr);
            button->checked = false; // an empty slot never shows as selected
        }
        if (auto* label = dynamic_cast<ruvo::GUI::Label*>(
                findInPopup(slotName("animals-label-item", slot).c_str())))
            label->SetText(u"");
    }
    // Counts over the whole table, because the loops above stop as soon as the page is full.
    std::int32_t available = 0;
    for (std::int32_t q = 0; q < kAnimalCount; ++q)
        if (isAvailable(q))
            ++available;
    if (Control* prev = findInPopup("animals-button-prev"))
        prev->SetEnabled(pageStart > 0);
    // Open only while at least one available animal lies beyond the last slot.
    if (Control* next = findInPopup("animals-button-next"))
        next->SetEnabled(available > pageStart + kPageSize);
}

// Fills the detail area and then checks the slot that shows the animal. An unknown id is still
// remembered but leaves the detail area as it was.
void HelpAnimals::select(std::int32_t id) {
    selectedAnimal = id;
    const std::int32_t p = positionOf(id);
    if (p >= 0) {
        if (auto* image = dynamic_cast<ruvo::GUI::Image*>(findInPopup("animals-image-selected")))
            image->SetTexture(pictureOf(p));
        if (auto* head = dynamic_cast<ruvo::GUI::Label*>(findInPopup("animals-label-head")))
            head->SetText(u"%s", kAnimals[p].head);
        if (auto* text = dynamic_cast<ruvo::GUI::Label*>(findInPopup("animals-label-text")))
            text->SetText(u"%s", kAnimals[p].text);
        if (auto* bonus = dynamic_cast<ruvo::GUI::Image*>(findInPopup("animals-image-bonus"))) {
            const char* icon = kAnimals[p].bonus;
            // An animal without a bonus just has the image hidden; the old texture stays in it,
            // unseen.
            if (icon)
                bonus->SetTexture(ruvo::ContentManager::getInstance().LoadTexture2D(icon, false));
            bonus->SetVisible(icon != nullptr);
        }
    }
    // Visits every slot, so the former selection is unchecked in the same pass. If the animal is
    // not on this page, no button ends up checked.
    for (std::int32_t slot = 1; slot <= kPageSize; ++slot) {
        auto* button = dynamic_cast<CheckButton*>(findInPopup(slotName(kItemPrefix, slot).c_str()));
        if (!button || button->GetUserDataSize() != sizeof(std::int32_t))
            continue;
        std::int32_t position = 0;
        std::memcpy(&position, button->GetUserData(), sizeof(position));
        // The stored position is turned into an id before the comparison: position 7 matches id 9.
        button->checked = animalIdAt(position) == id;
    }
}

// Unlike show(false), this tells the owner, after the popup is hidden.
void HelpAnimals::close() {
    shown = false;
    if (Control* popup = findPopup(*menuManager, kWindow, kPopup))
        popup->SetVisible(false);
    if (owner)
        owner->closeHelpAnimals();
}

void HelpAnimals::onEvent(Control* sender, std::int32_t type, std::int32_t, std::int32_t,
                          std::int32_t) {
    if (type != ruvo::GUI::GUI_EVENT_CLICK || !sender || !sender->GetName())
        return;
    const char* name = sender->GetName();
    if (std::strcmp(name, "animals_ok") == 0 || std::strcmp(name, "animals-windows-close") == 0) {
        close();
        return;
    }
    const bool next = std::strcmp(name, "animals-button-next") == 0;
    if (next || std::strcmp(name, "animals-button-prev") == 0) {
        // One step moves the page by one animal and stays within 0 and kLastPageStart; at either
        // end the page is simply built again.
        if (next && pageStart < kLastPageStart)
            ++pageStart;
        else if (!next && pageStart > 0)
            --pageStart;
        buildPage();
        // The slots now hold other animals while their buttons keep their old checks, so the
        // selection is applied again. An id of 0 means nothing is selected.
        if (selectedAnimal != 0)
            select(selectedAnimal);
        return;
    }
    if (std::strncmp(name, kItemPrefix, kItemPrefixLength) == 0 &&
        sender->GetUserDataSize() == sizeof(std::int32_t)) {
        // The bytes are copied out rather than read through a cast pointer, which needs no
        // assumption about their alignment.
        std::int32_t position = 0;
        std::memcpy(&position, sender->GetUserData(), sizeof(position));
        if (position >= 0 && position < kAnimalCount)
            select(animalIds[position]);
    }
}

bool HelpAnimals::onPointerMove(std::int32_t x, std::int32_t y) {
    menuManager->onPointerMove(x, y);
    return menuManager->isPointerOverGUI();
}

bool HelpAnimals::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerUp(x, y, button);
    return menuManager->isPointerOverGUI();
}

bool HelpAnimals::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerDown(x, y, button);
    return menuManager->isPointerOverGUI();
}

void HelpAnimals::onUpdate(ruvo::GUI::Container*) {
    // Without targets there is nothing to draw into, nor to ask about.
    if (renderFailed)
        return;
    // The first texture is asked on behalf of all of them; a recreated one has to be drawn again.
    if (previews[0] && previews[0]->takeRecreatedFlag())
        redrawFrames = 3;
    // The passes are spread over updates. Starting from 3, the first update makes two passes, as
    // the count falls to 1 while passes reaches 2; the next update makes the last one. Each pass
    // also advances the animations.
    if (redrawFrames > 0) {
        std::int32_t passes = 0;
        do {
            for (std::int32_t id : animalIds)
                renderPreview(id);
            --redrawFrames;
            ++passes;
        } while (passes < redrawFrames);
        return;
    }
    // From then on only the selected animal is drawn and moves; the others keep the last picture
    // in their textures.
    renderPreview(selectedAnimal);
}

// Draws one animal into its own texture and puts the renderer back as it was. An unknown id, a
// missing renderer or a missing texture ends it before any state is touched.
void HelpAnimals::renderPreview(std::int32_t id) {
    const std::int32_t p = positionOf(id);
    ruvo::Renderer* r = renderer();
    if (renderFailed || p < 0 || !r || !previews[p])
        return;
    const Animal& animal = kAnimals[p];

    r->flush(); // what was drawn so far belongs to the back buffer
    r->setRenderTarget(previews[p]);
    // Camera and clear colour are shared with the rest of the frame, so both are kept here and put
    // back at the end.
    ruvo::Camera* kept = r->currentCamera;
    const std::uint32_t keptClear = r->getClearColor();
    // Lives only in this call, so the renderer must not keep pointing to it after the return.
    ruvo::Camera camera(kCameraSize, kCameraSize);
    camera.setNear(kCameraNear);
    camera.setFar(kCameraFar);
    camera.setFov(kCameraFov);
    camera.setPosition({0.0f, kCameraY, animal.cameraZ});
    r->setCamera(&camera);
    r->setClearColor(0);
    r->clear();
    r->beginPass(0);

    constexpr float kPi = std::numbers::pi_v<float>;
    ruvo::Matrix4f world;
    rotationFromQuaternion(world, quaternionFromEuler(0.0f, -kPi / 2.0f, kPi / 2.0f));
    // The same rotation for every animal; what differs between them lies in the model's own
    // transform.
    r->setMatrix(ruvo::MATRIX_WORLD, world.m);

    if (ruvo::MOModel* model = models[p]) {
        // Turned by 45 degrees about z first; the assignment replaces the whole matrix, so the
        // offset has to be set after it.
        model->transform = ruvo::Matrix4f::rotationZ(-kPi / 4.0f);
        model->transform.setTranslation(animal.offset);
        // The timer counts milliseconds: a delta of 16 becomes 0.016 seconds, and at speed 0.5 the
        // clip advances by 0.008.
        const float dt =
            static_cast<float>(
                ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].delta) /
            1000.0f;
        model->update(dt * animal.speed);
        model->render();
        if (animal.mole) {
            if (ruvo::MOModel* ground = models[kGround]) {
                // The ground takes the mole's transform, so it stays under the mole whatever
                // offset the table gives.
                ground->transform = model->transform;
                ground->render();
            }
            // A mole without its head tag wears nothing.
            ruvo::MOTag* head = model->getTag("tag_mole_head");
            ruvo::MOModel* hat = animal.hat == kNoHat ? nullptr : models[animal.hat];
            if (head && hat) {
                ruvo::Matrix4f at;
                head->getMatrix(at);
                // The tag's matrix is combined with the mole's transform, so the hat follows the
                // head. It is read after the model's update, in the same frame.
                ruvo::Matrix4f::multiply(hat->transform, at, model->transform);
                hat->render();
            }
        }
    }

    // The pass is closed before the camera, the clear colour and the render target are put back,
    // so later drawing goes to the usual target again.
    r->endPass();
    r->setCamera(kept);
    r->setClearColor(keptClear);
    r->resetRenderTarget();
}

} // namespace grv
