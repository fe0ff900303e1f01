// WinMain, runApplication, the crash filter and the device callbacks.
#include "main/application.h"

#include "core/build_week.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "frontend/user_menu_manager.h"
#include "graphics/particle_device.h"
#include "graphics/particle_manager.h"
#include "gui/control_factory.h"
#include "gui/menu_manager.h"
#include "profile/profile_manager.h"
#include "resource/data.h"
#include "resource/locale_manager.h"
#include "resource/resource_manager.h"
#include "system/system.h"
#include "ui/game_controls.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

// Process-wide state of the start-up.
std::int32_t g_requestedWidth = grv::startup::kDefaultWidth;
std::int32_t g_requestedHeight = grv::startup::kDefaultHeight;
// Set once by WinMain; its folder part becomes the working directory.
std::string g_executablePath;
// Null until the last step of onInitCallback, so the other device callbacks test it before they
// forward anything.
grv::UserMenuManager* g_frontEnd = nullptr;
ruvo::MP_Device_WRAP* g_particleDevice = nullptr;
// Set once runApplication has it, so the crash filter never makes one.
ruvo::DeviceManager* g_device = nullptr;
// Held, never released, until the process ends.
win::HANDLE g_instanceMutex = nullptr;

// The fallback of selectLanguage when the stored name is refused.
const char* const kEnglish = "English";

// atoi's reading (blanks, a sign, then digits), kept within int32.
std::int32_t readNumber(const std::string& text, size_t position) {
    // The bound is tested before the character in each of these loops, so a position at or past
    // the end reads nothing and the result is 0.
    while (position < text.size() &&
           (text[position] == ' ' || (text[position] >= '\t' && text[position] <= '\r')))
        ++position;
    // One sign at most is taken: "-12" gives -12, while "--12" stops at the second sign and gives
    // 0.
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';
    long long value = 0;
    // Capping the value at 2147483648 keeps a long run of digits from overflowing. That is one
    // more than INT_MAX, because INT_MIN needs it once negated; without a sign the final clamp
    // brings it down to 2147483647.
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position)
        value = std::min<long long>(value * 10 + (text[position] - '0'), 1LL + INT_MAX);
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The whole content of a resource; the resource is released.
std::string takeText(ruvo::ResourceData* resource) {
    const char* bytes = resource->data();
    std::string text;
    // Empty or unreadable content leaves the text empty. The bytes are copied here because they
    // belong to the resource, which is released next.
    if (bytes && resource->getSize() > 0)
        text.assign(bytes, static_cast<size_t>(resource->getSize()));
    ruvo::deleteResourceData(resource);
    return text;
}

} // namespace

namespace grv::startup {

// The strings are copied out before LocalFree releases the block that CommandLineToArgvW
// allocated. When the split fails the list is null, the result is empty, and LocalFree accepts the
// null.
std::vector<std::u16string> readCommandLine() {
    int count = 0;
    char16_t** list = win::CommandLineToArgvW(win::GetCommandLineW(), &count);
    std::vector<std::u16string> arguments;
    if (list)
        arguments.assign(list, list + count);
    win::LocalFree(list);
    return arguments;
}

void readLogOptions(const std::vector<std::u16string>& arguments) {
    for (const std::u16string& argument : arguments) {
        if (argument == u"--no-log")
            ruvo::Logger::getInstance().echo = false;
        // "--opengl" is recognised and changes nothing.
    }
}

// For "1024x768" the text becomes "1024 768": the width is read from position 0, the blank is
// found at 4 and the height is read from 5. A lone "800" has no blank, so both sides become 800.
void parseSize(const std::u16string& text, std::int32_t& width, std::int32_t& height) {
    std::string size = ruvo::toString(text);
    ruvo::replaceChar(size, 'x', ' ');
    width = readNumber(size, 0);
    size_t blank = size.find(' ');
    height = readNumber(size, blank == std::string::npos ? 0 : blank + 1);
}

// Width and height keep the caller's values unless a valid size is found, and with several valid
// sizes the last one wins.
void readSizeOptions(const std::vector<std::u16string>& arguments, std::int32_t& width,
                     std::int32_t& height) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        // "--level" is recognised and changes nothing; other arguments are ignored.
        if (arguments[i] != u"--resolution")
            continue;
        if (i + 1 == arguments.size()) {
            ruvo::Logger::getInstance().warning(
                "runApplication() Option --resolution without a size ignored\n");
            break;
        }
        std::int32_t newWidth = 0;
        std::int32_t newHeight = 0;
        // The increment consumes the size, so the loop does not look at it again as an option.
        // Parsing into separate variables keeps a half-valid size such as "800x0" from changing
        // the width alone.
        parseSize(arguments[++i], newWidth, newHeight);
        if (newWidth <= 0 || newHeight <= 0) {
            ruvo::Logger::getInstance().warning(
                "runApplication() Window size '%s' of --resolution ignored\n",
                ruvo::toString(arguments[i]).c_str());
            continue;
        }
        width = newWidth;
        height = newHeight;
    }
}

void registerCallbacks(ruvo::DeviceManager& device) {
    device.addCallback(onInitCallback, ruvo::EVENT_APPLICATION_INIT, false);
    device.addCallback(onDrawCallback, ruvo::EVENT_APPLICATION_DRAW, false);
    device.addCallback(onResizeCallback, ruvo::EVENT_WINDOW_RESIZED, true);
    device.addCallback(onKeyCallback, ruvo::EVENT_KEY, true);
    device.addCallback(onPointerMoveCallback, ruvo::EVENT_POINTER_MOVED, true);
    device.addCallback(onPointerDownCallback, ruvo::EVENT_POINTER_PRESSED, true);
    device.addCallback(onPointerUpCallback, ruvo::EVENT_POINTER_RELEASED, true);
}

void selectLanguage() {
    ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    // The table has to be loaded before a language can be chosen from it.
    locale.Load();
    // The whole file is the name: a line break after it is part of it.
    std::string name =
        takeText(ruvo::ContentManager::getInstance().FindResource("store/locale.ini"));
    // setLanguage reports failure for a name it does not accept; English is then selected so that
    // getStringW has a language to read from.
    if (!locale.setLanguage(name))
        locale.setLanguage(kEnglish);
}

bool isAnotherCopyRunning(const std::u16string& windowTitle) {
    // The mutex is created unowned, so the wait below decides who gets it. It allows 50 ms for a
    // copy that is just ending; a mutex abandoned by a crashed copy also counts as acquired, since
    // only a timeout means another owner.
    win::HANDLE mutex = win::CreateMutexA(nullptr, false, kInstanceMutex);
    // Acquired, or no mutex at all: this is the only copy.
    if (win::WaitForSingleObject(mutex, 50) != win::WAIT_TIMEOUT) {
        if (mutex)
            g_instanceMutex = mutex;
        return false;
    }
    if (win::HWND other = win::FindWindowW(kWindowClass, windowTitle.c_str()))
        win::SetForegroundWindow(other);
    // Only this process's handle is closed; the running copy keeps its own, and so the mutex stays
    // alive.
    win::CloseHandle(mutex);
    return true;
}

// Runs both at exit and from crashFilter. The isHeld test makes it harmless after runApplication
// has opened or dropped the file, and on a second call.
void writeHeldLog() {
    ruvo::Logger& log = ruvo::Logger::getInstance();
    if (!log.isHeld())
        return;
    // Asked without waiting: this process is ending.
    win::HANDLE mutex = win::CreateMutexA(nullptr, false, kInstanceMutex);
    // A timeout means that another copy owns the mutex and therefore the log file, so these
    // entries must not overwrite it.
    if (win::WaitForSingleObject(mutex, 0) == win::WAIT_TIMEOUT)
        log.dropHeldFile();
    else
        log.openHeldFile();
    win::CloseHandle(mutex);
}

void registerControlTypes() {
    ruvo::GUI::ControlFactory& factory = ruvo::GUI::ControlFactory::instance();
    factory.registerType("GRVPopup", grv::createPopup);
    factory.registerType("GRVGoals", grv::createGoalsPanel);
    factory.registerType("GRVCombometer", grv::createCombometer);
}

UserMenuManager* getFrontEnd() {
    return g_frontEnd;
}

void setFrontEnd(UserMenuManager* frontEnd) {
    g_frontEnd = frontEnd;
}

win::HANDLE getInstanceMutex() {
    return g_instanceMutex;
}

std::int32_t getRequestedWidth() {
    return g_requestedWidth;
}

std::int32_t getRequestedHeight() {
    return g_requestedHeight;
}

} // namespace grv::startup

using namespace grv::startup;

int WinMain(win::HINSTANCE, win::HINSTANCE, char*, int) {
    computeBuildWeek();
    // A second copy must not empty the running copy's log: the file waits for the
    // single-instance test, before anything is logged. A process that ends before the test
    // still leaves its log when it is the only copy.
    ruvo::Logger::holdFile();
    // An exit handler is needed because runApplication normally ends in std::exit and does not
    // come back here.
    std::atexit(writeHeldLog);
    g_executablePath = win::GetModuleFileName();
    // The cut keeps the slash: "/games/grv/app" gives "/games/grv/". Without a slash the working
    // directory stays as it was.
    const size_t slash = g_executablePath.find_last_of('/');
    if (slash != std::string::npos)
        win::SetCurrentDirectory(g_executablePath.substr(0, slash + 1));
    else
        ruvo::Logger::getInstance().warning("WinMain() Can't read the executable's path\n");
    // Installed before runApplication so that a crash during the start-up is reported too.
    win::SetUnhandledExceptionFilter(crashFilter);
    runApplication();
    ruvo::Logger::getInstance().warning("Execution finished.\n");
    return 0;
}

void runApplication() {
    ruvo::Logger& log = ruvo::Logger::getInstance();
    // The console copy is on until "--no-log" turns it off.
    log.echo = true;
    const std::vector<std::u16string> arguments = readCommandLine();
    // The log options are read apart from the size options: echo must be settled before the
    // messages below, while the size must wait for updateWindowSize.
    readLogOptions(arguments);

    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    g_device = &device;
    registerCallbacks(device);
    device.setFullscreen(grv::ProfileManager::getInstance().getFullscreen());
    selectLanguage();

    log.warning("UpdateWindowSize ono init\n");
    // The call gets pointers and may change both defaults. The command line is read after it, so a
    // size given by the player has the last word.
    device.updateWindowSize(&g_requestedWidth, &g_requestedHeight);
    readSizeOptions(arguments, g_requestedWidth, g_requestedHeight);

    // The title is a localised string, hence selectLanguage comes first. It must match the running
    // copy's title for that window to be found.
    const std::u16string windowName = ruvo::LocaleManager::getInstance().getStringW("window_name");
    if (isAnotherCopyRunning(windowName)) {
        // Settling the held log here leaves nothing for the exit handler to write into the running
        // copy's file.
        log.dropHeldFile();
        return;
    }
    log.openHeldFile();

    auto* gui = new ruvo::GUI::MenuManager(&device, g_requestedWidth, g_requestedHeight);
    gui->attachToDevice();
    gui->setGameSkin();
    ruvo::Timer::getInstance().start(ruvo::Timer::APPLICATION_TIME);
    registerControlTypes();

    // The menu manager and the size must be in place before Init, which runs the main loop and
    // returns only when that is over or the start failed.
    device.setMenuManager(gui);
    device.setWidth(g_requestedWidth);
    device.setHeight(g_requestedHeight);
    // A start that fails must be seen as one by whoever started the game.
    std::exit(device.Init() ? 0 : 1);
}

win::LONG crashFilter(win::EXCEPTION_POINTERS*) {
    // The log is written first, because the message box blocks until it is closed and the process
    // may be killed meanwhile.
    writeHeldLog();
    win::MessageBoxA(g_device ? g_device->getWindow() : nullptr, "Error", "", win::MB_ICONERROR);
    return win::EXCEPTION_EXECUTE_HANDLER;
}

// Builds the particle device, the particle manager's effects, the random seed and the game clock
// before the front end. As g_frontEnd is assigned last, events that arrive earlier are dropped.
void onInitCallback() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    g_particleDevice = new ruvo::MP_Device_WRAP(&device);
    g_particleDevice->create();

    ruvo::MP_Manager& particles = ruvo::MP_Manager::instance();
    particles.init(1.0f, 0.1f);
    particles.loadStartupEffects("store/particles/default.ptc");

    win::srand(static_cast<unsigned>(std::time(nullptr)));
    ruvo::Timer::getInstance().start(ruvo::Timer::GAME_TIME);
    g_frontEnd = new grv::UserMenuManager();
}

void onDrawCallback() {
    if (!g_frontEnd)
        return;
    // The loading window is brought up to date before process does the frame's work.
    g_frontEnd->updateLoadingWindow();
    g_frontEnd->process();
}

void onResizeCallback(std::int32_t width, std::int32_t height) {
    if (g_frontEnd)
        g_frontEnd->onResize(width, height);
}

void onKeyCallback(ruvo::KeyEvent event) {
    if (g_frontEnd)
        g_frontEnd->onKey(event);
}

void onPointerMoveCallback(std::int32_t x, std::int32_t y) {
    if (g_frontEnd)
        g_frontEnd->onPointerMove(x, y);
}

void onPointerDownCallback(std::int32_t x, std::int32_t y, std::int32_t button) {
    if (g_frontEnd)
        g_frontEnd->onPointerDown(x, y, button);
}

void onPointerUpCallback(std::int32_t x, std::int32_t y, std::int32_t button) {
    if (g_frontEnd)
        g_frontEnd->onPointerUp(x, y, button);
}
