// The hint bubble tests' fixture: the screen driver's recording renderer with an empty window
// of its own ("store/gui/hint_sample.ui", the sample texts in English), in which bubbles are made
// as the game's screens make them; a bubble that records what it draws; fixtures at the two
// narrow screen sizes and at a 4 : 3 size that is not one of them.
#pragma once

#include "ui/hint.h"

#include "game/support/screen_driver.h"
#include "graphics/texture.h"
#include "gui/image.h"
#include "gui/skin.h"
#include "resource/locale_manager.h"
#include "resource/resource_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hinttest {

using grv::Hint;
using grv::HintPart;
using P = HintPart;

constexpr HintPart kAllParts[] = {
    P::Caption, P::Label2,      P::Label3,    P::IconBack1, P::IconBack2, P::IconBack3,
    P::Icon1,   P::Icon2,       P::Icon3,     P::Arrow1,    P::Arrow2,    P::Timer1,
    P::Timer2,  P::Round1,      P::Round2,    P::Clock,     P::Cup,       P::LineH,
    P::LineV,   P::StorageCell, P::BackPanel, P::SmallWood, P::Body,
};

inline std::string nameOf(HintPart p) {
    static const char* const names[] = {
        "Caption", "Label2", "Label3", "IconBack1",   "IconBack2", "IconBack3", "Icon1",  "Icon2",
        "Icon3",   "Arrow1", "Arrow2", "Timer1",      "Timer2",    "Round1",    "Round2", "Clock",
        "Cup",     "LineH",  "LineV",  "StorageCell", "BackPanel", "SmallWood", "Body",
    };
    return names[int(p)];
}

// Where a part lies in fractions of the bubble, as stored.
inline ::testing::AssertionResult placed(ruvo::GUI::Control* c, float left, float top, float width,
                                         float height) {
    return guitest::rectIs({c->GetX(), c->GetY(), c->GetWidth(), c->GetHeight()}, left, top, width,
                           height);
}

inline ruvo::Texture* texture(const char* path) {
    return ruvo::ContentManager::getInstance().LoadTexture2D(path, false);
}

inline ruvo::Rect grown(const ruvo::Rect& r, const ruvo::Rect& m) {
    return {r.left - m.left, r.top - m.top, r.right + m.right, r.bottom + m.bottom};
}

// A bubble that keeps what it drew, in order: each part with its rect (fractions, as stored)
// and, for the storage cells, the atlas region shown.
class RecordingHint : public Hint {
public:
    using Hint::Hint;

    struct Drawn {
        HintPart part;
        ruvo::Rect rect; // x, y, width, height
        ruvo::Rect region;
    };
    std::vector<Drawn> drawn;

    std::vector<HintPart> parts() const {
        std::vector<HintPart> out;
        for (const Drawn& d : drawn)
            out.push_back(d.part);
        return out;
    }
    std::vector<Drawn> of(HintPart which) const {
        std::vector<Drawn> out;
        for (const Drawn& d : drawn)
            if (d.part == which)
                out.push_back(d);
        return out;
    }

protected:
    void drawPart(ruvo::GUI::Control& control) override {
        Drawn d{
            P::Body, {control.GetX(), control.GetY(), control.GetWidth(), control.GetHeight()}, {}};
        for (HintPart p : kAllParts)
            if (part(p) == &control)
                d.part = p;
        if (auto* image = dynamic_cast<ruvo::GUI::Image*>(&control);
            image && image->GetImageRegion())
            d.region = *image->GetImageRegion();
        drawn.push_back(d);
        Hint::drawPart(control);
    }
};

class HintTest : public scenetest::ScreenDriver {
protected:
    void SetUp() override {
        scenetest::ScreenDriver::SetUp();
        if (HasFatalFailure())
            return;
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
        root = openMenu("store/gui/hint_sample.ui", "hints", screen);
        ASSERT_NE(root, nullptr);
    }

    // As the screens make them: in the window's container, hidden, added to it.
    template <class Bubble = Hint> Bubble& makeHint() {
        auto* hint = new Bubble(root->GetContainer());
        root->GetContainer()->AddChild(hint);
        return *hint;
    }
    ruvo::GUI::SkinElement* labelSkin(const char* name) {
        return ruvo::GUI::findSkinElement(menus().getSkin(), ruvo::GUI::CONTROL_LABEL, name,
                                          "label-body", "");
    }
    // Device draw calls so far.
    int draws() { return callCount("DrawIndexedPrimitive") + callCount("DrawPrimitive"); }

    scenetest::RecordingScreen screen;
    ruvo::GUI::Window* root = nullptr;
};

template <int W, int H> class HintAt : public HintTest {
protected:
    HintAt() {
        width = W;
        height = H;
    }
};
using HintAt1024x768 = HintAt<1024, 768>;
using HintAt1280x1024 = HintAt<1280, 1024>;
using HintAt1280x960 = HintAt<1280, 960>;

} // namespace hinttest
