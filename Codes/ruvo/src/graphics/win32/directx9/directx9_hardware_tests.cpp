// The renderer's hardware tests: fixed amounts of random-number calls, memory traffic and
// animated model drawing, each timed over 5 runs with the performance timers; the front end
// turns the three mean times into a feature choice.
#include "graphics/win32/directx9/directx9_scene_manager.h"

#include "core/device_manager.h"
#include "graphics/camera.h"
#include "graphics/perf_timer.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "system/system.h"

#include <cstdlib>
#include <cstring>

namespace ruvo {

namespace {

constexpr int kRuns = 5;
constexpr int kCpuRounds = 65536;
constexpr int kCpuGroups = 3;
constexpr int kCpuGroupCalls = 16;
constexpr std::size_t kRamBlockBytes = 4194304;
constexpr int kRamPasses = 2;
const char* const kCpuTimer = "ruvo::DirectX9SceneManager::cpuTest";
const char* const kRamTimer = "ruvo::DirectX9SceneManager::ramTest";
const char* const kGpuTimer = "ruvo::DirectX9SceneManager::gpuTest";
const char* const kTestModel = "store/models/chicken.mob";
const char* const kTestAnimation = "store/models/animation/chicken_walk.mobsa";
// A 6 x 6 grid of models in the view's xy plane.
constexpr int kFirstPosition = -144;
constexpr int kLastPosition = 96;
constexpr int kPositionStep = 48;

// Keeps the measured work from being optimised away.
volatile int g_sink = 0;

// The mean milliseconds of kRuns runs of work, each timed by the timer.
template <class Work> float meanOfRuns(const char* timer, Work work) {
    double sum = 0.0;
    for (int run = 0; run < kRuns; ++run) {
        perfTimerStart(timer, __LINE__);
        work();
        sum += perfTimerStop(timer, __LINE__);
    }
    return static_cast<float>(sum / kRuns);
}

} // namespace

float DirectX9SceneManager::cpuTest() {
    return meanOfRuns(kCpuTimer, [] {
        int mix = 0;
        for (int round = 0; round < kCpuRounds; ++round)
            for (int group = 0; group < kCpuGroups; ++group)
                for (int call = 0; call < kCpuGroupCalls; ++call)
                    mix ^= win::rand();
        g_sink = mix;
    });
}

float DirectX9SceneManager::ramTest() {
    return meanOfRuns(kRamTimer, [] {
        for (int pass = 0; pass < kRamPasses; ++pass) {
            auto* first = static_cast<unsigned char*>(std::malloc(kRamBlockBytes));
            auto* second = static_cast<unsigned char*>(std::malloc(kRamBlockBytes));
            // Without the memory the pass has nothing to measure, but it must not fail.
            if (first && second) {
                for (std::size_t i = 0; i < kRamBlockBytes; ++i)
                    first[i] = static_cast<unsigned char>(win::rand());
                std::memcpy(second, first, kRamBlockBytes);
                g_sink = second[kRamBlockBytes - 1];
            }
            std::free(first);
            std::free(second);
        }
    });
}

float DirectX9SceneManager::gpuTest(PerFrameFunction perFrame) {
    if (!device)
        return 0.0f;
    ContentManager& content = ContentManager::getInstance();
    MOModel* model = content.LoadModel(kTestModel);
    MOAnimation* animation = content.LoadAnimation(kTestAnimation);
    // Without the model the frames are still drawn and timed, only emptier.
    if (model) {
        model->AddAnimation(animation);
        model->playAnimation("walk");
        model->looping = 1;
        model->transform = Matrix4f();
    }

    const std::uint32_t width =
        owner ? std::uint32_t(owner->getWidth()) : presentParameters.BackBufferWidth;
    const std::uint32_t height =
        owner ? std::uint32_t(owner->getHeight()) : presentParameters.BackBufferHeight;
    Camera camera(width, height);
    camera.setPosition(Vector3f(0.0f, 100.0f, 300.0f));
    camera.setTarget(Vector3f(0.0f, 0.0f, 0.0f));
    camera.setNear(1.0f);
    camera.setFar(7071.0f);

    Camera* previous = currentCamera;
    setCamera(&camera);
    setClearColor(0xFF000000);
    clear();
    upVector = Vector3f(0.0f, 1.0f, 0.0f);
    preparePass();
    pushMatrix();

    const float mean = meanOfRuns(kGpuTimer, [&] {
        for (int frame = 0; frame < gpuTestFrames; ++frame) {
            // perFrame ends the scene and presents: it renders a whole frame, whose own begin
            // the device refuses while this scene is open, which changes nothing.
            device->BeginScene();
            clear();
            if (model) {
                model->update(0.001);
                for (int y = kFirstPosition; y <= kLastPosition; y += kPositionStep)
                    for (int x = kFirstPosition; x <= kLastPosition; x += kPositionStep) {
                        model->transform.m[12] = static_cast<float>(x);
                        model->transform.m[13] = static_cast<float>(y);
                        model->render();
                    }
            }
            if (perFrame)
                perFrame();
        }
    });

    popMatrix();
    setCamera(previous);
    return mean;
}

} // namespace ruvo
