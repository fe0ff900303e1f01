// Model drawing and skinning on the recording device: the processor and the vertex-program
// paths (with a geometry that keeps what it is given), the choice between them, the palette
// that reaches the program, the uploads of a draw, the model's transform and scale, the debug
// skeleton, and two instances of one model drawn in two poses.
#include "graphics/static_geometry.h"
#include "graphics/win32/directx9/hlsl_program.h"
#include "renderer_fixture.h"
#include "resource/data.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "shader_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using ruvo::MOJoint;
using ruvo::MOModel;
using ruvo::MOSkeleton;
using ruvo::Quaternionf;
using ruvo::Vector3f;

const float kHalf = std::sqrt(0.5f);

// Keeps what a mesh gives its geometry, and what it held at each draw.
class KeptGeometry : public ruvo::StaticGeometry {
public:
    bool setVertexDataFormat(const void* v, ruvo::VertexFormat*, int s, int c) override {
        ++vertexUploads;
        bytes.assign(static_cast<const std::uint8_t*>(v),
                     static_cast<const std::uint8_t*>(v) + s * c);
        stride = s;
        return true;
    }
    bool setVertexDataFVF(const void* v, std::uint32_t, int s, int c) override {
        return setVertexDataFormat(v, nullptr, s, c);
    }
    bool setIndiciesData(const void* i, bool, int count) override {
        indices.assign(static_cast<const std::uint16_t*>(i),
                       static_cast<const std::uint16_t*>(i) + count);
        return true;
    }
    void* allocVerticesFormat(ruvo::VertexFormat*, int s, int c) override {
        ++vertexWrites;
        bytes.assign(std::size_t(s * c), 0);
        stride = s;
        return bytes.data();
    }
    void* allocVerticesFVF(std::uint32_t, int s, int c) override {
        return allocVerticesFormat(nullptr, s, c);
    }
    void* lockIndices(bool, int) override { return nullptr; }
    void unlock() override {}
    void draw(int) override {
        drawn.push_back(bytes);
        ruvo::Matrix4f world;
        ruvo::DeviceManager::getInstance().getRenderer()->getMatrix(ruvo::MATRIX_WORLD, world.m);
        worlds.push_back(world);
    }
    void releaseBuffers() override {}

    Vector3f position(int vertex) const {
        Vector3f p;
        std::memcpy(&p, bytes.data() + std::size_t(vertex * stride), 12);
        return p;
    }

    std::vector<std::uint8_t> bytes;
    std::vector<std::uint16_t> indices;
    std::vector<std::vector<std::uint8_t>> drawn;
    std::vector<ruvo::Matrix4f> worlds;
    int stride = 0;
    int vertexUploads = 0;
    int vertexWrites = 0;
};

struct Skin {
    Vector3f rest;
    std::vector<std::pair<int, float>> weights; // bone, bias
};

class SkinningTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        here = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override {
        model.reset();
        std::filesystem::current_path(here);
        RendererTest::TearDown();
    }

    void begin(bool shaders) {
        if (!shaders)
            session.setup().caps.VertexShaderVersion = d3d9::D3DVS_VERSION(1, 1);
        startOrFail();
        ASSERT_EQ(renderer->hasShaderSupport(), shaders);
    }

    // One mesh of the given vertices, its geometry replaced by a keeping one.
    MOModel& build(const std::vector<Skin>& skins, int joints) {
        model = std::make_unique<MOModel>();
        std::vector<ruvo::MOVertex> vertices;
        std::vector<ruvo::MOWeight> weights;
        for (const Skin& s : skins) {
            ruvo::MOVertex v;
            v.position = s.rest;
            v.normal = Vector3f{0, 0, -1};
            v.weightCount = std::int32_t(s.weights.size());
            v.firstWeight = std::int32_t(weights.size());
            for (auto [bone, bias] : s.weights)
                weights.push_back(ruvo::MOWeight{bone, bias, {}});
            vertices.push_back(v);
        }
        auto* entry = new ruvo::WrappedMesh();
        entry->mesh = new ruvo::MOMesh();
        entry->mesh->assign("m", {}, {}, vertices, weights, {{{0, 0, 0}}});
        entry->mesh->buildIndexList();
        entry->mesh->buildRenderVertices();
        delete entry->mesh->geometry;
        geometry = new KeptGeometry();
        entry->mesh->geometry = geometry;
        model->addMesh(entry);
        auto* bind = new MOSkeleton();
        bind->reset(joints);
        for (int j = 0; j < joints; ++j)
            bind->addJoint(MOJoint{-1, Vector3f{}, Quaternionf{}});
        model->setBindSkeleton(bind);
        model->poseSkeleton = bind->copy();
        return *model;
    }
    ruvo::MOMesh& mesh() { return *model->meshes[0]->mesh; }
    // A material of a program whose vertex stage takes "bones" at register 14, 210 registers.
    static void loadSkinMaterial(ruvo::MOMaterial& material) {
        tools::ShaderConstant bones;
        bones.kind = 1;
        bones.name = "bones";
        bones.startRegister = 14;
        bones.registerCount = 210;
        std::filesystem::create_directories("store/shaders");
        testsupport::writeFile("store/shaders/skin.psb", tools::encodeProgramFile({}, "p"));
        testsupport::writeFile("store/shaders/skin.vsb", tools::encodeProgramFile({bones}, "v"));
        const char text[] = "<m><program filename=\"store/shaders/skin.hlsl\"/></m>";
        char* bytes = new char[sizeof text];
        std::memcpy(bytes, text, sizeof text);
        ruvo::ResourceData resource("store/models/materials/skin.mom", bytes, sizeof text - 1, 0);
        EXPECT_TRUE(material.LoadFromResource(resource));
    }
    MOJoint& pose(int joint) { return model->poseSkeleton->joints[std::size_t(joint)]; }

    testsupport::TempFolder folder{"grv-skinning"};
    std::filesystem::path here;
    std::unique_ptr<MOModel> model;
    KeptGeometry* geometry = nullptr; // the mesh's
};

// Half on joint 0 (where it is), half on joint 1 (a quarter turn, then up by 2).
std::vector<Skin> halfAndHalf() {
    return {{{1, 0, 0}, {{0, 0.5f}, {1, 0.5f}}}};
}

TEST_F(SkinningTest, OnTheProcessorAVertexLandsAtTheBlendOfItsJoints) {
    begin(false);
    build(halfAndHalf(), 2);
    pose(1) = MOJoint{-1, {0, 2, 0}, {0, 0, kHalf, kHalf}};
    mesh().skin(model->poseSkeleton);
    ASSERT_EQ(geometry->stride, 32);
    const Vector3f p = geometry->position(0);
    EXPECT_NEAR(p.x, 0.5f, 1e-6f);
    EXPECT_NEAR(p.y, 0.5f, 1e-6f);
    EXPECT_FALSE(mesh().isHardwareSkinned());
    // The rest pose stays in the render vertices.
    EXPECT_EQ(mesh().getRenderPosition(0).x, 1.0f);
}

TEST_F(SkinningTest, WeightsAndBonesOutsideTheirArraysAreSkippedOnBothPaths) {
    const std::vector<Skin> skins = {
        {{1, 0, 0}, {}},                                   // no weights: the origin
        {{1, 0, 0}, {{5, 1.0f}, {1, 0.5f}}},               // bone 5 is not a joint
        {{1, 0, 0}, {{-1, 1.0f}, {0, 0.25f}, {1, 0.25f}}}, // nor is -1
        {{1, 0, 0}, {{2, 1.0f}, {0, 0.5f}}},               // nor the joint count itself
    };
    for (bool shaders : {false, true}) {
        SCOPED_TRACE(shaders);
        if (shaders) {
            model.reset();
            owner().setRenderer(nullptr);
            session.setup().caps.VertexShaderVersion = d3d9::D3DVS_VERSION(2, 0);
        }
        begin(shaders);
        build(skins, 2);
        // The third vertex points past the weights.
        mesh().getVertex(2)->weightCount = 4;
        pose(1).position = Vector3f{0, 2, 0};
        mesh().skin(model->poseSkeleton);
        if (!shaders) {
            EXPECT_EQ(geometry->position(0).x + geometry->position(0).y, 0.0f);
            EXPECT_NEAR(geometry->position(1).y, 1.0f, 1e-6f);
            EXPECT_NEAR(geometry->position(1).x, 0.5f, 1e-6f);
            EXPECT_NEAR(geometry->position(2).x, 0.5f, 1e-6f);
            EXPECT_NEAR(geometry->position(2).y, 0.5f, 1e-6f);
            EXPECT_NEAR(geometry->position(3).x, 0.5f, 1e-6f);
            EXPECT_EQ(geometry->position(3).y, 0.0f);
        } else {
            ASSERT_EQ(geometry->stride, 52);
            auto weight = [&](int vertex, int k) {
                float w;
                std::memcpy(&w, geometry->bytes.data() + vertex * 52 + 16 + k * 4, 4);
                return w;
            };
            auto index = [&](int vertex, int k) { return geometry->bytes[vertex * 52 + 12 + k]; };
            EXPECT_EQ(weight(0, 0), 0.0f);
            EXPECT_EQ(weight(1, 0), 0.0f); // bone 5: weight 0
            EXPECT_EQ(weight(1, 1), 0.5f);
            EXPECT_EQ(index(1, 1), 1);
            EXPECT_EQ(weight(2, 0), 0.0f); // bone -1
            EXPECT_EQ(weight(2, 1), 0.25f);
            EXPECT_EQ(weight(2, 3), 0.0f); // past the weights
            EXPECT_EQ(weight(3, 0), 0.0f); // bone 2 of two joints
            EXPECT_EQ(weight(3, 1), 0.5f);
        }
    }
}

TEST_F(SkinningTest, ThirtyJointsUseThePaletteAndThirtyOneTheProcessor) {
    begin(true);
    std::vector<std::pair<int, float>> five = {
        {1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {4, 0.3f}, {29, 0.1f}};
    build({{{1, 2, 3}, five}}, 30);
    for (int j = 0; j < 30; ++j)
        pose(j) = MOJoint{-1, {float(j), 0, 0}, {0, 0, 0, 1}};
    EXPECT_TRUE(mesh().chooseVertexFormat(30));
    EXPECT_FALSE(mesh().chooseVertexFormat(30));
    mesh().skin(model->poseSkeleton);
    EXPECT_TRUE(mesh().isHardwareSkinned());
    ASSERT_EQ(geometry->stride, 52);
    ASSERT_EQ(geometry->bytes.size(), 52u);
    const std::uint8_t* v = geometry->bytes.data();
    float rest[3], weights[4];
    std::memcpy(rest, v, 12);
    std::memcpy(weights, v + 16, 16);
    EXPECT_EQ(rest[2], 3.0f); // the rest position, posed by the program
    EXPECT_EQ(v[12] + v[13] + v[14] + v[15], 1 + 2 + 3 + 4);
    EXPECT_EQ(weights[0], 0.1f);
    EXPECT_EQ(weights[3], 0.3f); // the fifth weight is left out
    EXPECT_EQ(mesh().bonePalette[29 * 7 + 4], 29.0f);
    EXPECT_EQ(mesh().bonePalette[29 * 7 + 3], 1.0f);
    // Skinned again with nothing changed and nothing dirty: only the palette is new.
    mesh().dirty = 0;
    const int writes = geometry->vertexWrites;
    pose(3).position.x = 33;
    mesh().skin(model->poseSkeleton);
    EXPECT_EQ(geometry->vertexWrites, writes);
    EXPECT_EQ(mesh().bonePalette[3 * 7 + 4], 33.0f);

    build({{{1, 2, 3}, five}}, 31);
    mesh().skin(model->poseSkeleton);
    EXPECT_FALSE(mesh().isHardwareSkinned());
    EXPECT_EQ(geometry->stride, 32);
}

TEST_F(SkinningTest, TheSkinnedProgramGetsThePaletteAsBones) {
    begin(true);
    build(halfAndHalf(), 2);
    ruvo::MOMaterial material;
    loadSkinMaterial(material);
    ASSERT_NE(material.getProgram(), nullptr);
    pose(1) = MOJoint{-1, {0, 2, 0}, {0, 0, kHalf, kHalf}};
    mesh().skin(model->poseSkeleton);
    mesh().render(&material);
    const float* vc = &state().vertexConstantsF[0][0];
    EXPECT_EQ(vc[(14 + 7 + 2) * 4], kHalf);  // joint 1's orientation z
    EXPECT_EQ(vc[(14 + 7 + 5) * 4], 2.0f);   // and its position y
    EXPECT_EQ(geometry->vertexUploads, 0);   // the skinned vertices stay
    EXPECT_EQ(geometry->indices.size(), 3u); // the indices go up once
    EXPECT_EQ(mesh().dirty, 0);
    EXPECT_EQ(state().vertexShader, nullptr); // unbound after the draw

    // Without a program the mesh draws all the same, without "bones".
    session.clearCalls();
    ruvo::MOMaterial plain;
    mesh().render(&plain);
    EXPECT_EQ(session.count("SetVertexShaderConstantF"), 0);
    EXPECT_EQ(geometry->drawn.size(), 2u);
}

// A draw sends the registers of the palette entries up to the highest joint its vertices name
// (7 per joint), not all 210: the later registers are read by none of its vertices.
TEST_F(SkinningTest, ASkinnedDrawUploadsOnlyTheJointsItsVerticesName) {
    begin(true);
    ruvo::MOMaterial material;
    loadSkinMaterial(material);
    ASSERT_NE(material.getProgram(), nullptr);

    struct Case {
        int joints;
        std::vector<std::pair<int, float>> weights;
        const char* sent;
    };
    const Case cases[] = {
        {5, {{0, 0.5f}, {2, 0.5f}}, "14, data, 21"},
        {5, {{4, 1.0f}}, "14, data, 35"},
        {5, {{1, 0.5f}, {7, 0.5f}}, "14, data, 14"}, // joint 7 is not in the skeleton
        {6, {{0, 0.2f}, {1, 0.2f}, {2, 0.2f}, {5, 0.4f}}, "14, data, 42"},
        {30, {{29, 0.5f}, {1, 0.5f}}, "14, data, 210"},
        {3, {}, "14, data, 7"}, // no weights: joint 0's registers still go
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        build({{{1, 2, 3}, c.weights}}, c.joints);
        for (int j = 0; j < c.joints; ++j)
            pose(j) = MOJoint{-1, {float(j + 1), 0, 0}, {0, 0, 0, 1}};
        mesh().skin(model->poseSkeleton);
        session.clearCalls();
        mesh().render(&material);
        std::vector<std::string> sent;
        for (const d3d9::recording::Call& call : session.calls())
            if (call.name == "SetVertexShaderConstantF")
                sent.push_back(call.arguments);
        EXPECT_EQ(sent, std::vector<std::string>{c.sent});
    }
    // The registers sent hold the palette: joint 29's position x in the last case.
    EXPECT_EQ(state().vertexConstantsF[14 + 29 * 7 + 4][0], 30.0f);
}

TEST_F(SkinningTest, ADrawUploadsThePlainRestPoseOnlyWhenNothingSkinnedIt) {
    begin(false);
    build(halfAndHalf(), 2);
    ruvo::MOMaterial material;
    mesh().render(&material);
    EXPECT_EQ(geometry->vertexUploads, 1);
    EXPECT_EQ(geometry->position(0).x, 1.0f);
    // The processor's pose survives the next draw of a dirty mesh.
    mesh().setDirty();
    pose(0).position = Vector3f{10, 0, 0};
    mesh().skin(model->poseSkeleton);
    mesh().render(&material);
    EXPECT_EQ(geometry->vertexUploads, 1);
    EXPECT_NEAR(geometry->position(0).x, 0.5f * 11.0f + 0.5f * 1.0f, 1e-5f);
    // Hidden: not drawn.
    mesh().visible = 0;
    mesh().render(&material);
    EXPECT_EQ(geometry->drawn.size(), 2u);
}

TEST_F(SkinningTest, TheScaleComesBeforeTheTransform) {
    begin(false);
    build(halfAndHalf(), 2);
    ruvo::MOMaterial material;
    model->meshes[0]->material = &material;
    model->transform.m[3] = 0.5f;
    model->transform.m[12] = 7;
    model->scale = Vector3f{2, 1, 1};
    model->render();
    ASSERT_EQ(geometry->worlds.size(), 1u);
    const ruvo::Matrix4f& world = geometry->worlds[0];
    EXPECT_EQ(world.m[0], 2.0f);
    EXPECT_EQ(world.m[3], 1.0f);
    EXPECT_EQ(world.m[5], 1.0f);
    EXPECT_EQ(world.m[12], 7.0f);
    EXPECT_EQ(renderer->getMatrixStackDepth(), 0u); // pushed and popped
    // An entry without a material is not drawn.
    model->meshes[0]->material = nullptr;
    model->render();
    EXPECT_EQ(geometry->worlds.size(), 1u);
}

TEST_F(SkinningTest, TheDebugSkeletonDrawsALinePerChildJoint) {
    begin(false);
    build(halfAndHalf(), 3);
    model->poseSkeleton->joints = {{-1, {0, 0, 0}, {}}, {0, {0, 1, 0}, {}}, {1, {0, 2, 0}, {}}};
    model->showSkeleton = 1;
    session.clearCalls();
    // The lines' buffer stays bound (its unbinding refused) so its points can be read back.
    session.queueResults("SetStreamSource", {d3d9::D3D_OK, d3d9::D3DERR_INVALIDCALL});
    model->render(); // no material: only the skeleton draws
    // Six points, two lines of them used: three line primitives.
    EXPECT_EQ(session.count("DrawPrimitive"), 1);
    bool lines = false;
    for (const auto& call : session.calls())
        if (call.name == "DrawPrimitive")
            lines = call.arguments == "2, 0, 3";
    EXPECT_TRUE(lines);
    // Parent, then child, each position four times over; the unused pair stays at the origin.
    const d3d9::StreamSource& stream = state().stream;
    ASSERT_NE(stream.buffer, nullptr);
    ASSERT_EQ(stream.stride, 12u);
    ASSERT_GE(stream.buffer->length(), stream.offset + 6 * 12);
    float points[18];
    std::memcpy(points, stream.buffer->data() + stream.offset, sizeof points);
    const float expected[18] = {0, 0, 0, 0, 4, 0, 0, 4, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(points[i], expected[i]) << "coordinate " << i;
    renderer->getDevice()->SetStreamSource(0, nullptr, 0, 0);
    // A parent that is not one of the skeleton's joints draws no line, and nothing breaks.
    model->poseSkeleton->joints[2].parent = 40;
    model->poseSkeleton->joints[1].parent = -7;
    model->render();
}

TEST_F(SkinningTest, TwoInstancesOfOneModelDrawInTheirOwnPoses) {
    begin(false);
    build(halfAndHalf(), 2);
    ruvo::MOMaterial material;
    model->meshes[0]->material = &material;
    ruvo::MOSkeletalAnimation walk;
    walk.animationName = "walk";
    walk.frameCount = 2;
    walk.frameRate = 10;
    walk.frameTime = 0.1f;
    walk.totalTime = 0.2f;
    for (float x : {0.0f, 4.0f}) {
        auto* frame = new MOSkeleton();
        frame->reset(2);
        frame->addJoint({-1, {x, 0, 0}, {}});
        frame->addJoint({-1, {x, 0, 0}, {}});
        walk.frames.push_back(frame);
    }
    ASSERT_TRUE(model->AddAnimation(&walk));
    std::unique_ptr<MOModel> a(MOModel::createInstance(model.get()));
    std::unique_ptr<MOModel> b(MOModel::createInstance(model.get()));
    a->playAnimation("walk");
    b->playAnimation("walk");
    b->looping = 1;
    b->update(0.05); // half way: x 2
    a->update(0.0);
    a->render();
    b->update(0.0);
    b->render();
    ASSERT_EQ(geometry->drawn.size(), 2u);
    auto x = [&](int draw) {
        float value;
        std::memcpy(&value, geometry->drawn[std::size_t(draw)].data(), 4);
        return value;
    };
    EXPECT_NEAR(x(0), 1.0f, 1e-5f);
    EXPECT_NEAR(x(1), 3.0f, 1e-5f);
}

TEST_F(SkinningTest, AMeshWithoutGeometryIsNeitherSkinnedNorDrawn) {
    begin(false);
    build(halfAndHalf(), 2);
    delete mesh().geometry;
    mesh().geometry = nullptr;
    ruvo::MOMaterial material;
    mesh().skin(model->poseSkeleton);
    mesh().render(&material);
    mesh().renderDebug();
    EXPECT_EQ(mesh().dirty, 1);
}

} // namespace
