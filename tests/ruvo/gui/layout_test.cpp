// Layout files: the document checks, rect spellings and widening, unknown classes, property
// values and their errors, roots that are not windows, registered window classes, templates,
// and the menu manager's loading and reloading of the sample layout.
#include "gui/control_factory.h"
#include "gui/menu_manager.h"
#include "gui/window.h"

#include "gui_fixture.h"
#include "skin_fixture.h"
#include "support/test_support.h"
#include "ui/game_controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace ruvo::GUI;
using guitest::rectIs;
using guitest::textResource;

// A layout of one root window whose properties and items are given.
std::string layout(const std::string& properties, const std::string& items = "",
                   const std::string& cls = "RUVOWindow") {
    // Version 0.1 is the one the loader accepts, and the root's name is fixed to "main", the name
    // the root error message quotes. Both arguments are pasted in unescaped, so they must already
    // be well-formed XML; that is what lets callers pass whole elements.
    return "<ui version=\"0.1\"><widget class=\"" + cls + "\" name=\"main\"><property>" +
           properties + "</property><item>" + items + "</item></widget></ui>";
}

// Same shape as the root widget in layout() but without the ui element, so results can be joined
// with + as siblings or passed as items to nest them.
std::string widget(const std::string& cls, const std::string& name, const std::string& properties,
                   const std::string& items = "") {
    return "<widget class=\"" + cls + "\" name=\"" + name + "\"><property>" + properties +
           "</property><item>" + items + "</item></widget>";
}

// Records what the layout loader applies through SetProperty.
class Probe : public Control {
public:
    Probe(const char* name, ParentControl* parent) : Control(CONTROL_PANEL, name, parent) {}
    // The base version is not called, so a forwarded property is recorded and has no other effect.
    // What the loader handles itself does not show up in the list.
    void SetProperty(const char* property, const char* value) override {
        seen.push_back(std::string(property) + "=" + value);
    }
    std::vector<std::string> seen;
};

// A free function, because the factory is handed a creator by name. It gives up the new object as
// a raw pointer, and whoever receives it must see to its deletion.
Control* makeProbe(const char* name, ParentControl* parent) {
    return new Probe(name, parent);
}

class LayoutTest : public ::testing::Test {
protected:
    // Runs before each test on the shared factory, so the same name is registered again and again;
    // the fixture relies on a repeat being harmless.
    void SetUp() override { ControlFactory::instance().registerType("TESTProbe", makeProbe); }

    std::unique_ptr<Window> load(const std::string& text, MenuHandler* handler = nullptr) {
        // The name "test.ui" is what the parse and nesting messages quote in DocumentChecks. A
        // refused layout comes back as a null pointer, which makes an empty unique_ptr that tests
        // can compare with nullptr.
        guitest::Resource resource = textResource(text, "test.ui");
        return std::unique_ptr<Window>(manager.loadScheme(*resource, handler, &manager));
    }

    // Set before the manager below is built, with the same size, and restored to the tests' needs
    // by ScreenSize::set where a case wants another screen.
    guitest::ScreenSize screen{1920, 1080};
    guitest::RecordingHandler handler; // outlives the windows that name it
    // Declared last and so destroyed first, while the handler passed to loadMenu() still exists.
    MenuManager manager{&ruvo::DeviceManager::getInstance(), 1920, 1080};
};

TEST_F(LayoutTest, DocumentChecks) {
    struct Case {
        std::string text;
        const char* logged; // null: refused without a message
    };
    // Each row must yield no window. An XML comment under the root counts as an unknown element,
    // quoted by its text with the spaces kept. In the parse error row the widget is still open
    // when the ui end tag comes on the third line, hence the 3; its expected text stops there
    // because the parser's own wording follows. The 40000 nested elements go far past the limit of
    // 256. A wrong root element and an empty ui are refused silently.
    const Case cases[] = {
        {"<ui version=\"0.2\"><widget class=\"RUVOWindow\" name=\"w\"/></ui>",
         "Scheme::loadScheme() Wrong scheme version '0.2'. Only '0.1' supported by this build\n"},
        {"<ui><widget class=\"RUVOWindow\" name=\"w\"/></ui>",
         "Scheme::loadScheme() Wrong scheme version ''. Only '0.1' supported by this build\n"},
        {"<ui version=\"0.1\"><!-- a note --><widget class=\"RUVOWindow\" name=\"w\"/></ui>",
         "Scheme::loadScheme() Unknown element type ' a note '\n"},
        {"<ui version=\"0.1\"><window/></ui>",
         "Scheme::loadScheme() Unknown element type 'window'\n"},
        {"<ui version=\"0.1\">\n<widget class=\"RUVOWindow\" name=\"w\">\n</ui>",
         "Scheme::loadScheme() UI scheme 'test.ui' parsing error(3): "},
        {"<ui version=\"0.1\"><widget class=\"RUVOWindow\" name=\"w\">" +
             testsupport::nestedElements(40000) + "</widget></ui>",
         "parseXmlDocument() File 'test.ui' nests elements more than 256 deep: it is not read\n"},
        {"<layout version=\"0.1\"><widget class=\"RUVOWindow\" name=\"w\"/></layout>", nullptr},
        {"<ui version=\"0.1\"/>", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so that a message from an earlier row can't satisfy this
        // one or spoil the check for silence.
        testsupport::LogCapture log;
        // Keeps a failure readable: the deeply nested document would otherwise be printed whole.
        const std::string shown = c.text.substr(0, 200);
        EXPECT_EQ(load(c.text), nullptr) << shown;
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << shown << "\n" << log.text();
        else
            EXPECT_EQ(log.text(), "") << shown;
    }
    testsupport::LogCapture log;
    ruvo::ResourceData missing("missing.ui");
    EXPECT_EQ(manager.loadScheme(missing, nullptr, &manager), nullptr);
    EXPECT_TRUE(log.contains("Scheme::loadScheme() Can not load UI scheme from file missing.ui. "
                             "Resource reading failed\n"));
}

TEST_F(LayoutTest, RectSpellingsAndMissingNumbers) {
    // In a rect, right and bottom are read as width and height: 10 + 100 gives 110 and 20 + 30
    // gives 50. In padding they are plain edge values, so right stays 3 and the missing bottom
    // becomes 0. The incomplete impact rect is there to show that it does not stop the load.
    auto w = load(layout("<positioning>absolute</positioning>"
                         "<rect><left>10</left><top>20</top><right>100</right>"
                         "<bottom>30</bottom></rect>"
                         "<impactrect><x>0.1</x><width>-0.2</width></impactrect>"
                         "<padding><left>1</left><top>2</top><right>3</right></padding>"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(rectIs(w->GetRect(), 10, 20, 110, 50));
    const ruvo::Rect pad = w->GetPadding();
    EXPECT_TRUE(rectIs(pad, 1, 2, 3, 0));
    auto v = load(layout("<positioning>absolute</positioning>"
                         "<rect><x>5</x><y>6</y><width>7</width><height>8</height></rect>"));
    EXPECT_TRUE(rectIs(v->GetRect(), 5, 6, 12, 14));
    // A lone y sets the top to 0.5; left, width and height count as 0, so the bottom equals the
    // top.
    auto partial = load(layout("<rect><y>0.5</y></rect>"));
    EXPECT_TRUE(rectIs(partial->GetRect(), 0, 0.5f, 0, 0.5f));
}

TEST_F(LayoutTest, WindowsAreWidenedOnFourByThreeAndFiveByFourScreensOnly) {
    // Widening multiplies the width by 1.25 about its centre. The root's 0.8 becomes 1.0, from 0
    // to 1; the inner window's 0.4 becomes 0.5, so 0.2 to 0.6 turns into 0.15 to 0.65.
    const std::string text =
        layout("<rect><x>0.1</x><y>0</y><width>0.8</width><height>1</height></rect>"
               "<impactrect><x>0.1</x><width>0.8</width></impactrect>",
               widget("RUVOWindow", "inner",
                      "<rect><x>0.2</x><y>0</y><width>0.4</width><height>1</height></rect>") +
                   widget("TESTProbe", "child",
                          "<rect><x>0.1</x><y>0</y><width>0.8</width><height>1</height></rect>"));
    struct Case {
        std::int32_t width, height;
        float left, right, innerLeft, innerRight;
    };
    // 800 x 600 is four by three as well, yet its row expects no widening, so the screen's
    // proportions alone do not decide it.
    for (const Case& c :
         {Case{1024, 768, 0.0f, 1.0f, 0.15f, 0.65f}, Case{1280, 1024, 0.0f, 1.0f, 0.15f, 0.65f},
          Case{1920, 1080, 0.1f, 0.9f, 0.2f, 0.6f}, Case{800, 600, 0.1f, 0.9f, 0.2f, 0.6f}}) {
        // Must come before the load, which works out the rects. The manager keeps the 1920 x 1080
        // it was built with, so the widening follows this size and not the manager's.
        guitest::ScreenSize::set(c.width, c.height);
        auto w = load(text);
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->GetRect().left, c.left, 1e-6f) << c.width;
        EXPECT_NEAR(w->GetRect().right, c.right, 1e-6f) << c.width;
        Control* inner = w->GetContainer()->FindChild("inner");
        EXPECT_NEAR(inner->GetRect().left, c.innerLeft, 1e-6f) << c.width;
        EXPECT_NEAR(inner->GetRect().right, c.innerRight, 1e-6f) << c.width;
        // Neither other controls nor impact rects are widened.
        Control* child = w->GetContainer()->FindChild("child");
        EXPECT_NEAR(child->GetRect().left, 0.1f, 1e-6f);
        EXPECT_NEAR(child->GetRect().right, 0.9f, 1e-6f);
    }
}

TEST_F(LayoutTest, UnknownClassSkipsItsSubtreeAndTheRestLoads) {
    testsupport::LogCapture log;
    // The lost widget holds a child of a known class. That child could be created by itself, so
    // its absence shows that the whole subtree is dropped and not moved up to the parent.
    auto w = load(layout("", widget("RUVOMystery", "lost", "", widget("TESTProbe", "under", "")) +
                                 widget("TESTProbe", "kept", "")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(log.contains("Scheme::createControl() Undefined control class 'RUVOMystery'\n"));
    EXPECT_EQ(w->GetContainer()->FindChild("under"), nullptr);
    EXPECT_NE(w->GetContainer()->FindChild("kept"), nullptr);
    // One child in all: no placeholder is left for the unknown widget.
    EXPECT_EQ(w->GetContainer()->GetChildren().size(), 1u);
}

TEST_F(LayoutTest, ItemsJoinTheirWindowWithTheirFinalRect) {
    // The window covers (192, 108) to (576, 324) of the 1920 x 1080 screen; its child lies
    // inside it. Joined before its own rect, the child would widen the bounds to the screen.
    auto w = load(layout("<rect><x>0.1</x><y>0.1</y><width>0.2</width><height>0.2</height></rect>",
                         widget("TESTProbe", "inside",
                                "<rect><x>0.15</x><y>0.15</y><width>0.05</width>"
                                "<height>0.05</height></rect>")));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->GetContainer()->FindChild("inside"), nullptr);
    // The child covers (288, 162) to (384, 216), wholly within the window, so joining it leaves
    // the bounds as they are.
    EXPECT_TRUE(rectIs(w->GetContainer()->GetBounds(), 192, 108, 576, 324));
}

TEST_F(LayoutTest, PropertyValues) {
    testsupport::LogCapture log;
    // Widget a takes mostly valid values, b takes words the loader does not know, and c a second
    // effect. The value "true" is matched by case: "True" and "yes" both read as false.
    auto w = load(layout(
        "<limited>true</limited>",
        widget("TESTProbe", "a",
               "<visible>True</visible><enabled>false</enabled><focusable>yes</focusable>"
               "<effect>fadein</effect><opacity>0.25</opacity><positioning>absolute</positioning>"
               "<orientation>vertical</orientation><caption>Hello</caption><empty></empty>"
               "<sfx>test_click_c</sfx>") +
            widget("TESTProbe", "b",
                   "<visible>true</visible><effect>wobble</effect><opacity>lots</opacity>"
                   "<positioning>pixels</positioning><orientation>diagonal</orientation>") +
            widget("TESTProbe", "c", "<effect>blink</effect>")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsLimited());
    // The casts hold because these widgets are made by makeProbe. A missing child stays null
    // through static_cast and is caught by the assertion below.
    auto* a = static_cast<Probe*>(w->GetContainer()->FindChild("a"));
    auto* b = static_cast<Probe*>(w->GetContainer()->FindChild("b"));
    auto* c = static_cast<Probe*>(w->GetContainer()->FindChild("c"));
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->IsVisible()); // the fade-in shows it again
    EXPECT_EQ(a->GetEffect(), EFFECT_FADE_IN);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(a->IsFocusable());
    EXPECT_EQ(a->GetOpacity(), 0.25f);
    EXPECT_EQ(a->GetPositioningField(), POSITIONING_ABSOLUTE);
    EXPECT_EQ(a->GetOrientation(), 1);
    // The caption is the one property passed on to SetProperty. The others are applied by the
    // loader itself, and the empty one is skipped with a message.
    EXPECT_EQ(a->seen, (std::vector<std::string>{"caption=Hello"}));
    EXPECT_TRUE(log.contains("Skip empty value for property 'empty' of control 'a'\n"));
    EXPECT_TRUE(b->IsVisible());
    // Unknown words fall back instead of failing the load: no effect, percent positioning, and an
    // opacity of 0 for text that is not a number.
    EXPECT_EQ(b->GetEffect(), EFFECT_NONE);
    EXPECT_EQ(b->GetOpacity(), 0.0f);
    EXPECT_EQ(b->GetPositioningField(), POSITIONING_PERCENTS);
    EXPECT_EQ(c->GetEffect(), EFFECT_BLINK);
    EXPECT_TRUE(log.contains("Scheme::loadProperties() Unknown positioning type type 'pixels'\n"));
    EXPECT_TRUE(log.contains("Scheme::loadProperties() Unknown orientation type 'diagonal'\n"));

    // Without an effect to show the window again, "True" leaves it hidden.
    auto hidden = load(layout("<visible>True</visible>"));
    EXPECT_FALSE(hidden->IsVisible());
}

TEST_F(LayoutTest, ClickSoundsComeFromTheSoundsFolder) {
    guitest::CountingSound click;
    guitest::ContentScope scope;
    // Registered under the full path while the layout gives the bare name, so the pointer matches
    // only if the loader puts the sounds folder in front. The sound is declared first and thus
    // outlives both the scope and the window.
    scope.addSound("store/sounds/test_click_d", &click);
    auto w = load(layout("", widget("TESTProbe", "a", "<sfx>test_click_d</sfx>")));
    Control* a = w->GetContainer()->FindChild("a");
    EXPECT_EQ(a->GetClickSound(), &click);
}

TEST_F(LayoutTest, RootsThatAreNotWindowsAreRefused) {
    testsupport::LogCapture log;
    // The third argument swaps the root's class for a known control that is not a window, so the
    // refusal comes from the type and not from a failed lookup.
    EXPECT_EQ(load(layout("<rect><x>1</x></rect>", widget("TESTProbe", "under", ""), "TESTProbe")),
              nullptr);
    EXPECT_TRUE(log.contains("Scheme::loadScheme() Root widget 'main' is not a window\n"));
    guitest::Resource resource =
        textResource(layout("", widget("TESTProbe", "under", ""), "TESTProbe"), "test.ui");
    // Templates follow the same rule as ordinary layouts.
    EXPECT_EQ(manager.loadSchemeTemplate(*resource), nullptr);
}

TEST_F(LayoutTest, RegisteredWindowClassesAreWindows) {
    ControlFactory::instance().registerType("GRVPopup", grv::createPopup);
    auto w = load(
        layout("<visible>true</visible>", widget("GRVPopup", "popup", "<limited>true</limited>",
                                                 widget("TESTProbe", "inside", ""))),
        nullptr);
    ASSERT_NE(w, nullptr);
    // Here dynamic_cast is part of the test: it gives null unless the registered creator really
    // made a Window. The limited flag and the child then show that the popup gets window
    // properties and items like the built-in class.
    auto* popup = dynamic_cast<Window*>(w->GetContainer()->FindChild("popup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsLimited());
    EXPECT_NE(popup->GetContainer()->FindChild("inside"), nullptr);
    // Items hang under the window's container, so that is the parent, not the window itself.
    EXPECT_EQ(popup->GetParent(), w->GetContainer());

    // A registered class can be the root too, and a widget with neither property nor item elements
    // still loads.
    auto root = load("<ui version=\"0.1\"><widget class=\"GRVPopup\" name=\"bubble\"/></ui>");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "bubble");
}

TEST_F(LayoutTest, HandlersGoToEveryWindowAndTheRootOwnsIt) {
    bool destroyed = false;
    // Allocated here but not deleted here: destroying the root window does that. It hides the
    // fixture's handler of the same name, which is a member and must not be given away like this.
    auto* handler = new guitest::RecordingHandler(true);
    handler->destroyed = &destroyed;
    auto w = load(layout("", widget("RUVOWindow", "nested", "")), handler);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetContainer()->GetHandler(), handler);
    auto* nested = static_cast<Window*>(w->GetContainer()->FindChild("nested"));
    EXPECT_EQ(nested->GetContainer()->GetHandler(), handler);
    // The flag can be read only after this. The nested window holds the same pointer, so just one
    // of the two may delete it.
    w.reset();
    EXPECT_TRUE(destroyed);
}

TEST_F(LayoutTest, TemplatesComeDetachedAndRenamed) {
    testsupport::LogCapture log;
    guitest::Resource resource = textResource(layout("<visible>true</visible>"), "test.ui");
    // The caller owns the returned window, which has neither a parent nor a handler yet.
    std::unique_ptr<Window> copy(manager.loadSchemeTemplate(*resource));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetContainer()->GetHandler(), nullptr);
    guitest::Resource bad = textResource("<ui version=\"9\"><x/></ui>", "bad.ui");
    EXPECT_EQ(manager.loadSchemeTemplate(*bad), nullptr);
    EXPECT_TRUE(log.contains("Scheme::loadSchemeTemplate() Wrong scheme version '9'"));

    // Takes a file path, the new name and a handler in one call. The name given here replaces the
    // one in the file, which is "sample".
    std::unique_ptr<Window> named(
        manager.loadTemplateWindow("store/gui/sample.ui", "sample-copy", &handler));
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetName(), "sample-copy");
    EXPECT_EQ(named->GetContainer()->GetHandler(), &handler);
    // The copy is not entered in the manager's list, so the unique_ptr above is its owner.
    EXPECT_TRUE(manager.getEntries().empty());
}

TEST_F(LayoutTest, SampleLayoutLoadsAndReloadsForANewSize) {
    guitest::InFolder folder;
    // The sample must be in the folder before loadMenu() looks for its path; the copy for the
    // smaller screen is written beside it later.
    folder.copyFrom("store/gui/sample.ui");
    testsupport::LogCapture log;
    manager.loadMenu("store/gui/sample.ui", &handler);
    Window* sample = manager.getWindow("sample");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(manager.getEntries().at("sample").file, "store/gui/sample.ui");
    EXPECT_TRUE(sample->IsVisible());
    EXPECT_TRUE(sample->IsLimited());
    Control* inner = sample->GetContainer()->FindChild("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(rectIs(inner->GetRect(), 40, 40, 240, 140));
    // Here without skins, sounds and pictures, but the layout itself reads cleanly.
    EXPECT_FALSE(log.contains("Scheme::")) << log.text();

    // A copy for 1024 x 768 moves the inner window; the registered window keeps its handler.
    const std::string copy = "store/gui/1024x768/sample.ui";
    // The root is called "main" here, not "sample", yet the reload still applies to the registered
    // window. The inner window keeps its name, by which its new rect finds it.
    folder.write(copy, layout("",
                              widget("RUVOWindow", "inner",
                                     "<positioning>absolute</positioning><rect><x>1</x>"
                                     "<y>2</y><width>3</width><height>4</height></rect>"),
                              "RUVOWindow"));
    // Both calls are needed: the widening goes by the screen size, and the arguments of
    // reloadInterfaces() pick the 1024x768 folder. The size must be set first.
    guitest::ScreenSize::set(1024, 768);
    manager.reloadInterfaces(1024, 768);
    // A window's rect is widened on this screen: 3 wide grows by 0.375 on each side.
    EXPECT_TRUE(rectIs(inner->GetRect(), 0.625f, 2, 4.375f, 6)) << log.text();
    // Reloading updates the existing objects in place, so pointers taken before it, such as inner
    // and sample, remain valid.
    EXPECT_EQ(manager.getWindow("sample"), sample);
    EXPECT_EQ(sample->GetContainer()->GetHandler(), &handler);
    EXPECT_TRUE(log.contains("Reload interface: store/gui/sample.ui -> " + copy + "\n"));
    EXPECT_TRUE(log.contains("Update control: inner\n"));
}

} // namespace
