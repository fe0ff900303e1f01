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

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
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
    // The screen rect of what the device's last indexed draw covered, read back from the buffers
    // it drew from (the pool's copy once a flush has emptied the pool); (0, 0, 0, 0) for none.
    ruvo::Rect lastIndexedDrawBounds() {
        std::string arguments;
        for (const d3d9::recording::Call& call : session.calls())
            if (call.name == "DrawIndexedPrimitive")
                arguments = call.arguments;
        const d3d9::DeviceState& bound = state();
        if (arguments.empty() || !bound.stream.buffer || !bound.indices)
            return {};
        std::istringstream in(arguments);
        long values[6] = {};
        for (long& value : values) {
            in >> value;
            in.ignore(1); // the comma
        }
        const long base = values[1], start = values[4], count = values[5] * 3;
        const std::uint8_t* vertexBytes = bound.stream.buffer->data() + bound.stream.offset;
        const std::uint8_t* indexBytes = bound.indices->data();
        ruvo::Rect out{1e9f, 1e9f, -1e9f, -1e9f};
        for (long i = start; i < start + count; ++i) {
            std::uint16_t index;
            std::memcpy(&index, indexBytes + i * 2, 2);
            ruvo::GUI::ScreenVertex v;
            std::memcpy(&v, vertexBytes + (base + index) * bound.stream.stride, sizeof v);
            out = {std::min(out.left, v.x), std::min(out.top, v.y), std::max(out.right, v.x),
                   std::max(out.bottom, v.y)};
        }
        return out;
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
