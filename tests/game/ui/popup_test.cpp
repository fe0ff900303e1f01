// The popup on the recording renderer with the sample store's game skin: its layout properties,
// its skin (found and missing), the decorations' rects at two window sizes, the area its children
// are fractions of, the close button's click, and what it draws.
#include "ui/popup.h"

#include "gui/button.h"
#include "gui/control_factory.h"
#include "gui/font.h"
#include "gui/image.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "ruvo/gui/controls_fixture.h"
#include "support/test_support.h"
#include "ui/game_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace ruvo::GUI;
using grv::Popup;
using guitest::rectIs;

class PopupTest : public guitest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        guitest::ScreenSize::set(1280, 720);
        ControlFactory::instance().registerType("GRVPopup", grv::createPopup);
        grvSkin = ruvo::ContentManager::getInstance().LoadSkin("store/gui/grv.moss");
        ASSERT_NE(grvSkin, nullptr);
        ASSERT_TRUE(grvSkin->isLoaded());
    }

    // The sample popup layout under a manager on the game skin; its root window.
    Window* loadPopups(MenuManager& manager, MenuHandler* handler = nullptr) {
        manager.setGameSkin();
        manager.onApplicationInit();
        manager.loadMenu("store/gui/popup_sample.ui", handler);
        return manager.getWindow("popups");
    }
    static Popup* popupIn(Window* root, const char* name) {
        return root ? dynamic_cast<Popup*>(root->GetContainer()->FindChild(name)) : nullptr;
    }
    ruvo::Texture* atlas(const char* name) { return grvSkin->getAtlases().at(name); }
    // The first and last vertices of chunk i: its top-left and bottom-right corners.
    ruvo::Rect chunkRect(std::int32_t i) {
        const ScreenVertex* v = vertices(i);
        return {v[0].x, v[0].y, v[15].x, v[15].y};
    }

    SkinContainer* grvSkin = nullptr;
};

TEST_F(PopupTest, LayoutsMakePopupsFromTheGameSkinWithoutComplaint) {
    ruvo::LocaleManager::getInstance().Load(); // the sample texts
    ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
    testsupport::LogCapture log;
    MenuManager manager(&owner(), 1280, 720);
    Window* root = loadPopups(manager);
    ASSERT_NE(root, nullptr);
    Popup* bare = popupIn(root, "popup-bare");
    Popup* full = popupIn(root, "popup-full");
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(log.count("class=\"warning\""), 0) << log.text();
    EXPECT_EQ(log.count("class=\"error\""), 0) << log.text();

    // Without properties: header and body, no close button, no caption.
    EXPECT_TRUE(bare->isHeaderShown());
    EXPECT_TRUE(bare->isBodyShown());
    EXPECT_FALSE(bare->isCloseButtonShown());
    EXPECT_FALSE(bare->getCaption().HasText());
    EXPECT_TRUE(bare->IsVisible());
    ASSERT_NE(bare->getCloseButton(), nullptr);
    EXPECT_STREQ(bare->getCloseButton()->GetName(), "popup-bare-close");

    EXPECT_TRUE(full->isCloseButtonShown());
    ASSERT_TRUE(full->getCaption().HasText());
    EXPECT_EQ(std::u16string(full->getCaption().GetText()), u"A popup");
    EXPECT_NE(full->GetContainer()->FindChild("popup-full-ok"), nullptr);
    EXPECT_EQ(full->GetContainer()->FindChild("popup-full-close"), full->getCloseButton());
    // Every part found its element.
    EXPECT_NE(full->getHeader()->GetElement(), nullptr);
    EXPECT_NE(full->getTile()->GetElement(), nullptr);
    EXPECT_NE(full->getFrame()->GetElement(), nullptr);
    EXPECT_NE(full->getCloseButton()->GetElement(), nullptr);
    EXPECT_GT(full->getLeftDecor()->GetTexture()->width, 0u);
    EXPECT_GT(full->getRightDecor()->GetTexture()->width, 0u);
}

TEST_F(PopupTest, FlagsAreOnOnlyForTrueAndTheWindowHandlesItsPropertiesFirst) {
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {{"true", true},  {"True", false},  {"1", false},
                          {"TRUE", false}, {"false", false}, {"true ", false}};
    for (const Case& c : cases)
        for (const char* flag : {"header", "body", "closebutton"}) {
            Popup popup("p", &area);
            popup.setHeaderShown(!c.on);
            popup.setBodyShown(!c.on);
            popup.setCloseButtonShown(!c.on);
            popup.SetProperty(flag, c.value);
            const bool value = flag[0] == 'h'   ? popup.isHeaderShown()
                               : flag[0] == 'b' ? popup.isBodyShown()
                                                : popup.isCloseButtonShown();
            EXPECT_EQ(value, c.on) << flag << "=" << c.value;
        }
    Popup popup("p", &area);
    popup.SetProperty("limited", "true");
    EXPECT_TRUE(popup.IsLimited());
    popup.SetProperty("caption", "$hello again");
    EXPECT_EQ(std::u16string(popup.getCaption().GetText()), u"Hello again");
    popup.SetProperty(nullptr, "true");
    popup.SetProperty("header", nullptr);
    EXPECT_TRUE(popup.isHeaderShown());
}

TEST_F(PopupTest, AMissingSkinStillGivesTheCaptionItsFontAndOutline) {
    Font* shared = grvSkin->GetDefaultFont();
    ASSERT_NE(shared, nullptr);
    const float sharedOutline = shared->outlineWidth;
    Popup popup("p", &area);
    testsupport::LogCapture log;
    popup.SetSkin(grvSkin, "nothing");
    EXPECT_TRUE(log.contains("grv::Popup::SetSkin() Skin 'nothing' not found in container\n"));
    ASSERT_NE(popup.getCaptionFont(), nullptr);
    EXPECT_EQ(popup.getCaptionFont()->GetGlyphs(), shared->GetGlyphs());
    EXPECT_EQ(popup.getCaptionFont()->outlineColour, 0xFF000000u);
    EXPECT_EQ(popup.getCaptionFont()->outlineWidth, 1.0f);
    // The outline is the caption's: the skin's font, which other controls draw with, keeps its own.
    EXPECT_EQ(shared->outlineWidth, sharedOutline);
    EXPECT_EQ(popup.getHeader()->GetElement(), nullptr);
    EXPECT_EQ(popup.getCloseButton()->GetElement(), nullptr);
    // A popup entry of the wrong type is not the popup's either.
    popup.SetSkin(grvSkin, "default");
    EXPECT_TRUE(log.contains("grv::Popup::SetSkin() Skin 'default' not found in container\n"));

    popup.SetSkin(nullptr, "popup");
    EXPECT_EQ(popup.getCaptionFont(), nullptr);
    EXPECT_TRUE(log.contains("grv::Popup::SetSkin() Skin 'popup' not found in container\n"));
}

TEST_F(PopupTest, TheSkinGivesEachPartItsElementAndTheBodyItsInsets) {
    Popup popup("p", &area);
    popup.SetSkin(grvSkin, "popup");
    SkinControl* entry = grvSkin->FindSkin(CONTROL_WINDOW, "popup");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(popup.getHeader()->GetElement(), entry->GetElement("popup-header"));
    EXPECT_EQ(popup.getTile()->GetElement(), entry->GetElement("popup-tile"));
    EXPECT_EQ(popup.getFrame()->GetElement(), entry->GetElement("popup-frame"));
    EXPECT_EQ(popup.getCloseButton()->GetElement(),
              grvSkin->FindSkin(CONTROL_BUTTON, "button-close")->GetElement("button-body"));
    ASSERT_NE(popup.getTile().widget, nullptr);
    EXPECT_EQ(popup.getTile().widget->mode, WIDGET_TILE);
    const std::int32_t* tile = popup.getTile().widget->insets;
    EXPECT_EQ((std::vector<int>{tile[0], tile[1], tile[2], tile[3]}),
              (std::vector<int>{25, 15, 34, 30}));
    const std::int32_t* frame = popup.getFrame().widget->insets;
    EXPECT_EQ((std::vector<int>{frame[0], frame[1], frame[2], frame[3]}),
              (std::vector<int>{0, 0, -8, -16}));
    EXPECT_EQ(popup.getFrame().widget->mode, WIDGET_STRETCH);
    // The window's own skin is left alone.
    EXPECT_EQ(popup.GetElement(), nullptr);
}

// The decorations follow the window size: the ornaments and header are shares of it, the close
// button keeps 86 pixels hanging 47 in from the right edge and 36 above the top.
TEST_F(PopupTest, DecorationsAtTwoWindowSizes) {
    struct Case {
        std::int32_t width, height;
        ruvo::Rect popup;  // fractions: x, y, width, height
        float b;           // half the header's span
        float ornament[2]; // width, height
        float header[2];
    };
    const Case cases[] = {
        {1280, 720, {0.4f, 0.3f, 0.5f, 0.5f}, 316.0f, {246.0f, 72.0f}, {628.0f, 78.0f}},
        {1920, 1080, {0.25f, 0.25f, 0.5f, 0.5f}, 476.0f, {369.0f, 108.0f}, {942.0f, 117.0f}},
    };
    for (const Case& c : cases) {
        guitest::ScreenSize::set(c.width, c.height);
        guitest::AreaParent screen({0.0f, 0.0f, float(c.width), float(c.height)});
        Popup popup("p", &screen);
        popup.SetRect(c.popup.left, c.popup.top, c.popup.left + c.popup.right,
                      c.popup.top + c.popup.bottom);
        const ruvo::Rect r = popup.GetAbsoluteRect();
        const float cx = r.left + 8.0f + (r.right - r.left) / 2.0f;
        const auto near = [](float a, float b) { return std::fabs(a - b) < 0.6f; };
        const struct {
            Control* part;
            float left, top;
            const float* size;
        } parts[] = {{popup.getLeftDecor(), cx - c.b, r.top - 35.0f, c.ornament},
                     {popup.getRightDecor(), cx + c.b - 246.0f, r.top - 35.0f, c.ornament},
                     {popup.getHeader().control, cx - c.b, r.top - 75.0f, c.header}};
        for (const auto& p : parts) {
            const ruvo::Rect a = p.part->GetAbsoluteRect();
            EXPECT_TRUE(near(a.left, p.left) && near(a.top, p.top)) << c.width << ": " << a.left;
            EXPECT_TRUE(near(a.right - a.left, p.size[0])) << c.width << ": " << a.right - a.left;
            EXPECT_TRUE(near(a.bottom - a.top, p.size[1])) << c.width << ": " << a.bottom - a.top;
        }
        const ruvo::Rect close = popup.getCloseButton()->GetAbsoluteRect();
        EXPECT_TRUE(rectIs(close, r.right - 47.0f, r.top - 36.0f, r.right + 39.0f, r.top + 50.0f));
        // The bounds reach over the close button, so a click on it reaches the popup.
        const ruvo::Rect bounds = popup.GetImpactRect();
        EXPECT_LE(bounds.top, close.top);
        EXPECT_GE(bounds.right, close.right);
    }
    EXPECT_EQ(std::trunc(std::trunc(1280 / 2.0f - 8) / 2), 316.0f);
}

TEST_F(PopupTest, ChildrenAreFractionsOfThePopup) {
    MenuManager manager(&owner(), 1280, 720);
    Popup* full = popupIn(loadPopups(manager), "popup-full");
    ASSERT_NE(full, nullptr);
    const ruvo::Rect r = full->GetAbsoluteRect();
    EXPECT_TRUE(rectIs(r, 512, 216, 1152, 576));
    const ruvo::Rect ok = full->GetContainer()->FindChild("popup-full-ok")->GetAbsoluteRect();
    EXPECT_TRUE(rectIs(ok, 832, 396, 832 + 192, 396 + 72));

    auto* note = new Image("note", &full->getBody());
    note->SetRect(0.5f, 0.5f, 0.75f, 0.75f);
    full->addToBody(note);
    EXPECT_EQ(full->findInBody("note"), note);
    EXPECT_EQ(full->findInBody("popup-full-ok"), nullptr);
    EXPECT_EQ(full->findInBody(nullptr), nullptr);
    EXPECT_TRUE(rectIs(note->GetAbsoluteRect(), 832, 396, 992, 486));
}

// The area is the parent's area read as the layout gives it: x times the area's right edge.
TEST_F(PopupTest, TheAreaRuleAsWritten) {
    guitest::AreaParent offset({100.0f, 50.0f, 500.0f, 350.0f});
    Popup popup("p", &offset);
    popup.SetRect(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_TRUE(rectIs(popup.GetAreaRect(), 225, 225, 425, 375));
    EXPECT_TRUE(rectIs(popup.GetContainer()->GetAreaRect(), 225, 225, 425, 375));
    EXPECT_TRUE(rectIs(popup.getBody().GetAreaRect(), 225, 225, 425, 375));
    popup.SetLimited(true); // a limited window's rule is not the popup's
    EXPECT_TRUE(rectIs(popup.GetAreaRect(), 225, 225, 425, 375));

    Popup orphan("orphan", nullptr);
    EXPECT_TRUE(rectIs(orphan.GetAreaRect(), 0, 0, 0, 0));
}

// A layout sets the sides one at a time: while the popup has no width or height the close
// button stays where it was.
TEST_F(PopupTest, TheCloseButtonWaitsForBothSides) {
    guitest::AreaParent screen({0.0f, 0.0f, 1280.0f, 720.0f});
    Popup popup("p", &screen);
    Button* close = popup.getCloseButton();
    popup.SetWidth(0.0f);
    popup.SetHeight(0.0f);
    EXPECT_TRUE(rectIs(close->GetRect(), 0, 0, 0, 0));
    popup.SetWidth(0.5f);
    EXPECT_TRUE(rectIs(close->GetRect(), 0, 0, 0, 0));
    popup.SetHeight(0.5f);
    EXPECT_TRUE(std::isfinite(close->GetX()) && std::isfinite(close->GetHeight()));
    EXPECT_TRUE(rectIs(close->GetAbsoluteRect(), 640 - 47, -36, 640 + 39, 50));
    popup.SetWidth(0.0f);
    EXPECT_TRUE(rectIs(close->GetRect(), 1 - 47.0f / 640, -36.0f / 360,
                       1 - 47.0f / 640 + 86.0f / 640, -36.0f / 360 + 86.0f / 360));
}

TEST_F(PopupTest, ShowSetsTheFlagWithoutASkin) {
    Popup popup("p", &area);
    EXPECT_FALSE(popup.IsVisible());
    popup.Show();
    EXPECT_TRUE(popup.IsVisible());
    popup.Hide();
    EXPECT_FALSE(popup.IsVisible());
    popup.SetVisible(true);
    EXPECT_TRUE(popup.IsVisible());
}

TEST_F(PopupTest, AClickOnTheCloseButtonReachesTheHandler) {
    MenuManager manager(&owner(), 1280, 720);
    auto* handler = new guitest::RecordingHandler(true);
    Window* root = loadPopups(manager, handler);
    Popup* full = popupIn(root, "popup-full");
    ASSERT_NE(full, nullptr);
    manager.switchMenu("popups");
    manager.render();
    // Above the popup's own rect: only the grown bounds let the click in.
    const ruvo::Rect button = full->getCloseButton()->GetAbsoluteRect();
    const auto x = std::int32_t(button.center().x), y = std::int32_t(button.top + 10);
    ASSERT_LT(y, full->GetAbsoluteRect().top);
    manager.onPointerMove(x, y);
    manager.onPointerDown(x, y, ruvo::BUTTON_LEFT);
    manager.onPointerUp(x, y, ruvo::BUTTON_LEFT);
    // The popup's container reports the button's click; the layout's window then the popup's.
    EXPECT_EQ(handler->of({GUI_EVENT_CLICK}),
              (std::vector<guitest::Event>{{"popup-full-close", GUI_EVENT_CLICK, x, y, 0},
                                           {"popup-full", GUI_EVENT_CLICK, x, y, 0}}));

    // The bare popup's close button is never shown: nothing there to click.
    Popup* bare = popupIn(root, "popup-bare");
    manager.render();
    EXPECT_FALSE(bare->getCloseButton()->IsVisible());
}

TEST_F(PopupTest, DrawsItsPartsAndNothingWhenHidden) {
    guitest::AreaParent screen({0.0f, 0.0f, 1280.0f, 720.0f});
    Popup popup("p", &screen);
    popup.SetSkin(grvSkin, "popup");
    popup.SetRect(0.25f, 0.25f, 0.75f, 0.75f); // 320, 180 to 960, 540
    popup.SetProperty("caption", "$hello");
    popup.setCloseButtonShown(true);
    // Draw calls so far, the pool drawn first (images flush it as they draw).
    const auto draws = [&] {
        renderer->flush();
        return session.count("DrawIndexedPrimitive") + session.count("DrawPrimitive");
    };
    const int none = draws();
    popup.Draw();
    EXPECT_EQ(chunks(), 0);
    EXPECT_EQ(draws(), none);

    popup.SetVisible(true);
    popup.Draw();
    // The close button comes last, after the caption's text.
    const std::int32_t close = chunkWith(atlas("gui/grv_atlas"));
    ASSERT_GT(close, 0);
    EXPECT_EQ(close, chunks() - 1);
    const ruvo::Rect button = popup.getCloseButton()->GetAbsoluteRect();
    EXPECT_TRUE(rectIs(chunkRect(close), button.left, button.top, button.right, button.bottom));
    EXPECT_TRUE(rectIs(button, 960 - 47, 180 - 36, 960 + 39, 180 + 50));
    const ruvo::Rect header = popup.getHeader()->GetAbsoluteRect();
    EXPECT_TRUE(rectIs(popup.getCaption().GetCachedRect(), header.left, header.top, header.right,
                       header.bottom));
    const int all = draws() - none;

    // The widgets' rects: the tile and the frame moved by their insets, the header as placed.
    const struct {
        InnerPart& part;
        ruvo::Rect rect;
    } widgets[] = {{popup.getTile(), {320 + 25, 180 + 15, 960 - 9, 540 - 15}},
                   {popup.getFrame(), {320, 180, 960 + 8, 540 + 16}},
                   {popup.getHeader(), header}};
    for (const auto& w : widgets) {
        auto* widget = static_cast<DirectXWidget*>(w.part.widget.get());
        widget->BuildGeometry(nullptr);
        const ScreenVertex* v = widget->GetVertices();
        EXPECT_TRUE(rectIs({v[0].x, v[0].y, v[15].x, v[15].y}, w.rect.left, w.rect.top,
                           w.rect.right, w.rect.bottom));
    }
    // The tile repeats at the size of its 64-pixel picture.
    const ScreenVertex* tile =
        static_cast<DirectXWidget*>(popup.getTile().widget.get())->GetVertices();
    EXPECT_NEAR(tile[15].u - tile[0].u, (960 - 9 - 345) / 64.0f, 1e-3);

    // Each flag takes its parts away: the tile and the frame; the header, the two ornaments and
    // at least one pass of the caption; the close button.
    int before = draws();
    popup.setBodyShown(false);
    popup.Draw();
    EXPECT_EQ(draws() - before, all - 2);
    popup.setBodyShown(true);
    popup.setHeaderShown(false);
    before = draws();
    popup.Draw();
    EXPECT_LE(draws() - before, all - 4);
    popup.setHeaderShown(true);
    popup.setCloseButtonShown(false);
    popup.Draw();
    EXPECT_EQ(chunkWith(atlas("gui/grv_atlas")), -1);
    before = draws();
    popup.Draw();
    EXPECT_EQ(draws() - before, all - 1);
    EXPECT_FALSE(popup.getCloseButton()->IsVisible());
}

TEST_F(PopupTest, CaptionMarginsAreSharesOfTheWindow) {
    guitest::AreaParent screen({0.0f, 0.0f, 1280.0f, 720.0f});
    Popup popup("p", &screen);
    popup.SetSkin(grvSkin, "popup");
    popup.SetRect(0.25f, 0.25f, 0.75f, 0.75f);
    popup.SetProperty("caption", "$hello");
    popup.setCaptionMargins(0.1f, -0.02083f, -0.05f, 0.5f);
    const ruvo::Rect m = popup.getCaptionMargins();
    EXPECT_TRUE(rectIs(m, 128.0f, -0.02083f * 720, -64.0f, 360.0f));
    popup.SetVisible(true);
    popup.Draw();
    const ruvo::Rect h = popup.getHeader()->GetAbsoluteRect();
    EXPECT_TRUE(rectIs(popup.getCaption().GetCachedRect(), h.left + m.left, h.top + m.top,
                       h.right + m.right, h.bottom + m.bottom));
}

} // namespace
