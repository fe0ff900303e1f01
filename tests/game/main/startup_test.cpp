// The start-up's steps in this process: the callback list, the command-line options, the
// language choice, the single-instance test and the game's control types.
#include "main/application.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "frontend/user_menu_manager.h"
#include "graphics/particle_manager.h"
#include "gui/control.h"
#include "gui/control_factory.h"
#include "gui/menu_manager.h"
#include "locale_table.h"
#include "particles/particles.h"
#include "resource/locale_manager.h"
#include "system/system.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace grv::startup;
using testsupport::ScopedEnvironment;

namespace {

// A front end that counts what the pointer callbacks hand it.
class CountingFrontEnd : public grv::UserMenuManager {
public:
    void onPointerMove(std::int32_t x, std::int32_t y) override { calls.push_back({1, x, y, 0}); }
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override {
        calls.push_back({2, x, y, button});
    }
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override {
        calls.push_back({3, x, y, button});
    }

    std::vector<std::vector<std::int32_t>> calls;
};

void callEveryCallback() {
    onDrawCallback();
    onResizeCallback(800, 600);
    onKeyCallback(ruvo::KeyEvent{0, 'A', 0, u'a'});
    onPointerMoveCallback(10, 20);
    onPointerDownCallback(10, 20, ruvo::BUTTON_LEFT);
    onPointerUpCallback(10, 20, ruvo::BUTTON_RIGHT);
}

} // namespace

TEST(StartupCallbacks, ApplicationEntriesComeBeforeTheGuisOwn) {
    ruvo::DeviceManager device;
    registerCallbacks(device);
    ruvo::GUI::MenuManager gui(&device, 1280, 720);
    gui.attachToDevice();

    std::vector<std::int32_t> events;
    std::vector<std::int32_t> kinds;
    for (const ruvo::DeviceCallback& entry : device.getCallbacks()) {
        events.push_back(entry.event);
        kinds.push_back(entry.kind);
    }
    // Released, pressed, moved, key, resize, initialised, draw; then the GUI's released,
    // pressed, moved, initialised and close.
    EXPECT_EQ(events, (std::vector<std::int32_t>{2, 3, 1, 0, 7, 4, 5, 2, 3, 1, 4, 6}));
    const auto F = ruvo::DeviceCallback::FUNCTION;
    const auto L = ruvo::DeviceCallback::LISTENER;
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{F, F, F, F, F, F, F, L, L, L, L, L}));
    EXPECT_EQ(gui.getSkinPath(), "store/gui/default.moss");
    gui.setGameSkin();
    EXPECT_EQ(gui.getSkinPath(), "store/gui/grv.moss");
}

TEST(StartupCallbacks, DoNothingUntilTheFrontEndExistsThenForwardUnchanged) {
    setFrontEnd(nullptr);
    testsupport::LogCapture log;
    callEveryCallback();
    EXPECT_EQ(log.text(), "");

    CountingFrontEnd frontEnd;
    setFrontEnd(&frontEnd);
    callEveryCallback();
    setFrontEnd(nullptr);
    EXPECT_EQ(frontEnd.calls, (std::vector<std::vector<std::int32_t>>{
                                  {1, 10, 20, 0}, {3, 10, 20, 1}, {2, 10, 20, 3}}));
    // The front end's own steps run (its GUI reports the resize); no listener default is hit.
    EXPECT_FALSE(log.contains("Virtual method reached")) << log.text();
}

TEST(StartupCallbacks, InitialisationMakesTheParticleDeviceAndTheFrontEnd) {
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    timer.pause(ruvo::Timer::GAME_TIME);
    setFrontEnd(nullptr);
    ruvo::MP_Manager& particles = ruvo::MP_Manager::instance();
    const std::int32_t emittersBefore = particles.getEmitterCount();
    testsupport::LogCapture log;
    onInitCallback();

    // The sample effects are loaded, stopped, and their file closed.
    EXPECT_EQ(particles.getEmitterCount(), emittersBefore + 5);
    for (const char* name : {"item_death", "mole_hit", "shoot_range", "snow", "magic_light"}) {
        const ruvo::MP_Emitter* effect = particles.findEmitter(name);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->getState(), ruvo::MP_Emitter::STOPPED) << name;
    }
    EXPECT_GE(particles.getAtlasCount(), 2);
    const char empty[] = "<particles version=\"1\"/>";
    const std::int32_t next = ptc::openFileFromMemory(empty, sizeof empty - 1);
    EXPECT_EQ(next, 1) << "no effect file was left open";
    ptc::closeFile(next);
    EXPECT_FALSE(log.contains("default.ptc")) << log.text();

    std::unique_ptr<grv::UserMenuManager> frontEnd(getFrontEnd());
    setFrontEnd(nullptr);
    EXPECT_NE(frontEnd, nullptr);
    EXPECT_TRUE(timer.channels[ruvo::Timer::GAME_TIME].active);
    EXPECT_NE(ruvo::MP_Device::getCurrent(), nullptr);
    EXPECT_TRUE(ruvo::MP_Manager::instance().isInitialised());
    EXPECT_FLOAT_EQ(ruvo::MP_Manager::instance().getAtlasScaleStep(), 0.1f);

    // The front end stops game and level time while the window is away, and restarts them.
    frontEnd->onDeviceMessage(ruvo::ACTIVITY_FOCUS_LOST);
    EXPECT_FALSE(timer.channels[ruvo::Timer::GAME_TIME].active);
    EXPECT_FALSE(timer.channels[ruvo::Timer::LEVEL_TIME].active);
    frontEnd->onDeviceMessage(ruvo::ACTIVITY_DESKTOP_UNLOCKED);
    EXPECT_TRUE(timer.channels[ruvo::Timer::GAME_TIME].active);
    EXPECT_TRUE(timer.channels[ruvo::Timer::LEVEL_TIME].active);
}

TEST(StartupOptions, SizeTextIsReadAsTheOptionWritesIt) {
    struct Case {
        const char16_t* text;
        std::int32_t width;
        std::int32_t height;
    };
    const Case cases[] = {
        {u"1024x768", 1024, 768},
        {u"1024X768", 1024, 1024}, // no blank: the height is read
                                   // from the start
        {u"800x600x32", 800, 600},
        {u"x768", 768, 768},
        {u"wide", 0, 0},
        {u"99999999999x5", INT_MAX, 5},
    };
    for (const Case& c : cases) {
        std::int32_t width = -1;
        std::int32_t height = -1;
        parseSize(c.text, width, height);
        EXPECT_EQ(width, c.width) << ruvo::toString(c.text);
        EXPECT_EQ(height, c.height) << ruvo::toString(c.text);
    }
}

TEST(StartupOptions, ResolutionAndNoLogInAnyPosition) {
    struct Case {
        std::vector<std::u16string> arguments;
        std::int32_t width;
        std::int32_t height;
        bool echo;
    };
    const Case cases[] = {
        {{u"grovia", u"--resolution", u"1024x768"}, 1024, 768, true},
        {{u"grovia", u"--no-log", u"--level", u"3", u"--opengl", u"--resolution", u"640x480"},
         640,
         480,
         false},
        {{u"grovia", u"--resolution", u"640x480", u"--no-log"}, 640, 480, false},
        {{u"grovia", u"--resolution", u"640x480", u"--resolution", u"800x600"}, 800, 600, true},
        {{u"grovia", u"--resolution"}, 1280, 720, true},           // no size after it
        {{u"grovia", u"--resolution", u"0x768"}, 1280, 720, true}, // no window of that size
        {{u"--no-log"}, 1280, 720, false},                         // the program name counts
        {{u"grovia", u"--NO-LOG", u"1024x768"}, 1280, 720, true},
    };
    ruvo::Logger& log = ruvo::Logger::getInstance();
    const bool savedEcho = log.echo;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        log.echo = true;
        std::int32_t width = kDefaultWidth;
        std::int32_t height = kDefaultHeight;
        readLogOptions(c.arguments);
        readSizeOptions(c.arguments, width, height);
        EXPECT_EQ(width, c.width) << "case " << i;
        EXPECT_EQ(height, c.height) << "case " << i;
        EXPECT_EQ(log.echo, c.echo) << "case " << i;
    }
    log.echo = savedEcho;
}

TEST(StartupLanguage, LocaleIniNamesTheWholeLanguageNameOrEnglishIsTaken) {
    tools::LocaleTable table;
    std::string error;
    ASSERT_TRUE(tools::parseLocaleSource("[English]\nwindow_name = Grovia\n"
                                         "[German]\nwindow_name = Grovia (de)\n",
                                         table, error))
        << error;
    const testsupport::TempFolder scratch("language");
    const std::string& folder = scratch.path();
    ASSERT_TRUE(win::CreateDirectory(folder + "/store"));
    ASSERT_TRUE(tools::writeLocaleTable(table, folder + "/store/MTF_1.0", error)) << error;

    struct Case {
        const char* ini; // null: no file
        const char* language;
        const char* windowName;
    };
    const Case cases[] = {
        {"German", "german", "Grovia (de)"}, {"gERMAN", "german", "Grovia (de)"},
        {"German\n", "english", "Grovia"},   {"English\r\n", "english", "Grovia"},
        {"Klingon", "english", "Grovia"},    {"", "english", "Grovia"},
        {nullptr, "english", "Grovia"},
    };
    const std::string home = win::GetCurrentDirectory();
    ASSERT_TRUE(win::SetCurrentDirectory(folder));
    for (const Case& c : cases) {
        win::DeleteFile("store/locale.ini");
        if (c.ini)
            testsupport::writeFile("store/locale.ini", c.ini);
        selectLanguage();
        const ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
        EXPECT_EQ(locale.getLanguageName(), c.language) << (c.ini ? c.ini : "(none)");
        EXPECT_EQ(locale.getString("window_name"), c.windowName) << (c.ini ? c.ini : "(none)");
    }
    ASSERT_TRUE(win::SetCurrentDirectory(home));
    selectLanguage(); // the sample store's table again, for the tests after this one
}

TEST(StartupSingleInstance, AHeldMutexMeansAnotherCopyAndNoLockFileMeansNone) {
    const testsupport::TempFolder scratch("instance");
    const std::string& folder = scratch.path();
    {
        ScopedEnvironment temp("TMPDIR", folder);
        EXPECT_FALSE(isAnotherCopyRunning(u"Grovia")); // this process keeps the mutex now
        EXPECT_NE(getInstanceMutex(), nullptr);
        EXPECT_TRUE(win::fileStatExists(folder + "/mutex-Global_GRV.lock"));
        // Another test of the same name sees it held; it finds no window to bring forward.
        EXPECT_TRUE(isAnotherCopyRunning(u"Grovia"));
    }
    win::HANDLE held = getInstanceMutex();
    ScopedEnvironment temp("TMPDIR", folder + "/gone");
    EXPECT_FALSE(isAnotherCopyRunning(u"Grovia"));
    EXPECT_EQ(getInstanceMutex(), held);
}

// Full screen (the new profile's choice) on a desktop no preferred size fits: the
// "screen_resolution" box, then the end with code 1, before the single-instance test. Gives the
// log the start left in the per-user folder and removes both folders. The death-test child
// runs the calling test's body again up to this statement.
std::string logOfAStartEndedBeforeTheInstanceTest(const std::string& user,
                                                  const std::string& temp) {
    EXPECT_EXIT(
        {
            setenv("APPDATA", user.c_str(), 1);
            setenv("TMPDIR", temp.c_str(), 1);
            std::freopen("/dev/null", "w", stdout); // the log's console copy
            win::setDisplaySetup(testsupport::displayOf(1024, 768, {{1280, 1024}}));
            WinMain(nullptr, nullptr, nullptr, 0);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(1), "");
    const std::string log =
        testsupport::readFile(user + "/NorvaneEntertainment/DRB/Grovia/game.html");
    std::filesystem::remove_all(user);
    std::filesystem::remove_all(temp);
    return log;
}

TEST(StartupDeathTest, AStartEndedBeforeTheInstanceTestKeepsItsLogAsTheOnlyCopy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnvironment leaks("ASAN_OPTIONS", "detect_leaks=0");
    // The child's folders are named after the run folder both processes share.
    const std::string root = testsupport::runFolder();
    ASSERT_FALSE(root.empty());
    const std::string user = root + "/only-user";
    const std::string temp = root + "/only-tmp";
    ASSERT_TRUE(win::createDirectoryChain(user));
    ASSERT_TRUE(win::createDirectoryChain(temp));
    const std::string log = logOfAStartEndedBeforeTheInstanceTest(user, temp);
    EXPECT_EQ(log.rfind("<html>\n", 0), 0u);
    const size_t choosing = log.find("UpdateWindowSize ono init\n");
    ASSERT_NE(choosing, std::string::npos) << log;
    EXPECT_LT(choosing, log.find("updateWindowSize resolution native 1024x768"));
    EXPECT_NE(log.find("Message box"), std::string::npos) << log;
}

TEST(StartupDeathTest, AStartEndedBeforeTheInstanceTestLeavesTheRunningCopysLogAlone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnvironment leaks("ASAN_OPTIONS", "detect_leaks=0");
    const std::string root = testsupport::runFolder();
    ASSERT_FALSE(root.empty());
    const std::string user = root + "/other-user";
    const std::string temp = root + "/other-tmp";
    ASSERT_TRUE(win::createDirectoryChain(user));
    ASSERT_TRUE(win::createDirectoryChain(temp));
    // This process plays the running copy. The child takes the same steps again while this
    // process holds the mutex, so only here is it acquired, and nothing is asserted before the
    // child has run.
    win::HANDLE other = nullptr;
    bool acquired = false;
    {
        ScopedEnvironment lockFolder("TMPDIR", temp);
        other = win::CreateMutexA(nullptr, false, kInstanceMutex);
        acquired = win::WaitForSingleObject(other, 0) == win::WAIT_OBJECT_0;
    }
    const std::string log = logOfAStartEndedBeforeTheInstanceTest(user, temp);
    EXPECT_TRUE(acquired);
    win::CloseHandle(other);
    EXPECT_EQ(log, ""); // the running copy's log is left alone
}

TEST(StartupControls, GameControlTypesAreRegisteredOnceEach) {
    registerControlTypes();
    ruvo::GUI::ControlFactory& factory = ruvo::GUI::ControlFactory::instance();
    struct Case {
        const char* className;
        std::int32_t type;
    };
    const Case cases[] = {{"GRVPopup", ruvo::GUI::CONTROL_WINDOW},
                          {"GRVGoals", ruvo::GUI::CONTROL_PANEL},
                          {"GRVCombometer", ruvo::GUI::CONTROL_PROGRESS_BAR}};
    for (const Case& c : cases) {
        std::unique_ptr<ruvo::GUI::Control> control(factory.create(c.className, "hud", nullptr));
        ASSERT_NE(control, nullptr) << c.className;
        EXPECT_EQ(control->GetType(), c.type) << c.className;
        EXPECT_STREQ(control->GetName(), "hud");
    }
    // A second registration keeps the first create function.
    factory.registerType("GRVPopup", [](const char*, ruvo::GUI::ParentControl*) {
        return static_cast<ruvo::GUI::Control*>(nullptr);
    });
    std::unique_ptr<ruvo::GUI::Control> popup(factory.create("GRVPopup", "popup", nullptr));
    EXPECT_NE(popup, nullptr);
    EXPECT_EQ(factory.create("GRVNothing", "x", nullptr), nullptr);
}
