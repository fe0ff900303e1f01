// The standard controls' tests: the recording renderer with the sample store's default skin and
// font loaded through the content manager under a scope of the test's own, an 800 x 600 window,
// and access to the chunks drawn.
#pragma once

#include "graphics/texture.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "gui/font.h"
#include "gui/gui_material.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "gui/window.h"
#include "gui_fixture.h"
#include "ruvo/graphics/renderer_fixture.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace guitest {

class ControlsTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        startOrFail();
        useTestLanguages();
        ScreenSize::set(800, 600);
        ruvo::GUI::registerSkinContent();
        ruvo::GUI::registerFontContent();
        ruvo::ContentManager::getInstance().pushScope("controls-test");
        skin = ruvo::ContentManager::getInstance().LoadSkin("store/gui/default.moss");
        ASSERT_NE(skin, nullptr);
    }
    // What the scope holds goes before the device it was made on, unbound first.
    void TearDown() override {
        renderer->getDevice()->SetTexture(0, nullptr);
        textures.clear();
        ruvo::ContentManager::getInstance().popScope();
        ruvo::ContentManager::getInstance().releaseSkins();
        RendererTest::TearDown();
    }

    std::int32_t chunks() { return renderer->getChunkCount(); }
    ruvo::DirectXGeometryChunk* chunk(std::int32_t i) { return renderer->getChunk(i); }
    const ruvo::GUI::ScreenVertex* vertices(std::int32_t i) {
        return static_cast<const ruvo::GUI::ScreenVertex*>(chunk(i)->getPendingVertices());
    }
    // The first chunk from index from on whose diffuse texture is texture; -1 for none.
    std::int32_t chunkWith(const ruvo::Texture* texture, std::int32_t from = 0) {
        for (std::int32_t i = from; i < chunks(); ++i)
            if (chunk(i)->getMaterial().getTexture("diffuse") == texture)
                return i;
        return -1;
    }
    // A renderer texture of that picture size and padding, with nothing in it.
    ruvo::Texture* texture(std::uint32_t width, std::uint32_t height, std::uint32_t addedWidth = 0,
                           std::uint32_t addedHeight = 0) {
        textures.emplace_back(renderer->createTexture());
        ruvo::Texture* t = textures.back().get();
        t->width = width;
        t->height = height;
        t->addedWidth = addedWidth;
        t->addedHeight = addedHeight;
        return t;
    }
    ruvo::GUI::Font* defaultFont() { return skin->GetDefaultFont(); }
    // The sample layout's window, loaded by manager after its skin.
    ruvo::GUI::Window* loadSample(ruvo::GUI::MenuManager& manager) {
        manager.onApplicationInit();
        manager.loadMenu("store/gui/sample.ui", nullptr);
        return manager.getWindow("sample");
    }

    ruvo::GUI::SkinContainer* skin = nullptr;
    AreaParent area{{0.0f, 0.0f, 800.0f, 600.0f}};
    std::vector<std::unique_ptr<ruvo::Texture>> textures;
};

} // namespace guitest
