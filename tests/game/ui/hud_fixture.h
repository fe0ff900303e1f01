// The HUD controls' tests on the recording renderer: a 1280 x 720 window, the sample store's
// game skin loaded through the content manager under a scope of the test's own, and the chunks
// of the frame pool (what was drawn since the last flush).
#pragma once

#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "gui/font.h"
#include "gui/gui_material.h"
#include "gui/skin.h"
#include "resource/resource_manager.h"
#include "ruvo/graphics/renderer_fixture.h"
#include "ruvo/gui/gui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace hudtest {

// The rect a pooled chunk's vertices span, in window pixels.
inline ruvo::Rect chunkExtent(ruvo::DirectXGeometryChunk& chunk) {
    auto* v = static_cast<const ruvo::GUI::ScreenVertex*>(chunk.getPendingVertices());
    ruvo::Rect e{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int k = 1; k < chunk.getVertexCount(); ++k) {
        e.left = std::min(e.left, v[k].x);
        e.top = std::min(e.top, v[k].y);
        e.right = std::max(e.right, v[k].x);
        e.bottom = std::max(e.bottom, v[k].y);
    }
    return e;
}

class HudTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        startOrFail();
        owner().setWidth(1280);
        owner().setHeight(720);
        ruvo::GUI::registerSkinContent();
        ruvo::GUI::registerFontContent();
        ruvo::ContentManager::getInstance().pushScope("hud-test");
        skin = ruvo::ContentManager::getInstance().LoadSkin("store/gui/grv.moss");
        ASSERT_NE(skin, nullptr);
        ASSERT_TRUE(skin->isLoaded());
    }
    // What the scope holds goes before the device it was made on, unbound first.
    void TearDown() override {
        unbindDrawingState();
        ruvo::ContentManager::getInstance().popScope();
        ruvo::ContentManager::getInstance().releaseSkins();
        RendererTest::TearDown();
    }

    std::int32_t chunks() { return renderer->getChunkCount(); }
    ruvo::DirectXGeometryChunk* chunk(std::int32_t i) { return renderer->getChunk(i); }
    ruvo::Rect extent(std::int32_t i) { return chunkExtent(*chunk(i)); }
    // The chunks since the last flush whose material colour is one of these, in drawing order.
    std::vector<std::int32_t> chunksColoured(std::initializer_list<std::uint32_t> colours) {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < chunks(); ++i)
            if (std::find(colours.begin(), colours.end(), chunk(i)->getMaterial().colour) !=
                colours.end())
                out.push_back(i);
        return out;
    }

    ruvo::GUI::SkinContainer* skin = nullptr;
    guitest::AreaParent screen{{0.0f, 0.0f, 1280.0f, 720.0f}};
};

} // namespace hudtest
