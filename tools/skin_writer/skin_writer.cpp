// The skin description's parser, the ".moss" writer and the dumper.
#include "skin_writer.h"

#include "texture_list.h"
#include "texture_writer.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace tools {

namespace {

// Turns a line-based skin description into the binary skin file, and such a file back into a
// description. parseSkinDescription splits the text into lines and words, hangs states on the last
// element and elements on the last entry, and loads the atlas images; writeSkin then serialises
// the result through Writer. dumpSkin goes the other way through Reader, whose failed flag, once
// set, ends its loops. The file carries no field tags, so Writer and Reader, and likewise
// writeSkin and dumpSkin, must agree on the order and width of the fields. kNameLimit binds the
// parser and Reader alike.
constexpr int kNameLimit = 64;

// The description's RRGGBB[AA] as the 0xAABBGGRR the file holds.
bool parseColour(const std::string& text, std::uint32_t& abgr) {
    std::uint32_t rgba = 0;
    // The qualified name is needed: a plain parseColour here would find this function again
    // instead of the one in tools that reads red into the top byte.
    if (!tools::parseColour(text, rgba))
        return false;
    const std::uint32_t r = rgba >> 24, g = rgba >> 16 & 0xFF, b = rgba >> 8 & 0xFF,
                        a = rgba & 0xFF;
    // Reverses the byte order: 11223344 is read as 0x11223344 and becomes 0x44332211, with red in
    // the low byte.
    abgr = a << 24 | b << 16 | g << 8 | r;
    return true;
}

// The inverse of parseColour: prints the low byte first, so 0x44332211 gives 11223344. Alpha is
// written even when opaque, which makes it eight digits plus the terminator, the nine bytes of
// text.
std::string colourText(std::uint32_t abgr) {
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", abgr & 0xFF, abgr >> 8 & 0xFF,
                  abgr >> 16 & 0xFF, abgr >> 24);
    return text;
}

std::string floatText(float value) {
    char text[32];
    // Nine significant digits are enough for a finite float to read back as the same value, which
    // the round trip through the description relies on.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Picks the resource code from the text after the last dot, case and all: "a.b.png" gives 20,
// while "a.PNG" or a name without a dot gives 0, which the parser takes as a refusal.
std::int32_t typeOfFile(const std::string& file) {
    const std::size_t dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);
    if (ext == "png")
        return 20;
    if (ext == "jpg")
        return 21;
    if (ext == "tga")
        return 22;
    if (ext == "dds")
        return 23;
    return 0;
}

// The reverse of typeOfFile, used to name dumped atlases. Codes outside 20 to 23 get "bin", an
// ending typeOfFile doesn't map back.
const char* extensionOfType(std::int32_t type) {
    switch (type) {
    case 20:
        return "png";
    case 21:
        return "jpg";
    case 22:
        return "tga";
    case 23:
        return "dds";
    default:
        return "bin";
    }
}

// A PNG's size from its header; false for anything else.
bool pngSize(const Bytes& image, std::uint32_t& width, std::uint32_t& height) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes are the 8 of the signature, 4 of chunk length, 4 of "IHDR" and 4 each for width
    // and height. The size test comes first so that the comparisons and be stay inside the image.
    if (image.size() < 24 || std::memcmp(image.data(), signature, 8) != 0 ||
        std::memcmp(image.data() + 12, "IHDR", 4) != 0)
        return false;
    // PNG numbers are big-endian, unlike those of the skin file: bytes 00 00 01 00 give 256.
    auto be = [&](std::size_t at) {
        return std::uint32_t(image[at]) << 24 | std::uint32_t(image[at + 1]) << 16 |
               std::uint32_t(image[at + 2]) << 8 | image[at + 3];
    };
    width = be(16);
    height = be(20);
    return true;
}

bool powerOfTwo(std::uint32_t v) {
    // Clearing the lowest set bit leaves nothing for a power of two: 64 & 63 is 0, but 96 & 95 is
    // 64. Zero would pass that test too, so it is ruled out first.
    return v != 0 && (v & (v - 1)) == 0;
}

// The font arguments after the word that introduced them.
bool parseFont(std::istringstream& words, SkinFont& font) {
    std::string colour;
    // The size is stored in one byte, hence the limit of 255, and Reader refuses names longer than
    // kNameLimit.
    if (!(words >> font.name >> font.size >> colour) || !parseColour(colour, font.colour) ||
        font.size < 1 || font.size > 255 || font.name.size() > kNameLimit)
        return false;
    std::string word;
    while (words >> word) {
        if (word == "shadow") {
            if (!(words >> font.shadowOffset >> colour) || !parseColour(colour, font.shadowColour))
                return false;
        } else if (word == "outline") {
            if (!(words >> font.outlineWidth >> colour) || !parseColour(colour, font.outlineColour))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Writes the shadow and outline even at their defaults, in the form parseFont accepts, so nothing
// depends on the defaults when a dump is parsed again.
std::string fontText(const SkinFont& f) {
    return f.name + " " + std::to_string(f.size) + " " + colourText(f.colour) + " shadow " +
           floatText(f.shadowOffset) + " " + colourText(f.shadowColour) + " outline " +
           floatText(f.outlineWidth) + " " + colourText(f.outlineColour);
}

// ---- Writing --------------------------------------------------------------------------------

struct Writer {
    Bytes out;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + n);
    }
    void u8(std::uint8_t v) { out.push_back(v); }
    void u32(std::uint32_t v) {
        // Lowest byte first: 0x11223344 goes out as 44 33 22 11.
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void f32(float v) {
        std::uint32_t bits;
        // Copies the float's bit pattern, since a cast would convert the value to an integer
        // instead.
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    // A four-byte length and then the characters, with no terminator: "abc" takes 7 bytes.
    void name(const std::string& text) {
        i32(std::int32_t(text.size()));
        bytes(text.data(), text.size());
    }
    // Takes 25 bytes plus the name: 4 for its length, 1 for the size and five fields of 4.
    // Reader::font must read them in the same order.
    void font(const SkinFont& f) {
        name(f.name);
        u8(std::uint8_t(f.size));
        u32(f.colour);
        f32(f.shadowOffset);
        u32(f.shadowColour);
        f32(f.outlineWidth);
        u32(f.outlineColour);
    }
};

// ---- Reading (the dumper) -------------------------------------------------------------------

struct Reader {
    const Bytes& in;
    std::size_t at = 0;
    bool failed = false;

    bool take(void* out, std::size_t n) {
        // at never passes in.size(), so the subtraction can't wrap; writing it as at + n could
        // overflow for a large n.
        if (failed || in.size() - at < n) {
            failed = true;
            return false;
        }
        std::memcpy(out, in.data() + at, n);
        at += n;
        return true;
    }
    std::uint8_t u8() {
        std::uint8_t v = 0;
        take(&v, 1);
        return v;
    }
    std::uint32_t u32() {
        // Zeroed because take leaves the buffer untouched when it fails.
        std::uint8_t b[4] = {};
        take(b, 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
               std::uint32_t(b[3]) << 24;
    }
    std::int32_t i32() { return std::int32_t(u32()); }
    float f32() {
        std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    bool name(std::string& out) {
        const std::int32_t length = i32();
        // The length is checked before the string is sized, so a damaged length can't cause a huge
        // allocation. A length of 0 is accepted and gives an empty name.
        if (failed || length < 0 || length > kNameLimit) {
            failed = true;
            return false;
        }
        out.assign(std::size_t(length), '\0');
        return take(out.data(), out.size());
    }
    bool font(SkinFont& f) {
        if (!name(f.name))
            return false;
        f.size = u8();
        f.colour = u32();
        f.shadowOffset = f32();
        f.shadowColour = u32();
        f.outlineWidth = f32();
        f.outlineColour = u32();
        return !failed;
    }
};

} // namespace

bool parseSkinDescription(const std::string& text, const std::string& root, SkinDescription& out,
                          std::string& error) {
    // Starts from an empty description, so nothing of an earlier call remains. After a failure out
    // holds what was read up to the bad line.
    out = SkinDescription{};
    bool haveFont = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the text.
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        // Builds the message and returns false, so a branch can report and leave in one statement.
        // The line is quoted without its comment, which has been cut off by then.
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + ": " + line;
            return false;
        };
        auto longName = [](const std::string& n) { return n.size() > std::size_t(kNameLimit); };
        if (word == "font") {
            if (haveFont)
                return bad("a second default font");
            if (!parseFont(words, out.defaultFont))
                return bad("bad font line");
            haveFont = true;
            continue;
        }
        if (!haveFont)
            return bad("the default font must come first");
        if (word == "atlas") {
            SkinAtlasDescription atlas;
            if (!(words >> atlas.name >> atlas.file) || longName(atlas.name))
                return bad("bad atlas line");
            atlas.resourceType = typeOfFile(atlas.file);
            if (atlas.resourceType == 0)
                return bad("an atlas must be a PNG, JPEG, TGA or DDS file");
            // The image is read here and kept in memory, because writeSkin embeds the bytes and a
            // region needs the PNG's size. An empty file counts as unreadable.
            if (!readFileBytes(root + "/" + atlas.file, atlas.image) || atlas.image.empty())
                return bad("can't read " + root + "/" + atlas.file);
            std::uint32_t w = 0, h = 0;
            // The size is checked for PNG alone; the other kinds are accepted by their ending.
            if (atlas.resourceType == 20 &&
                (!pngSize(atlas.image, w, h) || !powerOfTwo(w) || !powerOfTwo(h)))
                return bad("an atlas must be a power-of-two PNG");
            out.atlases.push_back(std::move(atlas));
        } else if (word == "entry") {
            SkinEntryDescription entry;
            if (!(words >> entry.type >> entry.name) || longName(entry.name))
                return bad("bad entry line");
            out.entries.push_back(std::move(entry));
        } else if (word == "element") {
            if (out.entries.empty())
                return bad("an element before the first entry");
            SkinElementDescription element;
            if (!(words >> element.name) || longName(element.name))
                return bad("bad element line");
            out.entries.back().elements.push_back(std::move(element));
        } else if (word == "state") {
            if (out.entries.empty() || out.entries.back().elements.empty())
                return bad("a state before the first element");
            SkinStateDescription state;
            std::string form;
            // The index runs from 0 to 5, the same range dumpSkin accepts.
            if (!(words >> state.index >> state.atlas >> form) || state.index < 0 ||
                state.index > 5 || longName(state.atlas))
                return bad("bad state line");
            int region[4] = {0, 0, 0, 0};
            if (form == "region") {
                if (!(words >> region[0] >> region[1] >> region[2] >> region[3]))
                    return bad("bad region");
            } else if (form == "uv") {
                for (float& v : state.uv)
                    if (!(words >> v))
                        return bad("a uv form takes 32 numbers");
            } else {
                return bad("a state takes a region or uv");
            }
            // The borders are read left, top, right, bottom. They come before the region is worked
            // out because the inner grid lines depend on them.
            if (!(words >> word) || word != "borders" ||
                !(words >> state.borders[0] >> state.borders[1] >> state.borders[2] >>
                  state.borders[3]))
                return bad("a state needs its borders");
            // No further word means no font of its own. Another word must start a font, and
            // parseFont then uses up the rest of the line.
            if (words >> word) {
                if (word != "font" || !parseFont(words, state.font))
                    return bad("bad state font");
                state.hasFont = true;
            }
            if (form == "region") {
                const SkinAtlasDescription* atlas = nullptr;
                // Looks among the atlases read so far, so the atlas line has to come before the
                // state. If two share a name, the later one is taken.
                for (const auto& a : out.atlases)
                    if (a.name == state.atlas)
                        atlas = &a;
                std::uint32_t w = 0, h = 0;
                if (!atlas || !pngSize(atlas->image, w, h))
                    return bad("a region needs a PNG atlas listed before it");
                const std::int32_t* b = state.borders;
                // The four vertical grid lines: left edge, left border, right border, right edge.
                // In an atlas 64 wide, region x 8 and width 16 with borders of 2 on both sides
                // give 8, 10, 22 and 24, stored as 0.125, 0.15625, 0.34375 and 0.375.
                const float u[4] = {float(region[0]) / w, float(region[0] + b[0]) / w,
                                    float(region[0] + region[2] - b[2]) / w,
                                    float(region[0] + region[2]) / w};
                const float v[4] = {float(region[1]) / h, float(region[1] + b[1]) / h,
                                    float(region[1] + region[3] - b[3]) / h,
                                    float(region[1] + region[3]) / h};
                for (int row = 0; row < 4; ++row)
                    for (int column = 0; column < 4; ++column) {
                        // Two floats per grid point, row by row: row 1, column 2 is point 6, so
                        // its u goes to uv[12] and its v to uv[13].
                        state.uv[2 * (4 * row + column)] = u[column];
                        state.uv[2 * (4 * row + column) + 1] = v[row];
                    }
            }
            // The checks at the top of this branch guarantee that an entry and an element exist,
            // which back() needs.
            out.entries.back().elements.back().states.push_back(state);
        } else {
            return bad("unknown line");
        }
    }
    // Reached without a font when the text is empty or holds nothing but blanks and comments,
    // since other lines are refused before the font.
    if (!haveFont) {
        error = "no default font";
        return false;
    }
    return true;
}

// Lays the skin out as magic, version, default font, entries with their elements and states, then
// atlases, with a count before each list. The result can be read by dumpSkin as long as both
// follow this order.
Bytes writeSkin(const SkinDescription& skin) {
    Writer w;
    w.bytes("mos", 3);
    // The major and minor version bytes, 0.3, which dumpSkin insists on.
    w.u8(0);
    w.u8(3);
    w.font(skin.defaultFont);
    w.i32(std::int32_t(skin.entries.size()));
    for (const auto& entry : skin.entries) {
        w.name(entry.name);
        w.i32(entry.type);
        w.i32(std::int32_t(entry.elements.size()));
        for (const auto& element : entry.elements) {
            w.name(element.name);
            w.i32(std::int32_t(element.states.size()));
            for (const auto& state : element.states) {
                w.i32(state.index);
                w.name(state.atlas);
                // This byte tells the reader whether a font follows. Without one and with a
                // one-letter atlas name, a state takes 4 + 5 + 1 + 128 + 16 = 154 bytes.
                w.u8(state.hasFont ? 1 : 0);
                if (state.hasFont)
                    w.font(state.font);
                for (float v : state.uv)
                    w.f32(v);
                for (std::int32_t b : state.borders)
                    w.i32(b);
            }
        }
    }
    w.i32(std::int32_t(skin.atlases.size()));
    for (const auto& atlas : skin.atlases) {
        w.name(atlas.name);
        w.i32(atlas.resourceType);
        w.i32(std::int32_t(atlas.image.size()));
        w.bytes(atlas.image.data(), atlas.image.size());
    }
    return w.out;
}

bool dumpSkin(const Bytes& moss, std::string& text, std::vector<SkinAtlasDescription>& atlases,
              std::string& error) {
    text.clear();
    atlases.clear();
    Reader r{moss};
    char magic[3] = {};
    r.take(magic, 3);
    const std::uint8_t major = r.u8();
    const std::uint8_t minor = r.u8();
    // A file too short for the five header bytes sets failed and gets the same message as one with
    // a wrong magic or version.
    if (r.failed || std::memcmp(magic, "mos", 3) != 0 || major != 0 || minor != 3) {
        error = "not a skin file of version 0.3";
        return false;
    }
    std::ostringstream out;
    SkinFont font;
    if (!r.font(font)) {
        error = "bad default font";
        return false;
    }
    out << "font " << fontText(font) << "\n";
    // The file holds the atlases after the entries, but a description reads better, and regions
    // work, with atlases first. So the entries collect in body while the atlas lines go to out,
    // and the two are joined at the end.
    std::ostringstream body;
    const std::int32_t entries = r.i32();
    // The count isn't trusted to be reachable: a huge one ends when the data runs out and sets
    // failed, and a negative one skips the loop.
    for (std::int32_t e = 0; e < entries && !r.failed; ++e) {
        std::string entryName;
        if (!r.name(entryName))
            break;
        const std::int32_t type = r.i32();
        body << "entry " << type << " " << entryName << "\n";
        const std::int32_t elements = r.i32();
        for (std::int32_t l = 0; l < elements && !r.failed; ++l) {
            std::string elementName;
            if (!r.name(elementName))
                break;
            body << "element " << elementName << "\n";
            const std::int32_t states = r.i32();
            for (std::int32_t s = 0; s < states && !r.failed; ++s) {
                const std::int32_t index = r.i32();
                std::string atlas;
                // failed is tested first because a failed read gives index 0, which would pass the
                // range check.
                if (r.failed || index < 0 || index > 5 || !r.name(atlas)) {
                    r.failed = true;
                    break;
                }
                const bool hasFont = r.u8() != 0;
                SkinFont stateFont;
                if (hasFont && !r.font(stateFont))
                    break;
                body << "state " << index << " " << atlas << " uv";
                // Past the end these reads append zeros, which does no harm because text is set
                // only after the final check of failed.
                for (int i = 0; i < 32; ++i)
                    body << " " << floatText(r.f32());
                body << " borders";
                for (int i = 0; i < 4; ++i)
                    body << " " << r.i32();
                if (hasFont)
                    body << " font " << fontText(stateFont);
                body << "\n";
            }
        }
    }
    const std::int32_t count = r.i32();
    for (std::int32_t i = 0; i < count && !r.failed; ++i) {
        SkinAtlasDescription atlas;
        if (!r.name(atlas.name))
            break;
        atlas.resourceType = r.i32();
        const std::int32_t length = r.i32();
        // Compared with the bytes left before anything is copied, so the range taken from moss
        // stays inside it.
        if (r.failed || length < 0 || std::size_t(length) > moss.size() - r.at) {
            r.failed = true;
            break;
        }
        atlas.image.assign(moss.begin() + std::ptrdiff_t(r.at),
                           moss.begin() + std::ptrdiff_t(r.at + std::size_t(length)));
        r.at += std::size_t(length);
        // Numbered by position, so two atlases can't get the same file name: the first PNG is
        // atlas0.png. The caller writes the images under these names.
        atlas.file = "atlas" + std::to_string(i) + "." + extensionOfType(atlas.resourceType);
        out << "atlas " << atlas.name << " " << atlas.file << "\n";
        atlases.push_back(std::move(atlas));
    }
    // The breaks above leave one loop at a time and report nothing themselves; the outer loops
    // stop on failed, and this is where the error is raised. atlases may already hold some images
    // then.
    if (r.failed) {
        error = "the file ends early or holds a value out of range";
        return false;
    }
    text = out.str() + body.str();
    return true;
}

} // namespace tools
