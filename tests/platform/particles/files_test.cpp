// Effect files: the folder walk, files refused whole with a line that says why, handles that
// are 0, closed or unknown, files opened by path, and emitters outliving their file.
#include "kit_fixture.h"
#include "support/test_support.h"

#include <cmath>
#include <fstream>
#include <functional>

namespace {

using kittest::kAtlas;
using kittest::Kit;

// Feeds small XML texts to the kit and checks what opens, what is refused and what the resulting
// handles do afterwards. Bodies are wrapped in a valid header and the shared atlas, so a test
// spells out just the part it is about. A refusal gives the handle 0 and puts its reason in the
// log, which is why the two are checked together. The current folder set on a file steers both
// emitter loading and the entry walk, so the folder tests depend on the order of their calls.
std::string file(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<particles version=\"1\">" + kAtlas + body + "</particles>";
}

// The strings go into the tags without XML escaping, which lets a test pass a broken name or
// attribute straight through to the kit.
std::string emitter(const char* name, const std::string& attributes = "",
                    const std::string& layer = "") {
    return std::string("<emitter name=\"") + name + "\" " + attributes +
           "><layer texture=\"dot\" " + layer + "/></emitter>";
}

// 'a2' stands after the subfolder 'b', so a walk that loses its place in 'a' while visiting 'b'
// would miss it.
const std::string kTree = file(emitter("top") + R"(
  <folder name="a">)" + emitter("a1") +
                               R"(
    <folder name="b">)" + emitter("b1") +
                               emitter("b2") + R"(</folder>)" + emitter("a2") + R"(
  </folder>
  <folder name="empty"/>)");

// The engine's walk: depth first, a record per level, ".." after each folder.
void walk(std::int32_t file, const std::string& path, const std::string& prefix,
          std::vector<std::string>& out) {
    // The path is relative to the current folder, so the recursion passes a bare name. A failed
    // ASSERT leaves this call only; its callers go on walking.
    ASSERT_EQ(ptc::setCurrentFolder(file, path.c_str()), ptc::kSuccess) << path;
    ptc::FolderEntry entry;
    // The loop relies on the kit keeping a place for each folder level: the recursion runs its own
    // firstEntry(), and after its ".." nextEntry() must carry on with the parent's next entry.
    for (const char* name = ptc::firstEntry(file, &entry); name;
         name = ptc::nextEntry(file, &entry)) {
        out.push_back(prefix + name + (entry.kind ? "" : "/"));
        if (entry.kind == 0)
            walk(file, name, prefix + name + "/", out);
        else
            EXPECT_NE(ptc::loadEmitter(file, name), 0) << prefix << name;
    }
    // Brings the caller back to its own folder before it asks for the next entry. At the root this
    // changes nothing.
    ptc::setCurrentFolder(file, "..");
}

TEST_F(Kit, FolderWalkVisitsEveryEntryDepthFirstInFileOrder) {
    const std::int32_t f = open(kTree);
    ASSERT_NE(f, 0) << log;
    std::vector<std::string> seen;
    walk(f, "", "", seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"top", "a/", "a/a1", "a/b/", "a/b/b1", "a/b/b2",
                                              "a/a2", "empty/"}));
    EXPECT_EQ(log, "");
}

TEST_F(Kit, CurrentFolderTakesPathsParentsAndTheRoot) {
    const std::int32_t f = open(kTree);
    ASSERT_NE(f, 0) << log;
    // Emitters load from the current folder only.
    EXPECT_EQ(ptc::loadEmitter(f, "b1"), 0);
    ASSERT_EQ(ptc::setCurrentFolder(f, "a/b"), ptc::kSuccess);
    EXPECT_NE(ptc::loadEmitter(f, "b1"), 0);
    // 'top' lies in the root and is not found from 'a/b': the search does not climb to the
    // parents.
    EXPECT_EQ(ptc::loadEmitter(f, "top"), 0);
    // An unknown folder fails and leaves the current one.
    EXPECT_EQ(ptc::setCurrentFolder(f, "nowhere"), ptc::kFailure);
    // The first parts of this path exist, up to the root and into 'a'; the last one is missing.
    // Loading 'b2' afterwards shows that the kit did not stop halfway.
    EXPECT_EQ(ptc::setCurrentFolder(f, "../../a/nowhere"), ptc::kFailure);
    EXPECT_NE(ptc::loadEmitter(f, "b2"), 0);
    ASSERT_EQ(ptc::setCurrentFolder(f, ".."), ptc::kSuccess);
    EXPECT_NE(ptc::loadEmitter(f, "a2"), 0);
    ASSERT_EQ(ptc::setCurrentFolder(f, "../.."), ptc::kSuccess); // the root stays the root
    EXPECT_NE(ptc::loadEmitter(f, "top"), 0);
    ASSERT_EQ(ptc::setCurrentFolder(f, "a"), ptc::kSuccess);
    ASSERT_EQ(ptc::setCurrentFolder(f, ""), ptc::kSuccess);
    EXPECT_NE(ptc::loadEmitter(f, "top"), 0);
    ptc::FolderEntry entry;
    EXPECT_STREQ(ptc::firstEntry(f, &entry), "top");
    EXPECT_NE(entry.kind, 0);
}

TEST_F(Kit, DamagedFilesAreRefusedWholeWithTheLineAndTheReason) {
    // 'what' labels a failed check, and 'reason' is a piece of text to find in the log, not the
    // whole line. The XML is a std::string so that the NUL byte case keeps its full length.
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
    };
    // These tags are never closed, yet the expected reason is the depth, so the depth check has to
    // act before missing end tags are reported.
    std::string deep = "<particles version=\"1\">";
    for (int i = 0; i < 50000; ++i)
        deep += "<folder name=\"f\">";
    std::string manyLayers = "<emitter name=\"e\">";
    for (int i = 0; i < 9; ++i)
        manyLayers += "<layer texture=\"dot\"/>";
    manyLayers += "</emitter>";
    std::string manyEmitters;
    for (int i = 0; i < 1025; ++i)
        manyEmitters += emitter(("e" + std::to_string(i)).c_str());
    std::string deepFolders;
    // Seventeen folders and the root element make 18 XML levels, within the XML limit of 20, so it
    // is the folder limit of 16 that trips.
    for (int i = 0; i < 17; ++i)
        deepFolders += "<folder name=\"f\">";
    for (int i = 0; i < 17; ++i)
        deepFolders += "</folder>";
    const std::string big = file(std::string((1 << 20) + 1, ' '));
    const Case cases[] = {
        {"bad XML", file("<emitter name=\"e\">"), "line"},
        {"wrong root", "<effects version=\"1\"/>", "not <particles>"},
        {"wrong version", "<particles version=\"2\"/>", "version: must be 1"},
        {"unknown element", file("<smoke/>"), "line 6: unknown element <smoke>"},
        {"unknown attribute", file(emitter("e", "colour=\"red\"")), "unknown attribute 'colour'"},
        {"text", file("hello"), "unexpected content"},
        {"no layers", file("<emitter name=\"e\"/>"), "an emitter without layers"},
        {"too many layers", file(manyLayers), "more than 8 layers"},
        {"too many emitters", file(manyEmitters), "more than 1024 emitters"},
        {"folders too deep", file(deepFolders), "nest more than 16 deep"},
        {"XML too deep", deep, "nest more than 20 deep"},
        {"too large", big, "larger than"},
        {"NUL byte", file(std::string(1, '\0')), "NUL byte"},
        // Once read past the end of the buffer inside TinyXML: a cut UTF-8 sequence at the end.
        {"cut UTF-8", "<pales intevon=<tex nme=\"smoke\" >\xdd", "not UTF-8"},
        {"overlong UTF-8", file(emitter("\xc0\xaf")), "not UTF-8"},
        {"surrogate", file(emitter("\xed\xa0\x80")), "not UTF-8"},
        {"duration", file(emitter("e", "duration=\"0\"")), "duration: '0' is out of range"},
        {"fps", file(emitter("e", "fps=\"2.5\"")), "fps: must be a whole number"},
        {"interval", file(emitter("e", "interval=\"60 40\"")), "first number is above"},
        {"empty interval", file(emitter("e", "interval=\"40 40\"")), "start must lie before"},
        {"short loop", file(emitter("e", "duration=\"10\" interval=\"95 100\"")), "less than 1 ms"},
        {"flag", file(emitter("e", "loop=\"yes\"")), "loop: must be 0 or 1"},
        {"seed", file(emitter("e", "seed=\"-1\"")), "seed: '-1' is out of range"},
        {"rate", file(emitter("e", "", "rate=\"1e9\"")), "rate: '1e9' is out of range"},
        {"not a number", file(emitter("e", "", "rate=\"nan\"")), "is not a number"},
        {"max", file(emitter("e", "", "max=\"0\"")), "max: '0' is out of range"},
        {"emit", file(emitter("e", "", "emit=\"0\"")), "emit: must be above 0"},
        {"vector", file(emitter("e", "", "accel=\"0 1\"")), "is not three numbers"},
        {"curve order", file(emitter("e", "", "size=\"0.5:1 0.2:2\"")), "keys must ascend"},
        {"curve keys", file(emitter("e", "", "size=\"\"")), "1 to 16 keys"},
        {"colour", file(emitter("e", "", "colour=\"0:FFF\"")), "is not RRGGBB or RRGGBBAA"},
        {"unknown texture", file("<emitter name=\"e\"><layer texture=\"x\"/></emitter>"),
         "no frame or texture named 'x'"},
        {"atlas size",
         file("<atlas image=\"b.png\" width=\"48\" height=\"64\">"
              "<frame name=\"f\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"/></atlas>"),
         "powers of two"},
        {"frame outside",
         file("<atlas image=\"b.png\" width=\"16\" height=\"16\">"
              "<frame name=\"f\" x=\"8\" y=\"0\" width=\"9\" height=\"8\"/></atlas>"),
         "width: '9' is out of range"},
        {"same frame twice",
         file("<atlas image=\"b.png\" width=\"16\" height=\"16\">"
              "<frame name=\"dot\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"/>"
              "</atlas>"),
         "a second frame or texture named 'dot'"},
        {"two atlases in an emitter",
         file("<atlas image=\"b.png\" width=\"16\" height=\"16\">"
              "<frame name=\"f\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"/></atlas>"
              "<emitter name=\"e\"><layer texture=\"dot\"/><layer texture=\"f\"/></emitter>"),
         "must share one atlas"},
        {"atlases and textures",
         file("<texture name=\"t\" image=\"t.png\" width=\"8\" height=\"8\"/>"),
         "atlases or run-time textures, not both"},
        {"same emitter twice", file(emitter("e") + emitter("e")), "a second emitter named 'e'"},
        {"same folder twice", file("<folder name=\"f\"/><folder name=\"f\"/>"),
         "a second folder named 'f'"},
        {"folder name", file("<folder name=\"..\"/>"), "is not a folder name"},
        {"emitter name", file(emitter("a/b")), "holds a '/'"},
    };
    for (const Case& c : cases) {
        // The hook appends to one string, so without this an earlier refusal could satisfy the
        // search made for a later case.
        log.clear();
        EXPECT_EQ(open(c.xml), 0) << c.what;
        EXPECT_NE(log.find("Effect file refused"), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.what << ": " << log;
    }
    EXPECT_TRUE(drainChanges().empty());
    EXPECT_EQ(ptc::openFileFromMemory(nullptr, 10), 0);
    EXPECT_EQ(ptc::openFileFromMemory("x", 0), 0);
}

TEST_F(Kit, DefaultsCommentsAndUtf8NamesAreAccepted) {
    // The literal is split because a hex escape takes in every hex digit that follows: the letter
    // e would become part of the number after \x instead of a character of its own.
    ASSERT_NE(openAndLoad(file(emitter("fum\xc3\xa9"
                                       "e \xe2\x9c\xa8")),
                          "fum\xc3\xa9"
                          "e \xe2\x9c\xa8"),
              0)
        << log;
    // This text has no XML declaration and carries comments before the root, inside it and inside
    // an emitter; none of them may count as unexpected content.
    const std::int32_t e = openAndLoad(
        "<!-- effects --><particles version=\"1\">" + kAtlas +
            "<!-- one --><emitter name=\"e\"><!-- layer --><layer texture=\"dot\"/></emitter>"
            "</particles>",
        "e");
    ASSERT_NE(e, 0) << log;
    // The emitter gives nothing but a name and a texture, so these are the defaults: 1000 ms long,
    // the interval reaching to the end, and 30 updates a second, or 33.3 ms a step.
    EXPECT_DOUBLE_EQ(ptc::getDuration(e), 1000.0);
    EXPECT_DOUBLE_EQ(ptc::getIntervalEnd(e), 1000.0);
    EXPECT_NEAR(ptc::getUpdateStep(e), 1000.0 / 30.0, 1e-9);
    EXPECT_TRUE(ptc::getMovingPosition(e));
    EXPECT_TRUE(ptc::getMovingDirection(e));
    EXPECT_TRUE(ptc::getInterpolation(e));
    EXPECT_FALSE(ptc::hasLeadIn(e));
    EXPECT_FLOAT_EQ(ptc::getScale(e), 1.0f);
}

TEST_F(Kit, UnknownClosedAndZeroHandlesFailAndChangeNothing) {
    const std::int32_t f = open(file(emitter("e")));
    const std::int32_t e = ptc::loadEmitter(f, "e");
    ASSERT_NE(e, 0) << log;
    // Loading and unloading a second emitter yields a handle that was once valid. 'e' stays loaded
    // as a witness, since a call that hit the wrong emitter could show in it.
    const std::int32_t gone = ptc::loadEmitter(f, "e");
    ASSERT_EQ(ptc::unloadEmitter(gone), ptc::kSuccess);
    ASSERT_EQ(ptc::closeFile(f), ptc::kSuccess);
    // Loading left an atlas record; draining it here lets the check at the end see just what the
    // loop causes.
    drainChanges();

    for (std::int32_t h : {0, -3, gone, 4096}) {
        SCOPED_TRACE(h);
        // The values are markers: a failed getter must leave the caller's variable alone, so the 7
        // and the 4 have to survive.
        ptc::Vector3 v{7, 8, 9};
        ptc::Quaternion q{1, 2, 3, 4};
        ptc::ParticleGroup g;
        EXPECT_EQ(ptc::unloadEmitter(h), ptc::kFailure);
        EXPECT_EQ(ptc::duplicateEmitter(h), 0);
        EXPECT_FALSE(ptc::updateEmitter(h, 10.0));
        EXPECT_EQ(ptc::stopEmitter(h), ptc::kFailure);
        EXPECT_EQ(ptc::restartEmitter(h), ptc::kFailure);
        EXPECT_EQ(ptc::setInterrupt(h, true), ptc::kFailure);
        EXPECT_EQ(ptc::setLoopMode(h, 1), ptc::kFailure);
        EXPECT_EQ(ptc::getPosition(h, &v), ptc::kFailure);
        EXPECT_EQ(ptc::setPosition(h, &v), ptc::kFailure);
        EXPECT_EQ(ptc::getDirection(h, &q), ptc::kFailure);
        EXPECT_EQ(ptc::setDirection(h, &q), ptc::kFailure);
        EXPECT_EQ(v.x, 7.0f);
        EXPECT_EQ(q.w, 4.0f);
        EXPECT_EQ(ptc::setMovingPosition(h, false), ptc::kFailure);
        EXPECT_EQ(ptc::setMovingDirection(h, false), ptc::kFailure);
        EXPECT_EQ(ptc::setInterpolation(h, false), ptc::kFailure);
        EXPECT_EQ(ptc::setScale(h, 2.0f), ptc::kFailure);
        // A failing getScale() answers 1, the neutral factor, where getDuration() and
        // getSignature() answer 0.
        EXPECT_FLOAT_EQ(ptc::getScale(h), 1.0f);
        EXPECT_EQ(ptc::setContinuous(h, true), ptc::kFailure);
        EXPECT_EQ(ptc::setLayerTime(h, 0.0), ptc::kFailure);
        EXPECT_EQ(ptc::toLeadInEnd(h, 1.0, nullptr), ptc::kFailure);
        EXPECT_EQ(ptc::getEmitterName(h), nullptr);
        EXPECT_EQ(ptc::getSignature(h), 0);
        EXPECT_EQ(ptc::getDuration(h), 0.0);
        EXPECT_FALSE(ptc::isInsideInterval(h));
        EXPECT_FALSE(ptc::getEndFlag(h));
        EXPECT_EQ(ptc::firstParticleGroup(h, &g), ptc::kFailure);
        // With a count of 0, a caller that loops over the count without looking at the result
        // draws nothing.
        EXPECT_EQ(g.count, 0);
        EXPECT_EQ(ptc::closeFile(h), ptc::kFailure);
        EXPECT_EQ(ptc::setCurrentFolder(h, ""), ptc::kFailure);
        EXPECT_EQ(ptc::loadEmitter(h, "e"), 0);
        ptc::FolderEntry entry;
        EXPECT_EQ(ptc::firstEntry(h, &entry), nullptr);
        EXPECT_EQ(ptc::getFilePath(h), nullptr);
    }
    // The live emitter kept its state through all of it.
    EXPECT_STREQ(ptc::getEmitterName(e), "e");
    ptc::Vector3 at;
    ASSERT_EQ(ptc::getPosition(e, &at), ptc::kSuccess);
    // The loop tried to set the position 7, 8, 9 and to switch interpolation off; zero here and
    // true below show that neither reached the live emitter.
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_TRUE(ptc::getInterpolation(e));
    EXPECT_TRUE(drainChanges().empty());
    EXPECT_EQ(log, "");
}

TEST_F(Kit, FilesOpenedByPathKeepTheirPathAndTell) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/runtime.ptc";
    testsupport::writeFile(path, "<particles version=\"1\">"
                                 "<texture name=\"t\" image=\"t.png\" width=\"8\" height=\"8\"/>"
                                 "<emitter name=\"e\"><layer texture=\"t\"/></emitter>"
                                 "</particles>");
    const std::int32_t byPath = ptc::openFile(path.c_str());
    ASSERT_NE(byPath, 0) << log;
    EXPECT_STREQ(ptc::getFilePath(byPath), path.c_str());
    EXPECT_TRUE(ptc::filePacksTexturesAtRunTime(byPath));
    EXPECT_FALSE(ptc::fileHasOwnAtlases(byPath));

    const std::int32_t inMemory = open(file(emitter("e")));
    ASSERT_NE(inMemory, 0);
    EXPECT_NE(inMemory, byPath);
    EXPECT_EQ(ptc::getFilePath(inMemory), nullptr);
    EXPECT_FALSE(ptc::filePacksTexturesAtRunTime(inMemory));
    EXPECT_TRUE(ptc::fileHasOwnAtlases(inMemory));

    EXPECT_EQ(ptc::openFile((folder.path() + "/missing.ptc").c_str()), 0);
    EXPECT_NE(log.find("ptc::openFile() Can't open"), std::string::npos) << log;
    EXPECT_EQ(ptc::openFile(nullptr), 0);
}

TEST_F(Kit, EmittersAndDuplicatesOutliveTheirFile) {
    const std::int32_t f = open(file(emitter("e", "", "rate=\"50\"")));
    const std::int32_t e = ptc::loadEmitter(f, "e");
    // The copy is made before any update, so both emitters start from the same state and must give
    // the same stream after the same 200 ms.
    const std::int32_t copy = ptc::duplicateEmitter(e);
    ASSERT_NE(copy, 0);
    ASSERT_NE(copy, e);
    ptc::closeAllFiles();
    EXPECT_EQ(ptc::setCurrentFolder(f, ""), ptc::kFailure);
    EXPECT_STREQ(ptc::getEmitterName(e), "e");
    EXPECT_STREQ(ptc::getEmitterName(copy), "e");
    EXPECT_TRUE(ptc::updateEmitter(e, 200.0));
    EXPECT_TRUE(ptc::updateEmitter(copy, 200.0));
    EXPECT_EQ(kittest::text(kittest::draw(e)), kittest::text(kittest::draw(copy)));
    // Two empty streams would be equal too. At rate 50, 200 ms make about ten particles, so the
    // comparison above has something to compare.
    EXPECT_FALSE(kittest::draw(copy).quads.empty());
    // Freed handles are used again, lowest first.
    const std::int32_t f2 = open(file(emitter("e")));
    EXPECT_EQ(f2, f);
    // 'copy' is still loaded, so the handle freed here is the one the next load takes.
    ASSERT_EQ(ptc::unloadEmitter(e), ptc::kSuccess);
    EXPECT_EQ(ptc::loadEmitter(f2, "e"), e);
}

} // namespace
