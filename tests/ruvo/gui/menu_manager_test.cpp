// The menu manager: the deferred switch, window look-up, the frame step, input routing and the
// pointer-over-GUI answer, resolution-specific layouts, missing layout files and the developer
// marker file.
#include "core/file_utils.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "gui/window.h"

#include "gui_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace ruvo::GUI;
using guitest::Event;

using guitest::InFolder;

// Shared setup for the tests that need a manager of 800 x 600 with windows whose calls are
// recorded. The windows are built in code, so no layout file is read unless a test asks for it by
// path.
class MenuManagerTest : public ::testing::Test {
protected:
    // A window registered under its name, handled by a recorder.
    Window* addWindow(const std::string& name, guitest::RecordingHandler& handler,
                      const std::string& file = "") {
        // Allocated here and never deleted by the tests: once registered, the window belongs to
        // the manager, which deletes it when it is destroyed itself.
        auto* window = new Window(name.c_str(), &manager);
        window->GetContainer()->SetHandler(&handler);
        // Without a file the path is made from the name, so "a" becomes "store/gui/a.ui".
        // Registering does not need that file to exist; the path matters when the interfaces are
        // reloaded.
        manager.registerWindow(name, file.empty() ? "store/gui/" + name + ".ui" : file, window);
        return window;
    }
    // A blocking child every state of which is described.
    SkinnedControl* addButton(Window* window, const char* name, float l, float t, float r,
                              float b) {
        // The rect is given as edges, not as a width and height. The container gets the button
        // through AddChild, and the test keeps only a borrowed pointer.
        auto* button = new guitest::FullySkinned(name, window->GetContainer());
        button->SetRect(l, t, r, b);
        window->GetContainer()->AddChild(button);
        return button;
    }

    guitest::ScreenSize screen;
    // Declared before the manager, so they are destroyed after it: its windows hold plain pointers
    // to these handlers.
    guitest::RecordingHandler a, b, c;
    MenuManager manager{&ruvo::DeviceManager::getInstance(), 800, 600};
};

TEST_F(MenuManagerTest, SwitchTakesEffectAtTheNextRenderAndTheLastOneWins) {
    addWindow("a", a);
    addWindow("b", b);
    addWindow("c", c);
    manager.switchMenu("a");
    manager.switchMenu("b");
    // switchMenu only notes the target. No handler is told anything and nothing is active until
    // render carries the switch out.
    EXPECT_TRUE(a.calls.empty());
    EXPECT_TRUE(b.calls.empty());
    EXPECT_EQ(manager.getActive(), nullptr);
    manager.render();
    // "a" was replaced as the target before a frame came, so it gets neither a show nor a hide.
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(b.calls, (std::vector<std::string>{"show"}));
    EXPECT_EQ(manager.getActive(), manager.getWindow("b")->GetContainer());
    EXPECT_EQ(b.updates.size(), 1u);

    // To the window already shown: nothing.
    manager.switchMenu("b");
    // Asking for the shown window leaves no pending switch, so the next frame does not hide and
    // show it again.
    EXPECT_EQ(manager.getPending(), nullptr);
    manager.render();
    EXPECT_EQ(b.calls, (std::vector<std::string>{"show"}));

    manager.switchMenu("c");
    manager.render();
    EXPECT_EQ(b.calls, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(c.calls, (std::vector<std::string>{"show"}));
}

// A handler that writes what it is told into a journal shared with others.
class Journaled : public guitest::RecordingHandler {
public:
    // The journal is kept by reference and must outlive the handler.
    Journaled(std::vector<std::string>& journal, std::string name)
        : journal(journal), name(std::move(name)) {}
    void onShow() override { journal.push_back(name + " show"); }
    void onHide() override { journal.push_back(name + " hide"); }
    void onUpdate(Container*) override { journal.push_back(name + " update"); }
    void render() override { journal.push_back(name + " draw"); }

private:
    // One list for all handlers: separate recorders could show what each was told, but not which
    // of two windows was told first.
    std::vector<std::string>& journal;
    std::string name;
};

TEST_F(MenuManagerTest, OldWindowHidesBeforeTheNewShowsAndUpdatesComeBeforeDrawing) {
    std::vector<std::string> journal;
    Journaled first(journal, "first"), second(journal, "second");
    addWindow("first", first)->GetContainer()->EnableRenderHook(true);
    addWindow("second", second)->GetContainer()->EnableRenderHook(true);
    manager.switchMenu("first");
    manager.render();
    manager.switchMenu("second");
    manager.render();
    // The second frame holds the whole rule: the old window hides, then the new one shows, updates
    // and draws. "first" gets no update or draw in the frame that hides it.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"first show", "first update", "first draw", "first hide",
                                        "second show", "second update", "second draw"}));
}

TEST_F(MenuManagerTest, UnknownNamesChangeNothing) {
    testsupport::LogCapture log;
    addWindow("a", a);
    addWindow("b", b);
    manager.switchMenu("a");
    manager.render();
    // Left pending on purpose, with no render after it, so the unknown name can be seen to disturb
    // neither the waiting switch to "b" nor the active "a".
    manager.switchMenu("b");
    manager.switchMenu("nowhere");
    EXPECT_TRUE(log.contains("MenuManager::switchMenu() Menu 'nowhere' not exist\n"));
    EXPECT_EQ(manager.getPending(), manager.getWindow("b")->GetContainer());
    EXPECT_EQ(manager.getActive(), manager.getWindow("a")->GetContainer());
    EXPECT_EQ(manager.getWindow("ghost"), nullptr);
    EXPECT_TRUE(log.contains("MenuManager::getWindow() Window 'ghost' not found\n"));
}

TEST_F(MenuManagerTest, PointerOverGuiFollowsTheShownWindow) {
    // No window is shown yet, so the press has no container to go to and must be taken without
    // one.
    manager.onPointerDown(10, 10, ruvo::BUTTON_LEFT);
    EXPECT_FALSE(manager.isPointerOverGUI());

    Window* window = addWindow("a", a);
    addButton(window, "ok", 0, 0, 100, 50);
    manager.switchMenu("a");
    manager.render();
    manager.onPointerMove(20, 20);
    EXPECT_EQ(manager.getPointerX(), 20);
    EXPECT_TRUE(manager.isPointerOverGUI()); // hovering a blocking control
    manager.onPointerDown(20, 20, ruvo::BUTTON_LEFT);
    EXPECT_TRUE(manager.isPointerOverGUI());
    manager.onPointerUp(20, 20, ruvo::BUTTON_LEFT);
    EXPECT_TRUE(manager.isPointerOverGUI());
    // The press gives event 2 and the release event 1, both carrying the pointer position 20, 20.
    EXPECT_EQ(a.of({1, 2}), (std::vector<Event>{{"ok", 2, 20, 20, 0}, {"ok", 1, 20, 20, 0}}));
    // Outside the button, which covers 0 to 100 across and 0 to 50 down. The window itself does
    // not count as GUI under the pointer, only its blocking control does.
    manager.onPointerMove(400, 400);
    EXPECT_FALSE(manager.isPointerOverGUI());
    manager.onPointerDown(400, 400, ruvo::BUTTON_LEFT);
    EXPECT_FALSE(manager.isPointerOverGUI());

    // Keys reach the shown window's container: the button the click focused.
    manager.onKeyPressed(ruvo::KeyEvent{0, 27, 0, 0});
    manager.onKeyReleased(ruvo::KeyEvent{1, 27, 0, 0});
    // Both events carry the key 27 and go to "ok": the later press on empty space at 400, 400 did
    // not take the focus from it.
    EXPECT_EQ(a.of({11, 12}), (std::vector<Event>{{"ok", 12, 27, 0, 0}, {"ok", 11, 27, 0, 0}}));
}

TEST_F(MenuManagerTest, ApplicationManagerRoutesDevicePointerEventsToTheShownWindow) {
    // A device of its own, declared before the manager so that it outlives the manager attached to
    // it.
    ruvo::DeviceManager device;
    device.setWidth(800);
    device.setHeight(600);
    MenuManager global(&device, 800, 600);
    // From here on the test calls no pointer method of the manager; events can reach the window
    // only through the device.
    global.attachToDevice();
    auto* window = new Window("main", &global);
    window->GetContainer()->SetHandler(&a);
    global.registerWindow("main", "store/gui/main.ui", window);
    addButton(window, "play", 100, 100, 200, 150);
    global.switchMenu("main");
    global.render();
    device.dispatchPointerMove(150, 120);
    device.dispatchPointerButton(false, ruvo::BUTTON_LEFT, 150, 120);
    device.dispatchPointerButton(true, ruvo::BUTTON_LEFT, 150, 120);
    // 150, 120 lies inside the button's 100 to 200 by 100 to 150, so the press and release
    // together give exactly one event 1.
    EXPECT_EQ(a.of({1}), (std::vector<Event>{{"play", 1, 150, 120, 0}}));
    EXPECT_TRUE(global.isPointerOverGUI());
}

TEST_F(MenuManagerTest, LayerSizeAndArea) {
    testsupport::LogCapture log;
    EXPECT_EQ(manager.getLayerWidth(), 800);
    // One zero side is enough to refuse the whole call: the height stays 600 and does not become
    // 10.
    manager.SetSize(0, 10);
    EXPECT_TRUE(log.contains("Layer::SetSize() GUILayer::SetSize() Size can not be null."));
    EXPECT_EQ(manager.getLayerHeight(), 600);
    guitest::ScreenSize::set(1024, 768);
    // The area and the layer width follow the new screen size, although SetSize was not called
    // with it.
    EXPECT_TRUE(guitest::rectIs(manager.GetAreaRect(), 0, 0, 1024, 768));
    EXPECT_EQ(manager.getLayerWidth(), 1024);
    EXPECT_EQ(manager.GetWorldMatrix(), nullptr);

    MenuManager unsized(&ruvo::DeviceManager::getInstance());
    EXPECT_EQ(unsized.getLayerWidth(), 0);
}

TEST_F(MenuManagerTest, ResolutionSpecificLayoutCopiesAreFoundFirst) {
    InFolder folder;
    guitest::ScreenSize::set(1280, 1024);
    folder.write("store/gui/1280x1024/main.ui", "<ui/>");
    // The folder name comes from the current screen size, not from the 800 x 600 the manager was
    // built with.
    EXPECT_EQ(manager.resolvePath("store/gui/main.ui"), "store/gui/1280x1024/main.ui");
    // Backslashes are turned into slashes, and a bare file name is looked up under store/gui, so
    // all three spellings give the same copy.
    EXPECT_EQ(manager.resolvePath("store\\gui\\main.ui"), "store/gui/1280x1024/main.ui");
    EXPECT_EQ(manager.resolvePath("main.ui"), "store/gui/1280x1024/main.ui");
    // With no copy for this resolution the path comes back as it was given, even though that file
    // does not exist either.
    EXPECT_EQ(manager.resolvePath("store/gui/other.ui"), "store/gui/other.ui");
    // Back at a size without a folder the plain path returns, so the earlier answer was not
    // remembered.
    guitest::ScreenSize::set(800, 600);
    EXPECT_EQ(manager.resolvePath("store/gui/main.ui"), "store/gui/main.ui");
}

TEST_F(MenuManagerTest, MissingLayoutsAreLoggedAndReloadStopsAtTheFirst) {
    InFolder folder;
    testsupport::LogCapture log;
    manager.loadMenu("store/gui/absent.ui", &a);
    EXPECT_TRUE(log.contains("MenuManager::loadMenu() Scheme file not found "
                             "'store/gui/absent.ui'\n"));
    // A failed load registers nothing, not even an empty entry.
    EXPECT_TRUE(manager.getEntries().empty());
    EXPECT_EQ(manager.loadTemplateWindow("store/gui/absent.ui", "copy", &a), nullptr);
    EXPECT_TRUE(log.contains("MenuManager::loadTemplateWindow() Scheme file not found "
                             "'store/gui/absent.ui'\n"));

    addWindow("a", a, "store/gui/first_missing.ui");
    addWindow("b", b, "store/gui/second_missing.ui");
    manager.reloadInterfaces(800, 600);
    EXPECT_TRUE(log.contains("Resize to: 800 x 600\n"));
    EXPECT_TRUE(log.contains("Reload interface: store/gui/first_missing.ui -> "
                             "store/gui/first_missing.ui\n"));
    EXPECT_TRUE(log.contains("MenuManager::loadMenu() Scheme file not found "
                             "'store/gui/first_missing.ui'\n"));
    // The reload gives up at the first layout it cannot find, so the second path is not even
    // logged.
    EXPECT_FALSE(log.contains("second_missing"));
}

TEST_F(MenuManagerTest, ReregisteredNameKeepsTheOldWindowAliveWhileShown) {
    addWindow("a", a);
    manager.switchMenu("a");
    manager.render();
    Container* shown = manager.getActive();
    // The entry is replaced, not added, while the window it held is still the active one.
    addWindow("a", b); // the same name again
    EXPECT_EQ(manager.getEntries().size(), 1u);
    manager.render(); // still draws the old one, which must be alive
    EXPECT_EQ(manager.getActive(), shown);
    // The second update went to the old handler: registering a new window under the name does not
    // put it on the screen.
    EXPECT_EQ(a.updates.size(), 2u);
}

TEST(MenuManagerLifetime, SchemeDeletesEveryWindowAndLogsIt) {
    guitest::ScreenSize screen;
    testsupport::LogCapture log;
    {
        // The inner block destroys the manager while the log is still being captured; as a fixture
        // member it would go only after the checks.
        MenuManager manager(&ruvo::DeviceManager::getInstance(), 800, 600);
        manager.registerWindow("one", "store/gui/one.ui", new Window("one", &manager));
        manager.registerWindow("two", "store/gui/two.ui", new Window("two", &manager));
    }
    EXPECT_TRUE(log.contains("Scheme::~Scheme() one\n"));
    EXPECT_TRUE(log.contains("Scheme::~Scheme() two\n"));
}

TEST(MenuManagerMarker, DeveloperFileIsReadOnceAtConstruction) {
    guitest::ScreenSize screen;
    testsupport::TempFolder folder;
    // The marker is looked for in a temporary folder, so a real marker on the machine cannot
    // change the result.
    setDeveloperMarkerFolder(folder.path());
    const std::string marker = folder.path() + "/plowtinkered.jovs";
    EXPECT_EQ(developerMarkerPath(), marker);
    {
        MenuManager without(&ruvo::DeviceManager::getInstance(), 800, 600);
        EXPECT_FALSE(without.isDeveloper());
        testsupport::writeFile(marker, "");
        // The answer was taken when this manager was built, so a file that appears later does not
        // change it; removing the file later does not change the second manager's either.
        EXPECT_FALSE(without.isDeveloper());
        MenuManager with(&ruvo::DeviceManager::getInstance(), 800, 600);
        EXPECT_TRUE(with.isDeveloper());
        std::filesystem::remove(marker);
        EXPECT_TRUE(with.isDeveloper());
    }
    // The folder setting is global and would reach later tests, so it is put back; the path then
    // lies beside the module again.
    setDeveloperMarkerFolder("");
    EXPECT_EQ(developerMarkerPath(), ruvo::getModuleDirectory() + "/plowtinkered.jovs");
}

} // namespace
