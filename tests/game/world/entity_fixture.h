// Entities on the recording device, with the pooled chunks of every flush kept as they were
// handed in (vertices, material, world matrix), the material colours set on the renderer, and
// the game clock in the test's hands. Models come from the sample store (the tests run in the
// build's bin folder) under a content scope of the fixture's own.
#pragma once

#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ruvo/graphics/renderer_fixture.h"
#include "world/entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace entitytest {

struct KeptChunk {
    std::vector<grv::Entity::DecalVertex> vertices;
    int indexCount = 0;
    ruvo::MaterialStates states;
    ruvo::Texture* texture = nullptr;
    ruvo::Matrix4f world;
};

class ChunkKeepingRenderer : public ruvo::DirectX9SceneManager {
public:
    using DirectX9SceneManager::DirectX9SceneManager;

    // A flush begins by switching culling off, before it uploads anything: every chunk is
    // still as it was handed in.
    void setRenderState(int state, std::uint32_t value) override {
        if (state == ruvo::STATE_CULL_CLOCKWISE && value == 0 && isFlushing()) {
            std::vector<KeptChunk> flush;
            for (std::int32_t i = 0; i < getChunkCount(); ++i)
                flush.push_back(keep(*getChunk(i)));
            flushes.push_back(std::move(flush));
        }
        DirectX9SceneManager::setRenderState(state, value);
    }
    void setMaterialColor(std::uint32_t colour) override {
        colours.push_back(colour);
        DirectX9SceneManager::setMaterialColor(colour);
    }

    // The chunks of every flush that drew any, in order.
    std::vector<KeptChunk> drawn() const {
        std::vector<KeptChunk> out;
        for (const std::vector<KeptChunk>& flush : flushes)
            out.insert(out.end(), flush.begin(), flush.end());
        return out;
    }

    std::vector<std::vector<KeptChunk>> flushes;
    std::vector<std::uint32_t> colours;

private:
    static KeptChunk keep(ruvo::DirectXGeometryChunk& chunk) {
        KeptChunk kept;
        if (chunk.getStride() == int(sizeof(grv::Entity::DecalVertex)) &&
            chunk.getPendingVertices()) {
            kept.vertices.resize(std::size_t(chunk.getVertexCount()));
            std::memcpy(kept.vertices.data(), chunk.getPendingVertices(),
                        kept.vertices.size() * sizeof(grv::Entity::DecalVertex));
        }
        kept.indexCount = chunk.getIndexCount();
        kept.states = chunk.getMaterial();
        kept.texture = chunk.getMaterial().getFixedDiffuse();
        kept.world = chunk.getWorld();
        return kept;
    }
};

class EntityTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (!shaders) {
            session.setup().caps.VertexShaderVersion = d3d9::D3DVS_VERSION(1, 1);
            session.setup().caps.PixelShaderVersion = d3d9::D3DPS_VERSION(1, 4);
        }
        keeper = new ChunkKeepingRenderer(&owner());
        renderer = keeper;
        owner().setRenderer(keeper);
        keeper->createDirect3D();
        ASSERT_TRUE(keeper->onApplicationInit());
        ASSERT_EQ(keeper->hasShaderSupport(), shaders);
        ruvo::ContentManager::getInstance().pushScope("entity tests");
        scoped = true;
        ruvo::Timer& timer = ruvo::Timer::getInstance();
        std::copy(std::begin(timer.channels), std::end(timer.channels), savedChannels);
        keeper->getDevice()->BeginScene();
    }

    void TearDown() override {
        if (keeper)
            keeper->getDevice()->EndScene();
        ruvo::Timer& timer = ruvo::Timer::getInstance();
        std::copy(std::begin(savedChannels), std::end(savedChannels), timer.channels);
        unbindDrawingState();
        if (scoped)
            ruvo::ContentManager::getInstance().popScope();
        keeper = nullptr;
        RendererTest::TearDown();
    }

    static void setGameTime(std::uint32_t ms) {
        ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time = ms;
    }

    // An instance of a sample store model, owned by the caller.
    static std::unique_ptr<ruvo::MOModel> storeModel(const std::string& name) {
        ruvo::MOModel* loaded = ruvo::ContentManager::getInstance().LoadModel(name);
        return std::unique_ptr<ruvo::MOModel>(loaded ? ruvo::MOModel::createInstance(loaded)
                                                     : nullptr);
    }

    ruvo::Texture* texture(const std::string& name) {
        return ruvo::ContentManager::getInstance().LoadTexture2D(name, true);
    }

    bool shaders = true;                    // a derived fixture's constructor may take them away
    ChunkKeepingRenderer* keeper = nullptr; // the device manager's
    bool scoped = false;
    ruvo::TimerChannel savedChannels[ruvo::Timer::CHANNEL_COUNT];
};

} // namespace entitytest
