// ruvo::ContentManager: name resolution (exact file, language folder, wildcard, letter case,
// ZIP packages), keys, the per-type tables and their scopes, the byte cache and the preload
// thread. Each case runs on a fresh manager over a small store/ in a temporary folder; the
// objects come from fake loaders that record what they were made from.
#include <gtest/gtest.h>

#include "graphics/texture.h"
#include "gui/font.h"
#include "gui/skin.h"
#include "resource/content.h"
#include "resource/data.h"
#include "resource/locale_manager.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "script/script.h"
#include "sound/sound.h"
#include "support/test_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <zip.h>

using ruvo::ContentManager;
using ruvo::IContent;
using ruvo::ResourceData;

namespace fs = std::filesystem;

namespace {

// Every fake object alive, so a test can tell deleted from kept.
std::set<const IContent*>& liveObjects() {
    // The function-local static is built on first use, so any fake may register itself at any
    // time. The set lasts for the whole run: a fake leaked by one test is still counted in the
    // next, which matters to the font test, where exactly one live font is expected.
    static std::set<const IContent*> live;
    return live;
}

// Compares the pointer's value and never follows it, so it may be asked about an object already
// deleted. A new fake placed at a freed address would count as alive, so ask before making further
// fakes.
bool alive(const IContent* object) {
    return liveObjects().count(object) > 0;
}

// What every fake records, whatever content base it has.
struct FakeData {
    // A label given by the loader method that made the object, such as "model" or "font". The font
    // test counts live objects by it.
    std::string kind;
    std::string source; // the resource it was made from
    std::string bytes;
    bool mipmaps = false;
    std::int32_t pixelSize = 0;
    // The answer isInstance() gives for this object. A test sets it to see popScope() drop a
    // model's entry without deleting the model.
    bool instance = false;
    // These three lists stand in for what a real model or material refers to. Tests fill them by
    // hand, the loader getters return copies, and they may hold nulls and duplicates. The fake
    // does not own what they point to.
    std::vector<IContent*> materials;
    std::vector<IContent*> animations;
    std::vector<IContent*> textures;
};

// Joins a content base of the engine with the plain record. FakeData is a second base unrelated to
// IContent, so code holding an IContent pointer reaches the record through fake(). Construction
// adds the object to liveObjects() and destruction removes it, which is the whole basis of
// alive().
template <class Base> struct FakeOf : Base, FakeData {
    FakeOf(std::string kindText, std::string sourceText) {
        kind = std::move(kindText);
        source = std::move(sourceText);
        liveObjects().insert(this);
    }
    // Overrides the base's virtual destructor, so the entry is removed also when the manager
    // deletes the object through an IContent pointer.
    ~FakeOf() override { liveObjects().erase(this); }
};

// The manager hands textures and materials out by their own types.
struct FakeTexture : FakeOf<ruvo::Texture> {
    using FakeOf::FakeOf;
    // These overrides do no work. Loaders hands out finished fakes, so a test needs neither pixel
    // data nor a graphics device.
    bool GenTexture(std::uint32_t, std::uint32_t, std::int32_t) override { return false; }
    bool LoadTexture2D(ResourceData&) override { return false; }
    bool LoadTexture3D(ResourceData&) override { return false; }
    bool LoadCubeMap(ResourceData&) override { return false; }
    bool LoadTexture2D(std::uint32_t, std::uint32_t, std::int32_t, const std::uint8_t*,
                       bool) override {
        return false;
    }
    void bind(std::uint32_t) override {}
    d3d9::IDirect3DBaseTexture9* getHandle() override { return nullptr; }
};
using FakeMaterial = FakeOf<ruvo::MOMaterial>;
using FakeModel = FakeOf<ruvo::MOModel>;
// A fake animation loads nothing; the manager only keeps it.
struct FakeAnimation : FakeOf<ruvo::MOSkeletalAnimation> {
    using FakeOf::FakeOf;
};
using FakeSkin = FakeOf<ruvo::GUI::SkinContainer>;
using FakeGlyphs = FakeOf<ruvo::GUI::Glyphs>;
using Fake = FakeOf<IContent>;

// A cross-cast between two sibling bases, which needs dynamic_cast. It gives null for null and for
// an object not built from FakeOf, and the callers use the result unchecked, so pass in fakes
// only.
FakeData* fake(IContent* object) {
    return dynamic_cast<FakeData*>(object);
}

const FakeData* fake(const IContent* object) {
    return dynamic_cast<const FakeData*>(object);
}

// One object per load, recording the resources read.
struct Loaders : ruvo::TextureLoader,
                 ruvo::ModelLoader,
                 ruvo::AnimationLoader,
                 ruvo::MaterialLoader,
                 ruvo::SoundLoader,
                 ruvo::SkinLoader,
                 ruvo::FontLoader {
    // With 2 the manager loads textures. The renderer test sets 3 and gets null from each texture
    // call, with a log message.
    std::int32_t rendererType = 2;
    // With 2 the manager creates sounds. The sound test sets 0, after which new sounds are refused
    // while those already in the tables are still returned.
    std::int32_t soundManagerType = 2;
    // Copied into the `loaded` result of loadAnimation(), so a test can make a load fail although
    // an object comes back.
    bool animationsLoad = true;
    // Names of the resources in the order the loaders received them. Its size shows whether a
    // request was served from memory or made a new load. There is no lock here, so the threaded
    // test depends on the manager never running two loaders at once.
    std::vector<std::string> reads;
    // The sounds are already deleted when a test looks here, so these pointers are for comparison
    // and must not be followed.
    std::vector<ruvo::Sound*> removedSounds;
    int releasedFonts = 0;
    int restoredFonts = 0;
    // Runs inside every model load (a model asking for its materials).
    std::function<void()> duringModelLoad;

    // Shared by the loaders that make fakes. It logs the name in `reads`, makes the object and
    // copies the bytes. A name-only resource is recorded as "(invalid)", which lets a test see
    // that a loader was called although no file was found. The caller takes over the new object.
    template <class Made = Fake> Made* make(const char* kind, ResourceData& resource) {
        std::string name = resource.isValid() ? resource.getName() : "(invalid)";
        reads.push_back(name);
        Made* object = new Made(kind, name);
        // data() is null when there are no usable bytes, and a std::string must not be assigned
        // from null; `bytes` then stays empty. The text is copied up to its first zero byte.
        if (const char* text = resource.data())
            object->bytes = text;
        return object;
    }

    std::int32_t getRendererType() override { return rendererType; }
    ruvo::Texture* loadTexture(ResourceData& resource, ruvo::TextureShape, bool mipmaps) override {
        FakeTexture* texture = make<FakeTexture>("texture", resource);
        // The qualified name selects the record's own member, whatever the texture base may
        // declare under the same name.
        texture->FakeData::mipmaps = mipmaps;
        return texture;
    }
    // No resource is involved, so nothing goes into `reads`; a test tells created textures apart
    // by pointer.
    ruvo::Texture* createTexture(std::int32_t) override { return new FakeTexture("created", ""); }

    ruvo::MOModel* loadModel(ResourceData& resource) override {
        // The hook runs before make() notes the model, so a material loaded inside it comes before
        // its model in `reads`.
        if (duringModelLoad)
            duringModelLoad();
        return make<FakeModel>("model", resource);
    }
    bool isInstance(IContent* model) override { return fake(model)->instance; }
    std::vector<IContent*> getMaterials(IContent* model) override { return fake(model)->materials; }
    std::vector<IContent*> getAnimations(IContent* model) override {
        return fake(model)->animations;
    }

    // An object is returned even when `loaded` is false. The manager therefore has to decide
    // whether to keep it: the animation test expects null for a ".mobsa" file and a kept object
    // for a ".moxva" one.
    ruvo::MOAnimation* loadAnimation(ResourceData& resource, bool& loaded) override {
        loaded = animationsLoad;
        return make<FakeAnimation>("animation", resource);
    }

    ruvo::MOMaterial* loadMaterial(ResourceData& resource) override {
        return make<FakeMaterial>("material", resource);
    }
    std::vector<IContent*> getTextures(IContent* material) override {
        return fake(material)->textures;
    }

    std::int32_t getSoundManagerType() override { return soundManagerType; }
    // EmptySound carries no record, so sounds are followed by pointer and through `reads`. The
    // name is taken without asking isValid(), so here the manager is expected to turn away missing
    // files first.
    ruvo::Sound* createSound(ResourceData& resource) override {
        reads.push_back(resource.getName());
        return new ruvo::EmptySound();
    }
    // Takes the sound over from the manager and deletes it, keeping its address so a test can
    // check which sounds were given back.
    void removeSound(ruvo::Sound* sound) override {
        removedSounds.push_back(sound);
        delete sound;
    }

    ruvo::GUI::SkinContainer* loadSkin(ResourceData& resource) override {
        return make<FakeSkin>("skin", resource);
    }

    ruvo::GUI::Glyphs* loadFont(ResourceData& resource, std::int32_t pixelSize) override {
        FakeGlyphs* font = make<FakeGlyphs>("font", resource);
        font->FakeData::pixelSize = pixelSize;
        return font;
    }
    std::int32_t getPixelSize(IContent* font) override { return fake(font)->pixelSize; }
    // Copies the size alone. After a font has grown, `target` shows the new pixelSize but keeps
    // the source and bytes of its first load.
    void copyFont(IContent* target, IContent* source) override {
        fake(target)->pixelSize = fake(source)->pixelSize;
    }
    // Counts one call for each font the manager passes in, so with a single loaded font one
    // release and one restore are expected.
    void releaseTexture(IContent*) override { ++releasedFonts; }
    void restoreTexture(IContent*) override { ++restoredFonts; }
};

// Resources from the manager are freed by the engine's own function rather than a plain delete.
// Wrapping the result at once also frees it when an ASSERT leaves the test early.
struct ResourceDeleter {
    void operator()(ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ResourceData, ResourceDeleter>;

// A localisation table naming only the given languages, so FindResource has a language.
void selectLanguage(const std::string& language) {
    // Builds the table in memory as big-endian numbers and length-prefixed strings. For "English"
    // that is 00 00 00 01, 00 07 and the seven letters, four zero bytes, then an empty string, a
    // zero count and another empty string: 25 bytes. For "" it is two zero counts, 8 bytes.
    std::string bytes;
    auto i32 = [&](std::uint32_t v) {
        // Highest byte first: the shifts 24, 16, 8 and 0 turn 1 into 00 00 00 01.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    // The length takes two bytes, high one first, so a text may have at most 65535 bytes.
    // "English" starts with 00 07.
    auto str = [&](const std::string& text) {
        bytes.push_back(static_cast<char>(text.size() >> 8));
        bytes.push_back(static_cast<char>(text.size() & 0xFF));
        bytes += text;
    };
    bool any = !language.empty();
    i32(any ? 1 : 0);
    if (any)
        str(language);
    i32(0);
    if (any) {
        str("");
        i32(0);
        str("");
    }
    char* buffer = new char[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    ResourceData table("store/MTF_1.0", buffer, static_cast<std::int32_t>(bytes.size()), 0);
    // LocaleManager is shared by the whole process, so the choice outlives the test that made it.
    // That is why TearDown() loads the empty table again. For "" the load alone is enough and
    // setLanguage() is not called.
    ruvo::LocaleManager::getInstance().loadFromResource(table);
    if (any)
        ruvo::LocaleManager::getInstance().setLanguage(language);
}

void writeZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& entries, int method) {
    // The 0 creates a new archive instead of adding to one. The ASSERT macros below leave this
    // helper only, not the test that called it.
    zipFile zip = zipOpen(path.c_str(), 0);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
        // Entry names are written as given, without a check for duplicates, so a test can store
        // two names that differ only in letter case. Method 0 stores the bytes unchanged, while
        // Z_DEFLATED compresses them at level 6.
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                      method, method ? 6 : 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())),
                  ZIP_OK);
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// Resource names such as "store/a.txt" are relative, so each test runs with a temporary folder as
// its working directory. That directory and the chosen language belong to the process, and
// TearDown() has to put both back.
class ContentManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp.emplace("grv-content").path();
        // Must be read before the directory changes, or TearDown() would have nowhere to return
        // to.
        previous = fs::current_path();
        fs::current_path(folder);
        selectLanguage("English");
        // False means no preload thread: queued names wait until the test calls preloadStep(),
        // which keeps the order of loads predictable.
        manager = std::make_unique<ContentManager>(false);
        registerLoaders(*manager);
    }

    void TearDown() override {
        // The manager goes first because deleting its objects calls back into `loaders`, for
        // instance removeSound().
        manager.reset();
        selectLanguage("");
        // The process must step out of the folder before it is removed, since some systems refuse
        // to delete the current directory.
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    // One Loaders object plays all seven roles, so `reads` holds the loads of all kinds in one
    // sequence. The manager gets plain pointers, so `loaders` has to outlive each manager
    // registered here.
    void registerLoaders(ContentManager& target) {
        target.setTextureLoader(&loaders);
        target.setModelLoader(&loaders);
        target.setAnimationLoader(&loaders);
        target.setMaterialLoader(&loaders);
        target.setSoundLoader(&loaders);
        target.setSkinLoader(&loaders);
        target.setFontLoader(&loaders);
    }

    static void file(const std::string& path, const std::string& bytes = "bytes") {
        fs::create_directories(fs::path(path).parent_path());
        testsupport::writeFile(path, bytes);
    }

    // The file a name resolves to, or "" for a name-only resource.
    std::string resolve(const std::string& name) {
        // The name is copied into the returned string before `resource` frees the data it points
        // to.
        Resource resource(manager->FindResource(name));
        return resource->isValid() ? resource->getName() : "";
    }

    // Optional, so that the folder is made in SetUp() and not when the fixture is constructed.
    std::optional<testsupport::TempFolder> temp;
    std::string folder;
    fs::path previous;
    // Declared before `manager`, and members are destroyed in reverse order, so the loaders are
    // still there even if the manager is destroyed with the fixture.
    Loaders loaders;
    std::unique_ptr<ContentManager> manager;
};

const char kMissing[] = "Resource not exists";

} // namespace

// The three helpers need no manager. K, the table key, cuts at the last dot and keeps that dot, so
// "shadow", "shadow." and "shadow.png" share one key. P drops all up to the "!", while K and D
// keep it: "big!store/models/cow.mob" has its own key but names the same file.
TEST(ContentKeys, StripExtensionPrefixAndDot) {
    struct Case {
        const char* name;
        const char* key;     // K
        const char* file;    // P
        const char* withDot; // D
    } cases[] = {
        {"store/textures/shadow", "store/textures/shadow.", "store/textures/shadow",
         "store/textures/shadow."},
        {"store/textures/shadow.", "store/textures/shadow.", "store/textures/shadow.",
         "store/textures/shadow."},
        {"store/textures/shadow.png", "store/textures/shadow.", "store/textures/shadow.png",
         "store/textures/shadow.png"},
        // A dot only in a folder name: D completes the file name, K cuts at the folder's dot.
        {"store/v1.0/file", "store/v1.", "store/v1.0/file", "store/v1.0/file."},
        {"big!store/models/cow.mob", "big!store/models/cow.", "store/models/cow.mob",
         "big!store/models/cow.mob"},
        {"", ".", "", "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ruvo::stripExtension(c.name), c.key) << c.name;
        EXPECT_EQ(ruvo::stripPrefix(c.name), c.file) << c.name;
        EXPECT_EQ(ruvo::ensureExtensionDot(c.name), c.withDot) << c.name;
    }
}

TEST_F(ContentManagerTest, FindResourceOrder) {
    file("store/textures/grass.png", "plain");
    file("store/english/textures/grass.png", "english");
    file("store/textures/sky.dds");
    file("store/textures/multi.png");
    file("store/textures/multi.dds");
    // The capital M sorts before the small one in byte order. If the exact spelling did not come
    // first, a request for "multi." would give this file instead of "multi.dds".
    file("store/textures/Multi.tga");
    file("store/textures/Rock.PNG");
    // Both the folder and the file have capitals, so the look-up for "store/fonts/main.ttf" must
    // ignore case at each level of the path.
    file("store/Fonts/Main.TTF");
    // A folder named like an image, to show that a matching name is not enough.
    fs::create_directories("store/textures/folder.png");

    struct Case {
        const char* name;
        const char* file; // "" for a miss
    } cases[] = {
        // The exact file wins over the language folder.
        {"store/textures/grass.png", "store/textures/grass.png"},
        // Without an extension the language folder comes before the name's own folder.
        {"store/textures/grass.", "store/english/textures/grass.png"},
        {"store/textures/sky.", "store/textures/sky.dds"},
        // Several matches: the exact spelling first, then byte order.
        {"store/textures/multi.", "store/textures/multi.dds"},
        // Names written for a file system that ignores case still find their files.
        {"store/textures/rock.png", "store/textures/Rock.PNG"},
        {"store/fonts/main.ttf", "store/Fonts/Main.TTF"},
        {"STORE/TEXTURES/SKY.", "store/textures/sky.dds"},
        {"store\\textures\\sky.dds", "store/textures/sky.dds"},
        // Folders are not resources.
        {"store/textures/folder.png", ""},
        {"store/textures/folder.", ""},
        {"store/textures/none.", ""},
        {"store/nofolder/none.", ""},
        // Names that would leave the store.
        {"/etc/passwd", ""},
        {"store/../store/textures/sky.dds", ""},
        {"store\\..\\..\\secret", ""},
        {"C:\\store\\textures\\sky.dds", ""},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so the counts below belong to that name alone: none for a
        // hit and exactly one for a miss.
        testsupport::LogCapture log;
        EXPECT_EQ(resolve(c.name), c.file) << c.name;
        EXPECT_EQ(log.count(kMissing), c.file[0] ? 0 : 1) << c.name;
        EXPECT_EQ(log.count("Can't locate resource"), c.file[0] ? 0 : 1) << c.name;
    }
}

TEST_F(ContentManagerTest, MissWarnsOnceWithTheName) {
    testsupport::LogCapture log;
    Resource resource(manager->FindResource("store/textures/ghost"));
    // A miss gives a resource object rather than null, so callers test isValid() and can still
    // read the name they asked for.
    EXPECT_FALSE(resource->isValid());
    EXPECT_STREQ(resource->getName(), "store/textures/ghost");
    EXPECT_EQ(log.count("ContentManager::FindResource() Can't locate resource "
                        "'store/textures/ghost'. Resource not exists"),
              1);
    // Counts the entries opened in the log text, so a second message of any wording would fail
    // here.
    EXPECT_EQ(log.count("<li"), 1);
}

TEST_F(ContentManagerTest, NoLanguageMeansNoLanguageFolder) {
    file("store/english/textures/grass.png");
    file("store/textures/grass.png");
    // Both files exist throughout, so the language alone decides the result. Switching it back
    // takes effect at the next look-up, with the same manager.
    selectLanguage("");
    EXPECT_EQ(resolve("store/textures/grass."), "store/textures/grass.png");
    selectLanguage("English");
    EXPECT_EQ(resolve("store/textures/grass."), "store/english/textures/grass.png");
}

TEST_F(ContentManagerTest, LoadFromFileReadsWholeFiles) {
    file("store/a.txt", "abc");
    Resource resource(manager->LoadFromFile("store/a.txt"));
    ASSERT_TRUE(resource->isValid());
    // Comparing as a C string also requires a zero byte after the file's three bytes.
    EXPECT_STREQ(resource->data(), "abc");

    testsupport::LogCapture log;
    Resource missing(manager->LoadFromFile("store/none.txt"));
    EXPECT_FALSE(missing->isValid());
    EXPECT_TRUE(log.contains("ContentManager::LoadFromFile() Can't open file 'store/none.txt'"));
}

TEST_F(ContentManagerTest, PackagesResolveEntriesIgnoringCase) {
    writeZip("first.zip", {{"store/textures/grass.png", "first grass"}}, Z_DEFLATED);
    writeZip("second.zip",
             {{"store/textures/grass.png", "second grass"}, {"store/Sounds/Click.wav", "click"}},
             Z_DEFLATED);
    {
        testsupport::LogCapture log;
        EXPECT_FALSE(manager->addPackage("none.zip"));
        EXPECT_TRUE(log.contains("Can't open resource file 'none.zip'"));
    }
    ASSERT_TRUE(manager->addPackage("first.zip"));
    ASSERT_TRUE(manager->addPackage("second.zip"));
    // From here on names are looked up in the packages alone.
    manager->setLooseFiles(false);

    // Packages are tried in order; each package lacking the entry says so.
    testsupport::LogCapture log;
    Resource grass(manager->FindResource("store/textures/grass.png"));
    Resource click(manager->FindResource("store/sounds/click.wav"));
    ASSERT_TRUE(grass->isValid());
    ASSERT_TRUE(click->isValid());
    // One message and not two: the first package lacks the click and the second has it. The grass
    // is found in the first package, so the second is never asked for it.
    EXPECT_EQ(log.count("Element 'store/sounds/click.wav' not found in resource package"), 1);
    // Two entries of one archive read side by side.
    char bytes[5] = {};
    // Both entries are open before either is read, and the later one is read first. Each must keep
    // its own position in its archive for both results to be right.
    EXPECT_EQ(click->Read(bytes, 5), 5);
    // The length is given because the five bytes have no terminating zero.
    EXPECT_EQ(std::string(bytes, 5), "click");
    EXPECT_STREQ(grass->data(), "first grass");
    EXPECT_EQ(click->getType(), ruvo::RESOURCE_WAV);

    Resource missing(manager->FindResource("store/none.png"));
    EXPECT_FALSE(missing->isValid());
    // Neither package has the entry, so each reports it once.
    EXPECT_EQ(log.count("Element 'store/none.png' not found in resource package"), 2);
}

TEST_F(ContentManagerTest, PackageIndexFindsEntriesAsTheArchiveWould) {
    writeZip("pack.zip",
             {{"store/Textures/Grass.png", "upper"},
              {"store/textures/grass.png", "lower"}, // the same name to the index: the first wins
              {"store/models/" + std::string(300, 'm') + ".mob", "long"},
              {"store/a.txt", "a"}},
             Z_DEFLATED);
    ASSERT_TRUE(manager->addPackage("pack.zip"));
    // Added after the first package: its entries are found as well.
    writeZip("late.zip", {{"store/late.txt", "late"}}, 0);
    ASSERT_TRUE(manager->addPackage("late.zip"));
    manager->setLooseFiles(false);
    testsupport::LogCapture log;
    for (const char* name : {"store/textures/grass.png", "STORE/TEXTURES/GRASS.PNG"}) {
        Resource grass(manager->FindResource(name));
        ASSERT_TRUE(grass->isValid()) << name;
        // Both spellings give "upper", even the one that matches the second entry letter for
        // letter: the index ignores case and keeps the earlier entry.
        EXPECT_STREQ(grass->data(), "upper") << name;
    }
    Resource a(manager->FindResource("store/a.txt"));
    EXPECT_STREQ(a->data(), "a");
    Resource late(manager->FindResource("store/late.txt"));
    EXPECT_STREQ(late->data(), "late");
    // The message comes from the first package, which is asked before the later one.
    EXPECT_EQ(log.count("Element 'store/late.txt' not found in resource package"), 1);
    // Names the archive library cannot look up, and names it does not hold.
    for (const std::string& name : {"store/models/" + std::string(300, 'm') + ".mob",
                                    std::string("store/b.txt"), std::string("store/a.tx")}) {
        Resource missing(manager->FindResource(name));
        EXPECT_FALSE(missing->isValid()) << name;
        // Two packages, so two messages for each name. The long name is in the archive but has 317
        // characters, and it must be refused as cleanly as an absent one. "store/a.tx" shows that
        // the beginning of an entry's name does not match.
        EXPECT_EQ(log.count("Element '" + name + "' not found in resource package"), 2) << name;
    }
}

TEST_F(ContentManagerTest, DamagedPackageEntryIsRefused) {
    const std::string content = "GRASSGRASSGRASS";
    // Method 0 stores the entries uncompressed, so the content can be found and changed as plain
    // text in the archive.
    writeZip("pack.zip", {{"store/grass.png", content}, {"store/big.png", content}}, 0);
    std::string bytes = testsupport::readFile("pack.zip");
    size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    // The first match lies in the data of "store/grass.png". One byte changes while the recorded
    // checksum stays, so the two no longer agree.
    bytes[at] = 'X';
    // The second entry claims a size beyond anything a package holds (central header).
    size_t central = bytes.find("PK\1\2");
    // The first central header describes the grass, so the search goes on past its four signature
    // bytes to reach the one for "store/big.png".
    central = bytes.find("PK\1\2", central + 4);
    ASSERT_NE(central, std::string::npos);
    // The uncompressed size lies 24 bytes into a central header, lowest byte first. The loop
    // writes FF FF FF 7F, which reads back as 2147483647, against the 15 bytes really stored.
    for (int i = 0; i < 4; ++i)
        bytes[central + 24 + i] = char(0x7FFFFFFF >> (8 * i));
    testsupport::writeFile("pack.zip", bytes);

    ASSERT_TRUE(manager->addPackage("pack.zip"));
    manager->setLooseFiles(false);
    testsupport::LogCapture log;
    // The entry opens as a package entry; its damage shows when its bytes are read whole.
    Resource grass(manager->FindResource("store/grass.png"));
    // Valid here means only that the entry could be opened. The checksum is compared when data()
    // reads it whole, and a mismatch gives null.
    ASSERT_TRUE(grass->isValid());
    EXPECT_EQ(grass->getKind(), ResourceData::KIND_PACKAGE);
    EXPECT_EQ(grass->data(), nullptr);
    EXPECT_TRUE(log.contains("ResourceData::data() Package entry 'store/grass.png' is damaged: "
                             "its checksum is wrong"))
        << log.text();
    // An entry that cannot be opened gives the name only.
    Resource big(manager->FindResource("store/big.png"));
    EXPECT_FALSE(big->isValid());
    EXPECT_EQ(big->getKind(), ResourceData::KIND_NAME);
    EXPECT_TRUE(log.contains("claims 2147483647 bytes from 15 stored ones: refused")) << log.text();
    EXPECT_TRUE(log.contains("Can't open file 'store/big.png' for reading"));
}

TEST_F(ContentManagerTest, SetObjectRefusesATakenKey) {
    FakeTexture* first = new FakeTexture("texture", "");
    FakeTexture* second = new FakeTexture("texture", "");
    EXPECT_TRUE(manager->setObject("store/a.", ruvo::CONTENT_TEXTURE_2D, first));
    testsupport::LogCapture log;
    // A refused object stays with the caller and the first one keeps its entry, which is why
    // `second` can still be put into another table below.
    EXPECT_FALSE(manager->setObject("store/a.", ruvo::CONTENT_TEXTURE_2D, second));
    EXPECT_TRUE(log.contains("ContentManager::setObject() Object 'store/a.' rewrite attempt"));
    EXPECT_EQ(manager->getObject(ruvo::CONTENT_TEXTURE_2D, "store/a."), first);
    // The same key in another table is another object.
    EXPECT_TRUE(manager->setObject("store/a.", ruvo::CONTENT_MODEL, second));
    EXPECT_TRUE(manager->hasObject(ruvo::CONTENT_MODEL, "store/a."));
    EXPECT_FALSE(manager->hasObject(ruvo::CONTENT_MATERIAL, "store/a."));
}

TEST_F(ContentManagerTest, TextureKeysShareOneObjectWithoutASecondRead) {
    file("store/textures/grass.png");
    IContent* first = manager->LoadTexture2D("store/textures/grass.", false);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getName(), "store/textures/grass.");
    EXPECT_FALSE(fake(first)->mipmaps);
    // With the file gone, the requests below can succeed only through the table entry.
    fs::remove("store/textures/grass.png");

    testsupport::LogCapture log;
    EXPECT_EQ(manager->LoadTexture2D("store/textures/grass"), first);
    EXPECT_EQ(manager->LoadTexture2D("store/textures/grass.png"), first);
    EXPECT_EQ(loaders.reads.size(), 1u);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ContentManagerTest, MissingTextureStillRegistersItsTexture) {
    testsupport::LogCapture log;
    IContent* first = manager->LoadTexture2D("store/textures/ghost");
    ASSERT_NE(first, nullptr);
    // The loader is called even without a file, and what it returns is registered. That is why the
    // second request is a plain table hit and the warning is not repeated.
    EXPECT_EQ(loaders.reads, std::vector<std::string>{"(invalid)"});
    EXPECT_EQ(manager->LoadTexture2D("store/textures/ghost"), first);
    EXPECT_EQ(log.count(kMissing), 1);
}

TEST_F(ContentManagerTest, TexturesNeedTheDirect3DRenderer) {
    file("store/textures/grass.png");
    loaders.rendererType = 3;
    testsupport::LogCapture log;
    EXPECT_EQ(manager->LoadTexture2D("store/textures/grass"), nullptr);
    EXPECT_EQ(manager->LoadTextureCubemap("store/textures/grass.png"), nullptr);
    EXPECT_EQ(manager->CreateTexture("atlas", 1), nullptr);
    EXPECT_TRUE(log.contains(
        "ContentManager::LoadTexture2D() Unknown renderer type. Can not load texture"));
    EXPECT_TRUE(log.contains(
        "ContentManager::LoadTextureCubemap() Unknown renderer type. Can not load texture"));
    EXPECT_TRUE(log.contains(
        "ContentManager::CreateTexture() Unknown renderer type. Can not create texture"));

    // Without a renderer at all nothing is created.
    manager->setTextureLoader(nullptr);
    EXPECT_EQ(manager->CreateTexture("atlas", 1), nullptr);
    // The renderer type is checked before a loader gets any resource, so even the existing file
    // was not read.
    EXPECT_TRUE(loaders.reads.empty());
}

TEST_F(ContentManagerTest, OtherTexturesAreKeyedByTheirFile) {
    file("store/english/textures/sky.dds");
    IContent* cube = manager->LoadTextureCubemap("store/textures/sky.");
    ASSERT_NE(cube, nullptr);
    // The key is the file that was found, language folder and extension included, and not the
    // requested name as with 2D textures.
    EXPECT_EQ(manager->getObject(ruvo::CONTENT_TEXTURE_CUBE, "store/english/textures/sky.dds"),
              cube);
    EXPECT_EQ(cube->getName(), nullptr);
    // This request resolves to the same file again and so reaches the same key, without a second
    // load.
    EXPECT_EQ(manager->LoadTextureCubemap("store/textures/sky"), cube);
    EXPECT_EQ(loaders.reads.size(), 1u);

    IContent* created = manager->CreateTexture("atlas.png", 1);
    ASSERT_NE(created, nullptr);
    // The name is the key with its extension cut off, yet getObject() finds the texture under
    // "atlas.png" as well.
    EXPECT_STREQ(created->getName(), "atlas.");
    EXPECT_EQ(manager->getObject(ruvo::CONTENT_TEXTURE_2D, "atlas.png"), created);
    EXPECT_EQ(manager->CreateTexture("atlas.png", 1), created);
    // The number counts towards the match: a request with 2 must not return the texture made with
    // 1.
    EXPECT_NE(manager->CreateTexture("atlas.png", 2), created);
}

TEST_F(ContentManagerTest, ScopesDeleteOnlyTheirOwnObjects) {
    file("store/textures/a.png");
    file("store/textures/b.png");
    file("store/textures/c.png");
    file("store/textures/ui/hints/arrow_red.png");
    file("store/gui/game.moss");
    file("store/sounds/click.wav");
    file("store/models/cow.mob");

    IContent* mainTexture = manager->LoadTexture2D("store/textures/a");
    manager->pushScope("hub");
    IContent* hubTexture = manager->LoadTexture2D("store/textures/b");
    IContent* skin = manager->LoadSkin("store/gui/game.moss");
    ruvo::Sound* sound = manager->LoadSound("store/sounds/click");
    FakeTexture* borrowed = new FakeTexture("texture", "");
    // Registered under "hub", but marked as not belonging to the manager, so the test has to
    // delete it.
    borrowed->ownedByManager = false;
    ASSERT_TRUE(manager->setObject("borrowed", ruvo::CONTENT_TEXTURE_2D, borrowed));
    FakeModel* instance = new FakeModel("model", "");
    // Makes isInstance() answer true, so the pop of "hub" must drop the entry, log it once and
    // leave the object alone.
    instance->FakeData::instance = true;
    ASSERT_TRUE(manager->setObject("instance", ruvo::CONTENT_MODEL, instance));
    manager->pushScope("level");
    IContent* levelTexture = manager->LoadTexture2D("store/textures/c");
    IContent* model = manager->LoadModel("store/models/cow");
    IContent* arrow = manager->LoadTexture2D("store/textures/ui/hints/arrow_red");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(skin, nullptr);

    // Two of the three objects loaded in this scope are deleted, the texture and the model. Those
    // of "hub" and "main" must survive.
    manager->popScope(); // "level"
    EXPECT_FALSE(alive(levelTexture));
    EXPECT_FALSE(alive(model));
    EXPECT_TRUE(alive(hubTexture));
    EXPECT_TRUE(alive(mainTexture));
    // The hint arrow loses its entry but not its texture, and loads anew.
    EXPECT_TRUE(alive(arrow));
    // Loaded while "hub" is the current scope, so it loses its entry at the next pop and the test
    // deletes it too.
    IContent* arrowAgain = manager->LoadTexture2D("store/textures/ui/hints/arrow_red");
    EXPECT_NE(arrowAgain, arrow);
    EXPECT_TRUE(alive(arrowAgain));
    delete arrow;
    // Objects the manager does not own are forgotten by any pop, never deleted.
    EXPECT_TRUE(alive(borrowed));
    EXPECT_FALSE(manager->hasObject(ruvo::CONTENT_TEXTURE_2D, "borrowed"));
    delete borrowed;

    testsupport::LogCapture log;
    manager->popScope(); // "hub"
    EXPECT_FALSE(alive(hubTexture));
    // Sounds are not deleted directly but handed to the sound loader, and here exactly one goes
    // back.
    EXPECT_EQ(loaders.removedSounds, std::vector<ruvo::Sound*>{sound});
    EXPECT_TRUE(alive(instance));
    EXPECT_EQ(log.count("Instance deletion attemption"), 1);
    EXPECT_FALSE(manager->hasObject(ruvo::CONTENT_MODEL, "instance"));
    delete instance;
    EXPECT_TRUE(alive(arrowAgain));
    delete arrowAgain;
    // Skins outlive every scope.
    EXPECT_TRUE(alive(skin));
    EXPECT_EQ(manager->LoadSkin("store/gui/game.moss"), skin);
    EXPECT_TRUE(alive(mainTexture));

    // "main" stays.
    manager->popScope();
    EXPECT_TRUE(log.contains("ContentManager::popScope() The scope 'main' is never popped"));
    // The refused pop changed nothing: the texture loaded before the first pushScope() is still in
    // the table.
    EXPECT_EQ(manager->LoadTexture2D("store/textures/a"), mainTexture);
}

TEST_F(ContentManagerTest, AnimationLookUps) {
    file("store/anim/walk.vobva");
    file("store/v1.0/anim/run.vobva");
    file("store/anim/spin.mobsa");
    file("store/anim/wave.moxva");
    file("store/anim/picture.png");

    // A missing "mobva" file falls back on its "vobva" twin, kept under the requested key.
    IContent* walk = manager->LoadAnimation("store/anim/walk.mobva");
    ASSERT_NE(walk, nullptr);
    // The source shows which file was read, while the name and key still follow the request.
    EXPECT_EQ(fake(walk)->source, "store/anim/walk.vobva");
    EXPECT_STREQ(walk->getName(), "store/anim/walk.");
    EXPECT_EQ(manager->getObject(ruvo::CONTENT_ANIMATION, "store/anim/walk."), walk);
    // The twin changes the extension, never a dot in a folder name.
    IContent* run = manager->LoadAnimation("store/v1.0/anim/run.mobva");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(fake(run)->source, "store/v1.0/anim/run.vobva");
    {
        testsupport::LogCapture log;
        EXPECT_EQ(manager->LoadAnimation("store/v1.0/jump"), nullptr);
        // The only dot in this name belongs to the folder. Swapping the extension at that dot
        // would search for a name with "v1.v" in it, and the log would show it.
        EXPECT_FALSE(log.contains("v1.v"));
        EXPECT_TRUE(log.contains("ContentManager::LoadAnimation() Can't load animation from "
                                 "resource 'store/v1.0/jump.'"));
    }
    {
        testsupport::LogCapture log;
        // The file exists, so it is the extension that is refused here.
        EXPECT_EQ(manager->LoadAnimation("store/anim/picture.png"), nullptr);
        EXPECT_TRUE(log.contains("Can't load animation from resource 'store/anim/picture.png'"));
    }

    // A failed skeletal load gives nothing; a failed per-vertex one is kept.
    loaders.animationsLoad = false;
    testsupport::LogCapture log;
    EXPECT_EQ(manager->LoadAnimation("store/anim/spin.mobsa"), nullptr);
    // A failed skeletal animation leaves no entry behind, so a later request would try the load
    // again.
    EXPECT_FALSE(manager->hasObject(ruvo::CONTENT_ANIMATION, "store/anim/spin."));
    IContent* wave = manager->LoadAnimation("store/anim/wave.moxva");
    EXPECT_NE(wave, nullptr);
    EXPECT_EQ(manager->getObject(ruvo::CONTENT_ANIMATION, "store/anim/wave."), wave);
    EXPECT_EQ(log.count("ContentManager::LoadAnimation() Animation 'store/anim/spin.mobsa' "
                        "loading failed"),
              1);
    EXPECT_EQ(log.count("Animation 'store/anim/wave.moxva' loading failed"), 1);
}

TEST_F(ContentManagerTest, FontsGrowInPlace) {
    file("store/fonts/sans.ttf");
    IContent* font = manager->LoadFont("store/fonts/sans.ttf", 24);
    ASSERT_NE(font, nullptr);
    // A font of size 24 also serves a request for 20, so there is no second read.
    EXPECT_EQ(manager->LoadFont("store/fonts/sans.ttf", 20), font);
    EXPECT_EQ(fake(font)->pixelSize, 24);
    EXPECT_EQ(loaders.reads.size(), 1u);

    // 30 is more than the loaded 24, so the file is read again and the new size copied into the
    // existing object. The pointer stays the same, and code that already holds the font keeps a
    // valid one.
    EXPECT_EQ(manager->LoadFont("store/fonts/sans.ttf", 30), font);
    EXPECT_EQ(fake(font)->pixelSize, 30);
    EXPECT_EQ(loaders.reads.size(), 2u);
    // The temporary glyph set is gone.
    EXPECT_EQ(std::count_if(liveObjects().begin(), liveObjects().end(),
                            [](const IContent* o) { return fake(o)->kind == "font"; }),
              1);

    EXPECT_EQ(manager->LoadFont("store/fonts/none.ttf", 30), nullptr);
    // A failed load must not occupy the key. It also leaves one font in the table, which the
    // counts of one release and one restore below depend on.
    EXPECT_FALSE(manager->hasObject(ruvo::CONTENT_FONT, "store/fonts/none.ttf"));
    manager->releaseFontTextures();
    manager->restoreFontTextures();
    EXPECT_EQ(loaders.releasedFonts, 1);
    EXPECT_EQ(loaders.restoredFonts, 1);
}

TEST_F(ContentManagerTest, SoundsNeedAValidResourceAndTheSoundManager) {
    file("store/sounds/click.wav");
    file("store/sounds/song.mp3");
    ruvo::Sound* click = manager->LoadSound("store/sounds/click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(manager->LoadSound("store/sounds/click.wav"), click);
    EXPECT_EQ(manager->getObject(ruvo::CONTENT_SOUND, "store/sounds/click."), click);
    EXPECT_EQ(click->getName(), nullptr);

    ruvo::Sound* bank = manager->LoadBankSound("store/sounds/click");
    // Bank sounds have their own table, keyed by the file found, so one wave file can give two
    // separate objects.
    ASSERT_NE(bank, nullptr);
    EXPECT_NE(bank, click);
    EXPECT_EQ(manager->getObject(ruvo::CONTENT_BANK_SOUND, "store/sounds/click.wav"), bank);

    // The file exists, but LoadSound() does not accept this one.
    EXPECT_EQ(manager->LoadSound("store/sounds/song"), nullptr);
    EXPECT_EQ(manager->LoadSound("store/sounds/none"), nullptr);
    loaders.soundManagerType = 0;
    // With the sound manager gone, sounds already loaded still come from their tables; the check
    // applies to new ones.
    EXPECT_EQ(manager->LoadBankSound("store/sounds/click.wav"), bank);
    EXPECT_EQ(manager->LoadSound("store/sounds/click.wav"), click);
    // A valid wave file not loaded before, so the null below can come only from the sound
    // manager's type.
    fs::copy_file("store/sounds/click.wav", "store/sounds/other.wav");
    EXPECT_EQ(manager->LoadSound("store/sounds/other"), nullptr);
    // The two loads are the click and its bank twin. The song, the missing file and the copy never
    // reached createSound().
    EXPECT_EQ(loaders.reads.size(), 2u);
}

TEST_F(ContentManagerTest, CopiesAndScriptsParseCachedBytes) {
    file("store/scripts/ai.lua", "print(1)");
    file("store/models/hen.mob", "hen bytes");

    ruvo::Script* first = manager->LoadScript("store/scripts/ai.lua");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getText(), "print(1)");
    EXPECT_EQ(first->getResourceName(), "store/scripts/ai.lua");
    EXPECT_FALSE(first->executed);
    IContent* copy = manager->CreateModel("store/models/hen");
    ASSERT_NE(copy, nullptr);

    // Later copies come from memory.
    fs::remove("store/scripts/ai.lua");
    fs::remove("store/models/hen.mob");
    testsupport::LogCapture log;
    ruvo::Script* second = manager->LoadScript("store/scripts/ai");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getText(), "print(1)");
    // Neither the prefix nor the extension keeps this name from the bytes cached for
    // "store/models/hen". The model is made anew from them.
    IContent* another = manager->CreateModel("tag!store/models/hen.mob");
    ASSERT_NE(another, nullptr);
    EXPECT_NE(another, copy);
    EXPECT_EQ(fake(another)->bytes, "hen bytes");
    EXPECT_EQ(log.text(), "");
    // Copies and scripts are not entered in a table, so no scope will delete them and the test
    // does so at the end.
    EXPECT_FALSE(manager->hasObject(ruvo::CONTENT_MODEL, "store/models/hen."));
    EXPECT_TRUE(ruvo::ScriptRegistry::getInstance().scripts.empty());
    delete first;
    delete second;
    delete copy;
    delete another;
}

TEST_F(ContentManagerTest, ReleaseModelTakesWhatItBroughtIn) {
    file("store/models/cow.mob");
    file("store/models/materials/cow.mom");
    file("store/textures/cow.png");
    file("store/textures/cow_spec.png");
    file("store/textures/other.png");
    file("store/anim/cow_walk.mobva");

    IContent* model = manager->LoadModel("store/models/cow");
    IContent* material = manager->LoadMaterial("store/models/materials/cow.mom");
    IContent* diffuse = manager->LoadTexture2D("store/textures/cow");
    IContent* specular = manager->LoadTexture2D("store/textures/cow_spec");
    IContent* other = manager->LoadTexture2D("store/textures/other");
    IContent* walk = manager->LoadAnimation("store/anim/cow_walk.mobva");
    // The null entry must be skipped and the texture after it still released.
    fake(material)->textures = {diffuse, nullptr, specular};
    // Two meshes share the material; a third has none.
    fake(model)->materials = {material, material, nullptr};
    fake(model)->animations = {walk};

    Fake stranger("model", "");
    // Same name as the real model but another object, and one on the stack. Releasing by name
    // alone would take the real model away or delete something that was never allocated.
    stranger.setName("store/models/cow.");
    manager->releaseModel(&stranger);
    manager->releaseModel(nullptr);
    EXPECT_TRUE(alive(model));

    manager->releaseModel(model);
    // The material is listed twice on the model, so the release must cope with meeting it again
    // after it is gone.
    for (IContent* gone : {model, material, diffuse, specular, walk})
        EXPECT_FALSE(alive(gone));
    EXPECT_TRUE(alive(other));
    EXPECT_FALSE(manager->hasObject(ruvo::CONTENT_MODEL, "store/models/cow."));
    EXPECT_FALSE(manager->hasObject(ruvo::CONTENT_MATERIAL, "store/models/materials/cow."));
    EXPECT_FALSE(manager->hasObject(ruvo::CONTENT_ANIMATION, "store/anim/cow_walk."));
    EXPECT_EQ(manager->LoadTexture2D("store/textures/other"), other);
}

TEST_F(ContentManagerTest, PreloadParksModelsAndAnimationsApart) {
    file("store/models/hen.mob");
    file("store/models/hen.mobva");
    file("store/models/hen.mobsa");
    for (const char* name :
         {"store/models/hen.mob", "store/models/hen.mobva", "store/models/hen.mobsa",
          "store/models/ghost.mob", "store/textures/shadow"})
        manager->Preload(name);
    // Names are queued without a look at the disk, so the one without a file and the one without
    // an extension count too.
    EXPECT_EQ(manager->getPreloadQueueSize(), 5u);
    {
        // Names without a file are dropped without a word.
        testsupport::LogCapture log;
        // Six steps for five names: a step on an empty queue must do nothing.
        for (int i = 0; i < 6; ++i)
            manager->preloadStep();
        EXPECT_EQ(log.text(), "");
    }
    EXPECT_EQ(manager->getPreloadQueueSize(), 0u);
    // The exact extension chooses the loader: ".mobsa" is not ".mob".
    EXPECT_EQ(loaders.reads,
              (std::vector<std::string>{"store/models/hen.mob", "store/models/hen.mobva"}));

    testsupport::LogCapture log;
    IContent* model = manager->LoadModel("store/models/hen");
    IContent* animation = manager->LoadAnimation("store/models/hen");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(fake(model)->kind, "model");
    EXPECT_EQ(fake(animation)->kind, "animation");
    // The model and the animation are asked for by the same name. Each must come from its own part
    // of the preload store, or one would be returned as the other.
    EXPECT_EQ(log.count("Get resource from preload list:store/models/hen \n"), 2);
    // Taken once: the next request finds the table entry.
    EXPECT_EQ(manager->LoadModel("store/models/hen"), model);
    EXPECT_EQ(log.count("Get resource from preload list"), 2);
    // Still the two reads made by the preload: taking a parked object does not load it again.
    EXPECT_EQ(loaders.reads.size(), 2u);
}

TEST_F(ContentManagerTest, PreloadQueueIsTakenInTheOrderAsked) {
    for (const char* name : {"a", "b", "c", "d"})
        file(std::string("store/models/") + name + ".mob");
    manager->Preload("store/models/a.mob");
    manager->Preload("store/models/b.mob");
    manager->preloadStep();
    manager->Preload("store/models/c.mob"); // asked while others wait
    manager->preloadStep();
    manager->Preload("store/models/d.mob");
    // After a and b have been taken, c and d are left.
    EXPECT_EQ(manager->getPreloadQueueSize(), 2u);
    manager->preloadStep();
    manager->preloadStep();
    manager->preloadStep(); // nothing left
    EXPECT_EQ(manager->getPreloadQueueSize(), 0u);
    EXPECT_EQ(loaders.reads,
              (std::vector<std::string>{"store/models/a.mob", "store/models/b.mob",
                                        "store/models/c.mob", "store/models/d.mob"}));
}

TEST_F(ContentManagerTest, PopScopeEmptiesThePreloadTable) {
    file("store/models/hen.mob");
    manager->pushScope("level");
    manager->Preload("store/models/hen.mob");
    manager->preloadStep();
    manager->popScope();
    testsupport::LogCapture log;
    IContent* model = manager->LoadModel("store/models/hen.mob");
    EXPECT_FALSE(log.contains("Get resource from preload list"));
    // One read by the preload and one by this request: the parked model went with the scope and
    // had to be loaded again.
    EXPECT_EQ(loaders.reads.size(), 2u);
    EXPECT_TRUE(alive(model));
}

// The preload thread itself; run under ThreadSanitizer with -DGRV_TSAN=ON.
TEST_F(ContentManagerTest, PreloadThreadLoadsInTheBackground) {
    for (int i = 0; i < 8; ++i)
        file("store/models/hen" + std::to_string(i) + ".mob");
    auto threaded = std::make_unique<ContentManager>(true);
    // Loaders have to be in place before the first Preload(), since the thread may start on a name
    // at once.
    registerLoaders(*threaded);
    for (int i = 0; i < 8; ++i)
        threaded->Preload("store/models/hen" + std::to_string(i) + ".mob");
    // Main-thread loads meanwhile take the same lock.
    file("store/textures/grass.png");
    IContent* grass = threaded->LoadTexture2D("store/textures/grass");
    // The eight log messages expected below hold only if the queue does not report 0 while a model
    // is still out of LoadModel()'s reach.
    while (threaded->getPreloadQueueSize() != 0)
        std::this_thread::yield();

    testsupport::LogCapture log;
    for (int i = 0; i < 8; ++i) {
        std::string name = "store/models/hen" + std::to_string(i);
        IContent* model = threaded->LoadModel(name);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(threaded->LoadModel(name), model);
    }
    EXPECT_EQ(log.count("Get resource from preload list"), 8);
    EXPECT_EQ(threaded->LoadTexture2D("store/textures/grass."), grass);
    // The manager, and its thread with it, goes before `reads` is counted and before the loaders
    // it points to.
    threaded.reset();
    // Eight models from the thread and the one texture; no model was loaded twice.
    EXPECT_EQ(loaders.reads.size(), 9u);
}

TEST_F(ContentManagerTest, TheRequestWatchHearsEveryOutermostRequestInOrder) {
    file("store/models/cow.mob");
    file("store/models/materials/cow.mom");
    std::vector<std::string> heard;
    // The watch refers to the local `heard`, while the manager lives until TearDown(). It is taken
    // off before the test ends so that no later request writes to a dead vector.
    manager->setRequestWatch([&](const char* operation, const std::string& name) {
        heard.push_back(std::string(operation) + " " + name);
    });
    // The model's material is the model's business, not a request of its own.
    loaders.duringModelLoad = [&] { manager->LoadMaterial("store/models/materials/cow.mom"); };
    // Most of the names asked for here have no file. A request is heard whether or not it
    // succeeds, in the words the caller used.
    manager->LoadTexture2D("store/textures/grass");
    manager->LoadModel("store/models/cow");
    manager->LoadAnimation("store/anim/walk.mobva");
    // The model's load has already brought this material in, yet the direct request is heard
    // although the nested one was not.
    manager->LoadMaterial("store/models/materials/cow.mom");
    manager->LoadSound("store/sounds/moo.wav");
    manager->LoadBankSound("store/sounds/moo");
    manager->LoadSkin("store/gui/grv.moss");
    manager->LoadFont("store/fonts/sans.ttf", 12);
    // The copy belongs to the caller, so it is deleted on the spot.
    delete manager->CreateModel("store/models/cow.mob");
    // Taken off so that the later model loads do not ask for the material again.
    loaders.duringModelLoad = nullptr;
    EXPECT_EQ(heard,
              (std::vector<std::string>{
                  "LoadTexture2D store/textures/grass", "LoadModel store/models/cow",
                  "LoadAnimation store/anim/walk.mobva",
                  "LoadMaterial store/models/materials/cow.mom", "LoadSound store/sounds/moo.wav",
                  "LoadBankSound store/sounds/moo", "LoadSkin store/gui/grv.moss",
                  "LoadFont store/fonts/sans.ttf", "CreateModel store/models/cow.mob"}));

    // The preload's loads are nobody's request; without a watch nothing is heard.
    heard.clear();
    file("store/models/hen.mob");
    manager->Preload("store/models/hen.mob");
    manager->preloadStep();
    EXPECT_EQ(heard, std::vector<std::string>{});
    manager->setRequestWatch({});
    manager->LoadModel("store/models/hen.mob");
    manager->LoadTexture2D("store/textures/grass");
    EXPECT_EQ(heard, std::vector<std::string>{});
    // The last load is the preload's. The model was then taken from the parked ones, and the
    // texture was registered by the first request although its file is missing.
    EXPECT_EQ(loaders.reads.back(), "store/models/hen.mob");
}
