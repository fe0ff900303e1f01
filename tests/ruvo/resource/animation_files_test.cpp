// Animation files: the per-vertex header forms and versions, half floats and compact records,
// ".moxva" and ".moxsa" fixtures, damaged counts and names, the writers' round trips (the
// engine's two and the model writer's compact one), byte-flipped copies, the content manager's
// animation loads (preloaded, through the "vobva" twin) and the sample chicken's walk.
#include "content_fixture.h"
#include "model_description.h"
#include "resource/data.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

namespace {

using ruvo::MOPervertexAnimation;
using ruvo::MOSkeletalAnimation;
using ruvo::ResourceData;
using ruvo::Vector3f;

using contenttest::memory;
using contenttest::Resource;

// Parses the bytes as if they were a file called name, whose extension matters to the reader. The
// object is returned even when loading fails, so tests can check what a failed load leaves behind;
// success is told through result alone.
template <class Animation>
std::unique_ptr<Animation> load(const std::string& bytes, const std::string& name,
                                bool* result = nullptr) {
    auto animation = std::make_unique<Animation>();
    Resource resource = memory(bytes, name);
    const bool loaded = animation->LoadFromResource(*resource);
    if (result)
        *result = loaded;
    return animation;
}

// A two-joint arm with two meshes and a tag, and a walk of four frames.
const char kDescription[] = "model store/models/arm.mob\n"
                            "joint root - 0 0 0\n"
                            "joint hand root 1 0 0\n"
                            "mesh upper -\nbox 0.5 0 0 1 0.2 0.2 root\n"
                            "mesh lower -\nbox 1.5 0 0 1 0.2 0.2 hand\n"
                            "tag tip 2 0 0 hand\n"
                            "animation store/models/animation/arm.mobsa wave 4 8\n"
                            "key 0 hand 0 0 0\nkey 2 hand 0 0 90\nkey 4 hand 0 0 0\n"
                            "key 0 root 0 0 0 0 0 0\nkey 4 root 0 0 0 0 2 0\n";

// A parse failure is reported by the EXPECT without stopping. If no model came out, at(0) then
// throws instead of reading past the empty vector.
tools::ModelDescription description() {
    std::vector<tools::ModelDescription> models;
    std::string error;
    EXPECT_TRUE(tools::parseModelDescription(kDescription, models, error)) << error;
    return models.at(0);
}

// Runs each test inside its own temporary folder, so plain names such as "written.bin" or
// "a.vobva" land there and the tests do not see each other's files.
class AnimationFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        here = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    // GoogleTest calls this before it destroys the fixture, so the process has left the temporary
    // folder by the time the folder member goes away.
    void TearDown() override { std::filesystem::current_path(here); }

    // Parses and builds afresh on each call, so a test may change the animation it gets without
    // touching another one.
    std::unique_ptr<MOPervertexAnimation> pervertex() {
        const tools::ModelDescription model = description();
        return tools::buildPervertexAnimation(model, model.animations[0]);
    }
    std::unique_ptr<MOSkeletalAnimation> skeletal() {
        const tools::ModelDescription model = description();
        return tools::buildSkeletalAnimation(model, model.animations[0]);
    }
    // The bytes of a file the writers made.
    std::string written(ruvo::MOAnimation& animation) {
        // The file name is fixed: a second call overwrites the first file. The bytes are returned
        // as a string, so earlier results stay valid.
        EXPECT_TRUE(animation.SaveToFile("written.bin"));
        return testsupport::readFile("written.bin");
    }

    testsupport::TempFolder folder{"grv-animations"};
    std::filesystem::path here;
};

// Compares two animations frame by frame. With the default tolerance of 0 the coordinates must
// match exactly, as the full-width round trip demands; the compact form passes a tolerance. A
// failed ASSERT leaves this helper but not the calling test.
void expectSameFrames(const MOPervertexAnimation& a, const MOPervertexAnimation& b,
                      float tolerance = 0.0f) {
    EXPECT_EQ(a.animationName, b.animationName);
    EXPECT_EQ(a.frameCount, b.frameCount);
    EXPECT_EQ(a.frameRate, b.frameRate);
    EXPECT_FLOAT_EQ(a.frameTime, b.frameTime);
    EXPECT_FLOAT_EQ(a.totalTime, b.totalTime);
    // Sizes are asserted, not just expected, before each loop, because the loops index both sides
    // with the counts of a.
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (std::size_t f = 0; f < a.frames.size(); ++f) {
        ASSERT_EQ(a.frames[f].buffers.size(), b.frames[f].buffers.size()) << f;
        for (std::size_t k = 0; k < a.frames[f].buffers.size(); ++k) {
            const auto& x = *a.frames[f].buffers[k];
            const auto& y = *b.frames[f].buffers[k];
            EXPECT_EQ(x.getName(), y.getName());
            ASSERT_EQ(x.getVertexCount(), y.getVertexCount());
            EXPECT_EQ(x.getFaceCount(), y.getFaceCount());
            for (std::uint32_t v = 0; v < x.getVertexCount(); ++v) {
                // Of each vertex, position x and y and the second texture coordinate are compared.
                EXPECT_NEAR(x.getVertices()[v].position.x, y.getVertices()[v].position.x,
                            tolerance);
                EXPECT_NEAR(x.getVertices()[v].position.y, y.getVertices()[v].position.y,
                            tolerance);
                EXPECT_NEAR(x.getVertices()[v].texCoord.y, y.getVertices()[v].texCoord.y,
                            tolerance);
            }
        }
        ASSERT_EQ(a.frames[f].tags.size(), b.frames[f].tags.size());
        for (std::size_t t = 0; t < a.frames[f].tags.size(); ++t) {
            EXPECT_EQ(a.frames[f].tags[t].name, b.frames[f].tags[t].name);
            EXPECT_NEAR(a.frames[f].tags[t].position.y, b.frames[f].tags[t].position.y, tolerance);
            EXPECT_EQ(a.frames[f].tags[t].enabled, b.frames[f].tags[t].enabled);
        }
    }
}

// ---- Per-vertex binary forms ----

TEST_F(AnimationFileTest, APerVertexAnimationReadsBackFromItsWriter) {
    std::unique_ptr<MOPervertexAnimation> made = pervertex();
    ASSERT_EQ(made->frames.size(), 4u);
    const std::string bytes = written(*made);
    // The header is three letters, a version byte and four zero bytes. The length 8 must be given,
    // since the literal holds zero bytes at which a plain string would end.
    EXPECT_EQ(bytes.substr(0, 8), std::string("RVA\x01\0\0\0\0", 8));
    bool result = false;
    auto read = load<MOPervertexAnimation>(bytes, "store/a.mobva", &result);
    EXPECT_TRUE(result);
    expectSameFrames(*made, *read);
    // The tip lies one unit beyond the hand. At frame 2 the hand is turned 90 degrees about z, so
    // that unit points along y, and the root is halfway from 0 to 2, which adds 1: together 2.
    EXPECT_NEAR(read->frames[2].tags[0].position.y, 1.0f + 1.0f, 1e-5f); // turned up, raised 1
    // "OVA" reads alike.
    std::string ova = bytes;
    // Changing the first letter alone is enough, since the rest of the header and the body are the
    // same in both forms.
    ova[0] = 'O';
    expectSameFrames(*made, *load<MOPervertexAnimation>(ova, "store/a.mobva"));
    EXPECT_FALSE(made->SaveToFile("no/such/folder/a.mobva"));
}

TEST_F(AnimationFileTest, WithoutAHeaderTheFileIsVersionZero) {
    std::unique_ptr<MOPervertexAnimation> made = pervertex();
    std::string body;
    {
        // Writes a version-0 body by hand: name length, name, rate, frame count, then for each
        // frame a buffer count and the buffers. There is no tag count, unlike in version 1.
        ruvo::MOWriter out("v0.bin");
        out.int32(5);
        out.bytes("plain", 5);
        out.int32(made->frameRate);
        out.int32(2);
        for (int f = 0; f < 2; ++f) {
            out.int32(1);
            made->frames[std::size_t(f)].buffers[0]->SaveToBinary(out);
        }
        // The file must be finished before it is read back on the next line.
        ASSERT_TRUE(out.finish());
        body = testsupport::readFile("v0.bin");
    }
    bool result = false;
    auto plain = load<MOPervertexAnimation>(body, "store/a.mobva", &result);
    ASSERT_TRUE(result);
    EXPECT_EQ(plain->animationName, "plain");
    ASSERT_EQ(plain->frames.size(), 2u);
    // A version-0 frame has no tag list, so the tags of the source animation are not carried over.
    EXPECT_TRUE(plain->frames[1].tags.empty());
    // The "upper" mesh is one box: six sides with four corners of their own make 24 vertices.
    EXPECT_EQ(plain->frames[1].buffers[0]->getVertexCount(), 24u);
    // A header of version 0 has the same body after its eight bytes.
    auto headed =
        load<MOPervertexAnimation>(std::string("RVA\0\0\0\0\0", 8) + body, "store/a.mobva");
    EXPECT_EQ(headed->animationName, "plain");
    EXPECT_EQ(headed->frames.size(), 2u);
    // Version 2: no frames, and success.
    auto two = load<MOPervertexAnimation>(std::string("RVA\x02\0\0\0\0", 8) + body, "store/a.mobva",
                                          &result);
    // The body still describes two frames, but none is read. A successful load therefore does not
    // promise that there are frames to play.
    EXPECT_TRUE(result);
    EXPECT_TRUE(two->frames.empty());
    EXPECT_EQ(two->frameCount, 0);
}

TEST_F(AnimationFileTest, TheCompactFormReadsBackInHalfFloats) {
    std::unique_ptr<MOPervertexAnimation> made = pervertex();
    std::string error;
    ASSERT_TRUE(tools::writeCompactAnimation(*made, "a.vobva", error)) << error;
    const std::string bytes = testsupport::readFile("a.vobva");
    // Version 3 marks the compact form. Only the first four bytes are compared here, the letters
    // and the version.
    EXPECT_EQ(bytes.substr(0, 4), std::string("RVA\x03", 4));
    bool result = false;
    auto read = load<MOPervertexAnimation>(bytes, "store/a.vobva", &result);
    EXPECT_TRUE(result);
    // Between 2 and 4 a half float moves in steps of 2/1024, about 0.002, so rounding to the
    // nearest one is off by about 0.001 at most. The arm's coordinates stay below 4, which leaves
    // room within the tolerance.
    expectSameFrames(*made, *read, 2e-3f);
    // A version-1 file under a ".vobva" name would read its buffers as compact ones.
    EXPECT_FALSE(tools::writeCompactAnimation(*made, "no/such/folder/a.vobva", error));
}

// Checks the pair halfToFloat and floatToHalf against values that a half can hold exactly, so both
// directions must match without tolerance. The table covers the edges: 0x0001 and 0x03FF are the
// smallest and largest subnormals, 0x7BFF the largest finite value, 0x7C00 and 0xFC00 the
// infinities.
TEST(HalfFloats, WidenExactly) {
    struct Case {
        std::uint16_t half;
        float value;
    } cases[] = {{0x3C00, 1.0f},
                 {0xC000, -2.0f},
                 {0x0001, std::ldexp(1.0f, -24)},
                 {0x7C00, INFINITY},
                 {0xFC00, -INFINITY},
                 {0x0000, 0.0f},
                 {0x3555, 0.333251953125f},
                 {0x7BFF, 65504.0f},
                 {0x03FF, std::ldexp(1023.0f, -24)}};
    for (const Case& c : cases) {
        EXPECT_EQ(ruvo::halfToFloat(c.half), c.value) << std::hex << c.half;
        EXPECT_EQ(tools::floatToHalf(c.value), c.half) << c.value;
    }
    // Negative zero compares equal to zero, so its sign has to be looked at directly.
    EXPECT_TRUE(std::signbit(ruvo::halfToFloat(0x8000)));
    const float nan = ruvo::halfToFloat(0x7E01);
    EXPECT_TRUE(std::isnan(nan));
    // A NaN is unequal to everything, itself included, so its bits are compared instead of its
    // value.
    std::uint32_t bits;
    std::memcpy(&bits, &nan, 4);
    // The ten fraction bits of 0x7E01 are 0x201; shifted up by 13 they become 0x402000, and with
    // the exponent 0x7F800000 the result is 0x7FC02000.
    EXPECT_EQ(bits, 0x7FC02000u); // the fraction kept in the top fraction bits
    // This value lies exactly halfway between 0x3C00 (1) and 0x3C01 (1 + 1/1024); the one with a
    // zero last bit wins.
    EXPECT_EQ(tools::floatToHalf(1.0f + std::ldexp(1.0f, -11)), 0x3C00); // a tie goes to even
    // Beyond 65504, the largest finite half, the result is infinity.
    EXPECT_EQ(tools::floatToHalf(70000.0f), 0x7C00);
}

TEST_F(AnimationFileTest, ACompactTagKeepsTheLowByteOfItsParentWord) {
    // Appends the two bytes in the machine's own order. The counts below are spelled low byte
    // first, so the two agree on a little-endian machine.
    auto half = [](std::string& out, float v) {
        const std::uint16_t h = tools::floatToHalf(v);
        out.append(reinterpret_cast<const char*>(&h), 2);
    };
    std::string bytes("RVA\x03\0\0\0\0", 8);
    // Lengths and counts take two bytes in this form, where the version-1 writer uses four.
    bytes += std::string("\x01\0a", 3);      // name "a"
    bytes += std::string("\x0A\0\x01\0", 4); // rate 10, one frame
    bytes += std::string("\0\0\x01\0", 4);   // no buffers, one tag
    bytes += std::string("\x03\0tag", 5);    // its name
    // Ten halves in a row: position (1, 2, 3), rotation (0, 0, 0, 1) and scale (1, 1, 1).
    for (float v : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f})
        half(bytes, v);
    bytes += std::string("\x03\x01\x01", 3); // parent word 0x0103, enabled 1
    half(bytes, 0.5f);
    bool result = false;
    auto read = load<MOPervertexAnimation>(bytes, "store/t.vobva", &result);
    ASSERT_TRUE(result);
    ASSERT_EQ(read->frames.size(), 1u);
    ASSERT_EQ(read->frames[0].tags.size(), 1u);
    const ruvo::MOTag& tag = read->frames[0].tags[0];
    EXPECT_EQ(tag.name, "tag");
    // The word 0x0103 is 259, but the reader keeps 0x03, so a parent number above 255 does not
    // survive this form.
    EXPECT_EQ(tag.parentBone, 3);
    EXPECT_EQ(tag.enabled, 1);
    EXPECT_EQ(tag.position.z, 3.0f);
    EXPECT_EQ(tag.visibility, 0.5f);
    // One frame at ten frames a second lasts 0.1 seconds.
    EXPECT_FLOAT_EQ(read->totalTime, 0.1f);
}

TEST_F(AnimationFileTest, DamagedCountsAndNamesNeverReadPastTheFile) {
    const std::string v1 = written(*pervertex());
    // The string is taken by value, so v1 stays intact for the next case. Copying with memcpy also
    // works at offsets that are not aligned for an int.
    auto withInt = [](std::string bytes, std::size_t at, std::int32_t value) {
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // v1 offsets: 8 name length, 12 name (4), 16 rate, 20 frames, 24 buffers, 28 tags.
    struct Case {
        const char* what;
        std::string bytes;
        const char* name;
    } cases[] = {
        {"frames past the end", withInt(v1, 20, 1 << 28), "store/a.mobva"},
        {"negative frames", withInt(v1, 20, -1), "store/a.mobva"},
        {"buffers past the end", withInt(v1, 24, 100000), "store/a.mobva"},
        {"negative tags", withInt(v1, 28, -3), "store/a.mobva"},
        {"cut short", v1.substr(0, v1.size() / 2), "store/a.mobva"},
        {"vertices past the end", withInt(v1, 32 + 4 + 5 + 24, 1 << 20), "store/a.mobva"},
    };
    // The vertex case finds its field by walking into the first buffer at 32: four bytes of name
    // length, the five letters of "upper" and 24 more bytes lead to the vertex count at 65.
    for (const Case& c : cases) {
        // Starts as true, so the false expected below must come from the load.
        bool result = true;
        auto read = load<MOPervertexAnimation>(c.bytes, c.name, &result);
        EXPECT_FALSE(result) << c.what;
        // A failed load may leave frames behind. Whatever is left must not carry more than the 24
        // vertices a real box has, so no damaged count was taken over.
        for (const auto& frame : read->frames)
            for (const auto* buffer : frame.buffers)
                EXPECT_LE(buffer->getVertexCount(), 24u) << c.what;
    }
    // A version-0 name over 128 bytes is cut to 127 and the rest skipped.
    std::string longName = withInt(v1.substr(8), 0, 200);
    // Dropping the eight header bytes makes this a version-0 file. The four letters of "wave" are
    // then replaced by 200 letters to match the new length.
    longName = longName.substr(0, 4) + std::string(200, 'w') + longName.substr(8);
    testsupport::LogCapture log;
    auto named = load<MOPervertexAnimation>(longName, "store/a.mobva");
    EXPECT_EQ(named->animationName, std::string(127, 'w'));
    // A correct rate proves that the 73 letters beyond the kept 127 were skipped; otherwise the
    // rate would be read from the middle of the name. Frames are not checked, because the
    // version-1 body holds tag counts that version 0 does not expect.
    EXPECT_EQ(named->frameRate, 8);
    EXPECT_TRUE(log.contains("Animation name in 'store/a.mobva' too long. Max size is 128"));
}

TEST_F(AnimationFileTest, ARateOfZeroGivesNoTime) {
    std::unique_ptr<MOPervertexAnimation> made = pervertex();
    // The time of a frame is one over the rate, so a stored zero has to be handled apart: both
    // times become 0 and a message is logged.
    made->frameRate = 0;
    testsupport::LogCapture log;
    auto read = load<MOPervertexAnimation>(written(*made), "store/a.mobva");
    EXPECT_EQ(read->frameTime, 0.0f);
    EXPECT_EQ(read->totalTime, 0.0f);
    EXPECT_TRUE(log.contains("Animation 'store/a.mobva' has a frame rate of 0: it is not played"));
}

TEST_F(AnimationFileTest, ByteFlippedCopiesLoadWithoutHarm) {
    std::string error;
    std::unique_ptr<MOPervertexAnimation> made = pervertex();
    ASSERT_TRUE(tools::writeCompactAnimation(*made, "a.vobva", error));
    const struct {
        std::string bytes;
        const char* name;
    } valid[] = {{written(*made), "f.mobva"},
                 {testsupport::readFile("a.vobva"), "f.vobva"},
                 {written(*skeletal()), "f.mobsa"}};
    // A fixed seed yields the same damaged copies on each run, so a failure can be repeated.
    std::mt19937 random(4);
    for (const auto& file : valid) {
        for (int copy = 0; copy < 150; ++copy) {
            std::string bytes = file.bytes;
            // Between one and four single bits are flipped in each copy.
            for (int f = 0, n = 1 + int(random() % 4); f < n; ++f)
                bytes[random() % bytes.size()] ^= char(1 << (random() % 8));
            // Every tenth copy is also cut to a random shorter length, which may be zero.
            if (copy % 10 == 0)
                bytes.resize(random() % bytes.size());
            if (std::strstr(file.name, "mobsa")) {
                load<MOSkeletalAnimation>(bytes, file.name);
            } else {
                // The result is not checked, since a flipped bit can leave a valid file. What must
                // hold is that the first index of each face stays below the vertex count of its
                // buffer.
                auto read = load<MOPervertexAnimation>(bytes, file.name);
                for (const auto& frame : read->frames)
                    for (const auto* buffer : frame.buffers)
                        for (const auto& face : buffer->getFaces())
                            EXPECT_LT(face.index[0], buffer->getVertexCount());
            }
        }
    }
}

// ---- ".moxva" ----

std::string moxva(const std::string& frames, int count = 2) {
    // The count attribute is separate from the frames passed in, so a test can make the two
    // disagree. The rate is always 4.
    return "<a><animation name=\"nod\" frames=\"" + std::to_string(count) + "\" frameRate=\"4\">" +
           frames + "</animation></a>";
}

// One frame that fills its counts exactly: one mesh with one vertex, and two tags. The second tag
// has no position on purpose, so that reading it fails.
const char kMoxvaFrame[] = R"xml(<frame>
    <meshes count="1">
        <mesh name="head">
            <verts vertsCount="1"><vert coord="(1;2;3)" normal="(0;0;1)" texCoord="(0;0)" weights="0"/></verts>
        </mesh>
    </meshes>
    <tags count="2">
        <tag name="eye" position="(0;1;0)" rotation="(0;0;0;1)" scale="(1;1;1)" parent_bone="1" enabled="1"/>
        <tag name="bad" rotation="(0;0;0;1)"/>
    </tags>
</frame>)xml";

TEST_F(AnimationFileTest, AMoxvaReadsItsFrames) {
    testsupport::LogCapture log;
    bool result = false;
    auto read = load<MOPervertexAnimation>(
        moxva(std::string(kMoxvaFrame) + "<!-- comment -->" + kMoxvaFrame), "store/a.moxva",
        &result);
    ASSERT_TRUE(result);
    EXPECT_EQ(read->animationName, "nod");
    ASSERT_EQ(read->frames.size(), 2u);
    // A rate of 4 gives 1/4 second a frame, and two frames give half a second.
    EXPECT_FLOAT_EQ(read->frameTime, 0.25f);
    EXPECT_FLOAT_EQ(read->totalTime, 0.5f);
    ASSERT_EQ(read->frames[1].buffers.size(), 1u);
    EXPECT_EQ(read->frames[1].buffers[0]->getName(), "head");
    EXPECT_EQ(read->frames[1].buffers[0]->getVertices()[0].position.z, 3.0f);
    // The tag that failed to load still takes its slot, so the size follows the count and not the
    // number of good tags.
    ASSERT_EQ(read->frames[1].tags.size(), 2u);
    EXPECT_EQ(read->frames[1].tags[0].name, "eye");
    // One message for each of the two frames. A bad tag is reported, yet it does not fail the
    // load.
    EXPECT_EQ(log.count("MOPervertexAnimation::LoadFromXML() Load tag from XML failed"), 2);
}

TEST_F(AnimationFileTest, MoxvaOverflowsLeaveTheAnimationEmpty) {
    const std::string frame = kMoxvaFrame;
    // Edits a fresh copy of the frame. If the searched text were missing, find would return npos
    // and replace would throw, so a mistyped case cannot pass unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = frame;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"a frame past the count", moxva(frame + frame + frame), "Frames buffer overflow"},
        {"a mesh past the count", moxva(replaced("meshes count=\"1\"", "meshes count=\"0\"")),
         "Frames vertex buffer overflow"},
        {"a tag past the count", moxva(replaced("tags count=\"2\"", "tags count=\"1\"")),
         "Frames tag buffer overflow"},
        {"a huge frame count", moxva(frame, 1 << 30), "Frame count"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        bool result = true;
        auto read = load<MOPervertexAnimation>(c.text, "store/a.moxva", &result);
        EXPECT_FALSE(result) << c.what;
        // Frames already read are dropped as well: in the first case two good frames precede the
        // one that overflows, and still nothing remains.
        EXPECT_TRUE(read->frames.empty()) << c.what;
        EXPECT_TRUE(log.contains(c.message)) << c.what << ": " << log.text();
    }
}

// ---- Skeletal ----

TEST_F(AnimationFileTest, AMobsaReadsBackFromItsWriter) {
    std::unique_ptr<MOSkeletalAnimation> made = skeletal();
    // A rate of 8 would give 0.125, so reading 0.3 back shows that the stored value is used and
    // not computed anew.
    made->frameTime = 0.3f; // kept as stored
    const std::string bytes = written(*made);
    // Four bytes of name length, four letters, six four-byte numbers, then 32 bytes for each of
    // two joints in four frames: 288 in all.
    EXPECT_EQ(bytes.size(), 4u + 4 + 6 * 4 + 4 * 2 * 32);
    bool result = false;
    auto read = load<MOSkeletalAnimation>(bytes, "store/a.mobsa", &result);
    ASSERT_TRUE(result);
    EXPECT_EQ(read->animationName, "wave");
    EXPECT_EQ(read->frameCount, 4);
    EXPECT_EQ(read->frameRate, 8);
    EXPECT_EQ(read->frameTime, 0.3f);
    // Four frames at eight a second; the altered frame time does not enter, or this would be 1.2.
    EXPECT_EQ(read->totalTime, 0.5f);
    ASSERT_EQ(read->frames.size(), 4u);
    // The 64 bytes are the two joints of a frame, 32 each, compared bit for bit.
    for (std::size_t f = 0; f < 4; ++f)
        EXPECT_EQ(std::memcmp(read->frames[f]->joints.data(), made->frames[f]->joints.data(), 64),
                  0);
    EXPECT_EQ(read->frames[2]->joints[1].parent, 0);
    EXPECT_FALSE(made->SaveToFile("no/such/folder/a.mobsa"));
    // Joints times frames past the end, and an empty writer.
    std::string damaged = bytes;
    const std::int32_t joints = 1 << 20;
    // With a four-letter name the joint count sits at offset 16 and the frame count at 20. A
    // million joints in four frames would need 128 MiB, while the file has 256 bytes of joints.
    std::memcpy(&damaged[16], &joints, 4);
    EXPECT_FALSE(load<MOSkeletalAnimation>(damaged, "store/a.mobsa", &result)->frames.size());
    EXPECT_FALSE(result);
    MOSkeletalAnimation empty;
    const std::string none = written(empty);
    // An animation without a name, joints or frames still writes its name length and the six
    // numbers, 28 bytes.
    EXPECT_EQ(none.size(), 4u + 6 * 4);
}

TEST_F(AnimationFileTest, StoredFrameCountsNeverOutgrowTheFile) {
    // Two billion frames of no joints take no bytes at all: they once made two billion
    // skeletons.
    std::string bytes = written(*skeletal()).substr(0, 32);
    const std::int32_t joints = 0, stored = 0x7FFFFFFF;
    // The 32 bytes kept are the name and the numbers, with no joint data after them. Zero joints
    // make the needed size zero whatever the frame count, so a check of the size alone cannot stop
    // the huge count.
    std::memcpy(&bytes[16], &joints, 4);
    std::memcpy(&bytes[20], &stored, 4);
    bool result = false;
    auto read = load<MOSkeletalAnimation>(bytes, "store/a.mobsa", &result);
    // The load succeeds but makes no frames, so the stored count must not be used as the size of
    // the frame list.
    EXPECT_TRUE(result);
    EXPECT_TRUE(read->frames.empty());
    // Joints times frames beyond 64 bits once passed the size check.
    const std::int32_t many = 0x5A5A5A5A, more = 0x6E655A5A;
    // The product of the two counts is about 2.8e18 and fits, but times 32 bytes a joint it is
    // about 9e19, beyond the 1.8e19 that 64 bits can hold. A wrapped product could look small
    // enough for the file.
    std::memcpy(&bytes[16], &many, 4);
    std::memcpy(&bytes[20], &more, 4);
    read = load<MOSkeletalAnimation>(bytes, "store/a.mobsa", &result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(read->frames.empty());
}

// Wraps a base pose and frames into a document that states two joints, two frames and a rate of 5.
// These attributes stay fixed whatever is passed in; a test giving a single frame gets a single
// frame back.
std::string moxsa(const std::string& base, const std::string& frames) {
    return "<a><animation name=\"turn\" frames=\"2\" frameRate=\"5\" animatedComponents=\"9\">"
           "<baseframe joints=\"2\">" +
           base + "</baseframe>" + frames + "</animation></a>";
}

TEST_F(AnimationFileTest, MoxsaFlagsPickTheNumbersOfEachJoint) {
    // Each flag bit takes one number from the frame's list: 63 has six bits for position and
    // orientation x, y, z, and 127 adds w. The base position (9, 9, 9) is there to show up if the
    // frame's numbers are not used.
    const std::string base =
        R"xml(<joint parent="-1" transFlag="63" ipos="(9;9;9)" iorient="(0;0;0;1)"/>
        <joint parent="0" transFlag="127" ipos="(0;0;0)" iorient="(0;0;0;1)"/>)xml";
    bool result = false;
    auto read = load<MOSkeletalAnimation>(
        moxsa(base, "<frame>(1;2;3) (0.6;0;0) (4;5;6) (0;0.6;0;0.8)</frame>"
                    "<frame><!-- no text first -->1;2;3;</frame>"
                    "<frame>(1;2;3)</frame>"),
        "store/a.moxsa", &result);
    ASSERT_TRUE(result);
    EXPECT_FLOAT_EQ(read->frameTime, 0.2f);
    // Three frames were given for a stated count of two. The extra one is ignored and the load
    // succeeds, whereas a ".moxva" with too many frames fails.
    ASSERT_EQ(read->frames.size(), 2u);
    const ruvo::MOJoint& root = read->frames[0]->joints[0];
    EXPECT_EQ(root.position.z, 3.0f);
    EXPECT_FLOAT_EQ(root.orientation.x, 0.6f);
    // With x at 0.6 the rest is the root of 1 - 0.36, which is 0.8, and the computed w takes the
    // negative sign.
    EXPECT_FLOAT_EQ(root.orientation.w, -0.8f); // six numbers: w computed
    const ruvo::MOJoint& child = read->frames[0]->joints[1];
    EXPECT_FLOAT_EQ(child.orientation.w, -0.8f * 0.8f);
    // The order of the product shows in the sign: root times child gives z = 0.6 * 0.6 = 0.36,
    // while child times root would give -0.36.
    EXPECT_FLOAT_EQ(child.orientation.z, 0.6f * 0.6f); // the parent's on the left
    // The second frame's list ends early: the child keeps its base values.
    const ruvo::MOJoint& short_ = read->frames[1]->joints[1];
    EXPECT_EQ(short_.position.x, 1.0f); // the root's position, rotated by nothing
    // A quaternion and its negative are the same rotation, so the sign of w does not matter here.
    EXPECT_FLOAT_EQ(std::fabs(short_.orientation.w), 1.0f);
}

TEST_F(AnimationFileTest, AChildOfARotatedParentIsInModelSpace) {
    const std::string base =
        R"xml(<joint parent="-1" transFlag="0" ipos="(1;0;0)" iorient="(0;0;0.70710678)"/>
        <joint parent="0" transFlag="0" ipos="(2;0;0)" iorient="(0;0;0)"/>)xml";
    // Both flags are 0, so no number is taken from the frame and the pose is the base pose alone.
    auto read = load<MOSkeletalAnimation>(moxsa(base, "<frame>;</frame>"), "store/a.moxsa");
    ASSERT_EQ(read->frames.size(), 1u);
    const ruvo::MOJoint& root = read->frames[0]->joints[0];
    const ruvo::MOJoint& child = read->frames[0]->joints[1];
    // The root's w is computed as -0.7071: three quarters of a turn about z, which the child's
    // offset follows.
    EXPECT_NEAR(child.position.x, 1.0f, 1e-5f);
    // Turning the offset (2, 0, 0) by 270 degrees about z gives (0, -2, 0); adding the root's
    // position (1, 0, 0) gives (1, -2, 0).
    EXPECT_NEAR(child.position.y, -2.0f, 1e-5f);
    // The child's own orientation is given as zeros, so its w is computed as -1. Multiplying by it
    // flips the sign of the root's orientation but leaves the rotation the same.
    EXPECT_NEAR(child.orientation.z, root.orientation.z * -1.0f, 1e-5f);
    EXPECT_EQ(child.parent, 0);
}

TEST_F(AnimationFileTest, AParentOutsideTheJointsIsARoot) {
    const std::string base =
        R"xml(<joint parent="-1" transFlag="0" ipos="(5;0;0)" iorient="(0;0;0)"/>
        <joint parent="7" transFlag="0" ipos="(2;0;0)" iorient="(0;0;0)"/>)xml";
    auto read = load<MOSkeletalAnimation>(moxsa(base, "<frame>;</frame>"), "store/a.moxsa");
    ASSERT_EQ(read->frames.size(), 1u);
    // With two joints, 7 names none of them, so the position stays 2. Had the first joint been
    // taken as parent, it would be 5 + 2 = 7.
    EXPECT_EQ(read->frames[0]->joints[1].position.x, 2.0f);
    EXPECT_EQ(read->frames[0]->joints[1].parent, 7); // kept as stored
}

TEST_F(AnimationFileTest, MoxsaRefusals) {
    bool result = true;
    load<MOSkeletalAnimation>("<a><animation name=\"x\" frames=\"1\" frameRate=\"2\"/></a>",
                              "store/a.moxsa", &result);
    EXPECT_FALSE(result); // no baseframe
    auto none = load<MOSkeletalAnimation>("<a/>", "store/a.moxsa", &result);
    // A document without an animation counts as a success with nothing in it, while an animation
    // without its base pose is refused.
    EXPECT_TRUE(result); // no animation at all
    EXPECT_EQ(none->frameTime, 0.0f);
    testsupport::LogCapture log;
    load<MOSkeletalAnimation>("<a", "store/a.moxsa", &result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.contains("Can't load Skeletal animation from XML resource 'store/a.moxsa'"));
    auto unknown = std::make_unique<MOSkeletalAnimation>();
    // The name has the per-vertex extension, which the skeletal reader refuses.
    Resource wrong = memory("x", "store/a.mobva");
    EXPECT_FALSE(unknown->LoadFromResource(*wrong));
    EXPECT_TRUE(log.contains("Can't load animation from file 'store/a.mobva'. Animation have "
                             "unknown format"));
}

// ---- The content manager ----

using AnimationContentTest = contenttest::ContentTest;

TEST_F(AnimationContentTest, APreloadedMobvaIsTakenByLoadAnimation) {
    const tools::ModelDescription model = description();
    std::filesystem::create_directories("store/anim");
    ASSERT_TRUE(tools::buildPervertexAnimation(model, model.animations[0])
                    ->SaveToFile("store/anim/wave.mobva"));
    content().Preload("store/anim/wave.mobva");
    // Preloading is waited for by polling, 5000 times with at least a millisecond between. The
    // loop has an end so that a stuck queue fails the assertion below and does not hang the run.
    for (int i = 0; i < 5000 && content().getPreloadQueueSize() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(content().getPreloadQueueSize(), 0u);
    testsupport::LogCapture log;
    ruvo::MOAnimation* wave = content().LoadAnimation("store/anim/wave.mobva");
    ASSERT_NE(wave, nullptr);
    // The log line is what tells a preloaded animation from one read from the file again, since
    // the returned object would look the same.
    EXPECT_TRUE(log.contains("Get resource from preload list:store/anim/wave.mobva"));
    EXPECT_EQ(wave->getType(), ruvo::ANIMATION_PERVERTEX);
    EXPECT_EQ(wave->getFrameCount(), 4);
}

TEST_F(AnimationContentTest, AMissingMobvaIsFoundThroughItsCompactTwin) {
    const tools::ModelDescription model = description();
    std::filesystem::create_directories("store/anim");
    std::string error;
    ASSERT_TRUE(
        tools::writeCompactAnimation(*tools::buildPervertexAnimation(model, model.animations[0]),
                                     "store/anim/wave.vobva", error));
    // Just the ".vobva" file was written, so the requested name does not exist on disk.
    ruvo::MOAnimation* wave = content().LoadAnimation("store/anim/wave.mobva");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getAnimationName(), "wave");
    // The cast relies on the loader having made a per-vertex animation for this extension.
    EXPECT_EQ(static_cast<MOPervertexAnimation*>(wave)->frames.size(), 4u);
    // The reported name ends at the dot, without either extension.
    EXPECT_STREQ(wave->getName(), "store/anim/wave.");
}

TEST_F(AnimationContentTest, AFailedSkeletalLoadIsDiscardedAndAFailedPerVertexOneKept) {
    std::filesystem::create_directories("store/anim");
    // The name length says four letters, but two follow.
    testsupport::writeFile("store/anim/bad.mobsa", std::string("\x04\0\0\0ab", 6));
    // These eight bytes are a version-1 header and nothing else, so the body is missing from its
    // first field on.
    testsupport::writeFile("store/anim/bad.mobva", std::string("RVA\x01\xFF\xFF\xFF\x7F", 8));
    testsupport::LogCapture log;
    EXPECT_EQ(content().LoadAnimation("store/anim/bad.mobsa"), nullptr);
    ruvo::MOAnimation* kept = content().LoadAnimation("store/anim/bad.mobva");
    // A caller cannot take a non-null result as proof of a good load: here the object exists but
    // has no frames.
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getFrameCount(), 0);
    // The searched text is the part both file names share, so the two failures are counted
    // together.
    EXPECT_EQ(log.count("Animation 'store/anim/bad.mob"), 2);
}

// The sample store's chicken and its walk, from the tests' working folder.
class SampleWalk : public contenttest::ContentTest {
protected:
    SampleWalk() : ContentTest(true) {}
};

TEST_F(SampleWalk, TheSampleChickenWalks) {
    testsupport::LogCapture log;
    ruvo::MOModel* chicken = content().LoadModel("store/models/chicken.mob");
    ruvo::MOAnimation* walk = content().LoadAnimation("store/models/animation/chicken_walk.mobsa");
    ASSERT_NE(chicken, nullptr);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(log.count("WARNING"), 0) << log.text();
    EXPECT_EQ(log.count("FATAL"), 0) << log.text();
    EXPECT_EQ(walk->getAnimationName(), "walk");
    EXPECT_FLOAT_EQ(walk->getTotalTime(), 1.0f);
    ASSERT_TRUE(chicken->AddAnimation(walk));
    chicken->playAnimation("walk");
    // Set before the updates below, which add up to 1.25 seconds and so run past the end of the
    // one-second walk.
    chicken->looping = 1;
    EXPECT_EQ(chicken->currentAnimation, walk);
    ruvo::Matrix4f beakAtStart;
    // Taken before any update, so this is the pose at the start of the walk. The position is in
    // elements 12 to 14.
    chicken->getTag("beak")->getMatrix(beakAtStart);
    // At rest the beak is where the model put it: the hen stands on the ground plane (z up),
    // facing -y.
    EXPECT_NEAR(beakAtStart.m[12], 0.0f, 1e-3f);
    EXPECT_NEAR(beakAtStart.m[13], -11.625f, 1e-3f);
    EXPECT_NEAR(beakAtStart.m[14], 25.125f, 1e-3f);
    chicken->update(0.25); // the head has nodded forward and the body bobbed up
    ruvo::Matrix4f beak;
    chicken->getTag("beak")->getMatrix(beak);
    EXPECT_LT(beak.m[14], 25.125f);
    // The legs swing about the hen's side axis, x.
    const ruvo::MOJoint& leg = chicken->getPoseSkeleton()->joints[2];
    // For a turn about x, this component of a unit quaternion is the sine of half the angle, so
    // 0.1 asks for a swing of more than about 11 degrees either way.
    EXPECT_GT(std::fabs(leg.orientation.x), 0.1f);
    chicken->update(1.0); // looping on
    // Without looping, the walk would have reached its end by now; still playing shows that it
    // started over.
    EXPECT_EQ(chicken->playing, 1);
}

} // namespace
