// The front end's hardware benchmark: on which launches it runs the renderer's tests, the order
// and progress around them, the thread's priority and processor while they run, and how the
// choice reaches the feature table and the profile.
#include "../../ruvo/graphics/renderer_fixture.h"

#include "core/feature_table.h"
#include "frontend/user_menu_manager.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using renderertest::RendererTest;
using ruvo::FeatureTable;

// Row 1 costs GPU only, row 2 CPU only; a slow GPU turns row 1 off, a slow CPU row 2.
const char* const kTable = "Feature type,CPU (200),RAM (300),GPU (500),CPU_WEIGHT,CPU_TIME,"
                           "RAM_WEIGHT,RAM_TIME,GPU_WEIGHT,GPU_TIME\n"
                           "GPU_HEAVY,0,0,10,10,100,5,100,10,100\n"
                           "CPU_HEAVY,10,0,0\n"
                           "PLAIN,0,0,0\n";

grv::UserMenuManager* g_frontEnd = nullptr;

// The renderer with its timing tests replaced by fixed answers that note what they saw.
class ScriptedRenderer : public ruvo::DirectX9SceneManager {
public:
    using DirectX9SceneManager::DirectX9SceneManager;

    float cpuTest() override {
        note("cpu");
        return cpu;
    }
    float ramTest() override {
        note("ram");
        return ram;
    }
    float gpuTest(ruvo::PerFrameFunction perFrame) override {
        note("gpu");
        for (int frame = 0; frame < 2; ++frame) {
            getDevice()->BeginScene();
            perFrame();
            note("frame");
        }
        return gpu;
    }

    float cpu = 0, ram = 0, gpu = 0;
    std::vector<std::string> steps;
    std::vector<int> priorities;
    std::vector<int> processorCounts;

private:
    void note(const std::string& step) {
        steps.push_back(step + "@" + std::to_string(int(g_frontEnd->getLoadingProgress())));
        priorities.push_back(win::GetThreadPriority(win::GetCurrentThread()));
        cpu_set_t set;
        sched_getaffinity(0, sizeof set, &set);
        processorCounts.push_back(CPU_COUNT(&set));
    }
};

std::array<std::int32_t, 7> storedBenchmark() {
    std::array<std::int32_t, 7> out{};
    grv::ProfileManager::getInstance().getDeviceBenchmark(out.data());
    return out;
}

std::array<std::int32_t, 7> asProfileValues(const std::array<std::int8_t, 28>& codes) {
    std::array<std::int32_t, 7> out{};
    std::memcpy(out.data(), codes.data(), sizeof out);
    return out;
}

class Benchmark : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ruvo::ContentManager::getInstance().pushScope("benchmark-test");
        scripted = new ScriptedRenderer(&owner());
        renderer = scripted;
        owner().setRenderer(scripted);
        scripted->createDirect3D();
        ASSERT_TRUE(scripted->onApplicationInit());
        FeatureTable& table = FeatureTable::getInstance();
        table.loadFromText(kTable);
        std::array<std::int8_t, 28> fresh;
        fresh.fill(-1);
        table.ApplyQuality(fresh.data());
        ASSERT_TRUE(table.isEnabled("GPU_HEAVY"));
        frontEnd = std::make_unique<grv::UserMenuManager>();
        g_frontEnd = frontEnd.get();
    }
    void TearDown() override {
        unbindDrawingState();
        ruvo::ContentManager::getInstance().popScope(); // the GPU test's model
        grv::ProfileManager& profile = grv::ProfileManager::getInstance();
        profile.setLaunchCount(0);
        const std::int32_t none[7] = {-1, -1, -1, -1, -1, -1, -1};
        profile.setDeviceBenchmark(none);
        g_frontEnd = nullptr;
        RendererTest::TearDown();
    }

    void storeCodes(std::array<std::int8_t, 28> codes) {
        const std::array<std::int32_t, 7> values = asProfileValues(codes);
        grv::ProfileManager::getInstance().setDeviceBenchmark(values.data());
    }

    ScriptedRenderer* scripted = nullptr;
    std::unique_ptr<grv::UserMenuManager> frontEnd;
};

TEST_F(Benchmark, TheFirstLaunchRunsTheTestsPinnedAndStoresTheChoice) {
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    scripted->gpu = 500; // above every GPU time: its budget is 0
    session.clearCalls();
    frontEnd->runDeviceBenchmark();

    const std::vector<std::string> steps = {"cpu@0", "ram@5", "gpu@7", "frame@7", "frame@7"};
    EXPECT_EQ(scripted->steps, steps);
    for (int priority : scripted->priorities)
        EXPECT_EQ(priority, win::THREAD_PRIORITY_TIME_CRITICAL);
    if (CPU_ISSET(0, &before)) {
        for (int count : scripted->processorCounts)
            EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(win::GetThreadPriority(win::GetCurrentThread()), win::THREAD_PRIORITY_NORMAL);
    cpu_set_t after;
    sched_getaffinity(0, sizeof after, &after);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
    // Progress 0, 5, 7 and the closing 10 each present a frame, and so does every GPU-test
    // frame.
    EXPECT_EQ(session.count("Present"), 6);
    EXPECT_EQ(session.count("EndScene"), 6);
    EXPECT_EQ(frontEnd->getLoadingProgress(), 10);

    FeatureTable& table = FeatureTable::getInstance();
    EXPECT_FALSE(table.isEnabled("GPU_HEAVY"));
    EXPECT_TRUE(table.isEnabled("CPU_HEAVY"));
    std::array<std::int8_t, 28> codes;
    table.getQualityFlags(codes.data());
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], -1);
    EXPECT_EQ(storedBenchmark(), asProfileValues(codes));
}

TEST_F(Benchmark, EveryFifthLaunchRunsTheTestsAndTheOthersReuseTheStoredChoice) {
    grv::ProfileManager& profile = grv::ProfileManager::getInstance();
    FeatureTable& table = FeatureTable::getInstance();
    std::array<std::int8_t, 28> cpuOff;
    cpuOff.fill(-1);
    cpuOff[1] = 0;
    for (int launch : {1, 2, 3, 4, 5, 6, 9, 10}) {
        scripted->steps.clear();
        storeCodes(cpuOff);
        profile.setLaunchCount(launch);
        scripted->gpu = 500; // a new choice turns the GPU feature off
        frontEnd->runDeviceBenchmark();
        const bool runs = launch % 5 == 0;
        EXPECT_EQ(scripted->steps.empty(), !runs) << launch;
        // A new choice starts from the stored one: what was off stays off.
        EXPECT_FALSE(table.isEnabled("CPU_HEAVY")) << launch;
        EXPECT_EQ(table.isEnabled("GPU_HEAVY"), !runs) << launch;
        EXPECT_EQ(storedBenchmark()[0] != asProfileValues(cpuOff)[0], runs) << launch;
    }
}

TEST_F(Benchmark, ANewProfilesStoredValuesTurnEveryFeatureOn) {
    grv::ProfileManager::getInstance().setLaunchCount(3);
    std::array<std::int8_t, 28> someOff;
    someOff.fill(0);
    FeatureTable::getInstance().ApplyQuality(someOff.data());
    frontEnd->runDeviceBenchmark(); // the profile still holds seven -1
    EXPECT_TRUE(FeatureTable::getInstance().isEnabled("GPU_HEAVY"));
    EXPECT_TRUE(FeatureTable::getInstance().isEnabled("PLAIN"));
    EXPECT_TRUE(scripted->steps.empty());
}

// Ten features of GPU cost 10: a GPU test under 100 ms buys all ten (quality 40), one under
// 1000 ms eight of them (quality 30).
const char* const kTenFeatures =
    "Feature type,CPU (200),RAM (300),GPU (500),CPU_WEIGHT,CPU_TIME,RAM_WEIGHT,RAM_TIME,"
    "GPU_WEIGHT,GPU_TIME\n"
    "F1,0,0,10,0,0,0,0,80,1000\n"
    "F2,0,0,10,0,0,0,0,100,100\n"
    "F3,0,0,10\nF4,0,0,10\nF5,0,0,10\nF6,0,0,10\nF7,0,0,10\nF8,0,0,10\nF9,0,0,10\n"
    "F10,0,0,10\n";

TEST_F(Benchmark, AWeakDeviceIsNotedWhetherItsQualityIsMeasuredOrCached) {
    grv::ProfileManager& profile = grv::ProfileManager::getInstance();
    FeatureTable& table = FeatureTable::getInstance();
    std::array<std::int8_t, 28> tenOn, eightOn;
    tenOn.fill(0);
    eightOn.fill(0);
    std::fill(tenOn.begin(), tenOn.begin() + 10, std::int8_t(-1));
    std::fill(eightOn.begin(), eightOn.begin() + 8, std::int8_t(-1));
    struct Case {
        std::int32_t launch;
        float gpu; // the GPU test's time, when the tests run
        const std::array<std::int8_t, 28>* cached;
        bool noticeBefore;
        std::int32_t quality;
        bool notice;
    };
    const Case cases[] = {
        {0, 500, &tenOn, false, 30, true},   // measured: eight features
        {0, 50, &eightOn, false, 40, false}, // measured: all ten
        {1, 500, &eightOn, false, 30, true}, // cached
        {4, 500, &tenOn, false, 40, false},
        {5, 500, &tenOn, false, 30, true}, // measured again, over the cache
        {2, 0, &tenOn, true, 40, true},    // a good device leaves an earlier notice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("launch " + std::to_string(c.launch) + ", gpu " + std::to_string(c.gpu));
        table.loadFromText(kTenFeatures);
        std::array<std::int8_t, 28> fresh;
        fresh.fill(-1);
        table.ApplyQuality(fresh.data());
        profile.setLaunchCount(c.launch);
        storeCodes(*c.cached);
        profile.setFrontEndNotice(c.noticeBefore);
        scripted->gpu = c.gpu;
        scripted->steps.clear();
        session.clearCalls();
        frontEnd->runDeviceBenchmark();
        EXPECT_EQ(scripted->steps.empty(), c.launch % 5 != 0);
        EXPECT_EQ(table.getQuality(), c.quality);
        EXPECT_EQ(profile.getFrontEndNotice(), c.notice);
        // Progress 10 comes last, in a frame of its own.
        EXPECT_EQ(frontEnd->getLoadingProgress(), 10);
        const std::vector<std::string> names = session.names();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "Present");
    }
}

TEST_F(Benchmark, WithTheRealGpuTestEachFrameIsPresented) {
    // The renderer's own GPU test through the front end's per-frame function.
    auto* plain = new ruvo::DirectX9SceneManager(&owner());
    owner().setRenderer(plain); // deletes the scripted one
    scripted = nullptr;
    renderer = plain;
    plain->createDirect3D();
    ASSERT_TRUE(plain->onApplicationInit());
    plain->setGpuTestFrames(2);
    FeatureTable::getInstance().loadFromText(kTable);
    session.clearCalls();
    testing::internal::CaptureStdout();
    plain->gpuTest(+[] { g_frontEnd->setLoadingProgress(7); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(session.count("Present"), 10);
    EXPECT_FALSE(plain->isInScene());
    EXPECT_EQ(frontEnd->getLoadingProgress(), 7);
}

TEST_F(Benchmark, WithoutARendererNothingIsMeasured) {
    owner().setRenderer(nullptr);
    scripted = nullptr;
    renderer = nullptr;
    const std::array<std::int32_t, 7> before = storedBenchmark();
    frontEnd->runDeviceBenchmark();
    EXPECT_EQ(storedBenchmark(), before);
    EXPECT_EQ(win::GetThreadPriority(win::GetCurrentThread()), win::THREAD_PRIORITY_NORMAL);
}

} // namespace
