// Models: the ".mob" reader and writer (a round trip of every field, the header refusals,
// duplicate tags, 16-bit face indices, damaged counts and names, byte-flipped copies), ".mox"
// fixtures, mesh entries and their materials, instances and added tags, and the content
// manager's model loader with its preload thread.
#include "content_fixture.h"
#include "resource/data.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

namespace {

using ruvo::MOModel;
using ruvo::MOTag;
using ruvo::ResourceData;

using contenttest::memory;
using contenttest::Resource;

// Little-endian pieces of a hand-made ".mob".
struct Bytes {
    std::string out;
    // Returns the object itself, as the other writers do, so a record can be chained in file
    // order. No length is written here: whoever calls it puts the length first.
    Bytes& raw(const std::string& text) {
        out += text;
        return *this;
    }
    // Copies the value's own bytes, so the width in the file is the size of the argument type.
    // Pass a fixed-width type: a plain int where the reader expects 16 bits would shift everything
    // after it. The little-endian order is that of the machine the test runs on.
    template <class T> Bytes& put(const T& v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Bytes& i32(std::int32_t v) { return put(v); }
    Bytes& u16(std::uint16_t v) { return put(v); }
    // The values go out one after another as 4-byte floats with no count in front; the reader has
    // to know how many to expect.
    Bytes& floats(std::initializer_list<float> values) {
        for (float f : values)
            put(f);
        return *this;
    }
    // Three letters and two version bytes. The callers follow it with three 32-bit counts in the
    // order joints, meshes, tags, then the mesh entries and the tag records.
    Bytes& header() { return raw(std::string("MOM\x01\x04", 5)); }
    // A mesh entry with V vertices at (i, 0, 0), no weights and the given faces.
    Bytes& mesh(const std::string& name, const std::string& material, int vertices,
                const std::vector<std::int32_t>& faceIndices) {
        // The two lengths of the entry are 16 bits wide, while the length of the buffer's name two
        // lines down is 32 bits. The same name is written both times, so a long name passes
        // through both of the reader's length checks.
        u16(std::uint16_t(name.size())).raw(name);
        u16(std::uint16_t(material.size())).raw(material);
        i32(std::int32_t(name.size())).raw(name);
        floats({0, 0, 0, 1, 1, 1});
        // Vertices, weights, faces. The face count is a third of the index list, rounded down, so
        // the list must hold whole triples: 4 indices would state 1 face and leave a stray index
        // that is read as the next record.
        i32(vertices).i32(0).i32(std::int32_t(faceIndices.size() / 3));
        for (int i = 0; i < vertices; ++i) {
            // Position, normal and texture coordinate take 32 bytes, the zero block 24 and the two
            // integers 8, which makes the 64 bytes of one vertex record.
            floats({float(i), 0, 0, 0, 1, 0, 0, 0});
            out.append(24, '\0');
            i32(0).i32(0);
        }
        // Indices are written with 32 bits although the model keeps 16, which lets a test state a
        // value such as 70000.
        for (std::int32_t index : faceIndices)
            i32(index);
        return *this;
    }
    // The x position is the one value that differs between tags, so a test can tell which of two
    // records with the same name was kept. The remaining floats are y and z, an identity rotation
    // and a scale of 1.
    Bytes& tag(const std::string& name, float x) {
        i32(std::int32_t(name.size())).raw(name);
        floats({x, 2, 3, 0, 0, 0, 1, 1, 1, 1});
        // Parent bone and enabled flag are single bytes, followed by the visibility as a float.
        // The whole record is 50 bytes plus the name, and a reader that skips a tag has to pass
        // over exactly that much.
        put(std::uint8_t(255)).put(std::uint8_t(1)).put(0.5f);
        return *this;
    }
};

// Runs its tests inside a temporary folder of their own, so that relative names such as "hen.mob"
// do not land in the build folder. The current folder belongs to the whole process, so tests of
// this fixture cannot run side by side in one process.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        here = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    // Steps out of the temporary folder while it still exists: the member that owns it is
    // destroyed only after TearDown has run.
    void TearDown() override { std::filesystem::current_path(here); }

    // Reads a model from bytes in memory. The model is returned even when the load fails, because
    // several tests look at what a failed load leaves behind; success is reported only through the
    // optional flag. The ".mox" tests pass a name with that ending along with their XML.
    static std::unique_ptr<MOModel> load(const std::string& bytes,
                                         const std::string& name = "store/models/t.mob",
                                         bool* result = nullptr) {
        auto model = std::make_unique<MOModel>();
        // The resource ends with this function while the model lives on, so the tests see only
        // what the model has taken out of it.
        Resource resource = memory(bytes, name);
        const bool loaded = model->loadFromResource(*resource);
        if (result)
            *result = loaded;
        return model;
    }

    testsupport::TempFolder folder{"grv-models"};
    std::filesystem::path here;
};

// Every field a ".mob" carries, made in memory.
std::unique_ptr<MOModel> everyField() {
    // Builds the model through its public members, with values that differ from field to field so
    // that a swapped or forgotten one shows up in the comparison. No renderer is involved. The
    // parts made with new are handed to the model and are not deleted here.
    auto model = std::make_unique<MOModel>();
    auto* skeleton = new ruvo::MOSkeleton();
    // The slots have to exist before joints are added: a joint added when no slot is left is
    // ignored.
    skeleton->reset(2);
    skeleton->addJoint({-1, {1, 2, 3}, {0, 0, 0, 1}});
    skeleton->addJoint({0, {4, 5, 6}, {0.5f, 0.5f, 0.5f, 0.5f}});
    model->setBindSkeleton(skeleton);
    for (int m = 0; m < 2; ++m) {
        std::vector<ruvo::MOVertex> vertices(3);
        for (int i = 0; i < 3; ++i) {
            vertices[i].position = {float(i), float(m), 1};
            vertices[i].normal = {0, 1, 0};
            vertices[i].texCoord = {0.25f * float(i), 0.5f};
            // Bytes 7, 8 and 9 in the reserved block. The round trip compares whole vertex
            // records, so the writer and the reader must carry this block along too.
            vertices[i].reserved[5] = std::uint8_t(7 + i);
            // The ranges cover the four weights without a gap: vertex 0 uses weight 0, vertex 1
            // uses weight 1, and vertex 2 uses weights 2 and 3, whose shares of 0.5 add up to 1.
            vertices[i].weightCount = i == 2 ? 2 : 1;
            vertices[i].firstWeight = i;
        }
        std::vector<ruvo::MOWeight> weights = {
            {0, 1.0f, {1, 0, 0}}, {1, 0.75f, {0, 1, 0}}, {0, 0.5f, {0, 0, 1}}, {1, 0.5f, {}}};
        auto* entry = new ruvo::WrappedMesh();
        entry->mesh = new ruvo::MOMesh();
        // The box is wider than the vertices, whose x runs only from 0 to 2. A reader that worked
        // the box out again instead of reading it would not give back the -3 and 5 checked later.
        entry->mesh->assign("mesh" + std::to_string(m), {-1, -2, -3}, {4, 5, 6},
                            std::move(vertices), std::move(weights), {{{0, 1, 2}}, {{2, 1, 0}}});
        // The second mesh has no material name, which covers the case where the reader falls back
        // to the default.
        entry->materialName = m == 0 ? "hen.mom" : "";
        model->addMesh(entry);
    }
    for (const char* name : {"beak", "egg"}) {
        auto* tag = new MOTag();
        tag->name = name;
        tag->position = {1, 2, 3};
        tag->rotation = {0, 0.6f, 0, 0.8f};
        tag->scale = {1, 2, 1};
        tag->parentBone = 2;
        tag->enabled = 1;
        tag->visibility = 0.25f;
        model->tags[name] = tag;
        // The bind table gets a tag object of its own. The two tables must not share one, since
        // the tag in the first table may be changed while the bind copy keeps the loaded values.
        auto* bound = new MOTag();
        bound->copyFrom(*tag);
        model->bindTags[name] = bound;
    }
    // Filling the maps directly does not touch this field, so it is set by hand to the two tags
    // made above.
    model->tagCount = 2;
    return model;
}

// Writes the model, reads it back into a fresh one and compares the two, then writes the second
// model and compares the files. The last step also catches a field that is read but not written
// again.
TEST_F(ModelTest, AMobKeepsEveryFieldThroughTheWriter) {
    std::unique_ptr<MOModel> made = everyField();
    ASSERT_TRUE(made->saveBIN("hen.mob"));
    Resource file(ruvo::ContentManager::getInstance().LoadFromFile("hen.mob"));
    MOModel model;
    ASSERT_TRUE(model.loadFromResource(*file));

    ASSERT_NE(model.getBindSkeleton(), nullptr);
    const ruvo::MOSkeleton& bind = *model.getBindSkeleton();
    ASSERT_EQ(bind.jointCount, 2);
    EXPECT_EQ(bind.usedCount, 2);
    // 64 bytes are two joints of 32: a parent index, three position floats and four orientation
    // floats.
    EXPECT_EQ(std::memcmp(bind.joints.data(), made->getBindSkeleton()->joints.data(), 64), 0);
    ASSERT_NE(model.getPoseSkeleton(), nullptr);
    // The pose is a separate skeleton that starts with the bind values, so animating it leaves the
    // bind skeleton as it was loaded. The 5 below is the y of joint 1.
    EXPECT_NE(model.getPoseSkeleton(), model.getBindSkeleton());
    EXPECT_EQ(model.getPoseSkeleton()->joints[1].position.y, 5.0f);

    ASSERT_EQ(model.getMeshCount(), 2);
    for (int m = 0; m < 2; ++m) {
        const ruvo::MOMesh& a = *made->meshes[std::size_t(m)]->mesh;
        const ruvo::MOMesh& b = *model.meshes[std::size_t(m)]->mesh;
        EXPECT_EQ(b.getName(), a.getName());
        ASSERT_EQ(b.getVertexCount(), 3u);
        // Comparing raw memory covers the reserved bytes and the weight ranges as well. It relies
        // on a vertex being 64 bytes; adding a field changes both this number and the file layout.
        EXPECT_EQ(std::memcmp(b.getVertices().data(), a.getVertices().data(), 3 * 64), 0);
        ASSERT_EQ(b.getWeightCount(), 4u);
        // A weight is 20 bytes: the joint index, the bias and a three-float offset.
        EXPECT_EQ(std::memcmp(b.getWeights().data(), a.getWeights().data(), 4 * 20), 0);
        ASSERT_EQ(b.getFaceCount(), 2u);
        EXPECT_EQ(b.getFaces()[1].index[0], 2);
        ruvo::Vector3f box[2];
        b.getBoundingBox(box);
        EXPECT_EQ(box[0].z, -3.0f);
        EXPECT_EQ(box[1].y, 5.0f);
    }
    // Without a renderer the material is not bound, but its name is recorded.
    EXPECT_EQ(model.meshes[0]->materialName, "hen.mom");
    // The name was empty in the file. The reader records the default's name in its place, which is
    // why it has to be cleared before the model is written again for the byte comparison.
    EXPECT_EQ(model.meshes[1]->materialName, "default.mom");
    EXPECT_EQ(model.meshes[0]->material, nullptr);

    ASSERT_EQ(model.getTags().size(), 2u);
    EXPECT_EQ(model.tagCount, 2);
    for (const auto& [name, tag] : model.getTags()) {
        EXPECT_EQ(tag->name, name);
        EXPECT_EQ(tag->rotation.y, 0.6f);
        EXPECT_EQ(tag->scale.y, 2.0f);
        EXPECT_EQ(tag->parentBone, 2);
        EXPECT_EQ(tag->enabled, 1);
        EXPECT_EQ(tag->visibility, 0.25f);
        const MOTag* bound = model.getBindTags().at(name);
        EXPECT_NE(bound, tag); // the untouched copy
        EXPECT_EQ(bound->position.z, 3.0f);
    }
    // What it reads back writes the same bytes (the entry records the default's name).
    model.meshes[1]->materialName.clear();
    ASSERT_TRUE(model.saveBIN("again.mob"));
    EXPECT_EQ(testsupport::readFile("again.mob"), testsupport::readFile("hen.mob"));
}

// Three things about the writer: it counts the tags itself, it takes their names from the table,
// and it returns false when the file cannot be created.
TEST_F(ModelTest, TheWriterWritesTheTagsItHasUnderTheirNamesAndReportsFailure) {
    std::unique_ptr<MOModel> made = everyField();
    // addTag leaves the name field of the new tag empty, so the name "added" found after reading
    // can only come from the key the tag was stored under.
    made->addTag("added")->position = {9, 9, 9};
    made->tagCount = 7; // the field is not what is written
    ASSERT_TRUE(made->saveBIN("tags.mob"));
    Resource file(ruvo::ContentManager::getInstance().LoadFromFile("tags.mob"));
    MOModel model;
    ASSERT_TRUE(model.loadFromResource(*file));
    // Beak, egg and the added one. Had the 7 been written as the count, the reader would have
    // looked for four more records past the end of the file and failed.
    ASSERT_EQ(model.getTags().size(), 3u);
    ASSERT_NE(model.getTag("added"), nullptr);
    EXPECT_EQ(model.getTag("added")->position.x, 9.0f);
    EXPECT_EQ(model.getTag("added")->name, "added");
    // The folder does not exist. The failure comes back as a return value, not as an exception.
    EXPECT_FALSE(made->saveBIN("no/such/folder/x.mob"));
}

TEST_F(ModelTest, TheHeaderIsChecked) {
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"MOX\x01\x04", "MOModel::loadBIN() Wrong header. This is not model file"},
        {std::string("MOM\x01\x05", 5), "MOModel::loadBIN() Wrong version"},
        {std::string("MOM\x02\x04", 5), "MOModel::loadBIN() Wrong version"},
        {"XOM\x01\x04", "MOModel::loadBIN() Wrong header"},
        {"", "MOModel::loadBIN() Wrong header"},
    };
    // The five cases vary the letters and then each of the two version bytes on its own, since
    // both have to match.
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        // Starts as true, so that a load which forgot to report its failure would be noticed.
        bool result = true;
        // The eight zero bytes put something after the header, and they turn the empty case into a
        // file of zeros, which is refused for its letters like any other wrong header.
        std::unique_ptr<MOModel> model = load(c.bytes + std::string(8, '\0'), "a.mob", &result);
        EXPECT_FALSE(result) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << log.text();
        // A refused header leaves the model without skeletons or meshes, as it was constructed.
        EXPECT_EQ(model->getBindSkeleton(), nullptr);
        EXPECT_EQ(model->getPoseSkeleton(), nullptr);
        EXPECT_EQ(model->getMeshCount(), 0);
    }
}

TEST_F(ModelTest, ADuplicateTagIsSkippedByItsRecordAndTheNextOneRead) {
    Bytes b;
    // Three records are stated and two share a name. The last one, "zz", can be read correctly
    // only if the reader moves past the whole second record after rejecting it.
    b.header().i32(0).i32(0).i32(3).tag("wing", 1).tag("wing", 2).tag("zz", 3);
    testsupport::LogCapture log;
    bool result = false;
    std::unique_ptr<MOModel> model = load(b.out, "a.mob", &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(log.count("MOModel::loadBIN() Duplicated tag name 'wing'"), 1);
    // The field keeps the count stated in the file, while the table below holds the two distinct
    // names. Use the table's size to learn how many tags there are.
    EXPECT_EQ(model->tagCount, 3);
    ASSERT_EQ(model->getTags().size(), 2u);
    // The first of the two wins: x is 1, not 2.
    EXPECT_EQ(model->getTag("wing")->position.x, 1.0f);
    EXPECT_EQ(model->getTag("zz")->position.x, 3.0f);
    EXPECT_EQ(model->getTag("zz")->visibility, 0.5f);
    EXPECT_EQ(model->getBindTags().size(), 2u);
}

TEST_F(ModelTest, FaceIndicesKeepTheirLowSixteenBitsAndBadFacesAreDropped) {
    Bytes b;
    // With 5000 vertices the valid indices are 0 to 4999. The first face holds 70000, which is
    // above that as written but fits once it is cut to 16 bits; the second names vertex 5000 and
    // does not fit.
    b.header().i32(0).i32(1).i32(0).mesh("big", "", 5000, {0, 1, 70000, 0, 1, 5000, 2, 3, 4});
    std::unique_ptr<MOModel> model = load(b.out, "a.mob");
    const ruvo::MOMesh& mesh = *model->meshes[0]->mesh;
    ASSERT_EQ(mesh.getFaceCount(), 2u); // 5000 is past the last vertex
    // 70000 - 65536 = 4464, so the range check has to look at the cut value. Checked before the
    // cut, this face would have been dropped too.
    EXPECT_EQ(mesh.getFaces()[0].index[2], 4464);
    // The faces close up after a drop: the third face of the file, which starts with 2, is now at
    // position 1. A face's position in the file is therefore no key to its position in the mesh.
    EXPECT_EQ(mesh.getFaces()[1].index[0], 2);
}

TEST_F(ModelTest, CountsTheFileCannotHoldFailTheLoad) {
    // Cuts a well-formed file short. With the 200 used below, 63 bytes go to the header, the
    // counts and the start of the mesh entry, and the other 137 hold two whole vertices and 9
    // bytes of the third, out of nine stated.
    auto truncated = [](std::string bytes, std::size_t cut) { return bytes.substr(0, cut); };
    Bytes oneMesh;
    // States two meshes but carries one, so the load fails after a complete mesh has been read,
    // and that mesh stays in the model.
    oneMesh.header().i32(0).i32(2).i32(0).mesh("a", "", 3, {0, 1, 2});
    struct Case {
        const char* what;
        std::string bytes;
        int meshes; // what the model keeps
    } cases[] = {
        {"negative joints", Bytes().header().i32(-1).out, 0},
        {"joints past the end", Bytes().header().i32(1000).out, 0},
        {"negative meshes", Bytes().header().i32(0).i32(-3).i32(0).out, 0},
        {"meshes past the end", Bytes().header().i32(0).i32(100000).i32(0).out, 0},
        {"negative tags", Bytes().header().i32(0).i32(0).i32(-1).out, 0},
        {"second mesh missing", oneMesh.out, 1},
        {"vertices past the end",
         truncated(Bytes().header().i32(0).i32(1).i32(0).mesh("a", "", 9, {}).out, 200), 0},
        {"tag past the end", Bytes().header().i32(0).i32(0).i32(1).i32(4).raw("ab").out, 0},
    };
    // A count is refused when it is negative and when the rest of the file is too short for it.
    // The flag starts as true for the same reason as in the header test, and no case leaves a tag
    // behind.
    for (const Case& c : cases) {
        bool result = true;
        std::unique_ptr<MOModel> model = load(c.bytes, "a.mob", &result);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(model->getMeshCount(), c.meshes) << c.what;
        EXPECT_TRUE(model->getTags().empty()) << c.what;
    }
}

TEST_F(ModelTest, AnOverLongNameIsCutAndTheRestSkipped) {
    const std::string longName(200, 'n');
    Bytes b;
    // The 200-character name goes into the entry and into the vertex buffer, so two different
    // messages are expected.
    b.header().i32(0).i32(1).i32(0).mesh(longName, "hen.mom", 3, {0, 1, 2});
    testsupport::LogCapture log;
    bool result = false;
    std::unique_ptr<MOModel> model = load(b.out, "a.mob", &result);
    ASSERT_TRUE(result);
    EXPECT_TRUE(log.contains("Mesh name in 'a.mob' too long. Max size is 128"));
    EXPECT_TRUE(log.contains("MOGeometryBuffer::LoadFromBinary() Buffer name in 'a.mob' too "
                             "long. Max size is 128"));
    const ruvo::MOMesh& mesh = *model->meshes[0]->mesh;
    // 127 of the 200 characters are kept, one fewer than the limit in the message. The other 73
    // still have to be passed over, or the material name and the counts would be read out of the
    // middle of the name.
    EXPECT_EQ(mesh.getName(), std::string(127, 'n'));
    EXPECT_EQ(mesh.getVertexCount(), 3u); // what follows the name is read where it stands
    EXPECT_EQ(model->meshes[0]->materialName, "hen.mom");
}

TEST_F(ModelTest, ByteFlippedCopiesLoadWithoutHarm) {
    std::unique_ptr<MOModel> made = everyField();
    ASSERT_TRUE(made->saveBIN("valid.mob"));
    const std::string valid = testsupport::readFile("valid.mob");
    // A fixed seed gives the same 300 damaged copies on each run, so a failure can be repeated.
    std::mt19937 random(20140404);
    for (int copy = 0; copy < 300; ++copy) {
        std::string bytes = valid;
        // One to four single-bit flips, which may land in a count, a name, an index or plain
        // vertex data.
        const int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[random() % bytes.size()] ^= char(1 << (random() % 8));
        // Thirty of the copies are also cut to a random length, which can be as short as nothing
        // at all.
        if (copy % 10 == 0)
            bytes.resize(random() % bytes.size());
        // The result is not checked, because a flipped bit in a coordinate still makes a valid
        // file. What must hold either way is checked below: no null entries, and no face index at
        // or past the vertex count, since drawing code would use it to read memory.
        std::unique_ptr<MOModel> model = load(bytes, "flipped.mob");
        for (ruvo::WrappedMesh* entry : model->meshes) {
            ASSERT_NE(entry, nullptr);
            for (const ruvo::MOFace& face : entry->mesh->getFaces())
                for (std::uint16_t index : face.index)
                    EXPECT_LT(index, entry->mesh->getVertexCount());
        }
    }
}

// ---- ".mox" ----

std::string mox(const std::string& body) {
    // Wraps the parts in the root element. An empty body is a valid model with nothing in it.
    return "<model>" + body + "</model>";
}

// One mesh that holds several edge cases at once: a weight without a value, comments between list
// items, vertices without weights, and a second face that names vertex 7 when there are three.
const char kTriangleMesh[] = R"xml(
    <mesh name="tri" material="hen.mom">
        <oobb min="(-1;-1;-1)" max="(1;2;3)"/>
        <verts vertsCount="3" weightsCount="2">
            <vert coord="(0;0;0)" normal="(0;1;0)" texCoord="(0;1)" weights="2">
                <weights><weight bone="0" offset="(1;0;0)"/><!-- between -->
                         <weight bone="1" value="0.5" offset="(0;0;0)"/></weights>
            </vert>
            <!-- a comment among the vertices -->
            <vert coord="(1;0;0)" normal="(0;1;0)" texCoord="(1;1)" weights="0"/>
            <vert coord="(0;1;0)" normal="(0;1;0)" texCoord="(0;0)" weights="0"/>
        </verts>
        <faces count="2"><face verts="(0;1;2)"/><face verts="(0;2;7)"/></faces>
    </mesh>)xml";

// States two joints but lists three elements, one of them called bone. The tags repeat the name
// "beak", give a parent bone that does not fit in 8 bits, and leave out the fourth rotation number
// and the visibility for "tail".
const char kSkeletonAndTags[] = R"xml(
    <skeleton joints="2">
        <joint parent="-1" pos="(1;2;3)" orient="(0;0;0;5)"/>
        <!-- comment -->
        <bone parent="0" pos="(0;1;0)" orient="(0.6;0;0)"/>
        <joint parent="1" pos="(9;9;9)" orient="(0;0;0)"/>
    </skeleton>
    <tags>
        <tag name="beak" position="(1;2;3)" rotation="(0;0;0;1)" scale="(1;1;1)"
             parent_bone="258" enabled="true" visibility="0.5"/>
        <tag name="beak" position="(7;7;7)" rotation="(0;0;0;1)" scale="(1;1;1)"
             parent_bone="1" enabled="0"/>
        <tag name="tail" position="(0;0;1)" rotation="(0;0.6;0)" scale="(2;2;2)"
             parent_bone="1" enabled="0"/>
    </tags>)xml";

TEST_F(ModelTest, AMoxReadsSkeletonMeshesAndTags) {
    bool result = false;
    std::unique_ptr<MOModel> model = load(
        mox(std::string(kSkeletonAndTags) + "<meshes count=\"1\">" + kTriangleMesh + "</meshes>"),
        "store/models/t.mox", &result);
    ASSERT_TRUE(result);
    const ruvo::MOSkeleton& bind = *model->getBindSkeleton();
    // The third joint element finds no slot and is ignored; it does not fail the load.
    ASSERT_EQ(bind.jointCount, 2);
    EXPECT_EQ(bind.joints[0].position.z, 3.0f);
    // The fourth number is worked out as the negative root of what the other three leave of 1.
    // Here they are all zero, so w is -1 and the 5 in the text has no effect.
    EXPECT_EQ(bind.joints[0].orientation.w, -1.0f); // recomputed, whatever the text gave
    EXPECT_EQ(bind.joints[1].parent, 0);            // an element of any name is a list item
    // The same rule for an x of 0.6: 1 - 0.36 = 0.64, whose root is 0.8, taken as negative. The
    // text gave only three numbers.
    EXPECT_FLOAT_EQ(bind.joints[1].orientation.w, -0.8f);

    ASSERT_EQ(model->getMeshCount(), 1);
    const ruvo::MOMesh& mesh = *model->meshes[0]->mesh;
    EXPECT_EQ(mesh.getName(), "tri");
    EXPECT_EQ(model->meshes[0]->materialName, "hen.mom");
    ASSERT_EQ(mesh.getVertexCount(), 3u);
    ASSERT_EQ(mesh.getWeightCount(), 2u);
    EXPECT_EQ(mesh.getVertices()[0].weightCount, 2);
    EXPECT_EQ(mesh.getVertices()[1].weightCount, 0);
    EXPECT_EQ(mesh.getWeights()[0].bias, 1.0f); // no value: 1.0
    EXPECT_EQ(mesh.getWeights()[1].bias, 0.5f);
    EXPECT_EQ(mesh.getVertices()[1].texCoord.x, 1.0f);
    ASSERT_EQ(mesh.getFaceCount(), 1u); // the face naming vertex 7 is dropped
    ruvo::Vector3f box[2];
    mesh.getBoundingBox(box);
    EXPECT_EQ(box[1].z, 3.0f);

    // Here the repeated tag is not counted, unlike in the ".mob" reader, where the field holds the
    // count stated in the file.
    EXPECT_EQ(model->tagCount, 2);
    const MOTag* beak = model->getTag("beak");
    ASSERT_NE(beak, nullptr);
    EXPECT_EQ(beak->position.x, 1.0f); // the first of a name wins
    // 258 - 256 = 2.
    EXPECT_EQ(beak->parentBone, 2);    // kept in 8 bits
    EXPECT_EQ(beak->visibility, 0.5f);
    // A tag's rotation is not recomputed the way a joint's is: with three numbers given, w stays
    // at the 1 a new tag starts with, even though 0.6 and 1 do not make a unit quaternion.
    EXPECT_EQ(model->getTag("tail")->rotation.w, 1.0f); // three numbers keep the w
    EXPECT_EQ(model->getTag("tail")->visibility, 1.0f);
}

TEST_F(ModelTest, MoxFailuresAndLimits) {
    // Leaves the meshes element open, so that a case can add a second mesh before closing it.
    const std::string one = std::string("<meshes count=\"1\">") + kTriangleMesh;
    struct Case {
        const char* what;
        std::string text;
        bool result;
        int meshes;
        const char* message;
    } cases[] = {
        {"not xml", "<model><meshes>", false, 0, "Can't parse model xml data from file"},
        {"no mesh count", mox("<meshes/>"), false, 0, "MOModel::loadXML() Mesh count not set"},
        {"more meshes than the count", mox(one + kTriangleMesh + "</meshes>"), false, 1,
         "MOModel::loadXML() Wrong mesh count. Described 1 but 1 is loaded"},
        {"fewer meshes than the count",
         mox(std::string("<meshes count=\"3\">") + kTriangleMesh + "</meshes>"), true, 1, nullptr},
        {"negative joints", mox("<skeleton joints=\"-2\"/>"), false, 0,
         "Joint count -2 out of range"},
        {"huge joints", mox("<skeleton joints=\"2000000000\"/>"), false, 0, "out of range"},
        {"huge mesh count", mox("<meshes count=\"99999999\"/>"), false, 0,
         "Mesh count 99999999 out of range"},
        {"no skeleton, no meshes", mox(""), true, 0, nullptr},
    };
    // A surplus mesh fails the load after the stated number has been kept, while too few meshes
    // are accepted. A meshes element without a count is an error, but a model without that element
    // loads.
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        // Starts as the opposite of what is expected, so a load that never set it would fail the
        // case.
        bool result = !c.result;
        std::unique_ptr<MOModel> model = load(c.text, "store/models/t.mox", &result);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(model->getMeshCount(), c.meshes) << c.what;
        // The cases without a message are those expected to load, and nothing is asserted about
        // their log.
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << c.what << ": " << log.text();
        }
    }
}

TEST_F(ModelTest, MoxVertexBufferFailures) {
    // The mesh count is fixed at 1, so whatever goes wrong in a case comes from the vertex or face
    // data inside the mesh.
    auto mesh = [](const std::string& inner) {
        return mox("<meshes count=\"1\"><mesh name=\"m\">" + inner + "</mesh></meshes>");
    };
    // The texture coordinate and the stated weight count are passed as text, which allows
    // malformed or untrue values; the inner part holds the weights actually given.
    auto vert = [](const char* texCoord, const char* weights, const std::string& inner = "") {
        return std::string(R"xml(<vert coord="(0;0;0)" normal="(0;0;1)" texCoord=")xml") +
               texCoord + "\" weights=\"" + weights + "\">" + inner + "</vert>";
    };
    const std::string plain = vert("(0;0)", "0");
    const std::string weight = R"xml(<weight bone="0" offset="(0;0;0)"/>)xml";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
        unsigned vertices; // what the buffer keeps
    } cases[] = {
        {"no verts", mesh(""), "Can't load vertex buffer from file 'store/models/t.mox'", 0},
        {"zero vertices", mesh("<verts vertsCount=\"0\"/>"), "Vertex count can't be null", 0},
        {"negative vertices", mesh("<verts vertsCount=\"-5\"/>"),
         "Vertex or weight count out of range", 0},
        {"vertex overflow", mesh("<verts vertsCount=\"1\">" + plain + plain + "</verts>"),
         "Vertex buffer overflow (1/1)", 0},
        {"bad texture coordinate",
         mesh("<verts vertsCount=\"1\">" + vert("(0;;0)", "0") + "</verts>"),
         "String to Vector2f (TexCoord) conversation error", 0},
        {"weights stated, not given",
         mesh("<verts vertsCount=\"2\">" + vert("(0;0)", "1") + "</verts>"),
         "1 weights stated, but 0 loaded", 2},
        {"weight overflow",
         mesh("<verts vertsCount=\"1\" weightsCount=\"1\">" +
              vert("(0;0)", "2", "<weights>" + weight + weight + "</weights>") + "</verts>"),
         "Weights buffer overflow (1/1) at vertex 0", 0},
        {"zero faces", mesh("<verts vertsCount=\"1\">" + plain + "</verts><faces count=\"0\"/>"),
         "Faces count can not be null", 0},
        {"bad face",
         mesh("<verts vertsCount=\"1\">" + plain +
              "</verts><faces count=\"1\"><face verts=\"(0;;1)\"/></faces>"),
         "MOVertexBuffer::LoadFromText() Can't create face", 0},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        std::unique_ptr<MOModel> model = load(c.text, "store/models/t.mox");
        // The mesh entry is kept even when its buffer could not be read, so code that walks the
        // meshes has to cope with one that has no vertices.
        ASSERT_EQ(model->getMeshCount(), 1) << c.what;
        // Most failures empty the buffer, including a bad face found after the vertices were read.
        // The exception is the case with missing weights: it keeps 2 vertices, the number stated,
        // although only one was given.
        EXPECT_EQ(model->meshes[0]->mesh->getVertexCount(), c.vertices) << c.what;
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << c.what << ": " << log.text();
        }
    }
    // No faces at all: the vertices load with a face count of 0.
    std::unique_ptr<MOModel> model =
        load(mesh("<verts vertsCount=\"1\">" + plain + "</verts>"), "store/models/t.mox");
    EXPECT_EQ(model->meshes[0]->mesh->getVertexCount(), 1u);
    // Leaving the faces out is accepted, whereas a faces element with a count of 0 is refused in
    // the cases above.
    EXPECT_EQ(model->meshes[0]->mesh->getFaceCount(), 0u);
}

// ---- Records and instances ----

TEST(ModelRecords, AccessorsStopAtTheirCountsAndTagsStartEmpty) {
    ruvo::MOMesh mesh;
    mesh.assign("m", {}, {}, std::vector<ruvo::MOVertex>(2), {}, {});
    EXPECT_NE(mesh.getVertex(1), nullptr);
    // The index equal to the count is the first one refused. The accessors answer with null, so a
    // caller must test the pointer before using it.
    EXPECT_EQ(mesh.getVertex(2), nullptr);
    EXPECT_EQ(mesh.getWeight(0), nullptr);
    EXPECT_EQ(mesh.getFace(0), nullptr);
    EXPECT_EQ(mesh.getGeometry(), nullptr); // no renderer
    MOTag tag;
    // A new tag starts with a scale of 0, not 1. Whoever adds a tag in code has to set the scale,
    // or whatever is scaled by it shrinks to a point.
    EXPECT_EQ(tag.scale.x + tag.scale.y + tag.scale.z, 0.0f);
    EXPECT_EQ(tag.enabled, 0);
    EXPECT_EQ(tag.visibility, 1.0f);
    EXPECT_EQ(tag.parentBone, 255);
    EXPECT_TRUE(tag.rotation.isIdentity());
    ruvo::MOSkeleton skeleton;
    skeleton.reset(1);
    skeleton.addJoint({-1, {1, 1, 1}, {}});
    // The capacity comes from reset, and adding does not extend it.
    skeleton.addJoint({-1, {2, 2, 2}, {}}); // no slot left: ignored
    EXPECT_EQ(skeleton.usedCount, 1);
    std::unique_ptr<ruvo::MOSkeleton> copy(skeleton.copy());
    // The copy has the joint values but starts with a used count of 0. Do not take that field as
    // the number of joints in a copied skeleton.
    EXPECT_EQ(copy->usedCount, 0);
    EXPECT_EQ(copy->joints[0].position.x, 1.0f);
}

// An instance points at its prototype's meshes, tags and bind skeleton and has its own pose and
// added tags. The prototype must therefore outlive it, as it does here, and deleting the instance
// must free only the instance's own parts.
TEST(ModelInstances, AnInstanceSharesItsPrototypeAndLeavesItWhole) {
    std::unique_ptr<MOModel> prototype = everyField();
    prototype->setName("store/models/hen.");
    MOTag* own = prototype->addTag("own");
    MOTag* shadowed = prototype->addTag("beak"); // the file's "beak" stays in the tag table
    // The lookup finds the tag loaded with the model before one added under the same name. To
    // change "beak", edit the tag that getTag returns; adding another has no visible effect.
    EXPECT_NE(prototype->getTag("beak"), shadowed);
    EXPECT_EQ(prototype->getTag("own"), own);
    EXPECT_TRUE(own->name.empty());
    EXPECT_EQ(own->scale.x, 0.0f);
    prototype->addTag("own"); // a second time: both maps keep the first, the tag still freed

    MOModel* instance = MOModel::createInstance(prototype.get());
    EXPECT_TRUE(instance->isInstance());
    EXPECT_EQ(instance->prototype, prototype.get());
    EXPECT_STREQ(instance->getName(), "store/models/hen.");
    // Compares the lists of pointers: the entries are the same objects, so a material set through
    // the instance also changes the prototype.
    EXPECT_EQ(instance->meshes, prototype->meshes);
    EXPECT_EQ(instance->getTag("beak"), prototype->getTag("beak"));
    EXPECT_EQ(instance->getBindSkeleton(), prototype->getBindSkeleton());
    // Each has its own pose, which lets two instances of one model play different animations.
    EXPECT_NE(instance->getPoseSkeleton(), prototype->getPoseSkeleton());
    MOTag* instanceTag = instance->addTag("instance only");
    // Tags added to an instance stay with it and do not appear on the prototype.
    EXPECT_EQ(prototype->getTag("instance only"), nullptr);
    EXPECT_EQ(instance->getTag("instance only"), instanceTag);
    // The instance comes as a plain pointer that the caller deletes.
    delete instance;
    // The prototype's parts are all still there (the sanitizers see any use after free).
    EXPECT_EQ(prototype->meshes[1]->mesh->getVertexCount(), 3u);
    EXPECT_EQ(prototype->getTag("egg")->visibility, 0.25f);
    EXPECT_EQ(prototype->getBindSkeleton()->joints[1].position.x, 4.0f);
}

// ---- With a renderer and the content manager ----

class ModelContentTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        std::filesystem::create_directories("store/models/materials");
        // Only the default material has a blend element, so the blend value shows which of the two
        // files was read.
        testsupport::writeFile("store/models/materials/default.mom", "<m><blend/></m>");
        testsupport::writeFile("store/models/materials/hen.mom", "<m/>");
        // The model names "hen.mom" for its first mesh and nothing for its second, so loading it
        // needs both files written above.
        ASSERT_TRUE(everyField()->saveBIN("store/models/hen.mob"));
    }
};

TEST_F(ModelContentTest, MeshesGetGeometryAndTheirMaterials) {
    MOModel* hen = content().LoadModel("store/models/hen.mob");
    ASSERT_NE(hen, nullptr);
    // The name without its ending finds the same object: the ending is not part of the key that
    // models are registered under.
    EXPECT_EQ(content().LoadModel("store/models/hen"), hen);
    ruvo::WrappedMesh* first = hen->meshes[0];
    ruvo::WrappedMesh* second = hen->meshes[1];
    ASSERT_NE(first->mesh->getGeometry(), nullptr);
    ASSERT_NE(first->mesh->getVertexFormat(), nullptr);
    EXPECT_EQ(first->mesh->getRenderVertices().size(), 3u);
    // The two faces laid end to end, three indices each, in file order.
    EXPECT_EQ(first->mesh->getIndexList(), (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 0}));
    // This is the x stored in the vertex, not one blended from the joints through its two weights.
    EXPECT_EQ(first->mesh->getRenderPosition(2).x, 2.0f);
    ASSERT_NE(first->material, nullptr);
    // The mesh carries a bare file name, and the folder of the model's materials is put in front
    // of it when it is bound.
    EXPECT_EQ(first->material->getMaterialName(), "store/models/materials/hen.mom");
    // An empty material name binds the default material.
    EXPECT_EQ(second->materialName, "default.mom");
    ASSERT_NE(second->material, nullptr);
    EXPECT_EQ(second->material->getMaterialName(), "store/models/materials/default.mom");
    EXPECT_EQ(second->material->blend, 1);
    EXPECT_EQ(second->material,
              content().getObject(ruvo::CONTENT_MATERIAL, "store/models/materials/default."));
    // A mesh entry rebinds its material by name.
    EXPECT_TRUE(second->setMaterial("hen.mom"));
    // Binding by name gives the registered material, not a second copy, so both meshes now share
    // one object and a change to it shows on both.
    EXPECT_EQ(second->material, first->material);
}

// A missing file does not give null. The caller gets a model with no meshes, so testing the
// pointer says nothing about whether the file was found.
TEST_F(ModelContentTest, AMissingModelIsAnEmptyRegisteredModel) {
    testsupport::LogCapture log;
    MOModel* ghost = content().LoadModel("store/models/ghost.mob");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getMeshCount(), 0);
    EXPECT_TRUE(log.contains("MOModel::loadFromResource() Can't load model from file "
                             "'store/models/ghost.mob'"));
    // The empty model stays registered, so a second request returns it and does not give a
    // different one.
    EXPECT_EQ(content().LoadModel("store/models/ghost.mob"), ghost);
}

TEST_F(ModelContentTest, CreateModelGivesTheCallerItsOwnCopy) {
    // CreateModel hands ownership to the caller, hence the unique_ptr. A model from LoadModel
    // belongs to the content manager and must not be deleted this way.
    std::unique_ptr<MOModel> a(content().CreateModel("store/models/hen.mob"));
    std::unique_ptr<MOModel> b(content().CreateModel("store/models/hen"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(b->getMeshCount(), 2);
}

TEST_F(ModelContentTest, AModelPreloadedOnTheThreadIsTakenByLoadModel) {
    content().Preload("store/models/hen.mob");
    // The preload thread takes the name within a few of its 3 ms passes.
    for (int i = 0; i < 5000 && content().getPreloadQueueSize() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above gives up after 5000 sleeps of at least 1 ms. If the queue is still not empty,
    // the test stops here, as the check for the preload list would mean nothing.
    ASSERT_EQ(content().getPreloadQueueSize(), 0u);
    // The capture starts after the wait, so the message looked for below comes from the LoadModel
    // call.
    testsupport::LogCapture log;
    MOModel* hen = content().LoadModel("store/models/hen.mob");
    ASSERT_NE(hen, nullptr);
    EXPECT_TRUE(log.contains("Get resource from preload list:store/models/hen.mob"));
    EXPECT_EQ(hen->getMeshCount(), 2);
    // Geometry and material are there once LoadModel returns, just as for a model that was not
    // preloaded.
    EXPECT_NE(hen->meshes[0]->mesh->getGeometry(), nullptr);
    EXPECT_NE(hen->meshes[0]->material, nullptr);
}

// The sample store's chicken, from the tests' working folder (the build's bin folder).
class SampleChicken : public contenttest::ContentTest {
protected:
    SampleChicken() : ContentTest(true) {}
};

TEST_F(SampleChicken, LoadsWithItsMaterialsAndTexturesAndNoWarning) {
    // Has to stand before the load, because the materials and textures are fetched inside
    // LoadModel and their warnings would otherwise be missed.
    testsupport::LogCapture log;
    MOModel* chicken = content().LoadModel("store/models/chicken.mob");
    ASSERT_NE(chicken, nullptr);
    EXPECT_EQ(log.count("WARNING"), 0) << log.text();
    EXPECT_EQ(log.count("FATAL"), 0) << log.text();
    ASSERT_NE(chicken->getBindSkeleton(), nullptr);
    EXPECT_EQ(chicken->getBindSkeleton()->jointCount, 6);
    ASSERT_GE(chicken->getMeshCount(), 1);
    for (ruvo::WrappedMesh* entry : chicken->meshes) {
        // Stops the test on a missing material, since the next two lines go through the pointer.
        // The material's name is printed to show which one failed.
        ASSERT_NE(entry->material, nullptr) << entry->materialName;
        EXPECT_NE(entry->material->getTexture("diffuse"), nullptr) << entry->materialName;
        EXPECT_NE(entry->material->getProgram(), nullptr) << entry->materialName;
        EXPECT_GT(entry->mesh->getFaceCount(), 0u);
    }
    EXPECT_NE(chicken->getTag("beak"), nullptr);
}

} // namespace
