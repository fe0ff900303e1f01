// The menu manager: windows by name, the switch, the frame step and input routing.
#include "gui/menu_manager.h"

#include "core/build_week.h"
#include "core/device_manager.h"
#include "core/feature_table.h"
#include "core/file_utils.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "graphics/renderer.h"
#include "gui/container.h"
#include "gui/font.h"
#include "gui/menu_handler.h"
#include "gui/skin.h"
#include "gui/window.h"
#include "resource/data.h"
#include "resource/resource_manager.h"

namespace ruvo::GUI {

namespace {

// Keeps windows by name, shows one at a time and hands input to it. loadMenu picks the layout file
// for the screen size, builds the window and registers it; switchMenu only notes a container as
// pending, and the next render makes it active, calls its handler's update and draws it in a pixel
// projection. Until that render, keys and pointer events still go to the former container.
// attachToDevice connects the events, and onApplicationInit loads the skin whose default font the
// developer overlay needs.
Logger& logger() {
    return Logger::getInstance();
}

std::string g_markerFolder;

// Deletes the resource on each way out of the scope, early returns included; a copied holder would
// delete it twice. Its users recognise a missing file by isValid, not by a null pointer.
struct ResourceHolder {
    ResourceData* resource;
    ~ResourceHolder() { deleteResourceData(resource); }
};

} // namespace

std::string developerMarkerPath() {
    const std::string folder = g_markerFolder.empty() ? getModuleDirectory() : g_markerFolder;
    return folder + "/" + kDeveloperMarkerFile;
}

// Takes effect only for managers built afterwards, because the constructor looks for the marker
// file once and keeps the answer.
void setDeveloperMarkerFolder(const std::string& folder) {
    g_markerFolder = folder;
}

// A zero in either dimension changes neither, so the last usable size stays in place for the
// projection and GetAreaRect.
void Layer::SetSize(std::int32_t width, std::int32_t height) {
    if (width == 0 || height == 0) {
        logger().error("Layer::SetSize() GUILayer::SetSize() Size can not be null.");
        return;
    }
    layerWidth = width;
    layerHeight = height;
}

MenuManager::MenuManager(DeviceManager* device, std::int32_t width, std::int32_t height)
    : MenuManager(device) {
    Layer::SetSize(width, height);
}

MenuManager::MenuManager(DeviceManager* device) : deviceManager(device) {
    registerSkinContent();
    registerFontContent();
    developer = fileExists(developerMarkerPath());
}

MenuManager::~MenuManager() {
    unregisterAll();
    active = pending = nullptr;
}

DeviceManager& MenuManager::deviceRef() const {
    return deviceManager ? *deviceManager : DeviceManager::getInstance();
}

void MenuManager::attachToDevice() {
    attach(deviceManager);
    registerPointerEvents(this);
    registerApplicationEvents(this);
}

// Keeps only the file name and looks for it in the folder of the current screen size: on 1024 x
// 768, "gui/main.xml" becomes "store/gui/1024x768/main.xml" if that exists, else the path comes
// back unchanged. A slash is looked for only when the path has no backslash.
std::string MenuManager::resolvePath(const std::string& path) {
    size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos)
        cut = path.find_last_of('/');
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    const DeviceManager& device = deviceRef();
    const std::string candidate =
        pathprintf("store/gui/%ix%i/%s", device.getWidth(), device.getHeight(), name.c_str());
    return fileExists(candidate) ? candidate : path;
}

void MenuManager::loadMenu(const std::string& file, MenuHandler* handler) {
    const std::string path = resolvePath(file);
    ResourceHolder holder{ContentManager::getInstance().FindResource(path)};
    if (!holder.resource->isValid()) {
        logger().error("MenuManager::loadMenu() Scheme file not found '%s'\n", path.c_str());
        return;
    }
    Window* window = loadScheme(*holder.resource, handler, this);
    if (!window)
        return;
    const char* name = window->GetName();
    // Registers the file as given, not the resolved path, so that reloadInterfaces can resolve it
    // again for another screen size.
    registerWindow(name ? name : "", file, window);
}

Window* MenuManager::loadTemplateWindow(const std::string& file, const char* newName,
                                        MenuHandler* handler) {
    const std::string path = resolvePath(file);
    ResourceHolder holder{ContentManager::getInstance().FindResource(path)};
    if (!holder.resource->isValid()) {
        logger().error("MenuManager::loadTemplateWindow() Scheme file not found '%s'\n",
                       path.c_str());
        return nullptr;
    }
    Window* window = loadSchemeTemplate(*holder.resource);
    if (!window)
        return nullptr;
    // The window is not registered here: the caller gets the pointer, and this call adds no name
    // for switchMenu or getWindow to find.
    window->SetName(newName);
    window->GetContainer()->SetHandler(handler);
    return window;
}

// Null both for an unknown name and for an entry without a window; switchMenu tests the name first
// to log the unknown one.
Container* MenuManager::containerOf(const std::string& name) {
    const Entry* entry = findEntry(name);
    return entry && entry->window ? entry->window->GetContainer() : nullptr;
}

void MenuManager::switchMenu(const std::string& name) {
    if (!findEntry(name)) {
        logger().error("MenuManager::switchMenu() Menu '%s' not exist\n", name.c_str());
        return;
    }
    pending = containerOf(name);
    // Asking for the active menu cancels a waiting switch: with A active, a call for B and then
    // for A leaves nothing pending, and A is neither deactivated nor activated again.
    if (pending == active)
        pending = nullptr;
}

Window* MenuManager::getWindow(const std::string& name) {
    const Entry* entry = findEntry(name);
    if (!entry) {
        logger().error("MenuManager::getWindow() Window '%s' not found\n", name.c_str());
        return nullptr;
    }
    return entry->window;
}

void MenuManager::render() {
    Renderer* renderer = deviceRef().getRenderer();
    if (renderer) {
        renderer->setRenderState(STATE_LIGHTING, 0);
        renderer->setRenderState(STATE_DEPTH_WRITE, 0);
    }
    // Switching here rather than in switchMenu lets a handler ask for another menu in the middle
    // of an event while its own container stays active until the event is done.
    if (pending) {
        if (active)
            active->Deactivate();
        active = pending;
        // Cleared before Activate, so a switch requested from within that call stays pending for
        // the next frame instead of being wiped.
        pending = nullptr;
        active->Activate();
    }
    if (!active)
        return;
    if (MenuHandler* handler = active->GetHandler())
        handler->onUpdate(active);
    setOrthoProjection();
    Layer::SetSize(deviceRef().getWidth(), deviceRef().getHeight());
    active->Draw();
    drawOverlay();
    restoreProjection();
}

void MenuManager::drawOverlay() {
    Font* font = skin ? skin->GetDefaultFont() : nullptr;
    if (!developer || !font)
        return;
    const DeviceManager& device = deviceRef();
    // Lines are placed from the right edge: in a layer 1280 wide, an inset of 200 starts the text
    // at 1080.
    const float right = static_cast<float>(layerWidth);
    font->DrawTextF(right - 300.0f, 120.0f, u"v. %d.%d.%d #%05d", 1, 4, 0, getBuildWeek());
    font->DrawTextF(right - 200.0f, 150.0f, u"FPS: %.2f", static_cast<double>(device.getFps()));
    font->DrawTextF(right - 200.0f, 180.0f, u"%dx%d", device.getWidth(), device.getHeight());
    font->DrawTextF(right - 200.0f, 210.0f, u"%d %d", pointerX, pointerY);
    // The wide format's %s takes a wide string.
    font->DrawTextF(right - 200.0f, 240.0f, u"Q:%d%s", FeatureTable::getInstance().getQuality(),
                    u"%");
}

// Loads each layout afresh and copies it into the live window, which keeps its identity and
// handler. The arguments are only logged: resolvePath takes the size from the device, so the
// device has to hold the new size before this is called.
void MenuManager::reloadInterfaces(std::int32_t width, std::int32_t height) {
    logger().warning("Resize to: %d x %d\n", width, height);
    for (auto& [name, entry] : windows) {
        const std::string newPath = resolvePath(entry.file);
        logger().warning("Reload interface: %s -> %s\n", entry.file.c_str(), newPath.c_str());
        ResourceHolder holder{ContentManager::getInstance().FindResource(newPath)};
        if (!holder.resource->isValid()) {
            logger().error("MenuManager::loadMenu() Scheme file not found '%s'\n", newPath.c_str());
            return;
        }
        // A temporary window with no handler; it only lends its layout and is deleted below.
        Window* fresh = loadScheme(*holder.resource, nullptr, this);
        if (!fresh)
            continue;
        if (entry.window)
            entry.window->GetContainer()->UpdateLayoutFrom(fresh->GetContainer());
        delete fresh;
    }
}

void MenuManager::onKeyReleased(const KeyEvent& key) {
    if (active)
        active->OnKey(true, key);
}

void MenuManager::onKeyPressed(const KeyEvent& key) {
    if (active)
        active->OnKey(false, key);
}

void MenuManager::setOrthoProjection() {
    if (Renderer* renderer = deviceRef().getRenderer())
        renderer->setOrtho2DPixel(layerWidth, layerHeight, -1.0f, 1.0f);
}

void MenuManager::restoreProjection() {
    if (Renderer* renderer = deviceRef().getRenderer())
        renderer->applyCamera();
}

void MenuManager::routePointer(std::int32_t type, std::int32_t x, std::int32_t y,
                               std::int32_t button) {
    if (!active) {
        // Without an active container the flag must not keep the answer of the last one.
        pointerOverGUI = false;
        return;
    }
    active->OnPointer(type, x, y, button);
    // Read after OnPointer, since the container's answer belongs to the event just routed.
    pointerOverGUI = active->IsPointerConsumed();
}

void MenuManager::onPointerMove(std::int32_t x, std::int32_t y) {
    pointerX = x;
    pointerY = y;
    routePointer(POINTER_MOVE, x, y, 0);
}

void MenuManager::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    routePointer(POINTER_UP, x, y, button);
}

void MenuManager::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    routePointer(POINTER_DOWN, x, y, button);
}

void MenuManager::onApplicationInit() {
    skin = ContentManager::getInstance().LoadSkin(skinPath);
}

Rect MenuManager::GetAreaRect() {
    // Takes the device's size first, so controls placed by this rect follow a resize without
    // waiting for the next render.
    Layer::SetSize(deviceRef().getWidth(), deviceRef().getHeight());
    return {0.0f, 0.0f, static_cast<float>(layerWidth), static_cast<float>(layerHeight)};
}

} // namespace ruvo::GUI
