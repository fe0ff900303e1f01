// ruvo::ResourceData: types by extension, typed reads and their bounds, files turning into
// memory, slices, package entries and the XML view.
#include <gtest/gtest.h>

#include "resource/data.h"
#include "support/test_support.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <tinyxml.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

using ruvo::ResourceData;

namespace {

// The buffer is exactly as long as the bytes, with no spare terminator, so a test notices if the
// resource counts on one. It comes from new[] and goes to the resource; the caller gets a raw
// pointer and has to release it through deleteResourceData.
ResourceData* memoryResource(const std::string& bytes, const char* name = "test.bin") {
    char* buffer = new char[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    return new ResourceData(name, buffer, static_cast<std::int32_t>(bytes.size()), 0);
}

// Lets unique_ptr release a resource through ruvo::deleteResourceData instead of a plain delete,
// also when an ASSERT leaves the test early.
struct Deleter {
    void operator()(ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ResourceData, Deleter>;

Resource memory(const std::string& bytes, const char* name = "test.bin") {
    return Resource(memoryResource(bytes, name));
}

// The result of open goes in unchecked: a failed open passes -1, which gives an invalid resource,
// so callers check isValid() where it matters.
Resource openFile(const std::string& path) {
    return Resource(new ResourceData(path.c_str(), ::open(path.c_str(), O_RDONLY)));
}

// Each digit equals its own offset, so the text a read returns also shows where it began: "89" can
// only come from position 8.
const std::string kTen = "0123456789";

} // namespace

// The type is looked up from the text after the last dot of the last path part, and case counts.
// So "a.b.ogg" is 42, ".MOBVA" is 0, and the dot in "store/v1.0/file" belongs to a folder and
// gives 0.
TEST(ResourceData, TypesFromTheExtension) {
    struct Case {
        const char* name;
        std::int32_t type;
    } cases[] = {
        {"store/models/animation/hen_walk.mobva", 13},
        {"store/models/animation/hen_walk.MOBVA", 0},
        {"store/noextension", 0},
        {"store/v1.0/file", 0},
        {"a.b.ogg", 42},
        {"x.png", 20},
        {"x.crn", 24},
        {"x.mox", 2},
        {"x.mobsa", 10},
        {"x.vobva", 12},
        {"x.otf", 51},
        {"x.", 0},
    };
    // The resources here have a name and no data, which is enough because the type is worked out
    // from the name alone.
    for (const Case& c : cases)
        EXPECT_EQ(ResourceData(c.name).getType(), c.type) << c.name;

    // The predicates group several types each, and not always as the name suggests: a .crn has a
    // type of its own, 24, yet does not count as an image.
    EXPECT_TRUE(ResourceData("a.mobsa").isAnimation());
    EXPECT_TRUE(ResourceData("a.moxva").isAnimation());
    EXPECT_FALSE(ResourceData("a.mob").isAnimation());
    EXPECT_TRUE(ResourceData("a.dds").isImage());
    EXPECT_FALSE(ResourceData("a.crn").isImage());
    EXPECT_TRUE(ResourceData("a.flac").isSound());
    EXPECT_TRUE(ResourceData("a.mox").isModel());
    EXPECT_TRUE(ResourceData("a.ttf").isFont());

    // A given type is kept; 0 takes the one of the name.
    Resource typed(new ResourceData("a.png", new char[1], 1, 22));
    // The name alone would give 20, as "x.png" does above, so 22 shows that the given type won.
    EXPECT_EQ(typed->getType(), 22);
}

TEST(ResourceData, NameOnlyAndNullName) {
    ResourceData missing("store/missing.png");
    EXPECT_FALSE(missing.isValid());
    char byte = 0;
    // Without a source the answer is -1, not 0, since 0 is what a valid resource returns when its
    // data has run out.
    EXPECT_EQ(missing.Read(&byte, 1), -1);
    EXPECT_EQ(missing.Seek(0, 0), -1);
    EXPECT_EQ(missing.Tell(), -1);
    EXPECT_EQ(missing.data(), nullptr);
    EXPECT_STREQ(missing.getName(), "store/missing.png");

    // The capture has to exist before the next line, because the message is logged inside the
    // constructor.
    testsupport::LogCapture log;
    ResourceData unnamed(nullptr);
    EXPECT_EQ(log.count("ResourceData::ResourceData() Resource name can not be NULL"), 1);
    EXPECT_EQ(unnamed.getName(), nullptr);
    EXPECT_FALSE(unnamed.isValid());
    EXPECT_EQ(unnamed.getType(), 0);
}

TEST(ResourceData, MemoryReadsStayInBounds) {
    Resource r = memory(kTen);
    EXPECT_TRUE(r->isValid());
    EXPECT_EQ(r->Seek(8, 0), 8);
    char d[16] = {};
    testsupport::LogCapture log;
    // Two bytes are left at position 8. A request for four fails as a whole instead of returning
    // the two, and the position stays where it was.
    EXPECT_EQ(r->Read(d, 4), -1);
    EXPECT_EQ(log.count("ResourceData::Read() Buffer overflow"), 1);
    EXPECT_EQ(r->Tell(), 8);
    // Only -1 stands for "the rest"; any other negative length is an error and must not be taken
    // as a huge unsigned count.
    EXPECT_EQ(r->Read(d, -2), -1);
    EXPECT_EQ(r->Read(nullptr, 1), -1);
    EXPECT_TRUE(log.contains("ResourceData::Read() Destination or source buffer is NULL"));
    EXPECT_EQ(r->Tell(), 8);
    EXPECT_EQ(r->Read(d, -1), 2);
    EXPECT_EQ(std::string(d, 2), "89");
    // Asking for the rest at the end succeeds with 0 bytes, while asking for a definite number too
    // many gives -1.
    EXPECT_EQ(r->Read(d, -1), 0);

    // A negative position fails rather than reading before the buffer.
    EXPECT_EQ(r->Seek(-20, 1), -10);
    // The position was 10 after reading to the end, so moving by -20 made it -10. Seek stores and
    // returns that value unclamped, which leaves it to Read to refuse it.
    EXPECT_EQ(r->Read(d, 1), -1);
    EXPECT_EQ(r->Seek(3, 7), -10); // an unknown origin changes nothing
}

// The 14 bytes are consumed in order as 1 + 2 + 4 + 4, which leaves three at offset 11 for the
// failing reads. The length is passed to std::string explicitly because the data contains NUL
// bytes that would otherwise end it.
TEST(ResourceData, TypedReadsAreLittleEndian) {
    Resource r =
        memory(std::string("\x01\x02\x03\x04\x05\x06\x07\x00\x00\x80\x3f\xAA\xBB\xCC", 14));
    std::uint8_t b = 0;
    std::uint16_t w = 0;
    std::uint32_t dw = 0;
    float f = 0;
    EXPECT_TRUE(r->ReadByte(b));
    EXPECT_EQ(b, 0x01);
    EXPECT_TRUE(r->ReadWord(w));
    EXPECT_EQ(w, 0x0302);
    EXPECT_TRUE(r->ReadDWord(dw));
    // The bytes 04 05 06 07 have the lowest first, giving 0x07060504; the next four, 00 00 80 3F,
    // are 0x3F800000, the float 1.0.
    EXPECT_EQ(dw, 0x07060504u);
    EXPECT_TRUE(r->Read(f));
    EXPECT_EQ(f, 1.0f);
    // Three bytes left: the four-byte read stores 0 and fails, and nothing moves.
    dw = 99;
    // The value is set to 99 beforehand so that the 0 checked next must have been written by the
    // failing read.
    EXPECT_FALSE(r->ReadDWord(dw));
    EXPECT_EQ(dw, 0u);
    EXPECT_EQ(r->Tell(), 11);
    char out[4] = {'x', 'x', 'x', 'x'};
    // A failed ReadBytes clears the destination too, hence the 'x' filling. As the position has
    // not moved, the request for three bytes below still finds them.
    EXPECT_FALSE(r->ReadBytes(out, 4));
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(r->ReadBytes(out, 3));
    EXPECT_EQ(std::string(out, 3), "\xAA\xBB\xCC");
}

// A string is a four-byte little-endian signed length followed by its characters. A length of zero
// or less, such as FE FF FF FF for -2, succeeds and leaves the target alone; a length beyond the
// data, or too few bytes for the length itself, fails and leaves it alone as well.
TEST(ResourceData, LengthPrefixedStrings) {
    // The literals are split after the length bytes because a hex escape takes in every hex digit
    // that follows: "\x00abc" would be read as one escape, not as a zero and three letters.
    struct Case {
        std::string bytes;
        bool result;
        std::string text; // "old" when the string is left as it was
    } cases[] = {
        {std::string("\x03\x00\x00\x00"
                     "abc",
                     7),
         true, "abc"},
        {std::string("\x00\x00\x00\x00", 4), true, "old"},
        {std::string("\xFE\xFF\xFF\xFF"
                     "ab",
                     6),
         true, "old"},
        {std::string("\x05\x00\x00\x00"
                     "abc",
                     7),
         false, "old"},
        // A length far beyond the data fails before anything is allocated.
        {std::string("\xFF\xFF\xFF\x7F"
                     "abc",
                     7),
         false, "old"},
        {std::string("\x03\x00", 2), false, "old"},
    };
    for (const Case& c : cases) {
        Resource r = memory(c.bytes);
        std::string out = "old";
        EXPECT_EQ(r->ReadString(out), c.result) << testing::PrintToString(c.bytes);
        EXPECT_EQ(out, c.text) << testing::PrintToString(c.bytes);
    }
}

TEST(ResourceData, FileTurnsIntoMemoryAndKeepsItsPosition) {
    const testsupport::TempFolder temp("grv-data");
    const std::string& folder = temp.path();
    std::string path = folder + "/twenty.bin";
    testsupport::writeFile(path, "abcdefghijklmnopqrst");
    Resource r = openFile(path);
    ASSERT_TRUE(r->isValid());
    EXPECT_EQ(r->getKind(), ResourceData::KIND_FILE);
    EXPECT_EQ(r->getSize(), 20);

    char d[32] = {};
    // This moves the descriptor to 12 before data() is called. Loading the whole file must not
    // lose that place: the later read of the rest gives the 8 bytes from 'm' on.
    EXPECT_EQ(r->Read(d, 12), 12);
    EXPECT_EQ(r->Tell(), 12);
    const char* whole = r->data();
    ASSERT_NE(whole, nullptr);
    EXPECT_STREQ(whole, "abcdefghijklmnopqrst");
    EXPECT_EQ(r->getKind(), ResourceData::KIND_MEMORY);
    // The loaded buffer is kept, so a second call returns the same pointer and pointers taken
    // earlier stay usable.
    EXPECT_EQ(r->data(), whole);
    EXPECT_EQ(r->Read(d, -1), 8);
    EXPECT_EQ(std::string(d, 8), "mnopqrst");

    // On a file, -1 reads the rest; Seek and Tell go to the descriptor.
    Resource again = openFile(path);
    EXPECT_EQ(again->Seek(5, 0), 5);
    EXPECT_EQ(again->Seek(5, 1), 10);
    EXPECT_EQ(again->Read(d, -1), 10);
    EXPECT_EQ(again->Read(d, -2), -1);
    std::string text = "old";
    // The file has been read to its end, so there are no bytes left even for the length.
    EXPECT_FALSE(again->ReadString(text));

    // -1 is what a failed open returns, so this is the resource of a file that could not be
    // opened.
    Resource none(new ResourceData("store/none.bin", -1));
    EXPECT_FALSE(none->isValid());
    EXPECT_EQ(none->Read(d, 1), -1);
    EXPECT_EQ(none->data(), nullptr);
}

TEST(ResourceData, DescriptorZeroIsARealFile) {
    const testsupport::TempFolder temp("grv-data");
    const std::string& folder = temp.path();
    std::string path = folder + "/zero.txt";
    testsupport::writeFile(path, "zero");
    // Descriptor 0 is the process's standard input. A copy is kept and put back at the end, so
    // that later tests in the same process find it unchanged.
    int saved = ::dup(0);
    int file = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::dup2(file, 0), 0);
    ::close(file);
    {
        // The inner scope destroys the resource before the saved input returns to descriptor 0, so
        // nothing done on destruction can reach the restored one.
        Resource r(new ResourceData(path.c_str(), 0));
        EXPECT_TRUE(r->isValid());
        EXPECT_EQ(r->getSize(), 4);
        ASSERT_NE(r->data(), nullptr);
        EXPECT_STREQ(r->data(), "zero");
    }
    if (saved >= 0) {
        ::dup2(saved, 0);
        ::close(saved);
    }
}

TEST(ResourceData, MemoryDataIsTerminatedWithinItsBuffer) {
    // The buffer handed over holds exactly its bytes; data() must not look past them.
    Resource r = memory("abc");
    const char* text = r->data();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(r->getSize(), 3);
    // With a null buffer the stated 5 bytes do not count: the size becomes 0, so callers cannot
    // trust a length that has nothing behind it.
    Resource empty(new ResourceData("e.bin", nullptr, 5, 0));
    EXPECT_FALSE(empty->isValid());
    EXPECT_EQ(empty->getSize(), 0);
    EXPECT_EQ(empty->data(), nullptr);
}

// subResource takes an offset, a length and a type. A length of -1 runs to the end, so offset 4 of
// 10 gives 6 bytes, and type 0 falls back on the name, which the slice takes over from its parent.
TEST(ResourceData, SubResourceSlices) {
    Resource r = memory(kTen, "slice.mob");
    Resource tail(r->subResource(4, -1, 0));
    ASSERT_TRUE(tail->isValid());
    EXPECT_EQ(tail->getSize(), 6);
    EXPECT_STREQ(tail->data(), "456789");
    EXPECT_EQ(tail->getType(), 1);
    EXPECT_STREQ(tail->getName(), "slice.mob");

    Resource middle(r->subResource(2, 3, 20));
    EXPECT_EQ(std::string(middle->data()), "234");
    EXPECT_EQ(middle->getType(), 20);

    // An offset equal to the size is still in range and gives a valid, empty slice; 11, one
    // further, is refused below.
    Resource empty(r->subResource(10, -1, 0));
    EXPECT_TRUE(empty->isValid());
    EXPECT_EQ(empty->getSize(), 0);

    // Each pair breaks one bound: 8 + 4 passes the end at 10, then a negative offset, a length of
    // -2 and an offset past the end. The last pair adds up to 0x80000010, which overflows a signed
    // 32-bit sum, so the check must not rely on adding the two.
    for (auto [offset, length] :
         {std::pair{8, 4}, {-1, 2}, {2, -2}, {11, -1}, {0x7FFFFFF0, 0x20}}) {
        Resource out(r->subResource(offset, length, 0));
        // A refused slice is still an object, invalid but named, so callers test isValid() and not
        // the pointer.
        EXPECT_FALSE(out->isValid()) << offset << "," << length;
        EXPECT_STREQ(out->getName(), "slice.mob");
    }
    // The parent is a temporary that is gone after this statement, while the slice is used on the
    // next line.
    Resource nameOnly(ResourceData("n.bin").subResource(0, -1, 0));
    EXPECT_FALSE(nameOnly->isValid());
}

TEST(ResourceData, XmlElementStack) {
    Resource r = memory("<ui version=\"0.1\"><window name=\"w\"/></ui>", "menu.ui");
    TiXmlElement* root = r->getXmlRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "ui");
    TiXmlElement* child = root->FirstChildElement("window");
    r->pushElement(child);
    // getXmlRoot() returns the top of the element stack, so code that reads from the root can be
    // pointed at a child for a while.
    EXPECT_EQ(r->getXmlRoot(), child);
    r->popElement();
    // One pop more than there were pushes: the document's root stays at the bottom of the stack.
    r->popElement();
    EXPECT_EQ(r->getXmlRoot(), root);

    // Pushing first parses, so the root lies beneath the pushed element.
    Resource fresh = memory("<a><b/></a>", "b.xml");
    fresh->pushElement(nullptr);
    fresh->popElement();
    ASSERT_NE(fresh->getXmlRoot(), nullptr);
    EXPECT_STREQ(fresh->getXmlRoot()->Value(), "a");
}

TEST(ResourceData, MalformedXmlLogsOneLine) {
    testsupport::LogCapture log;
    Resource r = memory("<ui>\n<window>\n</ui>\n", "broken.ui");
    EXPECT_EQ(r->getXmlRoot(), nullptr);
    // The failure is remembered: the second call returns null again without parsing, or at least
    // without logging, a second time.
    EXPECT_EQ(r->getXmlRoot(), nullptr);
    EXPECT_EQ(log.count("broken.ui:"), 1);
    // <window> is still open when </ui> arrives on the third line, and that is the line reported.
    EXPECT_TRUE(log.contains("broken.ui:3 Error reading end tag.")) << log.text();

    ResourceData missing("missing.ui");
    EXPECT_EQ(missing.getXmlRoot(), nullptr);
    EXPECT_EQ(log.count("missing.ui:"), 1);
}

namespace {

// A package of one entry (deflated unless method is 0), as a file image.
std::string zipImage(const std::string& folder, const std::string& content, int method) {
    std::string path = folder + "/image.zip";
    // The 0 makes zipOpen create the file rather than append to one. The checks in this helper are
    // EXPECTs because ASSERT needs a function that returns void.
    zipFile zip = zipOpen(path.c_str(), 0);
    EXPECT_NE(zip, nullptr);
    EXPECT_EQ(zipOpenNewFileInZip(zip, "textures/grass.png", nullptr, nullptr, 0, nullptr, 0,
                                  nullptr, method, method ? Z_DEFAULT_COMPRESSION : 0),
              ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(zip, content.data(), unsigned(content.size())), ZIP_OK);
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    std::string bytes = testsupport::readFile(path);
    // The archive is only a way to get the bytes, so it is removed and the folder can serve for
    // the next image.
    std::remove(path.c_str());
    return bytes;
}

// Overwrites four bytes in place, lowest first as ZIP headers store them. Nothing shifts, so the
// offsets inside the archive stay right; at + 4 must lie within the string.
void put32(std::string& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// Rewrites the stated sizes of the only entry in both its local and its central header.
std::string withSizes(std::string bytes, std::uint32_t packed, std::uint32_t unpacked) {
    // The first match of each signature is enough with a single entry. Only the sizes change: the
    // recorded checksum still describes the real content, which is what lets data() notice a wrong
    // claim.
    size_t local = bytes.find("PK\3\4");
    size_t central = bytes.find("PK\1\2");
    put32(bytes, local + 18, packed);
    put32(bytes, local + 22, unpacked);
    put32(bytes, central + 20, packed);
    put32(bytes, central + 24, unpacked);
    return bytes;
}

// Reads a four-byte field of the central header, for instance 20 for the packed size. Each byte
// goes through uint8_t first, since a char of 0x80 or more could be sign-extended and spoil the
// higher bytes.
std::uint32_t stated(const std::string& bytes, size_t field) {
    size_t central = bytes.find("PK\1\2");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(std::uint8_t(bytes[central + field + i])) << (8 * i);
    return value;
}

// The entry of a package image, opened as a resource that owns its archive.
Resource entryOf(const std::string& folder, const std::string& image) {
    std::string path = folder + "/pack.zip";
    // The same pack.zip is written over for each image, so the resource of the previous one should
    // be gone by then.
    testsupport::writeFile(path, image);
    unzFile archive = unzOpen(path.c_str());
    EXPECT_NE(archive, nullptr);
    EXPECT_EQ(unzGoToFirstFile(archive), UNZ_OK);
    return Resource(new ResourceData("store/textures/grass.png", archive, true));
}

} // namespace

// TinyXML steps over a UTF-8 character by its first byte alone, without looking at the bytes it
// steps over: content ending in the first byte of a long character made it read past the
// buffer (found by fuzzing; what it then read decided whether it went on). The content is
// followed by enough NUL bytes that such a step lands on one, whatever made the buffer.
TEST(ResourceData, WholeContentEndsInEnoughNulBytesForAStepOverACharacter) {
    // The lambda returns nothing so that it may use ASSERT_NE. It reads eight bytes beyond the
    // content, so it relies on data() providing at least that much room.
    auto expectTerminated = [](ResourceData& r, const std::string& content) {
        const char* whole = r.data();
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(std::string(whole, content.size()), content);
        EXPECT_EQ(std::string(whole + content.size(), 8), std::string(8, '\0'));
    };
    // 0xF0 is the first byte of a four-byte UTF-8 character, the longest step the parser can take
    // past the end.
    const std::string text = "<?xml ?><a x=\"&\xF0";
    Resource inMemory = memory(text, "cut.xml");
    expectTerminated(*inMemory, text);
    // The slice ends where its parent does but must meet the same promise through its own data().
    Resource slice(inMemory->subResource(2, -1, 0));
    expectTerminated(*slice, text.substr(2));

    testsupport::TempFolder folder("grv-data");
    testsupport::writeFile(folder.path() + "/cut.xml", text);
    Resource file = openFile(folder.path() + "/cut.xml");
    expectTerminated(*file, text);

    // The cuts end in the first byte of a two-, three- or four-byte character, each in a different
    // place: the XML declaration, an attribute value, a character reference and plain text.
    for (const std::string& cut : {std::string("<?xml version=\"1.\xEC"), text,
                                   std::string("<a>&#x\xE1"), std::string("<a>text\xC3")}) {
        SCOPED_TRACE(cut);
        testsupport::LogCapture log;
        Resource r = memory(cut, "cut.xml");
        EXPECT_EQ(r->getXmlRoot(), nullptr);
        EXPECT_LE(log.count("cut.xml:"), 1) << log.text();
    }
}

TEST(ResourceData, PackageEntry) {
    testsupport::TempFolder folder("grv-data");
    std::string path = folder.path() + "/pack.zip";
    testsupport::writeFile(path, zipImage(folder.path(), kTen, Z_DEFLATED));

    unzFile archive = unzOpen(path.c_str());
    ASSERT_NE(archive, nullptr);
    // The 2 asks minizip for a comparison that ignores case. The entry has to be the current one
    // before the archive is handed to the resource.
    ASSERT_EQ(unzLocateFile(archive, "textures/grass.png", 2), UNZ_OK);
    {
        // Without the third argument that entryOf sets to true, the archive stays the test's own.
        // The scope ends the resource first, and only then is the archive closed.
        Resource r(new ResourceData("store/textures/grass.png", archive));
        EXPECT_TRUE(r->isValid());
        EXPECT_EQ(r->getKind(), ResourceData::KIND_PACKAGE);
        EXPECT_EQ(r->getType(), 20);
        EXPECT_EQ(r->getSize(), 10);
        char d[16] = {};
        EXPECT_EQ(r->Read(d, 4), 4);
        EXPECT_EQ(std::string(d, 4), "0123");
        EXPECT_EQ(r->Tell(), 4);
        // An entry being inflated cannot be repositioned.
        EXPECT_EQ(r->Seek(0, 0), -1);
        EXPECT_EQ(r->Read(d, -1), 6);
        EXPECT_EQ(std::string(d, 6), "456789");
        // data() reads the entry again from its start; then the resource reads its buffer,
        // so a cached entry can be rewound like a file turned into memory.
        ASSERT_NE(r->data(), nullptr);
        EXPECT_STREQ(r->data(), kTen.c_str());
        EXPECT_EQ(std::string(r->data() + 10, 8), std::string(8, '\0'));
        // A file becomes KIND_MEMORY after data(), but an entry keeps its kind even though reads
        // now come from the buffer. The position differs too: it returns to 0 here, where a file
        // keeps its place.
        EXPECT_EQ(r->getKind(), ResourceData::KIND_PACKAGE);
        EXPECT_EQ(r->Tell(), 0);
        EXPECT_EQ(r->Read(d, 3), 3);
        EXPECT_EQ(std::string(d, 3), "012");
        EXPECT_EQ(r->Seek(8, 0), 8);
        EXPECT_EQ(r->Read(d, -1), 2);
        EXPECT_EQ(std::string(d, 2), "89");
        EXPECT_TRUE(r->isValid());
    }
    unzClose(archive);
    ResourceData noArchive("x.png", ResourceData::Archive(nullptr));
    EXPECT_FALSE(noArchive.isValid());
}

// Stated sizes are claims: an impossible or oversized one is refused before anything is
// allocated, and data() accepts only an entry that inflates to exactly its stated size.
TEST(ResourceData, PackageEntrySizesAreChecked) {
    testsupport::TempFolder folder("grv-data");
    const std::string zeros(1 << 20, '\0');
    const std::string deflated = zipImage(folder.path(), zeros, Z_DEFLATED);
    const std::uint32_t packed = stated(deflated, 20);
    // Method 0 stores the digits as they are, so they can be found in the image and one of them
    // changed.
    const std::string stored = zipImage(folder.path(), kTen, 0);
    std::string flipped = stored;
    // Turns the '3' (0x33) into 0x13. The length and the recorded checksum stay as they were, so
    // only comparing the checksum can reveal it.
    flipped[flipped.find(kTen) + 3] ^= 0x20;
    const std::uint32_t cap = std::uint32_t(ruvo::kMaxPackageEntrySize);

    // With opens false the constructor refuses the entry; with opens true and a line, the fault
    // shows only when data() inflates it. The claim above the cap states a packed size of cap /
    // 1000, a ratio deflate can reach, so that the cap itself is what refuses it. One byte too few
    // stops the inflating early and gives another checksum; one too many runs out of data.
    struct Case {
        const char* what;
        std::string image;
        bool opens;
        const char* line; // logged on refusal
    } cases[] = {
        // 1 MB of zeros deflates to about 1 KB: within what deflate can do.
        {"a highly compressed entry", deflated, true, nullptr},
        {"a claim of 2 GiB", withSizes(deflated, packed, 0x80000000u), false, "claims 2147483648"},
        {"a claim above the cap", withSizes(deflated, cap / 1000, cap + 1), false, "refused"},
        {"a stored entry claiming more than it stores", withSizes(stored, 10, 11), false,
         "claims 11 bytes from 10"},
        {"an entry longer than it claims", withSizes(deflated, packed, (1 << 20) - 1), true,
         "is damaged: its checksum is wrong"},
        {"an entry shorter than it claims", withSizes(deflated, packed, (1 << 20) + 1), true,
         "is damaged: it is shorter than it claims"},
        {"a stored entry with a wrong byte", flipped, true, "is damaged: its checksum is wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        // Declared after the capture and inside the loop, so the constructor's message is caught
        // and the archive is released before the next case rewrites the file.
        Resource entry = entryOf(folder.path(), c.image);
        EXPECT_EQ(entry->isValid(), c.opens);
        if (!c.opens) {
            EXPECT_TRUE(log.contains(std::string("ResourceData::ResourceData() Package entry "
                                                 "'store/textures/grass.png' ") +
                                     "claims"))
                << log.text();
            EXPECT_TRUE(log.contains(c.line)) << log.text();
            EXPECT_EQ(entry->data(), nullptr);
            continue;
        }
        const char* whole = entry->data();
        if (!c.line) {
            ASSERT_NE(whole, nullptr);
            EXPECT_EQ(std::string(whole, size_t(entry->getSize())), zeros);
            EXPECT_EQ(log.text(), "");
            continue;
        }
        EXPECT_EQ(whole, nullptr);
        // The second call fails as well but adds no line, as the count of 1 below shows.
        EXPECT_EQ(entry->data(), nullptr);
        EXPECT_EQ(log.count(std::string("ResourceData::data() Package entry "
                                        "'store/textures/grass.png' ") +
                            c.line),
                  1)
            << log.text();
    }
}
