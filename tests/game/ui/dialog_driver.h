// The dialog driver: the sample screen fixture (sample_screen_fixture.h) running a character
// dialog, or a menu built on it, as its owner does: the dialog loaded on the sample store's
// layouts and texts, rendered in every frame's draw, its pointer input through its own menu
// manager, and the plain (untextured) quads of each frame kept for the tests. Frames of 1/30 s
// come from framesOf30; control(name) finds a control in any of the dialog's windows, shown or
// not.
#pragma once

#include "sample_screen_fixture.h"

#include "graphics/renderer.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "gui/gui_material.h"
#include "gui/image.h"
#include "gui/label.h"
#include "ui/cutscene_menu.h"
#include "ui/game_controls.h"
#include "ui/popup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

// An untextured quad of the frame's pool: its corners and colour.
struct Quad {
    ruvo::Rect rect;
    std::uint32_t colour = 0;
    bool blend = false;
    std::int32_t chunk = 0; // its index among the frame's chunks
};

// The harness's frames run the dialog as its owner does (render each frame) and keep the plain
// quads drawn.
template <class Dialog> class DialogDriver : public screentest::SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        dialog = makeDialog();
        dialog->load();
        useScreen(dialog.get(), &dialog->getMenuManager(), Route::Screen, false);
        drawExtra = [this] {
            renderer->setClearColor(kClearColour);
            renderer->clear();
            dialog->render();
            keepQuads();
            renderer->flush();
        };
    }
    void TearDown() override {
        drawExtra = nullptr;
        dialog.reset();
        SampleScreenTest::TearDown();
    }
    virtual std::unique_ptr<Dialog> makeDialog() { return std::make_unique<Dialog>(nullptr); }

    // A frame of ms milliseconds of application time.
    void frameOf(win::DWORD ms) {
        advanceTick(ms - kFrameMs);
        frame();
    }
    // Frames of 1/30 s each (33 or 34 ms, so that k of them take k / 30 s to the millisecond).
    void framesOf30(int count) {
        for (int i = 0; i < count; ++i) {
            ++thirtieths;
            frameOf(win::DWORD(std::lround(thirtieths * 100.0 / 3.0) -
                               std::lround((thirtieths - 1) * 100.0 / 3.0)));
        }
    }
    // Frames until the dialog stands idle with its window shown.
    void untilOpened() {
        ASSERT_GE(runUntil(
                      [&] {
                          return dialog->getState() == grv::DIALOG_IDLE &&
                                 dialog->isWindowShown() && !dialog->isAnimating();
                      },
                      200),
                  0);
    }
    void openTutorial() {
        dialog->showDialog(true);
        untilOpened();
    }

    // A control of the dialog's windows, shown or not.
    ruvo::GUI::Control* control(const char* name) {
        for (const auto& [window, entry] : dialog->getMenuManager().getEntries())
            if (ruvo::GUI::Control* found = find(entry.window, name))
                return found;
        return nullptr;
    }
    ruvo::GUI::Label* label(const char* name) {
        return dynamic_cast<ruvo::GUI::Label*>(control(name));
    }
    std::u16string textOf(const char* name) {
        ruvo::GUI::Label* l = label(name);
        return l && l->GetText() ? l->GetText() : u"";
    }
    grv::Popup* popup() { return dynamic_cast<grv::Popup*>(control("cutscene-windows")); }
    ruvo::GUI::Image* portrait() {
        return dynamic_cast<ruvo::GUI::Image*>(control("cutscene-icon"));
    }

    std::unique_ptr<Dialog> dialog;
    std::vector<Quad> quads; // of the last frame
    int thirtieths = 0;

    void keepQuads() {
        quads.clear();
        for (std::int32_t i = 0; i < renderer->getChunkCount(); ++i) {
            ruvo::DirectXGeometryChunk* chunk = renderer->getChunk(i);
            if (chunk->getMaterial().texturing != 0 || chunk->getVertexCount() != 4)
                continue;
            const auto* v =
                static_cast<const ruvo::GUI::ScreenVertex*>(chunk->getPendingVertices());
            quads.push_back({{v[1].x, v[1].y, v[3].x, v[3].y},
                             chunk->getMaterial().colour,
                             chunk->getMaterial().blend != 0,
                             i});
        }
        chunkCount = renderer->getChunkCount();
    }

    std::int32_t chunkCount = 0; // of the last frame
};

} // namespace dialogtest
