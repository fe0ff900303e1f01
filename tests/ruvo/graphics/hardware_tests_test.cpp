// The performance timers (labels, whole-millisecond intervals, priority and affinity while they
// run) and the renderer's three hardware tests on the recording device: the work each does, the
// mean of five runs, and what the GPU test leaves behind.
#include "renderer_fixture.h"

#include "core/feature_table.h"
#include "graphics/camera.h"
#include "graphics/perf_timer.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"

#include <sched.h>

#include <cstdint>
#include <string>
#include <vector>

namespace renderertest {
namespace {

using namespace d3d9;
using ruvo::DirectX9SceneManager;
using ruvo::Vector3f;

// The counter reads the next value of a list (the last one again when it runs out).
class CounterScript {
public:
    CounterScript(std::vector<std::int64_t> values, std::int64_t frequency) : values(values) {
        win::setPerformanceCounterSource(
            [this] {
                const std::int64_t v = this->values[std::min(next, this->values.size() - 1)];
                ++next;
                return v;
            },
            frequency);
    }
    ~CounterScript() { win::setPerformanceCounterSource({}); }
    std::size_t reads() const { return next; }

private:
    std::vector<std::int64_t> values;
    std::size_t next = 0;
};

// The C runtime generator's state after n calls from seed, by composing its affine step.
std::uint32_t randStateAfter(std::uint32_t seed, std::uint64_t n) {
    std::uint32_t a = 214013u, c = 2531011u; // one step: x -> a x + c
    std::uint32_t accA = 1u, accC = 0u;
    while (n) {
        if (n & 1) {
            accA *= a;
            accC = accC * a + c;
        }
        c = c * a + c;
        a *= a;
        n >>= 1;
    }
    return accA * seed + accC;
}

int nextRandAfter(std::uint32_t seed, std::uint64_t calls) {
    return static_cast<int>(((randStateAfter(seed, calls) * 214013u + 2531011u) >> 16) & 0x7FFF);
}

int lines(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

TEST(PerfTimers, ALabelUsedTwiceIsOneTimerWithItsFirstLine) {
    ruvo::PerfTimerRegistry& registry = ruvo::PerfTimerRegistry::getInstance();
    ruvo::PerfTimer& first = registry.get("timers.same", 11);
    ruvo::PerfTimer& again = registry.get("timers.same", 99);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(again.getLine(), 11);
    EXPECT_EQ(again.getLabel(), "timers.same");
    EXPECT_NE(&registry.get("timers.other", 99), &first);
    EXPECT_EQ(&ruvo::PerfTimerRegistry::getInstance(), &registry);
}

TEST(PerfTimers, EachCountIsCutToMillisecondsBeforeTheDifference) {
    struct Case {
        std::int64_t start, stop;
        float ms;
    } cases[] = {
        {2000, 2999, 0},  // within one millisecond
        {1999, 2000, 1},  // one tick across a boundary
        {2900, 4100, 2},  // 1.2 ms across two boundaries
        {5000, 12999, 7}, // 7.999 ms
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        CounterScript counter({c.start, c.stop}, 1000000); // 1000 ticks per millisecond
        testing::internal::CaptureStdout();
        ruvo::perfTimerStart("timers.interval", __LINE__);
        const float ms = ruvo::perfTimerStop("timers.interval", __LINE__);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ms, c.ms) << c.start << " to " << c.stop;
        EXPECT_EQ(ruvo::PerfTimerRegistry::getInstance().get("timers.interval", 0).getElapsed(),
                  c.ms);
        EXPECT_EQ(out, "timers.interval:" + std::to_string(c.ms) + "\n");
    }
    // A counter slower than a tick per millisecond measures nothing rather than failing.
    CounterScript slow({0, 5000}, 999);
    ruvo::perfTimerStart("timers.slow", __LINE__);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ruvo::perfTimerStop("timers.slow", __LINE__), 0.0f);
    testing::internal::GetCapturedStdout();
}

TEST(PerfTimers, TheThreadIsPinnedAndRaisedOnlyWhileATimerRuns) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    ruvo::PerfTimer& timer = ruvo::PerfTimerRegistry::getInstance().get("timers.thread", 1);
    timer.start();
    EXPECT_EQ(timer.getNesting(), 1);
    EXPECT_EQ(win::GetThreadPriority(win::GetCurrentThread()), win::THREAD_PRIORITY_TIME_CRITICAL);
    cpu_set_t during;
    sched_getaffinity(0, sizeof during, &during);
    if (CPU_ISSET(0, &before)) {
        EXPECT_EQ(CPU_COUNT(&during), 1);
        EXPECT_TRUE(CPU_ISSET(0, &during));
    }
    testing::internal::CaptureStdout();
    timer.stop();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(timer.getNesting(), 0);
    EXPECT_EQ(win::GetThreadPriority(win::GetCurrentThread()), win::THREAD_PRIORITY_NORMAL);
    cpu_set_t after;
    sched_getaffinity(0, sizeof after, &after);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

// The GPU test's model and animation stay with the content manager: a scope of the test's own
// gives them back before the device is checked for leftovers.
class HardwareTests : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ruvo::ContentManager::getInstance().pushScope("hardware-test");
    }
    void TearDown() override {
        unbindDrawingState();
        ruvo::ContentManager::getInstance().popScope();
        win::srand(1);
        RendererTest::TearDown();
    }
};

TEST_F(HardwareTests, CpuTestCallsRandFixedTimesAndAveragesFiveRuns) {
    startOrFail();
    // Runs of 1, 2, 3, 4 and 6 ms.
    CounterScript counter({0, 1000, 1000, 3000, 3000, 6000, 6000, 10000, 10000, 16000}, 1000000);
    win::srand(77);
    testing::internal::CaptureStdout();
    const float mean = renderer->cpuTest();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(mean, 3.2f);
    EXPECT_EQ(counter.reads(), 10u);
    EXPECT_EQ(win::rand(), nextRandAfter(77, 5ull * 65536 * 48));
    EXPECT_EQ(lines(out, "ruvo::DirectX9SceneManager::cpuTest:"), 5);
    EXPECT_EQ(lines(out, "ruvo::DirectX9SceneManager::cpuTest:6.000000\n"), 1);
}

TEST_F(HardwareTests, RamTestFillsTwoPairsOfBlocksPerRun) {
    startOrFail();
    CounterScript counter({0, 4000}, 1000000); // the first run 4 ms, the rest 0
    win::srand(5);
    testing::internal::CaptureStdout();
    const float mean = renderer->ramTest();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(mean, 0.8f);
    EXPECT_EQ(win::rand(), nextRandAfter(5, 5ull * 2 * 4194304));
    EXPECT_EQ(lines(out, "ruvo::DirectX9SceneManager::ramTest:"), 5);
}

// The front end's part in the GPU test: a whole frame through the renderer.
DirectX9SceneManager* g_renderer = nullptr;
int g_frames = 0;
std::vector<Vector3f> g_cameraPositions;

void presentFrame() {
    ++g_frames;
    if (ruvo::Camera* camera = g_renderer->currentCamera)
        g_cameraPositions.push_back(camera->getPosition());
    g_renderer->renderFrame();
}

TEST_F(HardwareTests, GpuTestRendersFramesAndLeavesTheRendererAsItWas) {
    startOrFail();
    g_renderer = renderer;
    g_frames = 0;
    g_cameraPositions.clear();
    renderer->setGpuTestFrames(3);
    ruvo::Camera scene(640, 480);
    renderer->setCamera(&scene);
    renderer->setClearColor(0xFF336699);
    renderer->upVector = Vector3f(0.0f, 0.0f, 1.0f);
    renderer->pushMatrix();
    renderer->pushMatrix();
    const std::size_t depth = renderer->getMatrixStackDepth();
    session.clearCalls();

    CounterScript counter({0, 2000000, 2000000, 4000000}, 1000000000); // 2 ms, 2 ms, then 0
    testing::internal::CaptureStdout();
    const float mean = renderer->gpuTest(&presentFrame);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_FLOAT_EQ(mean, 0.8f);
    EXPECT_EQ(lines(out, "ruvo::DirectX9SceneManager::gpuTest:"), 5);
    EXPECT_EQ(g_frames, 15);
    // The test's own begin, then the frame's, which the device refuses; each frame ends the
    // scene and presents it.
    EXPECT_EQ(session.count("BeginScene"), 30);
    EXPECT_EQ(session.count("EndScene"), 15);
    EXPECT_EQ(session.count("Present"), 15);
    EXPECT_FALSE(renderer->isInScene());
    EXPECT_EQ(renderer->getDevice()->BeginScene(), D3D_OK); // no scene was left open
    renderer->getDevice()->EndScene();
    // The frames saw the test's camera.
    ASSERT_EQ(g_cameraPositions.size(), 15u);
    EXPECT_FLOAT_EQ(g_cameraPositions.front().y, 100.0f);
    EXPECT_FLOAT_EQ(g_cameraPositions.back().z, 300.0f);

    EXPECT_EQ(renderer->currentCamera, &scene);
    EXPECT_EQ(renderer->getMatrixStackDepth(), depth);
    EXPECT_EQ(renderer->getClearColor(), 0xFF000000u);
    EXPECT_FLOAT_EQ(renderer->upVector.y, 1.0f);
    EXPECT_FLOAT_EQ(renderer->upVector.z, 0.0f);
}

void endFrame() {
    g_renderer->renderFrame();
}

TEST_F(HardwareTests, GpuTestDrawsThirtySixChickensAFrame) {
    startOrFail();
    g_renderer = renderer;
    renderer->setGpuTestFrames(2);
    ruvo::MOModel* chicken =
        ruvo::ContentManager::getInstance().LoadModel("store/models/chicken.mob");
    ASSERT_NE(chicken, nullptr);
    const int meshes = chicken->getMeshCount();
    ASSERT_GE(meshes, 1);
    session.clearCalls();
    testsupport::LogCapture log;
    testing::internal::CaptureStdout();
    renderer->gpuTest(&endFrame);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.count("class=\"warning\"") + log.count("class=\"error\""), 0) << log.text();

    // The walk plays in a loop, a millisecond a frame.
    ASSERT_NE(chicken->currentAnimation, nullptr);
    EXPECT_EQ(chicken->currentAnimation->getAnimationName(), "walk");
    EXPECT_EQ(chicken->playing, 1);
    EXPECT_EQ(chicken->looping, 1);
    ASSERT_GT(chicken->currentAnimation->getTotalTime(), 0.01f);
    EXPECT_NEAR(chicken->time, 0.01f, 1e-5f);

    EXPECT_EQ(session.count("DrawIndexedPrimitive"), 5 * 2 * 36 * meshes);
    // Each model stands on its own point of the grid, in the view's xy plane.
    std::vector<std::string> worlds;
    for (const recording::Call& call : session.calls())
        if (call.name == "SetTransform" && call.arguments.rfind("256, ", 0) == 0)
            worlds.push_back(call.arguments);
    for (int y = -144; y <= 96; y += 48)
        for (int x = -144; x <= 96; x += 48) {
            const std::string translation =
                " " + std::to_string(x) + " " + std::to_string(y) + " 0 1]";
            int found = 0;
            for (const std::string& world : worlds)
                found += world.size() > translation.size() &&
                         world.compare(world.size() - translation.size(), translation.size(),
                                       translation) == 0;
            // The origin is also the identity the stack returns to after each model.
            if (x == 0 && y == 0) {
                EXPECT_GE(found, 5 * 2);
            } else {
                EXPECT_EQ(found, 5 * 2) << x << ", " << y;
            }
        }
    EXPECT_FLOAT_EQ(chicken->transform.m[12], 96.0f);
    EXPECT_FLOAT_EQ(chicken->transform.m[13], 96.0f);
    EXPECT_FLOAT_EQ(chicken->transform.m[14], 0.0f);
    EXPECT_FLOAT_EQ(chicken->transform.m[0], 1.0f);
}

// Keeps the camera of the frame for a look after the test.
ruvo::Camera g_seenCamera(1, 1);
bool g_sawCamera = false;

void keepCamera() {
    if (ruvo::Camera* camera = g_renderer->currentCamera) {
        g_seenCamera = *camera;
        g_sawCamera = true;
    }
    g_renderer->renderFrame();
}

TEST_F(HardwareTests, GpuTestCameraFitsTheWindow) {
    startOrFail();
    g_renderer = renderer;
    g_sawCamera = false;
    renderer->setGpuTestFrames(1);
    ASSERT_EQ(renderer->getMatrixStackDepth(), 0u);
    testing::internal::CaptureStdout();
    renderer->gpuTest(&keepCamera);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(g_sawCamera);
    EXPECT_EQ(g_seenCamera.getWidth(), 800u);
    EXPECT_EQ(g_seenCamera.getHeight(), 600u);
    EXPECT_FLOAT_EQ(g_seenCamera.getNear(), 1.0f);
    EXPECT_FLOAT_EQ(g_seenCamera.getFar(), 7071.0f);
    EXPECT_FLOAT_EQ(g_seenCamera.getFov(), 60.0f);
    EXPECT_FLOAT_EQ(g_seenCamera.getTarget().x + g_seenCamera.getTarget().y, 0.0f);
    EXPECT_EQ(renderer->currentCamera, nullptr);
    // An empty stack gets the identity top that every pass with a camera gives it.
    EXPECT_EQ(renderer->getMatrixStackDepth(), 1u);
    // Without a per-frame function the device's scene stays open until the next frame.
    testing::internal::CaptureStdout();
    renderer->gpuTest(nullptr);
    testing::internal::GetCapturedStdout();
    renderer->renderFrame();
    EXPECT_EQ(renderer->getDevice()->BeginScene(), D3D_OK);
    renderer->getDevice()->EndScene();
}

TEST_F(HardwareTests, GpuTestWithoutADeviceMeasuresNothing) {
    renderer = new ruvo::DirectX9SceneManager(&owner());
    owner().setRenderer(renderer);
    EXPECT_EQ(renderer->gpuTest(&presentFrame), 0.0f);
}

TEST_F(HardwareTests, WithoutShadersTheGpuTimeCountsThreeSecondsMore) {
    for (bool shaders : {true, false}) {
        session.setup().caps.VertexShaderVersion =
            shaders ? D3DVS_VERSION(2, 0) : D3DVS_VERSION(1, 1);
        startOrFail();
        ASSERT_EQ(renderer->hasShaderSupport(), shaders);
        ruvo::FeatureTable table;
        table.loadFromText("Feature type,GPU (500),GPU_WEIGHT,GPU_TIME\nA,1,1,3500\n");
        testsupport::LogCapture log;
        table.AutoSelectQuality(0, 0, 600);
        EXPECT_TRUE(log.contains(shaders ? "GPU (500): 1  test:600.000000"
                                         : "GPU (500): 0  test:3600.000000"))
            << log.text();
        owner().setRenderer(nullptr);
        renderer = nullptr;
    }
}

} // namespace
} // namespace renderertest
