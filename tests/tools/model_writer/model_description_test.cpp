// The model writer: descriptions parsed and refused, the shapes it builds (counts, outward
// winding, texture coordinates), vertices and tags made relative to their joints, and the
// ".mob" it writes read back by the engine.
#include "model_description.h"

#include "resource/data.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using ruvo::Vector3f;

// Parses text that the calling test expects to be accepted. It returns a value, so it has to use
// EXPECT_TRUE: a fatal ASSERT can only return from a void function. A refusal is therefore
// recorded with the parser's message while the test goes on, and callers that index models[0] need
// text holding at least one model line.
std::vector<tools::ModelDescription> parse(const std::string& text) {
    std::vector<tools::ModelDescription> models;
    std::string error;
    EXPECT_TRUE(tools::parseModelDescription(text, models, error)) << error;
    return models;
}

// Each row holds one mistake and passes when the parser returns false with a message containing
// the row's fragment. The box that "needs a joint" is refused because its model has a joint, while
// the shapes test below builds boxes without one in a model that has none. The refused sphere has
// 1 where the accepted ones have 3 or 4 rings.
TEST(ModelDescription, MalformedDescriptionsNameTheirLine) {
    // The error is a fragment searched for in the message, so a row can pin the line number, the
    // wording or both.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"joint a - 0 0 0\n", "line 1: 'joint' before any model"},
        {"model m.mob\njoint a b 0 0 0\n", "line 2: unknown parent joint 'b'"},
        {"model m.mob\njoint a - 0 0\n", "expected: joint NAME PARENT X Y Z"},
        {"model m.mob\njoint a - 0 0 0\njoint a - 1 1 1\n", "a second joint 'a'"},
        {"model m.mob\nbox 0 0 0 1 1 1\n", "a shape before any mesh"},
        {"model m.mob\nmesh m -\nbox 0 0 0 1 1\n", "bad box numbers"},
        {"model m.mob\nmesh m -\nsphere 0 0 0 1 1 8\n", "bad sphere numbers"},
        {"model m.mob\nmesh m -\ncylinder 0 0 0 1 1 100\n", "bad cylinder numbers"},
        {"model m.mob\njoint a - 0 0 0\nmesh m -\nbox 0 0 0 1 1 1\n", "needs a joint"},
        {"model m.mob\nmesh m -\nbox 0 0 0 1 1 1 nowhere\n", "unknown joint"},
        {"model m.mob\ntag t 0 0 0 nowhere\n", "unknown joint"},
        {"model m.mob\njoint j - 0 0 0\ntag t 0 0 0 j sideways\n", "[outward]"},
        {"model m.mob\nmesh m - extra\n", "unexpected 'extra'"},
        {"model m.mob\ncone 1\n", "unknown line 'cone'"},
    };
    // Models and error are made anew for each row, so a message left by an earlier row can't
    // satisfy a later one.
    for (const Case& c : cases) {
        std::vector<tools::ModelDescription> models;
        std::string error;
        EXPECT_FALSE(tools::parseModelDescription(c.text, models, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

// One model holds three meshes of one shape each, so the mesh index also picks the row of expected
// counts. The winding test needs a point inside each shape, which is why the rows carry a centre.
TEST(ModelDescription, ShapesWindOutwardAndSpanTheTexture) {
    auto models = parse("model m.mob # a comment\n"
                        "mesh box -\nbox 1 2 3 2 4 6\n"
                        "mesh cylinder a.mom\ncylinder 0 0 0 1 2 8\n"
                        "mesh sphere -\nsphere 0 0 0 1 4 6\n");
    // Fatal, because models[0] is used next.
    ASSERT_EQ(models.size(), 1u);
    std::unique_ptr<ruvo::MOModel> model = tools::buildModel(models[0]);
    ASSERT_EQ(model->getMeshCount(), 3);
    // A box has 6 sides of 4 corners, so 24 vertices and 12 triangles. The cylinder's 8 segments
    // take 4 side vertices each, and each cap takes a centre and 2 per segment: 32 + 34 = 66
    // vertices, 32 triangles. The sphere's 4 rings and 6 segments give 5 rows of 7 vertices and 48
    // triangles. The cylinder stands on its given point, so with height 2 its centre is at y 1.
    struct Expect {
        unsigned vertices, faces;
        Vector3f centre;
    } expected[] = {{24, 12, {1, 2, 3}},
                    {8 * 4 + 2 * (1 + 8 * 2), 8 * 2 + 2 * 8, {0, 1, 0}},
                    {5 * 7, 4 * 6 * 2, {0, 0, 0}}};
    for (int m = 0; m < 3; ++m) {
        const ruvo::MOMesh& mesh = *model->meshes[std::size_t(m)]->mesh;
        EXPECT_EQ(mesh.getVertexCount(), expected[m].vertices) << m;
        EXPECT_EQ(mesh.getFaceCount(), expected[m].faces) << m;
        const auto& v = mesh.getVertices();
        for (const ruvo::MOFace& f : mesh.getFaces()) {
            const Vector3f a = v[f.index[0]].position, b = v[f.index[1]].position,
                           c = v[f.index[2]].position;
            // The cross product's direction follows the order of the three indices, so it tells
            // the winding without using the stored normals. Its length is twice the triangle's
            // area.
            const Vector3f n = Vector3f::cross(b - a, c - a);
            // A triangle with two corners in one place has no direction to test, though it still
            // counts among the sphere's 48 faces.
            if (n.length() < 1e-6f)
                continue; // a sphere's pole
            // The shapes are convex, so the vector from the centre to a triangle's middle points
            // out through it. A positive dot product with the winding's normal means the triangle
            // faces outward.
            const Vector3f middle = (a + b + c) / 3.0f - expected[m].centre;
            EXPECT_GT(Vector3f::dot(n, middle), 0.0f) << "mesh " << m << " winds inward";
            // The stored normal has to agree with the winding, or a face would be lit from the
            // wrong side.
            EXPECT_GT(Vector3f::dot(n, v[f.index[0]].normal), 0.0f) << m;
        }
        for (const ruvo::MOVertex& vertex : v) {
            EXPECT_GE(vertex.texCoord.x, 0.0f);
            EXPECT_LE(vertex.texCoord.y, 1.0f);
            // The model has no joints, so its vertices carry no weights.
            EXPECT_EQ(vertex.weightCount, 0);
        }
    }
    // Entry 0 is the low corner and entry 1 the high one. The description gives full sizes around
    // a centre: x runs from 1 - 2/2 = 0, and z up to 3 + 6/2 = 6.
    ruvo::Vector3f box[2];
    model->meshes[0]->mesh->getBoundingBox(box);
    EXPECT_EQ(box[0].x, 0.0f);
    EXPECT_EQ(box[1].z, 6.0f);
    EXPECT_EQ(model->meshes[1]->materialName, "a.mom");
    // A "-" in the material's place is stored as an empty name.
    EXPECT_EQ(model->meshes[0]->materialName, "");
}

// The root is at (0, 1, 0) and the arm at (1, 1, 0), so subtracting the wrong joint, or none,
// changes the numbers checked below. The arm's box is written before the root's, which makes the
// shape order differ from the joint order.
TEST(ModelDescription, JointsCarryTheirShapesAndTags) {
    auto models = parse("model m.mob\n"
                        "joint root - 0 1 0\njoint arm root 1 1 0\n"
                        "mesh m -\nbox 2 1 0 1 1 1 arm\nbox 0 0 0 1 1 1 root\n"
                        "tag hand 2 1 0 arm\ntag free 5 5 5\n");
    std::unique_ptr<ruvo::MOModel> model = tools::buildModel(models[0]);
    const ruvo::MOSkeleton& bind = *model->getBindSkeleton();
    // Fatal, because joints[1] is read below. Joints keep the order of the description: root is 0
    // and arm is 1.
    ASSERT_EQ(bind.jointCount, 2);
    EXPECT_EQ(bind.usedCount, 2);
    EXPECT_EQ(bind.joints[1].parent, 0);
    EXPECT_EQ(bind.joints[1].position.x, 1.0f);
    const ruvo::MOMesh& mesh = *model->meshes[0]->mesh;
    // Shapes are appended in the order they are written, and a box takes 24 vertices, so the
    // second box starts at index 24.
    const ruvo::MOVertex& first = mesh.getVertices()[0]; // of the arm's box
    const ruvo::MOVertex& last = mesh.getVertices()[24]; // the first of the root's box
    EXPECT_EQ(first.weightCount, 1);
    // A vertex reaches its weights through firstWeight, an index into the mesh's shared list. The
    // bone there is the joint's index counted from 0, unlike a tag's parentBone.
    EXPECT_EQ(mesh.getWeights()[std::size_t(first.firstWeight)].bone, 1);
    EXPECT_EQ(mesh.getWeights()[std::size_t(last.firstWeight)].bone, 0);
    // A shape hangs on a single joint, so its one weight carries the full influence.
    EXPECT_EQ(mesh.getWeights()[0].bias, 1.0f);
    // Stored relative to the joint; the box stays in model space.
    EXPECT_EQ(first.position.x, 1.5f);
    // The root's box is centred at y 0 with size 1, so this corner is at -0.5 in the model, and
    // -0.5 - 1 = -1.5 from the root. In the same way the arm's corner at x 2.5 is stored as 2.5 -
    // 1 = 1.5.
    EXPECT_EQ(last.position.y, -1.5f);
    ruvo::Vector3f box[2];
    mesh.getBoundingBox(box);
    // The arm's box reaches 2 + 0.5 = 2.5. A box taken from the stored vertices would give 1.5
    // instead.
    EXPECT_EQ(box[1].x, 2.5f);
    const ruvo::MOTag* hand = model->getTag("hand");
    ASSERT_NE(hand, nullptr);
    // The tag is at x 2 in the description and the arm at x 1, so 1 is stored.
    EXPECT_EQ(hand->position.x, 1.0f);
    // A tag's parentBone is the joint's index plus one: the arm has index 1, so 2 is stored.
    EXPECT_EQ(hand->parentBone, 2);
    EXPECT_EQ(hand->scale.x, 1.0f);
    // A tag that names no joint gets 255.
    EXPECT_EQ(model->getTag("free")->parentBone, 255);
    // The bind tags, looked up by name, hold the same joint-relative position.
    EXPECT_EQ(model->getBindTags().at("hand")->position.x, 1.0f);
}

// Tag b points straight against the z axis, where the turn from +z has no single shortest axis, so
// it needs a case of its own. Tag c lies at length 500 and gives (0.6, 0, 0.8); tag d lies at
// length 520 and gives about (-0.231, 0.308, -0.923). Tag d also shows that a joint's name may
// come before the word.
TEST(ModelDescription, OutwardTagsStandUprightOnABall) {
    // The tag's z axis (its matrix's third row) points from the origin through the tag, at the
    // poles and in between; without the word the tag keeps no turn.
    auto models = parse("model m.mob\njoint j - 0 0 0\n"
                        "tag a 0 0 500 outward\ntag b 0 0 -500 outward\n"
                        "tag c 300 0 400 outward\ntag d -120 160 -480 j outward\n"
                        "tag e 300 0 400\n");
    std::unique_ptr<ruvo::MOModel> model = tools::buildModel(models[0]);
    for (const char* name : {"a", "b", "c", "d"}) {
        ruvo::MOTag* tag = model->getTag(name);
        ASSERT_NE(tag, nullptr);
        ruvo::Matrix4f m;
        tag->getMatrix(m);
        // The stored position can serve as the direction from the origin because joint j is at the
        // origin, so making tag d relative to it changes nothing.
        const Vector3f up = tag->position.normalized();
        EXPECT_NEAR(m.m[8], up.x, 1e-5f) << name;
        EXPECT_NEAR(m.m[9], up.y, 1e-5f) << name;
        EXPECT_NEAR(m.m[10], up.z, 1e-5f) << name;
    }
    // Tag e has the same place as tag c, so the missing word alone accounts for the missing turn.
    EXPECT_TRUE(model->getTag("e")->rotation.isIdentity());
    EXPECT_EQ(model->getTag("d")->parentBone, 1);
}

// Two models in one description go to two files at different depths. The test makes no folders
// under the temporary one, so the writer has to create store/models itself.
TEST(ModelDescription, WrittenModelsReadBack) {
    testsupport::TempFolder folder;
    auto models = parse("model store/models/a.mob\njoint j - 0 0 0\nmesh m x.mom\n"
                        "sphere 0 0 0 1 3 4 j\ntag t 0 1 0 j\n"
                        "model store/b.mob\nmesh n -\nbox 0 0 0 1 1 1\n");
    std::string error;
    ASSERT_TRUE(tools::writeModels(models, folder.path(), error)) << error;
    // Resource data is released through the engine's own function. Holding it in a unique_ptr
    // releases it even when a fatal assertion leaves the test early.
    struct Deleter {
        void operator()(ruvo::ResourceData* r) const { ruvo::deleteResourceData(r); }
    };
    std::unique_ptr<ruvo::ResourceData, Deleter> file(
        ruvo::ContentManager::getInstance().LoadFromFile(folder.path() + "/store/models/a.mob"));
    ruvo::MOModel model;
    ASSERT_TRUE(model.loadFromResource(*file));
    EXPECT_EQ(model.getBindSkeleton()->jointCount, 1);
    ASSERT_EQ(model.getMeshCount(), 1);
    // 3 rings and 4 segments make 4 rows of 5 vertices.
    EXPECT_EQ(model.meshes[0]->mesh->getVertexCount(), 4u * 5u);
    EXPECT_EQ(model.meshes[0]->materialName, "x.mom");
    EXPECT_EQ(model.getTag("t")->parentBone, 1);
    EXPECT_FALSE(testsupport::readFile(folder.path() + "/store/b.mob").empty());
    // The description itself parses. The failure comes from writing, since no folder can be
    // created under /proc, whatever rights the test runs with.
    EXPECT_FALSE(tools::writeModels(parse("model /proc/none/x.mob\n"), "", error));
}

// The same body is written under two names and the path's ending picks the form, so the binary
// file serves as the reference for the XML one.
TEST(ModelDescription, XmlModelsReadBackAsTheBinaryForm) {
    testsupport::TempFolder folder;
    // A turned joint (so its orientation has all four parts), weighted shapes and a tag on it.
    const std::string body = "joint j - 1 2 3\njoint k j 4 0 0\nmesh m x.mom\n"
                             "sphere 0 0 0 1 3 4 j\nbox 4 0 0 1 1 1 k\ntag t 0 1 0 k\n"
                             "tag free 5 5 5\n";
    auto models = parse("model store/models/a.mox\n" + body + "model store/models/a.mob\n" + body);
    std::string error;
    ASSERT_TRUE(tools::writeModels(models, folder.path(), error)) << error;
    // rfind with start 0 can match only at the very beginning, so this checks that the file starts
    // with the XML declaration.
    EXPECT_EQ(testsupport::readFile(folder.path() + "/store/models/a.mox").rfind("<?xml", 0), 0u);
    struct Deleter {
        void operator()(ruvo::ResourceData* r) const { ruvo::deleteResourceData(r); }
    };
    // Entry 0 comes from the XML file and entry 1 from the binary one. Both go through the same
    // loading calls, so the engine tells the forms apart by itself.
    ruvo::MOModel read[2];
    const char* names[2] = {"/store/models/a.mox", "/store/models/a.mob"};
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<ruvo::ResourceData, Deleter> file(
            ruvo::ContentManager::getInstance().LoadFromFile(folder.path() + names[i]));
        ASSERT_TRUE(read[i].loadFromResource(*file)) << names[i];
    }
    const ruvo::MOModel& xml = read[0];
    const ruvo::MOModel& bin = read[1];
    ASSERT_EQ(xml.getBindSkeleton()->jointCount, 2);
    for (int j = 0; j < 2; ++j) {
        const ruvo::MOJoint& a = xml.getBindSkeleton()->joints[std::size_t(j)];
        const ruvo::MOJoint& b = bin.getBindSkeleton()->joints[std::size_t(j)];
        EXPECT_EQ(a.parent, b.parent);
        // Floats that pass through text may differ in their last digits, so they are compared with
        // a tolerance, while indices and counts have to match exactly.
        EXPECT_NEAR(a.position.x, b.position.x, 1e-5f);
        // The same turn, whichever sign the file's quaternion has.
        const float dot = a.orientation.x * b.orientation.x + a.orientation.y * b.orientation.y +
                          a.orientation.z * b.orientation.z + a.orientation.w * b.orientation.w;
        // The dot product of two unit quaternions is the cosine of half the angle between their
        // turns, so an absolute value of 1 means no difference.
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << j;
    }
    ASSERT_EQ(xml.getMeshCount(), 1);
    const ruvo::MOMesh& a = *xml.meshes[0]->mesh;
    const ruvo::MOMesh& b = *bin.meshes[0]->mesh;
    EXPECT_EQ(a.getName(), "m");
    EXPECT_EQ(xml.meshes[0]->materialName, "x.mom");
    // These counts are fatal because the loops below run over the XML mesh and index the binary
    // one with the same numbers.
    ASSERT_EQ(a.getVertexCount(), b.getVertexCount());
    ASSERT_EQ(a.getFaceCount(), b.getFaceCount());
    ASSERT_EQ(a.getWeightCount(), b.getWeightCount());
    for (std::size_t v = 0; v < a.getVertexCount(); ++v) {
        EXPECT_NEAR(a.getVertices()[v].position.y, b.getVertices()[v].position.y, 1e-5f);
        EXPECT_NEAR(a.getVertices()[v].normal.z, b.getVertices()[v].normal.z, 1e-5f);
        EXPECT_EQ(a.getVertices()[v].weightCount, b.getVertices()[v].weightCount);
    }
    for (std::size_t w = 0; w < a.getWeightCount(); ++w)
        EXPECT_EQ(a.getWeights()[w].bone, b.getWeights()[w].bone);
    // The last index also exposes a reversed winding, which would swap it with another corner.
    for (std::size_t f = 0; f < a.getFaceCount(); ++f)
        EXPECT_EQ(a.getFaces()[f].index[2], b.getFaces()[f].index[2]);
    ASSERT_EQ(xml.getTags().size(), 2u);
    // One tag hangs on a joint and the other on none, so both kinds of parentBone are compared.
    for (const char* tag : {"t", "free"}) {
        EXPECT_NEAR(xml.getTag(tag)->position.y, bin.getTag(tag)->position.y, 1e-5f) << tag;
        EXPECT_EQ(xml.getTag(tag)->parentBone, bin.getTag(tag)->parentBone) << tag;
        EXPECT_EQ(xml.getTag(tag)->scale.x, bin.getTag(tag)->scale.x) << tag;
    }
    // The XML form also has to report a file it can't create.
    EXPECT_FALSE(tools::writeModels(parse("model x.mox\n"), "/proc/none", error));
}

// ---- Animations ----

const char kArm[] = "model store/models/arm.mob\n"
                    "joint root - 0 0 0\njoint hand root 1 0 0\n"
                    "mesh arm -\nbox 1.5 0 0 1 0.2 0.2 hand\n"
                    "tag tip 2 0 0 hand\n";

// Frames count from 0, so with 4 frames a switch at 4 is already outside, as is one at -1. The
// same key line appears twice with different errors: once with no model at all, and once after the
// arm, where only the animation is missing.
TEST(AnimationDescription, MalformedAnimationsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"animation a.mobsa walk 4 8\n", "before any model"},
        {"key 0 hand 0 0 0\n", "'key' before any model"},
        {"animation a.mobsa walk 0 8\n", "expected: animation PATH NAME FRAMES RATE"},
        {"animation a.mob walk 4 8\n", "ends in .mobsa, .mobva, .vobva or .moxva"},
        {"key 0 hand 0 0 0\n", "a key before any animation"},
        {"animation a.mobsa w 4 8\nkey 5 hand 0 0 0\n", "a key outside its animation's frames"},
        {"animation a.mobsa w 4 8\nkey 1 foot 0 0 0\n", "unknown joint 'foot'"},
        {"animation a.mobsa w 4 8\nkey 1 hand 0 0 0 1 2\n", "expected: key FRAME JOINT"},
        {"animation a.mobsa w 4 8\nkey 1 hand 0 0 0 x\n", "expected: key FRAME JOINT"},
        {"switch 0 tip off\n", "a switch before any animation"},
        {"animation a.mobva w 4 8\nswitch 1 tip dim\n", "expected: switch FRAME TAG on|off"},
        {"animation a.mobva w 4 8\nswitch 1 tip\n", "expected: switch FRAME TAG on|off"},
        {"animation a.mobva w 4 8\nswitch x tip on\n", "expected: switch FRAME TAG on|off"},
        {"animation a.mobva w 4 8\nswitch 1 toe off\n", "unknown tag 'toe'"},
        {"animation a.mobva w 4 8\nswitch 4 tip off\n", "a switch outside its animation's"},
        {"animation a.vobva w 4 8\nswitch -1 tip off\n", "a switch outside its animation's"},
        {"animation a.mobsa w 4 8\nswitch 1 tip off\n", "a skeletal animation carries no tags"},
        {"animation a.mobva w 4 8\nswitch 1 tip off now\n", "unexpected 'now'"},
    };
    for (const Case& c : cases) {
        std::vector<tools::ModelDescription> models;
        // The choice depends on the expected error and not on the row's place, so a new row whose
        // error contains "before any model" is parsed without the arm.
        std::string error;
        // The first two lines come before any model; the rest follow the arm.
        const bool bare = std::strstr(c.error, "before any model") != nullptr;
        EXPECT_FALSE(
            tools::parseModelDescription((bare ? "" : std::string(kArm)) + c.text, models, error))
            << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

// The hand turns from 0 to 90 degrees about z between frames 1 and 3, while the root rises from 0
// to 4 between frames 0 and 4. The keys of the two joints overlap, so frame 2 checks both blends
// at once.
TEST(AnimationDescription, KeysBlendAndChildrenFollowTheirParents) {
    auto models = parse(std::string(kArm) + "animation a.mobsa wave 5 10\n"
                                            "key 1 hand 0 0 0\nkey 3 hand 0 0 90\n"
                                            "key 0 root 0 0 0 0 0 0\nkey 4 root 0 0 0 0 4 0\n");
    const tools::ModelDescription& model = models[0];
    std::unique_ptr<ruvo::MOSkeletalAnimation> animation =
        tools::buildSkeletalAnimation(model, model.animations[0]);
    EXPECT_EQ(animation->animationName, "wave");
    EXPECT_EQ(animation->frameCount, 5);
    // A rate of 10 gives 1/10 s a frame, and 5 frames give 0.5 s.
    EXPECT_FLOAT_EQ(animation->frameTime, 0.1f);
    EXPECT_FLOAT_EQ(animation->totalTime, 0.5f);
    ASSERT_EQ(animation->frames.size(), 5u);
    // A vertex lands where skinning puts it: rest times the matrix of the stored orientation,
    // plus the joint's position.
    auto land = [&](int frame, Vector3f rest) {
        // Joint 1 is the hand. Its own stored pose is enough to place a vertex, without
        // multiplying by the root's, so the frames hold joints in model space.
        const ruvo::MOJoint& joint = animation->frames[std::size_t(frame)]->joints[1];
        return matrixFromQuaternionAndPosition(joint.orientation, joint.position)
            .transformPoint(rest);
    };
    // The tip is at x 2 and the hand at x 1, which leaves 1.
    const Vector3f tipRest{1, 0, 0};              // the tip, relative to the hand's bind position
    EXPECT_NEAR(land(0, tipRest).x, 2.0f, 1e-5f); // before the first key: the first holds
    // Frame 2 lies halfway between the hand's keys, so the turn is 45 degrees and x is 1 + 0.707.
    EXPECT_NEAR(land(2, tipRest).x, 1.0f + std::cos(0.25f * 3.14159265f), 1e-5f); // 45 degrees
    // It is also halfway between the root's keys, so the hand has risen 2 and y is 2 + 0.707.
    EXPECT_NEAR(land(2, tipRest).y, 2.0f + std::sin(0.25f * 3.14159265f), 1e-5f); // raised 2
    EXPECT_NEAR(land(4, tipRest).x, 1.0f, 1e-5f); // after the last: a quarter turn
    // The root's full rise of 4 plus the arm's length of 1, now pointing up.
    EXPECT_NEAR(land(4, tipRest).y, 4.0f + 1.0f, 1e-5f);
    // The parent's index is kept even though the pose no longer needs it.
    EXPECT_EQ(animation->frames[4]->joints[1].parent, 0);

    // The same description is baked to vertices although its path ends in .mobsa: the ending
    // doesn't bind the builder.
    std::unique_ptr<ruvo::MOPervertexAnimation> morph =
        tools::buildPervertexAnimation(model, model.animations[0]);
    ASSERT_EQ(morph->frames.size(), 5u);
    const ruvo::MOPervertexFrame& last = morph->frames[4];
    ASSERT_EQ(last.buffers.size(), 1u);
    EXPECT_EQ(last.buffers[0]->getName(), "arm");
    // The vertices are already posed, so no weights are left to apply.
    EXPECT_EQ(last.buffers[0]->getWeightCount(), 0u);
    ruvo::Vector3f box[2];
    last.buffers[0]->getBoundingBox(box);
    // The box spans x 1 to 2, or 0 to 1 from the hand. Turned a quarter and raised by 4, it spans
    // y 4 to 5.
    EXPECT_NEAR(box[1].y, 5.0f, 1e-5f); // the arm points up to the tip
    ASSERT_EQ(last.tags.size(), 1u);
    // The tag's position is posed into model space too: the hand's (1, 4) plus the turned offset
    // (0, 1).
    EXPECT_NEAR(last.tags[0].position.y, 5.0f, 1e-5f);
    EXPECT_NEAR(last.tags[0].position.x, 1.0f, 1e-5f);
}

// Each animation is named by the first letter of its file, so the name read back shows that the
// right one was written. A key at frame 2 of a 2-frame animation is accepted, and since the first
// key also holds before its frame, both frames are turned by 90 degrees.
TEST(AnimationDescription, EveryFormIsWrittenAndReadBack) {
    testsupport::TempFolder folder;
    auto models = parse(std::string(kArm) + "animation store/a/s.mobsa s 2 4\n"
                                            "key 2 hand 0 0 90\n"
                                            "animation store/a/p.mobva p 2 4\n"
                                            "animation store/a/c.vobva c 2 4\n"
                                            "animation store/a/x.moxva x 2 4\n"
                                            "key 2 hand 0 0 90\n");
    std::string error;
    ASSERT_TRUE(tools::writeAnimations(models, folder.path(), error)) << error;
    struct Deleter {
        void operator()(ruvo::ResourceData* r) const { ruvo::deleteResourceData(r); }
    };
    for (const char* name : {"s.mobsa", "p.mobva", "c.vobva", "x.moxva"}) {
        std::unique_ptr<ruvo::ResourceData, Deleter> file(
            ruvo::ContentManager::getInstance().LoadFromFile(folder.path() + "/store/a/" + name));
        std::unique_ptr<ruvo::MOAnimation> animation;
        // The skeletal form needs its own class; the three per-vertex forms share the other.
        if (std::strstr(name, "mobsa"))
            animation = std::make_unique<ruvo::MOSkeletalAnimation>();
        else
            animation = std::make_unique<ruvo::MOPervertexAnimation>();
        EXPECT_TRUE(animation->LoadFromResource(*file)) << name;
        EXPECT_EQ(animation->getFrameCount(), 2) << name;
        EXPECT_EQ(animation->getAnimationName(), std::string(1, name[0])) << name;
    }
    // The XML form keeps the posed vertices and tags of every frame.
    std::unique_ptr<ruvo::ResourceData, Deleter> xml(
        ruvo::ContentManager::getInstance().LoadFromFile(folder.path() + "/store/a/x.moxva"));
    ruvo::MOPervertexAnimation turned;
    ASSERT_TRUE(turned.LoadFromResource(*xml));
    // Index 3 is x.moxva, the fourth animation described. It is built again in memory as the
    // reference for the file.
    const std::unique_ptr<ruvo::MOPervertexAnimation> built =
        tools::buildPervertexAnimation(models[0], models[0].animations[3]);
    ASSERT_EQ(turned.frames.size(), built->frames.size());
    for (std::size_t f = 0; f < built->frames.size(); ++f) {
        const ruvo::MOPervertexFrame& want = built->frames[f];
        const ruvo::MOPervertexFrame& got = turned.frames[f];
        ASSERT_EQ(got.buffers.size(), 1u);
        ASSERT_EQ(got.buffers[0]->getVertexCount(), want.buffers[0]->getVertexCount());
        for (std::size_t v = 0; v < want.buffers[0]->getVertexCount(); ++v) {
            const Vector3f a = want.buffers[0]->getVertices()[v].position;
            const Vector3f b = got.buffers[0]->getVertices()[v].position;
            EXPECT_NEAR(a.x, b.x, 1e-4f);
            EXPECT_NEAR(a.y, b.y, 1e-4f);
            EXPECT_NEAR(a.z, b.z, 1e-4f);
        }
        ASSERT_EQ(got.tags.size(), 1u);
        EXPECT_EQ(got.tags[0].name, "tip");
        EXPECT_NEAR(got.tags[0].position.y, want.tags[0].position.y, 1e-4f);
        // The key turns about z, so this part of the rotation is not zero and a lost turn would
        // show.
        EXPECT_NEAR(got.tags[0].rotation.z, want.tags[0].rotation.z, 1e-5f);
    }
    EXPECT_FALSE(tools::writeAnimations(models, "/proc/none", error));
}

TEST(AnimationDescription, SwitchedTagsKeepTheirFlagInEveryPerVertexForm) {
    // "tip" goes off at frame 2 and on again at 5; "base" goes off at 4 and stays off; "free"
    // is never switched. A second switch at one frame wins, as written last.
    testsupport::TempFolder folder;
    // Frames need not rise from line to line: tip's switch at 5 comes before base's at 4.
    const std::string switches = "switch 2 tip off\nswitch 5 tip on\nswitch 4 base on\n"
                                 "switch 4 base off\n";
    auto models = parse(std::string(kArm) + "tag base 0 0 0 root\ntag free 3 3 3\n" +
                        "animation store/a/p.mobva p 7 10\n" + switches +
                        "animation store/a/c.vobva c 7 10\n" + switches +
                        "animation store/a/x.moxva x 7 10\n" + switches +
                        "animation store/a/plain.mobva plain 7 10\n");
    std::string error;
    ASSERT_TRUE(tools::writeAnimations(models, folder.path(), error)) << error;
    // The expected flags by frame. A tag is on until its first switch, and a switch takes effect
    // on its own frame and holds until the next.
    const int tip[7] = {1, 1, 0, 0, 0, 1, 1};
    const int base[7] = {1, 1, 1, 1, 0, 0, 0};
    struct Deleter {
        void operator()(ruvo::ResourceData* r) const { ruvo::deleteResourceData(r); }
    };
    for (const char* name : {"p.mobva", "c.vobva", "x.moxva", "plain.mobva"}) {
        std::unique_ptr<ruvo::ResourceData, Deleter> file(
            ruvo::ContentManager::getInstance().LoadFromFile(folder.path() + "/store/a/" + name));
        ruvo::MOPervertexAnimation animation;
        ASSERT_TRUE(animation.LoadFromResource(*file)) << name;
        ASSERT_EQ(animation.frames.size(), 7u) << name;
        // This animation has no switches, so its tags have to stay on in all 7 frames.
        const bool plain = std::strcmp(name, "plain.mobva") == 0;
        for (std::size_t f = 0; f < 7; ++f) {
            const std::vector<ruvo::MOTag>& tags = animation.frames[f].tags;
            // Fatal, because the tags are read by index below. They keep the description's order:
            // tip from the arm, then base, then free.
            ASSERT_EQ(tags.size(), 3u) << name;
            EXPECT_EQ(tags[0].name, "tip");
            EXPECT_EQ(int(tags[0].enabled), plain ? 1 : tip[f]) << name << " frame " << f;
            EXPECT_EQ(int(tags[1].enabled), plain ? 1 : base[f]) << name << " frame " << f;
            EXPECT_EQ(int(tags[2].enabled), 1) << name << " frame " << f;
            // Switching leaves the tag's pose alone.
            EXPECT_NEAR(tags[0].position.x, 2.0f, 1e-3f) << name;
        }
    }
}

} // namespace
