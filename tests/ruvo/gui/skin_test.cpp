// Skin files: the header and version, name limits, damaged counts and lengths, state indexes,
// entries and elements, font records and their sizes, atlases, and the sample store's skins
// loaded through the content manager onto the recording renderer.
#include "gui/font.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"

#include "graphics/texture.h"
#include "gui_fixture.h"
#include "ruvo/graphics/renderer_fixture.h"
#include "skin_fixture.h"
#include "support/test_support.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ruvo::GUI;
using guitest::memoryResource;
using guitest::oneEntrySkin;

// Loads a skin from bytes in memory. The resource is freed on return, so whatever the tests read
// afterwards must be held by the skin itself and not point into the file's buffer.
bool load(SkinContainer& skin, const tools::Bytes& bytes) {
    guitest::Resource resource = memoryResource(bytes, "test.moss");
    return skin.LoadFromFile(*resource);
}

class SkinTest : public ::testing::Test {
protected:
    // Font sizes depend on the screen size at loading, so each test starts from a known one; at
    // 1920 x 1080 a font of size 20 stays 20.
    guitest::ScreenSize screen{1920, 1080};
};

TEST_F(SkinTest, HeaderAndVersionAreChecked) {
    testsupport::LogCapture log;
    tools::Bytes good = tools::writeSkin(oneEntrySkin(1, "default", "button-body", {0}));
    {
        tools::Bytes bytes = good;
        // Spoils the last letter of the "mos" mark and leaves the rest of the file whole.
        bytes[2] = 'z';
        SkinContainer skin;
        EXPECT_FALSE(load(skin, bytes));
        SkinContainer tiny;
        // Shorter than the mark itself: it is reported as a bad header too, which makes the count
        // of two.
        EXPECT_FALSE(load(tiny, tools::Bytes{'m', 'o'}));
        EXPECT_EQ(log.count("SkinContainer::LoadFromFile() Invalud GUI skin header\n"), 2);
    }
    struct Case {
        std::uint8_t major, minor;
        const char* text;
    };
    // The version's two numbers are the bytes right after the mark. Case 1.3 keeps the minor
    // number of the good file, so it shows that the major number is checked as well.
    for (const Case& c : {Case{0, 2, "0.2"}, Case{1, 3, "1.3"}}) {
        tools::Bytes bytes = good;
        bytes[3] = c.major;
        bytes[4] = c.minor;
        SkinContainer skin;
        EXPECT_FALSE(load(skin, bytes));
        EXPECT_TRUE(log.contains(
            std::string("SkinContainer::LoadFromFile() Unknown skin version ") + c.text + "\n"));
    }
    SkinContainer truncated;
    // Four bytes hold the mark and only half of the version, so the reading stops there and the
    // skin stays unloaded.
    EXPECT_FALSE(load(truncated, tools::Bytes(good.begin(), good.begin() + 4)));
    EXPECT_FALSE(truncated.isLoaded());

    SkinContainer skin;
    EXPECT_TRUE(load(skin, good));
    EXPECT_TRUE(skin.isLoaded());
    EXPECT_EQ(skin.getVersionMinor(), 3);
    ASSERT_NE(skin.FindSkin(1, "default"), nullptr);
    // Type and name must both match; either one alone finds nothing.
    EXPECT_EQ(skin.FindSkin(2, "default"), nullptr);
    EXPECT_EQ(skin.FindSkin(1, "other"), nullptr);
    SkinElement* element = skin.FindSkin(1, "default")->GetElement("button-body");
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->states[0].described);
    // States the file leaves out still have their place in the element, marked as not described.
    EXPECT_FALSE(element->states[1].described);
    EXPECT_EQ(element->states[0].borders[3], 4);
    // The uv points form a grid of four by four, row by row. Point 5 is row 1, column 1, the inner
    // corner after a border of 4 texels in an atlas of 64, hence 4 / 64.
    EXPECT_FLOAT_EQ(element->states[0].uv[5].x, 4.0f / 64.0f);
    // A state without a font record of its own points at the skin's default font.
    EXPECT_EQ(element->states[0].font, skin.GetDefaultFont());
    EXPECT_EQ(skin.FindSkin(1, "default")->GetElement("glyph"), nullptr);
}

TEST_F(SkinTest, NamesOfSixtyFourBytesAreTheLimit) {
    testsupport::LogCapture log;
    // Exactly 64 bytes must still pass; the cases below use 65, the first length that is refused.
    tools::SkinDescription description = oneEntrySkin(1, std::string(64, 'n'), "button-body", {0});
    SkinContainer skin;
    EXPECT_TRUE(load(skin, tools::writeSkin(description)));
    EXPECT_NE(skin.FindSkin(1, std::string(64, 'n')), nullptr);

    struct Case {
        // A plain function pointer is enough, since the lambdas capture nothing. Each one spoils a
        // single name in a fresh description.
        void (*damage)(tools::SkinDescription&);
        const char* text;
    };
    const Case cases[] = {
        {[](tools::SkinDescription& d) { d.entries[0].name = std::string(65, 'n'); },
         "SkinContainer::LoadFromFile() Control name too big. Maximum 64 chars.\n"},
        {[](tools::SkinDescription& d) { d.entries[0].elements[0].name = std::string(65, 'e'); },
         "SkinContainer::LoadFromFile() Control name too big. Maximum 64 chars.\n"},
        {[](tools::SkinDescription& d) {
             d.entries[0].elements[0].states[0].atlas = std::string(65, 'a');
         },
         "SkinContainer::LoadFromFile() State atlas name too big. Maximum 64 chars.\n"},
        {[](tools::SkinDescription& d) { d.atlases[0].name = std::string(65, 'a'); },
         "SkinContainer::LoadFromFile() Atlas name size is too big. 64 characters max\n"},
        {[](tools::SkinDescription& d) { d.defaultFont.name = std::string(65, 'f'); },
         "SkinContainer::LoadFontFromResource() Font name contain more then 64 characters.\n"},
    };
    for (const Case& c : cases) {
        tools::SkinDescription d = oneEntrySkin(1, "default", "button-body", {0});
        c.damage(d);
        SkinContainer damaged;
        // A capture for each case: the first two expect the same text, and a shared log would let
        // the first message satisfy the second case.
        testsupport::LogCapture one;
        const bool loaded = load(damaged, tools::writeSkin(d));
        EXPECT_TRUE(one.contains(c.text)) << c.text;
        // The font name is the exception. Its failure is judged by the missing default font, and
        // the test makes no demand on the result of the load.
        if (std::string(c.text).find("Font name") == std::string::npos)
            EXPECT_FALSE(loaded) << c.text;
        else
            EXPECT_EQ(damaged.GetDefaultFont(), nullptr);
    }
}

// Damages one number at a time in an otherwise good file. The offsets are worked out from the
// description, so they stay right when its names change length.
TEST_F(SkinTest, NegativeLengthsCountsAndBadStateIndexesAreRefused) {
    const tools::SkinDescription d = oneEntrySkin(1, "default", "button-body", {0});
    const tools::Bytes good = tools::writeSkin(d);
    // With the font name "sans.ttf" of 8 bytes this is 5 + 4 + 8 + 1 + 20 + 4 = 42, where the
    // length of the entry's name lies.
    const std::size_t entry = guitest::firstEntryOffset(d);
    // Past the name's length, the 7 bytes of "default" and two four-byte values, the second being
    // the element count: 42 + 4 + 7 + 8 = 61.
    const std::size_t element = entry + 4 + d.entries[0].name.size() + 8;
    // Past the 11 bytes of "button-body", its length and one more four-byte value: 61 + 4 + 11 + 4
    // = 80. The state's index lies here and the length of its atlas name four bytes on.
    const std::size_t state = element + 4 + d.entries[0].elements[0].name.size() + 4;

    struct Case {
        std::size_t at;
        std::int32_t value;
        const char* text;
    };
    // Negative lengths must be caught as well as large ones, down to the smallest 32-bit value.
    // That one is written as a subtraction because 2147483648 does not fit an int. The state
    // indexes probe both sides of the allowed range.
    const Case cases[] = {
        {entry, -1, "Control name too big"},
        {entry, -2147483647 - 1, "Control name too big"},
        {element, -5, "Control name too big"},
        {state, 6, "State index 6 out of range for element 'button-body'"},
        {state, -1, "State index -1 out of range"},
        {state + 4, -3, "State atlas name too big"},
    };
    for (const Case& c : cases) {
        tools::Bytes bytes = good;
        // Overwrites the value in place, so the file keeps its length and all other fields stay
        // where they were.
        guitest::patchInt32(bytes, c.at, c.value);
        testsupport::LogCapture log;
        SkinContainer skin;
        EXPECT_FALSE(load(skin, bytes)) << c.text;
        EXPECT_TRUE(log.contains(c.text)) << c.text << "\n" << log.text();
    }

    // Counts far beyond the file end at the first short read.
    for (std::size_t at : {entry - 4, entry + 4 + d.entries[0].name.size() + 4}) {
        tools::Bytes bytes = good;
        guitest::patchInt32(bytes, at, 0x7FFFFFFF);
        SkinContainer skin;
        EXPECT_FALSE(load(skin, bytes));
    }
    // An atlas longer than what is left of the file.
    tools::Bytes bytes = good;
    // The atlas image is the last thing in the file with its length in the four bytes before it,
    // so the offset is counted back from the end. 1 << 30 is the 1073741824 in the message.
    guitest::patchInt32(bytes, bytes.size() - d.atlases[0].image.size() - 4, 1 << 30);
    testsupport::LogCapture log;
    SkinContainer skin;
    EXPECT_FALSE(load(skin, bytes));
    EXPECT_TRUE(log.contains("SkinContainer::LoadFromFile() Atlas 'test/atlas' of 1073741824 "
                             "bytes lies outside the file\n"));
}

TEST_F(SkinTest, EntriesElementsAndMissingIdleState) {
    // States 1 and 2 without state 0, the idle one, whose absence is logged but does not fail the
    // load.
    tools::SkinDescription d = oneEntrySkin(1, "default", "button-body", {1, 2});
    d.entries.push_back(d.entries[0]); // a second entry of the same type and name
    // The copies differ from the original only in this border, 9 here and 5 in the twin against 4,
    // so the checks can tell which one was kept.
    d.entries[1].elements[0].states[0].borders[0] = 9;
    tools::SkinElementDescription twin = d.entries[0].elements[0];
    twin.states[0].borders[0] = 5;
    d.entries[0].elements.push_back(twin); // a second element of the same name
    testsupport::LogCapture log;
    SkinContainer skin;
    ASSERT_TRUE(load(skin, tools::writeSkin(d)));
    // Once for each element read: two in the first entry and one in the second. The twin is
    // counted even though it is dropped afterwards.
    EXPECT_EQ(log.count("SkinContainer::LoadFromFile() Idle state not described for element "
                        "'button-body'\n"),
              3);
    // Doubles are treated differently: both entries stay in the list and the look-up returns the
    // first, while of two elements with one name only the first is kept.
    EXPECT_EQ(skin.getControls().size(), 2u);
    SkinControl* first = skin.FindSkin(1, "default");
    EXPECT_EQ(first, skin.getControls()[0].get());
    EXPECT_EQ(first->GetElements().size(), 1u);
    // Border 4 belongs to the original element; 5 would mean that the twin had replaced it.
    EXPECT_EQ(first->GetElement("button-body")->states[1].borders[0], 4);
}

TEST_F(SkinTest, StateFontsAreTheirOwnAndSizesFollowTheWindowShape) {
    tools::SkinDescription d = oneEntrySkin(2, "default", "label-body", {0, 1});
    // Only state 1 gets a font of its own. It has the same size 20 in the file as the default
    // font, so both must come out equal after scaling.
    tools::SkinStateDescription& own = d.entries[0].elements[0].states[1];
    own.hasFont = true;
    own.font.name = "serif.ttf";
    own.font.size = 20;
    own.font.colour = 0x80112233;
    own.font.shadowOffset = 2.0f;
    own.font.shadowColour = 0xFF0000FF;
    own.font.outlineWidth = 1.5f;
    own.font.outlineColour = 0xFFFF0000;

    struct Case {
        std::int32_t width, height, size;
    };
    // The result does not simply grow with the screen: 1280 x 1024 gives 14 while the smaller 1024
    // x 768 keeps 20. Nor does the shape decide alone, for 800 x 600 has the same proportions as
    // 1024 x 768 and gives 15.
    for (const Case& c :
         {Case{1920, 1080, 20}, Case{1280, 1024, 14}, Case{800, 600, 15}, Case{1024, 768, 20}}) {
        // Set before the load, and a new skin is loaded for each case, because the size is worked
        // out from the screen while the fonts are read.
        guitest::ScreenSize::set(c.width, c.height);
        SkinContainer skin;
        ASSERT_TRUE(load(skin, tools::writeSkin(d)));
        const SkinState& state = skin.FindSkin(2, "default")->GetElement("label-body")->states[1];
        ASSERT_NE(state.font, nullptr);
        EXPECT_TRUE(state.ownsFont);
        EXPECT_EQ(state.font->GetSize(), c.size) << c.width << " x " << c.height;
        EXPECT_EQ(skin.GetDefaultFont()->GetSize(), c.size);
        EXPECT_EQ(state.font->GetName(), "serif.ttf");
        EXPECT_EQ(state.font->colour, 0x80112233u);
        // Only the font size is scaled; the shadow offset and the outline width come out as
        // written at every one of these sizes.
        EXPECT_EQ(state.font->shadowOffset, 2.0f);
        EXPECT_EQ(state.font->shadowColour, 0xFF0000FFu);
        EXPECT_EQ(state.font->outlineWidth, 1.5f);
        EXPECT_EQ(state.font->outlineColour, 0xFFFF0000u);
    }
}

TEST_F(SkinTest, AtlasesPackedButUnusedAreNamed) {
    tools::SkinDescription d = oneEntrySkin(1, "default", "button-body", {0});
    // A copy of the good atlas, so its image is in order; it is unused only because no state names
    // it.
    tools::SkinAtlasDescription spare = d.atlases[0];
    spare.name = "test/spare";
    d.atlases.push_back(spare);
    testsupport::LogCapture log;
    SkinContainer skin;
    // The unused atlas earns a line in the log, not a failure.
    EXPECT_TRUE(load(skin, tools::writeSkin(d)));
    EXPECT_TRUE(log.contains("SkinContainer::LoadFromFile() Atlas 'test/spare' packed but not "
                             "used by elements\n"));
    // Without a renderer there is no texture to load them into.
    EXPECT_EQ(skin.getAtlases().at("test/atlas"), nullptr);
}

// ---- With the renderer: atlases become textures -----------------------------------------------

class SkinRendererTest : public renderertest::RendererTest {
protected:
    // The content kinds are registered before the scope is opened, and the scope is opened last,
    // so that the textures a test loads fall inside it.
    void SetUp() override {
        RendererTest::SetUp();
        startOrFail();
        guitest::useTestLanguages(); // the skins' fonts hold the characters of the language
        registerSkinContent();
        registerFontContent();
        ruvo::ContentManager::getInstance().pushScope("skin-test");
    }
    // The atlases go with the scope, before the device they were made on.
    void TearDown() override {
        ruvo::ContentManager::getInstance().popScope();
        // The skins are released while the renderer still exists; the base class takes it down
        // only after this.
        ruvo::ContentManager::getInstance().releaseSkins();
        RendererTest::TearDown();
    }
};

TEST_F(SkinRendererTest, AtlasesBecomeSharedTexturesLoadedOnce) {
    testsupport::LogCapture log;
    const tools::Bytes bytes = tools::writeSkin(oneEntrySkin(1, "default", "button-body", {0}));
    {
        SkinContainer first;
        ASSERT_TRUE(load(first, bytes));
        ruvo::Texture* atlas = first.getAtlases().at("test/atlas");
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->width, 64u);
        // The clamp address keeps samples at the atlas's outer edges, uv 0 and 1, from picking up
        // texels of the opposite side.
        EXPECT_FALSE(atlas->mipmaps);
        EXPECT_EQ(atlas->address, static_cast<std::int32_t>(ruvo::TextureAddress::Clamp));
        EXPECT_EQ(first.FindSkin(1, "default")->GetElement("button-body")->states[0].texture,
                  atlas);

        // A second skin naming the same atlas shares its texture and does not load it again.
        SkinContainer second;
        ASSERT_TRUE(load(second, bytes));
        // The same pointer, not an equal picture: the texture is found by the atlas name, and the
        // image bytes in the second file are passed over.
        EXPECT_EQ(second.getAtlases().at("test/atlas"), atlas);
        EXPECT_TRUE(log.contains("SkinContainer::LoadFromFile() Skin texture 'test/atlas' "
                                 "already exist\n"));
    }
    // Checked before the broken atlas below, which writes this very message into the same log.
    EXPECT_FALSE(log.contains("GUI Skin texture loading failed"));

    // An image that is not a picture leaves the texture empty.
    tools::SkinDescription broken = oneEntrySkin(1, "default", "button-body", {0});
    // The state and the atlas are renamed together. Under the old name the texture already made
    // would be shared, and the four bad bytes would not be looked at.
    broken.entries[0].elements[0].states[0].atlas = "test/broken";
    broken.atlases[0].name = "test/broken";
    broken.atlases[0].image = {1, 2, 3, 4};
    SkinContainer skin;
    // A picture that cannot be decoded is logged, but the skin still loads.
    EXPECT_TRUE(load(skin, tools::writeSkin(broken)));
    EXPECT_TRUE(log.contains("SkinContainer::LoadFromFile() GUI Skin texture loading failed\n"));
}

TEST_F(SkinRendererTest, SampleSkinsLoadCleanWithEveryControlsEntry) {
    struct Entry {
        std::int32_t type;
        const char* name;
        std::vector<const char*> elements;
    };
    // The entries and elements the controls look up by name in any skin. The scroll bar is the odd
    // one out: its entry is "scrollbar-default", not "default".
    const Entry needed[] = {
        {CONTROL_BUTTON, "default", {"button-body"}},
        {CONTROL_CHECK_BUTTON, "default", {"button-body"}},
        {CONTROL_CHECK_BOX, "default", {"checkbox-body", "checkbox-select"}},
        {CONTROL_EDIT, "default", {"edit-body"}},
        {CONTROL_LABEL, "default", {"label-body"}},
        {CONTROL_PANEL, "default", {"panel-body"}},
        {CONTROL_SCROLL_BAR, "scrollbar-default", {"scroll-body", "scroll-slider"}},
        {CONTROL_PROGRESS_BAR,
         "default",
         {"progressbar-body", "progressbar-up-body", "progressbar-scale"}},
        {CONTROL_TRACK_BAR, "default", {"trackbar-body", "trackbar-scale", "trackbar-point"}},
    };
    for (const char* path : {"store/gui/default.moss", "store/gui/grv.moss"}) {
        // A new capture for each skin, so that the count of log entries below concerns this one
        // alone.
        testsupport::LogCapture log;
        // The content manager keeps the skin; the test only borrows the pointer, and TearDown
        // releases it.
        SkinContainer* skin = ruvo::ContentManager::getInstance().LoadSkin(path);
        ASSERT_NE(skin, nullptr) << path;
        EXPECT_TRUE(skin->isLoaded()) << path;
        // The atlas of the skin's fonts is the only thing it tells.
        EXPECT_EQ(log.count("<li"), log.count("Font textures size: 1024x")) << log.text();
        ASSERT_NE(skin->GetDefaultFont(), nullptr);
        EXPECT_EQ(skin->GetDefaultFont()->GetName(), "DejaVuSans.ttf");
        for (const Entry& e : needed) {
            SkinControl* entry = skin->FindSkin(e.type, e.name);
            ASSERT_NE(entry, nullptr) << path << " " << e.type;
            for (const char* element : e.elements) {
                SkinElement* found = entry->GetElement(element);
                ASSERT_NE(found, nullptr) << path << " " << element;
                // State 0 is the idle state, the one whose absence the loader complains about, so
                // it is demanded of every element here.
                ASSERT_TRUE(found->states[0].described) << element;
                ruvo::Texture* atlas = found->states[0].texture;
                ASSERT_NE(atlas, nullptr);
                EXPECT_EQ(atlas->width, 256u);
                EXPECT_EQ(atlas->addedWidth, 0u);
            }
        }
    }
}

TEST_F(SkinRendererTest, MenuManagerLoadsItsSkinOnceTheDeviceExists) {
    MenuManager manager(&ruvo::DeviceManager::getInstance(), 800, 600);
    // The constructor loads no skin; it arrives with onApplicationInit, when there is a device to
    // make its textures on.
    EXPECT_EQ(manager.getSkin(), nullptr);
    manager.onApplicationInit();
    ASSERT_NE(manager.getSkin(), nullptr);
    EXPECT_TRUE(manager.getSkin()->isLoaded());
    MenuManager game(&ruvo::DeviceManager::getInstance(), 800, 600);
    // Must come before onApplicationInit, which loads whichever skin has been chosen by then.
    game.setGameSkin();
    game.onApplicationInit();
    ASSERT_NE(game.getSkin(), nullptr);
    // The two managers end up with different skins, so the choice really changed what was loaded.
    EXPECT_NE(game.getSkin(), manager.getSkin());
}

} // namespace
