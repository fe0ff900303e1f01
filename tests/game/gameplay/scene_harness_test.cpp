// The scene harness itself, which later scene tests stand on: its clock and frame rate, the
// profile it puts in place, its recording sound manager (content sounds, banks, play lengths on
// application time), the front-end and event recorders, its input reaching the scene, the limit
// of runUntil, and the GL form's picture.
#include "game/support/scene_harness.h"

#include "gameplay/game_triggers.h"
#include "sound_writer.h"

#include <gtest/gtest-spi.h>

#include <string>
#include <vector>

namespace {

using scenetest::SceneHarness;

// Writes down the input it gets.
class InputScene : public grv::SceneGame {
public:
    using SceneGame::SceneGame;
    void update() override { ++updates; }
    // Keys and buttons are only written down, not passed on to SceneGame, so in these tests F1
    // does not switch the fog and the wheel does not move the zoom.
    void onKeyDown(ruvo::KeyEvent key) override { input.push_back("down " + code(key)); }
    void onKeyUp(ruvo::KeyEvent key) override { input.push_back("up " + code(key)); }
    void onPointerMove(std::int32_t x, std::int32_t y) override {
        input.push_back("move " + xy(x, y));
        // The base needs the pointer's position to work out pointerGround, which the clickWorld
        // test reads back.
        SceneGame::onPointerMove(x, y);
    }
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override {
        input.push_back("press " + xy(x, y) + " " + std::to_string(button));
    }
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override {
        input.push_back("release " + xy(x, y) + " " + std::to_string(button));
    }
    // Reached only once the scene is playing. While it is opening a frame runs update() alone and
    // writes no "frame" line.
    void postRender() override { input.push_back("frame"); }

    std::vector<std::string> input;
    // Counts frames even in a scene that is still opening, so the clock and runUntil tests can do
    // without load() and setStatus().
    int updates = 0;

private:
    static std::string code(const ruvo::KeyEvent& key) {
        return std::to_string(key.key) + (key.released ? " r" : " p");
    }
    static std::string xy(std::int32_t x, std::int32_t y) {
        return std::to_string(x) + "," + std::to_string(y);
    }
};

using SceneHarnessTest = SceneHarness;

TEST_F(SceneHarnessTest, FramesRunOnTheTickAtFiftyFramesASecond) {
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    const std::uint32_t application = timer.channels[ruvo::Timer::APPLICATION_TIME].time;
    const std::uint32_t game = timer.channels[ruvo::Timer::GAME_TIME].time;
    EXPECT_EQ(getFrameSeconds(), 0.02f);
    EXPECT_FALSE(timer.channels[ruvo::Timer::LEVEL_TIME].active);
    InputScene& scene = makeScene<InputScene>();
    frames(5);
    EXPECT_EQ(scene.updates, 5);
    EXPECT_EQ(frameCount, 5);
    // Five frames of 20 ms each move both clocks on by 100.
    EXPECT_EQ(timer.channels[ruvo::Timer::APPLICATION_TIME].time, application + 100);
    EXPECT_EQ(timer.channels[ruvo::Timer::GAME_TIME].time, game + 100);
    EXPECT_EQ(timer.channels[ruvo::Timer::GAME_TIME].delta, 20);
    EXPECT_EQ(getFrameSeconds(), 0.02f);
    // The rate stays fixed even where the loop measures it.
    owner().updateFps();
    EXPECT_EQ(owner().getFps(), 50.0f);
    EXPECT_EQ(sound().ticks, 5);
}

// A case's clocks start past every time an earlier case of the process used, and what a case
// leaves behind (a locked shop button, its scene, its sounds) does not reach the next.
TEST_F(SceneHarnessTest, EachCaseStartsAfreshAndPastTheLastOne) {
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    EXPECT_EQ(&grv::ProfileManager::getInstance(), &profile());
    EXPECT_FALSE(owner().isFullscreen());
    EXPECT_EQ(owner().getWidth(), 1280);
    EXPECT_EQ(owner().getHeight(), 720);
    makeScene<InputScene>();
    frames(30);
    grv::LockedControls::instance().lockShopClose();
    const std::uint32_t used = timer.channels[ruvo::Timer::GAME_TIME].time;
    // Running the fixture's own steps by hand stands in for the end of one case and the start of
    // the next. The framework's TearDown then ends the second setup as usual.
    TearDown();
    SetUp();
    EXPECT_GT(timer.channels[ruvo::Timer::GAME_TIME].time, used);
    EXPECT_GT(timer.channels[ruvo::Timer::APPLICATION_TIME].time, used);
    EXPECT_FALSE(grv::LockedControls::instance().isLocked("shop_window-close"));
    // profile() is asked again here, so this compares the singleton with the profile that the
    // second SetUp put in place.
    EXPECT_EQ(&grv::ProfileManager::getInstance(), &profile());
    EXPECT_EQ(scene, nullptr);
    EXPECT_TRUE(sound().take().empty());
}

TEST_F(SceneHarnessTest, InputArrivesBetweenFramesAsTheFrontEndHandsIt) {
    InputScene& scene = makeScene<InputScene>();
    scene.load();
    scene.setStatus(grv::GAME_STATUS_PLAY);
    click(10, 20);
    key(27);
    keyPress(65);
    wheel(ruvo::BUTTON_WHEEL_BACK);
    // A click moves the pointer and runs a frame before it presses, so the scene has seen the new
    // position by then. key() arrives in onKeyDown with the released flag set, and keyPress() in
    // onKeyUp without it. A wheel notch is a lone release of button 5 at the last pointer
    // position, here still 10,20.
    EXPECT_EQ(scene.input,
              (std::vector<std::string>{"move 10,20", "frame", "press 10,20 1", "release 10,20 1",
                                        "down 27 r", "up 65 p", "release 10,20 5"}));
}

TEST_F(SceneHarnessTest, ClickWorldAimsThroughTheLastFramesCamera) {
    InputScene& scene = makeScene<InputScene>();
    scene.load();
    // With both presets equal, the zoom blend has no influence on where the camera stands.
    scene.farPosition = scene.nearPosition = {0.0f, -800.0f, 900.0f};
    scene.setStatus(grv::GAME_STATUS_PLAY);
    // The camera takes up the presets during a frame. Without this one, screenPoint would project
    // through the camera that load() set up.
    frame();
    const ruvo::Vector3f point{150.0f, 80.0f, 0.0f};
    const ruvo::Vector3f at = screenPoint(point);
    // A point to the right of the origin and further away lands right of the window's centre and
    // above it, as screen y grows downwards. A depth between 0 and 1 puts it between the near and
    // far planes.
    EXPECT_GT(at.x, 640.0f);
    EXPECT_LT(at.y, 360.0f);
    EXPECT_GT(at.z, 0.0f);
    EXPECT_LT(at.z, 1.0f);
    clickWorld(point);
    frame(); // the ground point of the click's pointer
    // The pointer only takes whole pixels, so the ground point comes back slightly off the one
    // aimed at.
    EXPECT_NEAR(scene.pointerGround.x, point.x, 1.0f);
    EXPECT_NEAR(scene.pointerGround.y, point.y, 1.0f);
}

TEST_F(SceneHarnessTest, RunUntilCountsFramesAndFailsAtItsLimit) {
    InputScene& scene = makeScene<InputScene>();
    // The condition is tested before the first frame, so one that already holds costs no frame and
    // gives 0.
    EXPECT_EQ(runUntil([&] { return true; }, 10), 0);
    EXPECT_EQ(runUntil([&] { return scene.updates == 4; }, 10), 4);
    int frames = 0;
    EXPECT_NONFATAL_FAILURE(frames = runUntil([] { return false; }, 3), "within 3 frames");
    EXPECT_EQ(frames, -1);
    // No frames from the first call, four from the second and three from the one that gave up make
    // 7.
    EXPECT_EQ(scene.updates, 7);
}

TEST_F(SceneHarnessTest, ContentSoundsPlayForTheirLengthOnApplicationTime) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    // 150 ms at 22050 Hz: 3307 whole samples.
    ruvo::Sound* buy = content.LoadSound("store/sounds/sfx_buy.wav");
    ASSERT_NE(buy, nullptr);
    // 3307 samples last 149.98 ms, and the fraction is dropped.
    EXPECT_EQ(buy->getLength(), 149);
    EXPECT_EQ(buy->getCategory(), ruvo::SOUND_CATEGORY_EFFECTS);
    buy->play();
    EXPECT_TRUE(buy->isPlaying());
    // Seven frames make 140 ms, short of 149; the eighth reaches 160 and ends the sound.
    frames(7);
    EXPECT_TRUE(buy->isPlaying());
    frames(1);
    EXPECT_FALSE(buy->isPlaying());

    // A pause holds the time left.
    buy->play();
    frames(2);
    buy->pause();
    EXPECT_FALSE(buy->isPlaying());
    frames(20);
    // 40 ms had played before the pause, which leaves 109. The 20 paused frames do not count, so
    // five more frames (100 ms) still play and the sixth (120 ms) ends it.
    buy->resume();
    frames(5);
    EXPECT_TRUE(buy->isPlaying());
    frames(1);
    EXPECT_FALSE(buy->isPlaying());

    ruvo::SoundBank bank;
    ASSERT_TRUE(bank.LoadSound("store/sounds/sfx_cash.wav", "cash", true));
    ruvo::Sound* cash = bank.getSound("cash");
    cash->playLooped();
    cash->setVolume(0.6f);
    frames(50);
    EXPECT_TRUE(cash->isPlaying());
    // Stopping the bank is logged as a stop of its sound by path, while the manager's own stopAll
    // below leaves the single line "stopAll".
    bank.stopAll();
    EXPECT_FALSE(cash->isPlaying());
    sound().stopAll();
    sound().setMusicVolume(0.5f);

    ruvo::Sound* music = content.LoadSound("store/music/music_planet.ogg");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->getCategory(), ruvo::SOUND_CATEGORY_MUSIC);
    // The same 1000 ms that wavLengthMs falls back to for bytes that start with OggS.
    EXPECT_EQ(music->getLength(), 1000);
    music->play();
    sound().pauseMusic();
    EXPECT_FALSE(music->isPlaying());
    sound().resumeMusic();
    EXPECT_TRUE(music->isPlaying());

    // Only calls are logged: a sound that runs out, like the first buy, leaves no line.
    EXPECT_EQ(sound().take(),
              (std::vector<std::string>{
                  "play store/sounds/sfx_buy.wav", "play store/sounds/sfx_buy.wav",
                  "pause store/sounds/sfx_buy.wav", "resume store/sounds/sfx_buy.wav",
                  "loop store/sounds/sfx_cash.wav", "volume store/sounds/sfx_cash.wav 0.6",
                  "stop store/sounds/sfx_cash.wav", "stopAll", "music 0.5",
                  "play store/music/music_planet.ogg", "pauseMusic", "resumeMusic"}));
    EXPECT_EQ(sound().find("store/sounds/sfx_cash.wav"), cash);
    EXPECT_TRUE(sound().take().empty());
}

TEST(SceneHarnessWav, LengthsFromTheHeaderElseTheFallback) {
    tools::Tone tone;
    tone.durationMs = 250;
    tone.sampleRate = 8000;
    const std::string whole = tools::wavImage(tools::synthesize(tone), 8000, 1);
    // The extensible form has a longer fmt chunk, so its data chunk starts further on than in the
    // plain file.
    const std::string extensible =
        tools::wavImage(tools::synthesize(tone), 8000, 1, tools::WavHeader::ExtensiblePcm);
    struct Case {
        const char* name;
        std::string bytes;
        std::int32_t expected;
    };
    std::string noRate = whole;
    // The length is the data size divided by this rate, so a zero has to be caught before the
    // division.
    noRate[28] = noRate[29] = noRate[30] = noRate[31] = 0; // the byte rate
    std::string hugeChunk = whole;
    // The chunk size is little-endian at bytes 16 to 19. Filling the lower three makes it
    // 16777215, far past the end of this short file.
    hugeChunk[16] = hugeChunk[17] = hugeChunk[18] = char(0xFF); // fmt claims more than there is
    // The cut at 30 falls inside the fmt chunk. The one at 36 falls right behind it: 12 bytes of
    // RIFF header, 8 of chunk header and 16 of format.
    const Case cases[] = {
        {"plain", whole, 250},
        {"extensible", extensible, 250},
        {"cut in the header", whole.substr(0, 30), 1000},
        {"no data chunk", whole.substr(0, 36), 1000},
        {"no byte rate", noRate, 1000},
        {"oversized chunk", hugeChunk, 1000},
        {"not a wave", "OggS and more bytes", 1000},
        {"empty", "", 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scenetest::wavLengthMs(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                         c.bytes.size()),
                  c.expected)
            << c.name;
}

TEST_F(SceneHarnessTest, RecordersWriteProgressRequestsAndEventsInOrder) {
    std::vector<int> seen;
    frontEnd.onProgress = [&](std::uint8_t percent) { seen.push_back(percent); };
    // One recorder stands behind both interfaces, so a single log shows how progress and requests
    // follow each other.
    grv::ISceneMessage& messages = frontEnd;
    grv::IScreenManager& screens = frontEnd;
    messages.setLoadingProgress(5);
    screens.setRequest(20);
    messages.setLoadingProgress(100);
    EXPECT_EQ(frontEnd.take(),
              (std::vector<std::string>{"progress 5", "request 20", "progress 100"}));
    EXPECT_EQ(seen, (std::vector<int>{5, 100}));
    // take() has already emptied the log, but the list of requests is kept apart from it.
    EXPECT_EQ(frontEnd.requests, (std::vector<std::int32_t>{20}));

    grv::GameTriggers triggers;
    events.watch(triggers);
    triggers.fire(grv::TRIGGER_EVENT_COUNT, 301, ruvo::Variable(std::int32_t(2)));
    triggers.fire(grv::TRIGGER_EVENT_CONTROL, 0, ruvo::Variable("button-pause"));
    triggers.fire(grv::TRIGGER_EVENT_TIMER, 0, ruvo::Variable(0.5f));
    // Each line holds the event type, its id, then the value behind a letter for its kind.
    // ofType() only filters, so take() below still returns all three lines.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_COUNT), (std::vector<std::string>{"1 301 i:2"}));
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"1 301 i:2", "7 0 s:button-pause", "0 0 f:0.5"}));
    events.stop();
    triggers.fire(grv::TRIGGER_EVENT_COUNT, 1, ruvo::Variable());
    // take() had emptied the lines, so anything here could only come from the event fired after
    // stop().
    EXPECT_TRUE(events.lines.empty());
}

class SceneHarnessGl : public scenetest::SceneGlHarness {};

TEST_F(SceneHarnessGl, APictureShowsTheClearedSky) {
    InputScene& scene = makeScene<InputScene>();
    scene.load();
    // Without the sky box, and with a scene that draws nothing itself, the clear colour 0xff00a2e8
    // is all that reaches the picture, right into its corners.
    scene.renderSwitches[grv::RENDER_SKY] = false;
    scene.farPosition = scene.nearPosition = {0.0f, -800.0f, 900.0f};
    scene.setStatus(grv::GAME_STATUS_PLAY);
    const d3d9test::Image image = picture();
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    EXPECT_TRUE(d3d9test::near(image.at(0, 0), 0x00a2e8));
    EXPECT_TRUE(d3d9test::near(image.at(1279, 719), 0x00a2e8));
}

} // namespace
