// The entity base on the recording device: the shadow and aura decals as pooled chunks, hover
// and highlight, the debug pick cylinder's colour, the default pick sphere, the related
// objects told at deletion, the colour blend and the transport kind.
#include "entity_fixture.h"

#include "core/matrix.h"
#include "resource/mo_material.h"
#include "support/test_support.h"
#include "world/transport.h"

#include <cmath>
#include <functional>

namespace {

using entitytest::EntityTest;
using entitytest::KeptChunk;

// A kind that only draws its model, as the kinds' updates do.
class PlainEntity : public grv::Entity {
public:
    explicit PlainEntity(std::int32_t type) : Entity(type) {}
    // The highlight is written to the material before the model is drawn, so the same frame shows
    // it. In the other order it would lag one frame behind.
    void update(bool) override {
        applyHighlight();
        if (model)
            model->render();
    }
};

// The model has no meshes. The decals need nothing of it but its transform, which takes the
// heading in radians and the ground position.
std::unique_ptr<PlainEntity> entityAt(std::int32_t type, float x, float y, float heading) {
    auto entity = std::make_unique<PlainEntity>(type);
    entity->model = std::make_unique<ruvo::MOModel>();
    ruvo::Matrix4f& m = entity->model->transform;
    setYaw(m, heading);
    m.setTranslation({x, y, 0.0f});
    return entity;
}

// The corners a decal quad of half side h at height z must have, in their fixed order.
void expectQuad(const KeptChunk& chunk, float h, float z) {
    // Stops before the loop indexes four vertices. The renderer keeps vertices only when the
    // stride is that of DecalVertex, so a chunk in another format arrives here with none and fails
    // too.
    ASSERT_EQ(chunk.vertices.size(), 4u);
    // The corners go round the square from the low x, low y one, with u following x and v
    // following y. For a half side of 20 at height 5 the third corner is (20, 20, 5) with texture
    // coordinates (1, 1).
    const grv::Entity::DecalVertex expected[4] = {{-h, -h, z, 0.0f, 0.0f},
                                                  {-h, h, z, 0.0f, 1.0f},
                                                  {h, h, z, 1.0f, 1.0f},
                                                  {h, -h, z, 1.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        const grv::Entity::DecalVertex& v = chunk.vertices[std::size_t(i)];
        EXPECT_FLOAT_EQ(v.x, expected[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(v.y, expected[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(v.z, expected[i].z) << "vertex " << i;
        EXPECT_EQ(v.u, expected[i].u) << "vertex " << i;
        EXPECT_EQ(v.v, expected[i].v) << "vertex " << i;
    }
    // Two triangles of three indices share the four corners.
    EXPECT_EQ(chunk.indexCount, 6);
}

// Shadow and aura use the same states and differ in texture and depth bias, which are passed in.
// The colour is left to the callers, since it comes from the entity.
void expectDecalMaterial(const KeptChunk& chunk, ruvo::Texture* texture, float depthBias) {
    EXPECT_EQ(chunk.states.blend, 1);
    EXPECT_EQ(chunk.states.texturing, 1);
    EXPECT_EQ(chunk.states.depthTest, 0);
    EXPECT_EQ(chunk.states.depthWrite, 0);
    EXPECT_EQ(chunk.states.lighting, 0);
    EXPECT_FLOAT_EQ(chunk.states.slopeScale, 1.0f);
    EXPECT_FLOAT_EQ(chunk.states.depthBias, depthBias);
    EXPECT_EQ(chunk.texture, texture);
}

TEST_F(EntityTest, ShadowHalfSideFollowsScaleAndTypeAndSitsInTheModelsFrame) {
    ruvo::Texture* shadow = texture("store/textures/shadow.");
    ASSERT_NE(shadow, nullptr);
    struct Case {
        std::int32_t type;
        float scale;
        float half;
    };
    // With a size of 40 the building gets 1.0 x 40 / 2 = 20 and the item 0.5 x 40 / 2 = 10. The
    // creature's product is not halved: 0.8 x 40 = 32.
    const Case cases[] = {
        {grv::ENTITY_BUILDING, 1.0f, 20.0f}, // half of scale x size
        {grv::ENTITY_CREATURE, 0.8f, 32.0f}, // a creature's is scale x size
        {grv::ENTITY_ITEM, 0.5f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Flushes pile up in the renderer, so each round starts from an empty list and can expect
        // exactly one chunk.
        keeper->flushes.clear();
        auto entity = entityAt(c.type, 100.0f, -50.0f, 0.7f);
        entity->scale = c.scale;
        entity->drawShadow(shadow, 40.0f);
        const std::vector<KeptChunk> drawn = keeper->drawn();
        ASSERT_EQ(drawn.size(), 1u);
        // The height of 5 is the same for all three scales: scale widens the shadow but does not
        // lift it.
        expectQuad(drawn[0], c.half, 5.0f);
        expectDecalMaterial(drawn[0], shadow, -0.001f);
        EXPECT_EQ(drawn[0].states.colour, 0xFFFFFFFFu);
        // The quad is flat and centred on the origin; the chunk's world matrix places it. Being
        // the model's whole transform, it turns the shadow with the heading of 0.7, which the aura
        // does not follow.
        EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(drawn[0].world, entity->model->transform));
    }
}

TEST_F(EntityTest, DecalIsAChunkOfItsOwnBetweenTwoFlushes) {
    ruvo::Texture* shadow = texture("store/textures/shadow.");
    auto entity = entityAt(grv::ENTITY_BUILDING, 0.0f, 0.0f, 0.0f);
    // Something else waits in the pool: it is drawn first, in a flush of its own.
    const grv::Entity::DecalVertex other[3] = {};
    ruvo::DirectXGeometryChunk* waiting = keeper->allocChunk();
    // The 20 bytes are the stride of three floats for the position and two for the texture
    // coordinates, the same as DecalVertex. That match lets the renderer keep the three vertices
    // that identify this chunk below.
    waiting->setVertexData(other, d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1, 20, 3, true);
    waiting->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    entity->drawShadow(shadow, 40.0f);
    // Drawing a decal first empties the pool of what was waiting and then flushes its own chunk.
    // Without the first flush both would arrive together, as one flush of two chunks.
    ASSERT_EQ(keeper->flushes.size(), 2u);
    EXPECT_EQ(keeper->flushes[0].size(), 1u);
    EXPECT_EQ(keeper->flushes[0][0].vertices.size(), 3u);
    ASSERT_EQ(keeper->flushes[1].size(), 1u);
    EXPECT_EQ(keeper->flushes[1][0].vertices.size(), 4u);
    EXPECT_EQ(keeper->getChunkCount(), 0);
}

TEST_F(EntityTest, NoDecalWithoutATextureOrASize) {
    ruvo::Texture* shadow = texture("store/textures/shadow.");
    auto entity = entityAt(grv::ENTITY_BUILDING, 0.0f, 0.0f, 0.0f);
    const std::function<void()> draws[] = {
        [&] { entity->drawShadow(nullptr, 40.0f); },
        [&] { entity->drawShadow(shadow, 0.0f); },
        [&] { entity->drawShadow(shadow, -3.0f); },
        [&] { entity->drawAura(nullptr, 1.0f, 40.0f); },
        [&] { entity->drawAura(shadow, 1.0f, 0.0f); },
        [&] { entity->drawAura(shadow, 1.0f, -1.0f); },
    };
    for (const auto& draw : draws)
        draw();
    // drawn joins the chunks of all flushes and passes over empty ones. This therefore says that
    // no decal reached the pool, not that no flush took place.
    EXPECT_TRUE(keeper->drawn().empty());
    // Without a model there is no frame to draw in.
    PlainEntity bare(grv::ENTITY_BUILDING);
    bare.drawShadow(shadow, 40.0f);
    bare.drawAura(shadow, 1.0f, 40.0f);
    EXPECT_TRUE(keeper->drawn().empty());
}

TEST_F(EntityTest, AuraTurnsWithGameTimeWhateverTheModelsHeading) {
    ruvo::Texture* aura = texture("store/textures/aura_item.");
    ASSERT_NE(aura, nullptr);
    struct Case {
        std::uint32_t ms;
        float angle;
    };
    // 0, a quarter turn (3141.6 ms) and a half turn (6283.2 ms), to the whole millisecond.
    const Case cases[] = {{0, 0.0f}, {3142, 1.5708f}, {6283, 3.1415f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        keeper->flushes.clear();
        setGameTime(c.ms);
        // The heading is there to be ignored. If it entered the matrix, the first element at time
        // 0 would be cos 2.2, about -0.59, instead of 1.
        auto entity = entityAt(grv::ENTITY_BUILDING, 30.0f, 40.0f, 2.2f);
        entity->scale = 0.25f; // the aura takes no scale
        entity->drawAura(aura, 1.0f, 60.0f);
        const std::vector<KeptChunk> drawn = keeper->drawn();
        ASSERT_EQ(drawn.size(), 1u);
        // Half of 60. With the scale of 0.25 taken in, it would be 7.5.
        expectQuad(drawn[0], 30.0f, 0.0f);
        expectDecalMaterial(drawn[0], aura, -0.001f); // -0.0005 x (layer 1 + 1)
        // The rows hold the turned axes and elements 12 to 14 the position, so a positive angle
        // puts +sin in element 1 and -sin in element 4. The tolerance of 0.001 covers the rounding
        // of times and angles in the table.
        const float* m = drawn[0].world.m;
        EXPECT_NEAR(m[0], std::cos(c.angle), 1e-3f);
        EXPECT_NEAR(m[1], std::sin(c.angle), 1e-3f);
        EXPECT_NEAR(m[4], -std::sin(c.angle), 1e-3f);
        EXPECT_NEAR(m[5], std::cos(c.angle), 1e-3f);
        EXPECT_FLOAT_EQ(m[12], 30.0f);
        EXPECT_FLOAT_EQ(m[13], 40.0f);
        EXPECT_FLOAT_EQ(m[10], 1.0f);
    }
}

TEST_F(EntityTest, AuraDepthBiasGrowsWithTheLayer) {
    ruvo::Texture* aura = texture("store/textures/aura_item.");
    auto entity = entityAt(grv::ENTITY_BUILDING, 0.0f, 0.0f, 0.0f);
    // Each call flushes its own chunk, so the three appear in drawn in the order of the calls. The
    // bias is -0.0005 x (layer + 1), which for layer 3 gives -0.002.
    for (float layer : {0.0f, 1.0f, 3.0f})
        entity->drawAura(aura, layer, 10.0f);
    const std::vector<KeptChunk> drawn = keeper->drawn();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[0].states.depthBias, -0.0005f);
    EXPECT_FLOAT_EQ(drawn[1].states.depthBias, -0.001f);
    EXPECT_FLOAT_EQ(drawn[2].states.depthBias, -0.002f);
}

TEST_F(EntityTest, DecalsTakeTheEntitysDecalColour) {
    ruvo::Texture* aura = texture("store/textures/aura_item.");
    auto entity = entityAt(grv::ENTITY_ITEM, 0.0f, 0.0f, 0.0f);
    // The shadow test sees white from an entity whose colour was not set. A value with one byte
    // that differs shows that the field is passed on unchanged.
    entity->decalColour = 0xFF80FFFFu;
    entity->drawAura(aura, 1.0f, 10.0f);
    const std::vector<KeptChunk> drawn = keeper->drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].states.colour, 0xFF80FFFFu);
}

TEST_F(EntityTest, HoverTimeGoesBackOnlyWhenHoveringChanges) {
    PlainEntity entity(grv::ENTITY_CREATURE);
    struct Step {
        bool hovered;
        float timeAfter; // hoverTime is 7 before each step
    };
    // The steps run in order on one entity that starts unhovered, so the first and third are
    // changes and the second and fourth repeats. The 7 stands for time already gathered: a change
    // sets it to 0, a repeat must leave it.
    const Step steps[] = {{true, 0.0f}, {true, 7.0f}, {false, 0.0f}, {false, 7.0f}};
    for (const Step& step : steps) {
        entity.hoverTime = 7.0f;
        entity.setHovered(step.hovered);
        EXPECT_EQ(entity.hovered, step.hovered ? 1 : 0);
        EXPECT_EQ(entity.hoverTime, step.timeAfter);
    }
}

TEST_F(EntityTest, HoverHighlightsTheFirstMeshsMaterial) {
    auto entity = std::make_unique<PlainEntity>(grv::ENTITY_BUILDING);
    entity->model = storeModel("store/models/item_cow.mob");
    ASSERT_NE(entity->model, nullptr);
    // The highlight is written to the material of mesh 0, so this is the one to watch.
    ruvo::MOMaterial* material = entity->model->getWrappedMeshByIndex(0)->material;
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->getProgram(), nullptr);
    entity->setHovered(true);
    // setHovered records the state and applyHighlight carries it to the material. A kind calls the
    // latter in its update, so a change of hovering reaches the material with the next update.
    entity->applyHighlight();
    EXPECT_EQ(material->highlight, 1.5f);
    // With shaders the highlight is a factor: 1 leaves the model as it is.
    entity->setHovered(false);
    entity->applyHighlight();
    EXPECT_EQ(material->highlight, 1.0f);
    // A model without meshes is left alone.
    auto bare = entityAt(grv::ENTITY_BUILDING, 0.0f, 0.0f, 0.0f);
    bare->setHovered(true);
    // Nothing can be compared here. The call has to return without reaching for mesh 0, which this
    // model does not have.
    bare->applyHighlight();
}

class EntityFixedPathTest : public EntityTest {
protected:
    // The flag has to be set in the constructor. SetUp reads it before the renderer is created, to
    // lower the shader versions the device reports, and a later change would come too late.
    EntityFixedPathTest() { shaders = false; }
};

TEST_F(EntityFixedPathTest, UnhoveredHighlightIsZeroWithoutShaders) {
    auto entity = std::make_unique<PlainEntity>(grv::ENTITY_BUILDING);
    entity->model = storeModel("store/models/item_cow.mob");
    ASSERT_NE(entity->model, nullptr);
    ruvo::MOMaterial* material = entity->model->getWrappedMeshByIndex(0)->material;
    entity->setHovered(true);
    entity->applyHighlight();
    // Hovering gives 1.5 on both paths; only the neutral value differs, 1 as a factor and 0 as an
    // added colour.
    EXPECT_EQ(material->highlight, 1.5f);
    // The fixed path adds the highlight as a colour: 0 adds nothing.
    entity->setHovered(false);
    entity->applyHighlight();
    EXPECT_EQ(material->highlight, 0.0f);
}

TEST_F(EntityTest, PickCylinderTakesTheLow24BitsOfThePickIdOpaque) {
    auto entity = std::make_unique<PlainEntity>(grv::ENTITY_BUILDING);
    entity->model = storeModel("store/models/item_cow.mob");
    ASSERT_NE(entity->model, nullptr);
    struct Case {
        std::int32_t id;
        std::uint32_t colour;
    };
    // The id is cut to its low 24 bits and the top byte becomes FF: 0x12345678 gives 0xFF345678.
    // Ids that differ only in their top byte would therefore share a colour.
    const Case cases[] = {{0x12345678, 0xFF345678u}, {7, 0xFF000007u}, {-1, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        keeper->colours.clear();
        session.clearCalls();
        entity->setPickable(true, c.id);
        entity->drawPickShape();
        // Exactly one colour per call, so nothing else may set the material colour while the
        // cylinder is drawn.
        ASSERT_EQ(keeper->colours, std::vector<std::uint32_t>{c.colour});
        EXPECT_GT(session.count("DrawIndexedPrimitive") + session.count("DrawPrimitive"), 0);
        const d3d9::D3DCOLORVALUE& diffuse = state().material.Diffuse;
        // Red comes from the lowest byte, green from the next and blue from the third. For
        // 0xFF345678 that is r = 0x78 / 255, about 0.47. Code that turns a colour back into an id
        // has to use the same order.
        EXPECT_FLOAT_EQ(diffuse.r, float(c.colour & 0xFF) / 255.0f);
        EXPECT_FLOAT_EQ(diffuse.g, float((c.colour >> 8) & 0xFF) / 255.0f);
        EXPECT_FLOAT_EQ(diffuse.b, float((c.colour >> 16) & 0xFF) / 255.0f);
        EXPECT_FLOAT_EQ(diffuse.a, 1.0f);
        // With blending on, the colour would mix with what lies behind it and no longer hold the
        // id.
        EXPECT_EQ(renderState(d3d9::D3DRS_ALPHABLENDENABLE), 0u);
    }
}

TEST_F(EntityTest, NoPickCylinderUnlessPickableWithAnIdAndAModel) {
    auto entity = std::make_unique<PlainEntity>(grv::ENTITY_BUILDING);
    entity->model = storeModel("store/models/item_cow.mob");
    PlainEntity bare(grv::ENTITY_BUILDING);
    bare.setPickable(true, 5);
    // Clears the device calls made while the model was loaded, so the count of draws at the end
    // belongs to the three attempts below.
    session.clearCalls();
    entity->setPickable(false, 5);
    entity->drawPickShape();
    // An id of 0 counts as having none, even when the entity is marked pickable.
    entity->setPickable(true, 0);
    entity->drawPickShape();
    bare.drawPickShape();
    EXPECT_TRUE(keeper->colours.empty());
    EXPECT_EQ(session.count("DrawIndexedPrimitive") + session.count("DrawPrimitive"), 0);
}

TEST_F(EntityTest, DefaultPickSphereIsHalfTheWidestGroundExtentAtThePosition) {
    auto entity = std::make_unique<PlainEntity>(grv::ENTITY_BUILDING);
    entity->model = storeModel("store/models/item_bakery.mob");
    ASSERT_NE(entity->model, nullptr);
    entity->setPosition(5.0f, -6.0f, 7.0f);
    entity->setPickable(true, 42);
    std::vector<grv::PickShape> shapes;
    entity->collectPickShapes(shapes);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_FLOAT_EQ(shapes[0].radius, entity->model->getMaxSizeXY() / 2.0f);
    // Keeps the comparison above from holding trivially, as it would for a model that loaded
    // without any extent.
    EXPECT_GT(shapes[0].radius, 10.0f);
    EXPECT_EQ(shapes[0].x, 5.0f);
    EXPECT_EQ(shapes[0].y, -6.0f);
    EXPECT_EQ(shapes[0].z, 7.0f);
    EXPECT_EQ(shapes[0].id, 42);
    EXPECT_EQ(entity->getPickId(), 42);
}

TEST_F(EntityTest, WithoutAModelThePositionIsTheOriginAndPlacingDoesNothing) {
    PlainEntity entity(grv::ENTITY_MOLE);
    // The position is kept in the model's transform. Without a model there is nowhere to store it,
    // so these values are dropped and reading gives the origin.
    entity.setPosition(1.0f, 2.0f, 3.0f);
    const ruvo::Vector3f at = entity.getPosition();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 0.0f);
    std::vector<grv::PickShape> shapes;
    entity.collectPickShapes(shapes);
    EXPECT_TRUE(shapes.empty());
}

// A notification-like holder: it keeps a pointer to the entity and drops it when told; while
// told it looks at what the entity still has.
struct Holder : grv::IEntityRelatedObjects {
    grv::Entity* entity = nullptr;
    int told = 0;
    bool emittersGoneWhenTold = false;
    bool modelThereWhenTold = false;
    std::function<void()> whenTold;

    void bind(grv::Entity& value) {
        entity = &value;
        value.addRelatedObject(this);
    }
    void onEntityRemoved() override {
        ++told;
        // The entity pointer is still set here although its destructor is running. Its emitters
        // and model belong to the base class and can still be read at this point.
        emittersGoneWhenTold = entity && entity->emitters.empty();
        modelThereWhenTold = entity && entity->model != nullptr;
        if (whenTold)
            whenTold();
        entity = nullptr;
    }
};

TEST_F(EntityTest, DeletionTellsRelatedObjectsAfterTheEmittersAndBeforeTheModel) {
    auto entity = entityAt(grv::ENTITY_BUILDING, 0.0f, 0.0f, 0.0f);
    // The emitter is built on the entity's model, so it has to go while the model still exists.
    // Related objects are told between the two: they find no emitters but can still look at the
    // model.
    entity->emitters.emplace("alert", new ruvo::MOEmitter(entity->model.get(), "root"));
    Holder notice;
    notice.bind(*entity);
    entity.reset();
    EXPECT_EQ(notice.told, 1);
    EXPECT_EQ(notice.entity, nullptr);
    EXPECT_TRUE(notice.emittersGoneWhenTold);
    EXPECT_TRUE(notice.modelThereWhenTold);
}

TEST_F(EntityTest, RelatedObjectsMayUnregisterWhileTold) {
    auto entity = entityAt(grv::ENTITY_ITEM, 0.0f, 0.0f, 0.0f);
    Holder first, second, third;
    first.bind(*entity);
    second.bind(*entity);
    third.bind(*entity);
    // The first drops its own link, the second takes the third's away.
    grv::Entity* dying = entity.get();
    first.whenTold = [&] { dying->removeRelatedObject(&first); };
    // The third is taken off the list after telling has begun and before its turn. Walking a copy
    // of the list would still tell it, and plain iterators could be invalidated by the removal.
    second.whenTold = [&] { dying->removeRelatedObject(&third); };
    entity.reset();
    EXPECT_EQ(first.told, 1);
    EXPECT_EQ(second.told, 1);
    EXPECT_EQ(third.told, 0);
}

TEST_F(EntityTest, RemovingARelatedObjectRemovesEveryEntryOfIt) {
    auto entity = entityAt(grv::ENTITY_BUILDING, 0.0f, 0.0f, 0.0f);
    Holder twice, once;
    twice.bind(*entity);
    // bind has already registered it, so the list now reads twice, twice, once. Adding does not
    // look for duplicates, and one removal has to take out both entries.
    entity->addRelatedObject(&twice);
    once.bind(*entity);
    entity->removeRelatedObject(&twice);
    EXPECT_EQ(entity->getRelatedObjects(), std::vector<grv::IEntityRelatedObjects*>{&once});
    entity.reset();
    EXPECT_EQ(twice.told, 0);
    EXPECT_EQ(once.told, 1);
}

TEST(LerpColorTest, BlendsEachByteAndHoldsItInRange) {
    struct Case {
        std::uint32_t a, b;
        float t;
        std::uint32_t expected;
    };
    // Each byte is a + (b - a) x t, truncated and held within 0 to 255. In the fourth row the blue
    // byte goes from 128 to 0 and is 96, or 0x60, at a quarter. In the last, 16 + 224 x 1.5 = 352
    // is held at 255 instead of spilling into the next byte.
    const Case cases[] = {
        {0xFF00FFFFu, 0xFFFFFFFFu, 0.0f, 0xFF00FFFFu},
        {0xFF00FFFFu, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu},
        {0xFF00FFFFu, 0xFFFFFFFFu, 0.5f, 0xFF7FFFFFu}, // 127.5 truncated
        {0x00FF0080u, 0xFF00FF00u, 0.25f, 0x3FBF3F60u},
        // sin / pi reaches below 0: the channel stays at its first value instead of wrapping.
        {0xFF00FFFFu, 0xFFFFFFFFu, -0.3f, 0xFF00FFFFu},
        {0x00000010u, 0x000000F0u, 1.5f, 0x000000FFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grv::lerpColor(c.a, c.b, c.t), c.expected)
            << std::hex << c.a << " " << c.b << " " << c.t;
}

TEST(TransportTest, IsTheKindWithoutBehaviour) {
    grv::Transport transport;
    EXPECT_EQ(transport.getType(), grv::ENTITY_TRANSPORT);
    EXPECT_EQ(transport.model, nullptr);
    EXPECT_TRUE(transport.isPlaceholder());
    EXPECT_FALSE(transport.isRemoved());
    // Neither the update nor the click needs a model, and neither may mark the transport as
    // removed by itself; the explicit call below does that.
    transport.update(true);
    transport.onClick();
    transport.markRemoved();
    EXPECT_TRUE(transport.isRemoved());
    transport.setPickable(true, 9);
    // The id and the flag are stored even without a model, although an entity without one offers
    // no shape to pick.
    EXPECT_EQ(transport.getPickId(), 9);
    EXPECT_EQ(transport.pickable, 1);
}

} // namespace
