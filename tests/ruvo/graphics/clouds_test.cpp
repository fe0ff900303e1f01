// The clouds on the recording device: ".cloud" files and their failures, the morph tables, the
// shape picked from a library, transparency by distance, the back-to-front sort, a dissolve
// followed by a morph, and the sample store's nine shapes.
#include "graphics/clouds.h"

#include "graphics/camera.h"
#include "renderer_fixture.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

namespace renderertest {
namespace {

using namespace d3d9;
using ruvo::Cloud;
using ruvo::CloudPart;
using ruvo::Clouds;
using ruvo::CloudShape;
using ruvo::Vector3f;
namespace fs = std::filesystem;

CloudPart part(float x, float y, float z, float size) {
    CloudPart p;
    p.position = {x, y, z};
    p.size = size;
    return p;
}

// n parts in a row, part i at x = i with size i + 1.
CloudShape row(int n) {
    CloudShape shape;
    for (int i = 0; i < n; ++i)
        shape.push_back(part(float(i), 0.0f, 0.0f, float(i + 1)));
    return shape;
}

void expectPosition(const Vector3f& actual, const Vector3f& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

class CloudsTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        startOrFail();
        previous = fs::current_path();
        fs::current_path(folder.path());
        fs::create_directories("store/models/clouds");
        ruvo::ContentManager::getInstance().pushScope("clouds");
        win::srand(7);
    }
    void TearDown() override {
        renderer->setCamera(nullptr);
        ruvo::ContentManager::getInstance().popScope();
        fs::current_path(previous);
        RendererTest::TearDown();
    }

    // Draws until the running morph has ended.
    void finishRunningMorph(Cloud& cloud) {
        for (int frame = 0; frame < 10000 && cloud.morphing; ++frame)
            cloud.draw();
        ASSERT_FALSE(cloud.morphing);
    }

    testsupport::TempFolder folder;
    fs::path previous;
};

TEST_F(CloudsTest, PartsAreReadWithYAndZSwappedAndScaled) {
    testsupport::writeFile(
        "store/models/clouds/test.cloud",
        "<?xml version=\"1.0\" ?>\n<shape>\n"
        "  <part x=\"1\" y=\"2\" z=\"3\" radius=\"0.5\" />\n"
        "  <puff x=\"9\" y=\"9\" z=\"9\" radius=\"9\" />\n"
        "  <part y=\"-1.5\" radius=\"2\" colour=\"red\" />\n"
        "  <part x=\"0.25\" y=\"0\" z=\"0\" radius=\"1\"><part x=\"7\"/></part>\n"
        "</shape>\n");
    testsupport::LogCapture log;
    const CloudShape shape = Clouds::loadCloud("store/models/clouds/test.cloud", 12.0f, 30.0f);
    ASSERT_EQ(shape.size(), 3u); // only the root's own "part" elements
    expectPosition(shape[0].position, {12.0f, 36.0f, 24.0f});
    EXPECT_EQ(shape[0].size, 15.0f);
    expectPosition(shape[1].position, {0.0f, 0.0f, -18.0f}); // missing attributes read as 0
    EXPECT_EQ(shape[1].size, 60.0f);
    expectPosition(shape[2].position, {3.0f, 0.0f, 0.0f});
    for (const CloudPart& p : shape) {
        EXPECT_EQ(p.spin, 1.1f);
        EXPECT_EQ(p.angle, 0.0f);
        EXPECT_EQ(p.constant10, 10.0f);
        EXPECT_EQ(p.constant01, 0.1f);
        EXPECT_EQ(p.constant2, 2.0f);
    }
    EXPECT_EQ(log.count("class=\"warning\"") + log.count("class=\"error\""), 0);
}

TEST_F(CloudsTest, MissingAndBrokenFilesGiveAnEmptyShapeAndALogLine) {
    testsupport::writeFile("store/models/clouds/broken.cloud",
                           "<cloud>\n  <part x=\"1\" y=\"2\"\n");
    testsupport::writeFile("store/models/clouds/declaration.cloud", "<?xml version=\"1.0\"?>\n");
    testsupport::writeFile("store/models/clouds/empty.cloud", "");
    testsupport::writeFile("store/models/clouds/deep.cloud",
                           "<cloud>" + testsupport::nestedElements(40000) + "</cloud>");
    struct Case {
        const char* path;
        const char* logged; // null: nothing at the error level
    };
    const Case cases[] = {
        // Not found, and not a cloud by its name: refused before parsing.
        {"store/models/clouds/none.xml",
         "Failed to load cloud from file: store/models/clouds/none.xml\n"},
        // Not found, but a cloud by its name: parsed, and its empty content reported.
        {"store/models/clouds/none.cloud",
         "Clouds structure parsing error. store/models/clouds/none.cloud:0 Error document "
         "empty.\n"},
        {"store/models/clouds/empty.cloud",
         "Clouds structure parsing error. store/models/clouds/empty.cloud:0 Error document "
         "empty.\n"},
        {"store/models/clouds/broken.cloud",
         "Clouds structure parsing error. store/models/clouds/broken.cloud:2 "},
        {"store/models/clouds/declaration.cloud", nullptr}, // no root element
        // Refused before parsing: TinyXML would run out of stack.
        {"store/models/clouds/deep.cloud",
         "parseXmlDocument() File 'store/models/clouds/deep.cloud' nests elements more than 256 "
         "deep: it is not read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testsupport::LogCapture log;
        EXPECT_TRUE(Clouds::loadCloud(c.path, 12.0f, 30.0f).empty());
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
            EXPECT_EQ(log.count("class=\"error\""), 1);
        } else {
            EXPECT_EQ(log.count("class=\"error\""), 0) << log.text();
        }
    }
}

TEST_F(CloudsTest, AnOpenFileOfAnotherTypeIsStillRead) {
    testsupport::writeFile("store/models/clouds/shape.xml",
                           "<c><part x=\"1\" y=\"0\" z=\"0\" radius=\"1\"/></c>");
    EXPECT_EQ(Clouds::loadCloud("store/models/clouds/shape.xml", 1.0f, 1.0f).size(), 1u);
}

TEST_F(CloudsTest, MorphTablesGrowNewPartsAndShrinkSurplusOnes) {
    struct Case {
        int oldCount, newCount;
    };
    for (const Case c : {Case{5, 3}, Case{3, 5}, Case{4, 0}}) {
        SCOPED_TRACE(std::to_string(c.oldCount) + " to " + std::to_string(c.newCount));
        Cloud cloud;
        cloud.setShape(row(c.oldCount));
        for (CloudPart& p : cloud.parts)
            p.angle = 0.5f;
        EXPECT_EQ(cloud.targetCount, c.oldCount);
        CloudShape target;
        for (int i = 0; i < c.newCount; ++i)
            target.push_back(part(float(i), 10.0f, 0.0f, 20.0f));
        cloud.startMorph(target, 20.0f);

        const std::size_t n = std::size_t(std::max(c.oldCount, c.newCount));
        ASSERT_EQ(cloud.from.size(), n);
        ASSERT_EQ(cloud.to.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            const bool old = int(i) < c.oldCount, kept = int(i) < c.newCount;
            // An old part starts where it was; a new one grows at its place from nothing.
            expectPosition(cloud.from[i].position, {float(i), old ? 0.0f : 10.0f, 0.0f});
            EXPECT_EQ(cloud.from[i].size, old ? float(i + 1) : 0.0f);
            EXPECT_EQ(cloud.from[i].angle, old ? 0.5f : 0.0f);
            // A part of the new shape ends there; a surplus one shrinks where it is.
            expectPosition(cloud.to[i].position, {float(i), kept ? 10.0f : 0.0f, 0.0f});
            EXPECT_EQ(cloud.to[i].size, kept ? 20.0f : 0.0f);
            EXPECT_EQ(cloud.from[i].spin, -0.01f);
            EXPECT_EQ(cloud.to[i].spin, -0.01f);
        }
        EXPECT_EQ(cloud.parts.size(), n);
        EXPECT_TRUE(cloud.morphing);
        EXPECT_EQ(cloud.duration, 20.0f);
        EXPECT_EQ(cloud.elapsed, 0.0f);
        EXPECT_EQ(cloud.targetCount, c.newCount);

        finishRunningMorph(cloud);
        ASSERT_EQ(cloud.parts.size(), n); // the shrunk parts stay in the list
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(cloud.parts[i].size, int(i) < c.newCount ? 20.0f : 0.0f);
        EXPECT_GE(cloud.countdown, 0.0f);
        EXPECT_LT(cloud.countdown, 11.0f);

        // The next morph starts from the parts the last shape had, not from the shrunk ones.
        cloud.startMorph(row(4), 20.0f);
        const std::size_t next = std::size_t(std::max(4, c.newCount));
        ASSERT_EQ(cloud.from.size(), next);
        for (std::size_t i = 0; i < next; ++i) {
            SCOPED_TRACE("next " + std::to_string(i));
            const bool shown = int(i) < c.newCount;
            expectPosition(cloud.from[i].position, {float(i), shown ? 10.0f : 0.0f, 0.0f});
            EXPECT_EQ(cloud.from[i].size, shown ? 20.0f : 0.0f);
        }
    }
}

TEST_F(CloudsTest, AMorphTakesTwoHundredFramesAtThirtyFramesASecondOrMore) {
    Cloud cloud;
    cloud.setShape(row(2));
    cloud.startMorph(row(3), 20.0f);
    int frames = 0;
    while (cloud.morphing && frames < 10000) {
        cloud.draw();
        ++frames;
        const float t = cloud.elapsed / cloud.duration;
        // Half way the parts are half way, sizes too.
        if (cloud.morphing && t > 0.49f && t < 0.51f) {
            EXPECT_NEAR(cloud.parts[2].size, 1.5f, 0.05f);
        }
    }
    // Each frame adds three frame times (at most 1/30); the frame after the last step ends it.
    EXPECT_GE(frames, 200);
    EXPECT_NEAR(frames, 20.0f / (3.0f * getFrameSeconds()) + 1.0f, 2.0f);
    EXPECT_EQ(cloud.parts[2].size, 3.0f);
}

TEST_F(CloudsTest, TheLastOfNineShapesIsNeverPickedAndBothOfTwoAre) {
    for (int count : {9, 2}) {
        SCOPED_TRACE(count);
        std::vector<CloudShape> library;
        for (int i = 1; i <= count; ++i)
            library.push_back(row(i)); // a shape is told by its part count
        Cloud cloud;
        cloud.shapes = &library;
        std::set<int> picked;
        for (int i = 0; i < 4000; ++i) {
            cloud.morphing = false;
            cloud.countdown = 0.0f; // a shape change on this draw
            cloud.draw();
            picked.insert(cloud.targetCount);
        }
        std::set<int> expected;
        for (int i = 1; i <= (count == 9 ? 8 : 2); ++i)
            expected.insert(i);
        EXPECT_EQ(picked, expected);
    }
}

TEST_F(CloudsTest, ARestingCloudChangesShapeWhenItsCountdownRunsOut) {
    std::vector<CloudShape> library = {row(1), row(2)};
    Cloud cloud;
    cloud.shapes = &library;
    cloud.draw(); // the first draw changes shape: the countdown starts at 0
    EXPECT_TRUE(cloud.morphing);
    finishRunningMorph(cloud);
    // Resting, the countdown drops 0.1 per draw whatever the frame rate.
    const float countdown = cloud.countdown;
    ASSERT_GT(countdown, 0.3f);
    cloud.draw();
    cloud.draw();
    EXPECT_FALSE(cloud.morphing);
    EXPECT_NEAR(cloud.countdown, countdown - 0.2f, 1e-5f);
    for (int frame = 0; frame < 200 && !cloud.morphing; ++frame)
        cloud.draw();
    EXPECT_TRUE(cloud.morphing);
}

TEST_F(CloudsTest, TheNearestPartSetsTheCloudsTransparency) {
    ruvo::Camera camera(800, 600);
    renderer->setCamera(&camera);
    struct Case {
        std::vector<float> heights; // parts above the cloud's centre, (0, 0, 500)
        float cameraZ;
        float alpha;
    };
    const Case cases[] = {
        {{0.0f}, 1500.0f, 100.0f},        // 1000 units away: 100 of 255
        {{0.0f, 500.0f}, 1500.0f, 50.0f}, // the nearer part, 500 away, decides
        {{0.0f}, 5000.0f, 255.0f},        // far clouds are opaque
        {{0.0f}, 500.0f, 0.0f},           // the camera inside the cloud
        {{0.0f}, 1500.0049f, 100.0f},     // the tenth is truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraZ);
        camera.setPosition({0.0f, 0.0f, c.cameraZ});
        Cloud cloud;
        CloudShape shape;
        for (float h : c.heights)
            shape.push_back(part(0.0f, 0.0f, h, 10.0f));
        cloud.setShape(shape);
        cloud.countdown = 100.0f;
        cloud.draw();
        EXPECT_FLOAT_EQ(state().material.Diffuse.a, c.alpha / 255.0f);
        EXPECT_FLOAT_EQ(state().material.Diffuse.r, 1.0f);
        EXPECT_FLOAT_EQ(cloud.parts[0].distance, c.cameraZ - 500.0f);
        EXPECT_EQ(cloud.radius, 500.0f);
    }
}

TEST_F(CloudsTest, OneDrawIsOneTexturedTriangleListOfAllParts) {
    Cloud cloud;
    cloud.setShape(row(30)); // more quads than the batch first holds
    cloud.countdown = 100.0f;
    renderer->loadIdentity(); // the scene's own matrix at the bottom of the stack
    session.clearCalls();
    cloud.draw();
    EXPECT_EQ(session.count("DrawPrimitiveUP"), 1);
    std::vector<std::string> texts;
    for (const recording::Call& call : session.calls())
        texts.push_back(call.text());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "DrawPrimitiveUP(4, 60, data, 20)"),
              texts.end());
    // The cloud's translation is gone again.
    const ruvo::Matrix4f identity;
    EXPECT_EQ(std::memcmp(&state().world, identity.m, sizeof identity.m), 0);
}

TEST_F(CloudsTest, TheContainerDrawsFarCloudsFirst) {
    // Distances of the clouds' first parts as the last frame left them; -1: no parts.
    struct Case {
        std::vector<float> distances;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{10, 30, 20}, {1, 2, 0}},
        {{20, 30, 20}, {1, 0, 2}}, // equal distances keep their order
        {{-1, -1}, {0, 1}},        // so do clouds without parts
        // Clouds without parts compare with none: they hold their places, and the others
        // sort between them.
        {{10, 30, -1, 20, -1, 30}, {1, 0, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distances.size());
        Clouds clouds;
        std::vector<Cloud*> made;
        for (float distance : c.distances) {
            Cloud* cloud = new Cloud;
            if (distance >= 0.0f) {
                cloud->setShape({part(0, 0, 0, 1)});
                cloud->parts[0].distance = distance;
            }
            cloud->countdown = 100.0f;
            clouds.add(cloud);
            made.push_back(cloud);
        }
        clouds.draw();
        std::vector<Cloud*> expected;
        for (int i : c.order)
            expected.push_back(made[std::size_t(i)]);
        EXPECT_EQ(clouds.clouds, expected);
    }
}

TEST_F(CloudsTest, CloudsDriftAndTheContainerRestoresItsStates) {
    Clouds clouds;
    std::vector<Cloud*> made;
    for (int i = 0; i < 3; ++i) {
        Cloud* cloud = new Cloud;
        cloud->polarAngle = 1.0f;
        clouds.add(cloud);
        made.push_back(cloud);
    }
    clouds.draw();
    for (Cloud* cloud : made) {
        EXPECT_GT(cloud->polarAngle, 1.0f); // by up to (14 + 700 / 60) / 35000
        EXPECT_LT(cloud->polarAngle, 1.0f + 26.0f / 35000.0f);
        EXPECT_GT(cloud->azimuth, 0.0f);
    }
    // The alpha test and depth writes are back; blending stays on.
    EXPECT_EQ(renderState(D3DRS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(renderState(D3DRS_ALPHAREF), 20u);
    EXPECT_EQ(renderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(renderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(renderState(D3DRS_LIGHTING), 0u);

    // Each draw moves both angles by a whole 0 to 14, plus the frame's drift, over 35000; over
    // many draws every whole step turns up, and none above 14.
    Cloud& cloud = *made[0];
    const double drift = std::clamp(getFrameSeconds(), 0.0f, 1.0f / 30.0f) * 700.0;
    std::set<long> steps[2]; // azimuth, polar angle
    for (int i = 0; i < 400; ++i) {
        const double before[2] = {cloud.azimuth, cloud.polarAngle};
        cloud.draw();
        const double after[2] = {cloud.azimuth, cloud.polarAngle};
        for (int k = 0; k < 2; ++k) {
            const double whole = (after[k] - before[k]) * 35000.0 - drift;
            EXPECT_NEAR(whole, std::round(whole), 0.05) << i;
            steps[k].insert(std::lround(whole));
        }
    }
    for (const std::set<long>& angle : steps) {
        EXPECT_EQ(*angle.begin(), 0);
        EXPECT_EQ(*angle.rbegin(), 14);
        EXPECT_EQ(angle.size(), 15u);
    }

    clouds.removeAll(); // forgets them without deleting them
    EXPECT_TRUE(clouds.clouds.empty());
    for (Cloud* cloud : made)
        clouds.add(cloud);
    clouds.clear();
    EXPECT_TRUE(clouds.clouds.empty());
}

TEST_F(CloudsTest, AfterADissolveTheNextMorphGrowsItsPartsFromNothing) {
    Cloud cloud;
    cloud.setShape({part(0, 0, 0, 4), part(10, 0, 0, 4), part(20, 0, 0, 4)});
    cloud.dissolve(5.0f);
    ASSERT_EQ(cloud.from.size(), 12u);
    ASSERT_EQ(cloud.to.size(), 12u);
    ASSERT_EQ(cloud.parts.size(), 12u);
    EXPECT_TRUE(cloud.reset);
    EXPECT_TRUE(cloud.morphing);
    EXPECT_EQ(cloud.targetCount, 3);
    const Vector3f moves[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const Vector3f centre{float(i / 4) * 10.0f, 0.0f, 0.0f};
        expectPosition(cloud.from[i].position, centre);
        EXPECT_EQ(cloud.from[i].size, 4.0f);
        expectPosition(cloud.to[i].position, centre + moves[i % 4]);
        EXPECT_EQ(cloud.to[i].size, 0.0f);
        EXPECT_EQ(cloud.to[i].spin, -0.0001f);
    }
    finishRunningMorph(cloud);

    // The next shape change empties the lists, though the count remembers three parts.
    std::vector<CloudShape> library = {{part(1, 2, 3, 5), part(4, 5, 6, 5)}};
    cloud.shapes = &library;
    cloud.countdown = 0.0f;
    cloud.draw();
    EXPECT_FALSE(cloud.reset);
    ASSERT_EQ(cloud.from.size(), 2u);
    ASSERT_EQ(cloud.to.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        expectPosition(cloud.from[i].position, library[0][i].position);
        EXPECT_EQ(cloud.from[i].size, 0.0f);
        EXPECT_EQ(cloud.to[i].size, 5.0f);
    }
    finishRunningMorph(cloud);
    EXPECT_EQ(cloud.parts.size(), 2u);
}

TEST_F(CloudsTest, ARandomShapeHasSixRowsOfFourToEightParts) {
    Cloud cloud;
    cloud.makeRandomShape();
    EXPECT_TRUE(cloud.morphing);
    EXPECT_EQ(cloud.duration, 20.0f);
    const std::size_t count = cloud.to.size();
    EXPECT_GE(count, 24u);
    EXPECT_LE(count, 48u);
    std::set<int> rows;
    for (const CloudPart& p : cloud.to) {
        rows.insert(int(p.position.y));
        EXPECT_EQ(p.position.z, 0.0f);
        EXPECT_GE(p.position.x, 0.0f);
        EXPECT_LT(p.position.x, 0.1f);
    }
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(CloudsTest, RotateXYTurnsInThePlaneKeepingTheLength) {
    struct Case {
        Vector3f v;
        float angle;
        Vector3f expected;
    };
    const Case cases[] = {
        {{3.0f, 4.0f, 5.0f}, 1.5707964f, {-4.0f, 3.0f, 0.0f}}, // z is dropped
        {{2.0f, 0.0f, 0.0f}, 3.1415927f, {-2.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, 1.0f, {0.0f, 0.0f, 0.0f}}, // a zero vector stays
    };
    for (const Case& c : cases) {
        const Vector3f turned = ruvo::rotateXY(c.v, c.angle);
        EXPECT_NEAR(turned.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(turned.y, c.expected.y, 1e-5f);
        EXPECT_EQ(turned.z, 0.0f);
    }
}

TEST_F(CloudsTest, TheNineSampleShapesLoadWithoutAWarning) {
    // The sample store's hand-written shapes, as the planet scene loads them.
    fs::current_path(fs::path(__FILE__).parent_path() / "../../..");
    testsupport::LogCapture log;
    std::vector<CloudShape> library;
    for (int i = 1; i <= 9; ++i) {
        const std::string path = "store/models/clouds/cloud_" + std::to_string(i) + ".cloud";
        library.push_back(Clouds::loadCloud(path, 12.0f, 30.0f));
        EXPECT_GE(library.back().size(), 3u) << path;
    }
    EXPECT_EQ(log.count("class=\"warning\"") + log.count("class=\"error\""), 0) << log.text();
    for (int a = 0; a < 9; ++a)
        for (int b = a + 1; b < 9; ++b) {
            bool same = library[a].size() == library[b].size();
            for (std::size_t i = 0; same && i < library[a].size(); ++i)
                same = !(library[a][i].position != library[b][i].position) &&
                       library[a][i].size == library[b][i].size;
            EXPECT_FALSE(same) << "shapes " << a + 1 << " and " << b + 1;
        }
}

} // namespace
} // namespace renderertest
