// seed_writer FOLDER: writes small, valid files of every format our loaders read into
// FOLDER/<target name>/, with the project's own writers, as seeds of the fuzz targets.
#include "damaged_ogg.h"
#include "profile/profile_buffer.h"
#include "profile/profile_manager.h"
#include "resource/data.h"
#include "resource/resource_manager.h"
#include "sound_writer.h"
#include "texture_writer.h"
#include "window/cursor_file.h"
#include "window_art.h"

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using tools::Bytes;
namespace fs = std::filesystem;

// Set once by main before the first seed function runs; each output path is built from it.
fs::path root;
// Set on a failure and never cleared. The remaining seeds are still written, and main turns the
// flag into the exit code.
bool failed = false;

// Empty bytes count as a failure and write no file, so callers can pass an encoder's result
// straight in without testing it first. A folder that already exists is fine; one that cannot be
// made throws, and nothing here catches that.
void write(const std::string& target, const std::string& file, const Bytes& bytes) {
    fs::create_directories(root / target);
    if (bytes.empty() || !tools::writeFileBytes((root / target / file).string(), bytes)) {
        std::fprintf(stderr, "seed_writer: cannot write %s/%s\n", target.c_str(), file.c_str());
        failed = true;
    }
}

void write(const std::string& target, const std::string& file, const std::string& bytes) {
    write(target, file, Bytes(bytes.begin(), bytes.end()));
}

// Byte i is i * step + 11, cut to eight bits: step 7 gives 11, 18, 25 and so on. Nothing is
// random, so each run makes the same pixels.
Bytes ramp(std::size_t count, int step) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = std::uint8_t(i * step + 11);
    return out;
}

// Palette and transparency keep their defaults here; the palette seed fills them in on the
// returned description. The size of pixels is not checked, so the caller has to work out the row
// bytes for the colour type and bit depth.
tools::PngDescription png(int width, int height, int colorType, int bitDepth, Bytes pixels) {
    tools::PngDescription d;
    d.width = width;
    d.height = height;
    d.colorType = colorType;
    d.bitDepth = bitDepth;
    d.pixels = std::move(pixels);
    return d;
}

void pngSeeds() {
    write("png", "rgba.png", tools::encodePng(png(8, 8, 6, 8, ramp(8 * 8 * 4, 7))));
    write("png", "grey16.png", tools::encodePng(png(4, 4, 0, 16, ramp(4 * 4 * 2, 13))));
    write("png", "grey_alpha.png", tools::encodePng(png(5, 2, 4, 8, ramp(5 * 2 * 2, 5))));
    // Five 4-bit pixels take 20 bits, rounded up to 3 bytes a row, so three rows need 9 bytes.
    // Four-bit indexes reach 15, which is why the palette has 16 entries of 3 bytes. Transparency
    // covers the first six entries; in PNG the others are then opaque.
    tools::PngDescription palette = png(5, 3, 3, 4, ramp(3 * 3, 3));
    palette.palette = ramp(16 * 3, 17);
    palette.transparent = ramp(6, 40);
    write("png", "palette.png", tools::encodePng(palette));
}

void jpegSeeds() {
    write("jpeg", "rgb.jpg", tools::encodeJpeg(16, 16, 3, ramp(16 * 16 * 3, 29)));
    write("jpeg", "grey_progressive.jpg", tools::encodeJpeg(8, 8, 1, ramp(64, 3), 90, true));
    write("jpeg", "rgb_progressive.jpg",
          tools::encodeJpeg(16, 8, 3, ramp(16 * 8 * 3, 7), 80, true));
}

void tgaSeeds() {
    write("tga", "bgr.tga", tools::encodeTga(3, 2, 24, ramp(3 * 2 * 3, 9)));
    write("tga", "bgra.tga", tools::encodeTga(2, 2, 32, ramp(2 * 2 * 4, 9)));
    // An image ID and a colour map of two 24-bit entries before the pixels.
    Bytes withId = tools::encodeTga(2, 2, 24, ramp(2 * 2 * 3, 5));
    const std::string id = "seed";
    // These header bytes are the ID length, the colour map flag, the number of map entries (low
    // byte) and the bits of an entry. They must agree with the bytes inserted below: 4 for the ID
    // and 2 * 3 = 6 for the map.
    withId[0] = std::uint8_t(id.size());
    withId[1] = 1;
    withId[5] = 2;
    withId[7] = 24;
    // Both inserts go right behind the 18-byte header. The map goes in first and the ID then
    // pushes it back, which gives the order TGA demands: header, ID, map, pixels.
    withId.insert(withId.begin() + 18, 6, 0x40);
    withId.insert(withId.begin() + 18, id.begin(), id.end());
    write("tga", "id_and_map.tga", withId);
}

// Builds a square block-compressed texture with its mip levels: flat by default, a cube map when
// faces is 6, a volume when depth is not zero.
Bytes dxt(const char* code, std::uint32_t side, std::uint32_t levels, std::uint32_t faces = 1,
          std::uint32_t depth = 0) {
    tools::DdsDescription d;
    d.width = d.height = side;
    d.mipCount = levels;
    d.fourCC = code;
    const std::uint32_t block = std::string(code) == "DXT1" ? 8 : 16;
    if (faces == 6)
        d.caps2 = tools::kDdsCubeMap;
    if (depth) {
        d.flags |= tools::kDdsDepthFlag;
        d.depth = depth;
    }
    // The number of images in a level. A cube keeps its six faces at each level, while a volume
    // halves its depth, never below one. The 4 by 4 DXT5 volume of depth 2 needs two 16-byte
    // blocks for level 0 and one for the 2 by 2 level 1, 48 bytes in all.
    std::uint32_t slices = depth ? depth : faces;
    for (std::uint32_t level = 0; level < levels; ++level) {
        const std::uint32_t s = std::max(1u, side >> level);
        d.data.resize(d.data.size() + tools::dxtLevelSize(s, s, block) * slices);
        if (depth)
            slices = std::max(1u, slices / 2);
    }
    for (std::size_t i = 0; i < d.data.size(); ++i)
        d.data[i] = std::uint8_t(i * 31);
    return tools::encodeDds(d);
}

Bytes uncompressedDds(std::uint32_t width, std::uint32_t height, int bits) {
    tools::DdsDescription d;
    d.width = width;
    d.height = height;
    // The flag for alpha (0x41 against 0x40) has to go with the fourth mask below: both are
    // present at 32 bits and both absent at 24.
    d.formatFlags = bits == 32 ? 0x41 : 0x40;
    d.fourCC = "";
    d.bitCount = std::uint32_t(bits);
    d.masks[0] = 0x00FF0000;
    d.masks[1] = 0x0000FF00;
    d.masks[2] = 0x000000FF;
    d.masks[3] = bits == 32 ? 0xFF000000 : 0;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 9 bytes, stored as 12,
    // while 2 pixels of 32 bits stay at 8.
    const std::uint32_t row = (width * std::uint32_t(bits) / 8 + 3) & ~3u;
    d.data = ramp(row * height, 5);
    return tools::encodeDds(d);
}

void ddsAndCrnSeeds() {
    // These three are kept because each serves twice, as a DDS seed and as the input of the CRN
    // encoder.
    const Bytes dxt1 = dxt("DXT1", 8, 2), dxt5 = dxt("DXT5", 16, 4), cube = dxt("DXT1", 4, 1, 6);
    write("dds", "dxt1.dds", dxt1);
    write("dds", "dxt5.dds", dxt5);
    write("dds", "cube.dds", cube);
    write("dds", "volume.dds", dxt("DXT5", 4, 2, 1, 2));
    write("dds", "bgr.dds", uncompressedDds(3, 2, 24));
    write("dds", "bgra.dds", uncompressedDds(2, 2, 32));
    write("crn", "dxt1.crn", tools::encodeCrn(dxt1));
    write("crn", "dxt5.crn", tools::encodeCrn(dxt5));
    write("crn", "cube.crn", tools::encodeCrn(cube));
}

// The zip library writes straight to disk, so this function does not go through write: it makes
// its own folder and sets failed itself.
void zipSeeds() {
    fs::create_directories(root / "zip");
    const std::string path = (root / "zip" / "package.zip").string();
    zipFile zip = zipOpen(path.c_str(), 0);
    struct Entry {
        const char* name;
        std::string bytes;
        int method;
    } entries[] = {
        {"store/textures/grass.png", std::string(300, 'g') + "grass", Z_DEFLATED},
        {"store/sounds/click.wav", "RIFF....WAVE", 0},
        {"store/scripts/", "", 0},
        {"store/ui/menu.ui", "<ui version=\"0.1\"><window name=\"menu\"/></ui>", Z_DEFLATED},
    };
    for (const Entry& e : entries) {
        // The null test comes first, so an archive that could not be opened fails here before any
        // zip call uses it.
        if (!zip ||
            zipOpenNewFileInZip(zip, e.name, nullptr, nullptr, 0, nullptr, 0, nullptr, e.method,
                                e.method ? Z_DEFAULT_COMPRESSION : 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, e.bytes.data(), unsigned(e.bytes.size())) != ZIP_OK) {
            failed = true;
            break;
        }
        zipCloseFileInZip(zip);
    }
    // zipClose writes the central directory, without which the archive cannot be read, so its
    // result counts as much as that of the entries. It also runs after a failed entry, to release
    // the archive.
    if (!zip || zipClose(zip, nullptr) != ZIP_OK)
        failed = true;
}

// Low byte first on any host: 300 becomes 2C 01 00 00. The braces build the string from four
// characters, so zero bytes are kept and the length is always 4.
std::string le32(std::uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

void soundSeeds() {
    struct Seed {
        const char* file;
        int rate;
        int channels;
        int durationMs;
    } seeds[] = {{"mono", 8000, 1, 60}, {"stereo", 22050, 2, 40}};
    // Collects the Ogg files end to end. Ogg allows such chains, and here the second link changes
    // both rate and channels, from 8000 mono to 22050 stereo. A sound that fails to encode is left
    // out of the chain.
    std::string chained;
    for (const Seed& s : seeds) {
        tools::Tone tone;
        tone.waveform = tools::Waveform::Sweep;
        tone.frequency = 300;
        tone.endFrequency = 900;
        tone.durationMs = s.durationMs;
        tone.sampleRate = s.rate;
        tone.channels = s.channels;
        const std::vector<std::int16_t> samples = tools::synthesize(tone);
        const std::string wav = tools::wavImage(samples, s.rate, s.channels);
        write("wav", std::string(s.file) + ".wav", wav);
        write("wav", std::string(s.file) + "_extensible.wav",
              tools::wavImage(samples, s.rate, s.channels, tools::WavHeader::ExtensiblePcm));
        std::string ogg, error;
        if (!tools::oggImage(samples, s.rate, s.channels, ogg, error)) {
            std::fprintf(stderr, "seed_writer: %s\n", error.c_str());
            failed = true;
            continue;
        }
        write("ogg", std::string(s.file) + ".ogg", ogg);
        chained += ogg;
    }
    write("ogg", "chained.ogg", chained);
    // Set-up headers the decoder once mishandled.
    const struct Damage {
        const char* file;
        tools::SetupDamage damage;
    } damages[] = {
        {"flat_stage_book.ogg", tools::SetupDamage::FlatStageBook},
        {"over_full_book.ogg", tools::SetupDamage::OverFullBook},
        {"under_full_book.ogg", tools::SetupDamage::UnderFullBook},
    };
    tools::Tone tone;
    tone.durationMs = 300;
    std::string ogg, error;
    if (!tools::oggImage(tools::synthesize(tone), tone.sampleRate, tone.channels, ogg, error)) {
        std::fprintf(stderr, "seed_writer: %s\n", error.c_str());
        failed = true;
        return;
    }
    for (const Damage& d : damages) {
        // Each damage starts from the same intact ogg, so the damages do not add up. An empty
        // result means failure: the reason is printed here, and write then refuses the empty bytes
        // and sets failed.
        const std::string damaged = tools::damageSetup(ogg, d.damage, 7, error);
        if (damaged.empty())
            std::fprintf(stderr, "seed_writer: %s: %s\n", d.file, error.c_str());
        write("ogg", d.file, damaged);
    }
}

// A BMP file of the kinds the window art writer does not make (palettes, run-length data, colour
// masks): the file header, a 40-byte information header, the palette (or the masks) and the
// pixel data.
std::string bitmap(int width, int height, int bits, int compression, const std::string& palette,
                   const std::string& pixels) {
    // The pixels start after the 14-byte file header, the 40-byte information header and the
    // palette: 54 + 64 = 118 for 16 colours of 4 bytes.
    const std::uint32_t offset = 54 + std::uint32_t(palette.size());
    // With compression 3 the palette argument holds the three colour masks, which are not colours,
    // so the count is 0.
    const std::uint32_t colours = compression == 3 ? 0 : std::uint32_t(palette.size() / 4);
    // The short braced string is two 16-bit fields, one plane and the bits per pixel. All else in
    // the header is 32 bits wide, apart from the "BM" mark.
    return "BM" + le32(offset + std::uint32_t(pixels.size())) + le32(0) + le32(offset) + le32(40) +
           le32(std::uint32_t(width)) + le32(std::uint32_t(height)) +
           std::string{1, 0, char(bits), 0} + le32(std::uint32_t(compression)) +
           le32(std::uint32_t(pixels.size())) + le32(2835) + le32(2835) + le32(colours) + le32(0) +
           palette + pixels;
}

void bitmapSeeds() {
    const Bytes colours = ramp(16 * 4, 23);
    const std::string palette(colours.begin(), colours.end());
    tools::Picture rgb{3, 2, {}};
    for (int i = 0; i < 3 * 2; ++i)
        rgb.pixels.push_back(std::uint32_t(i) * 0x132639u + 11);
    write("bmp", "rgb24.bmp", tools::encodeBmp(rgb));
    write("bmp", "indexed8.bmp", bitmap(4, 2, 8, 0, palette, std::string{0, 1, 2, 3, 4, 5, 6, 7}));
    // Runs, a literal run, an end of line, a delta and the end of the bitmap.
    write("bmp", "rle8.bmp",
          bitmap(6, 3, 8, 1, palette, std::string{4, 1, 2, 2, 0, 0, 0, 3, 2, 3, 4, 0,
                                                  3, 5, 0, 0, 0, 2, 1, 0, 2, 7, 0, 1}));
    // The pair 6, 0x12 is a run of six pixels alternating 1 and 2, and 0, 0 ends the row. Then 0,
    // 4 announces four literal pixels, 3, 4, 5 and 6, packed in two bytes, and 0, 1 ends the
    // bitmap with the second row two pixels short.
    write("bmp", "rle4.bmp",
          bitmap(6, 2, 4, 2, palette, std::string{6, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1}));
    const std::string masks = le32(0x00FF0000) + le32(0x0000FF00) + le32(0x000000FF);
    const Bytes argb = ramp(2 * 2 * 4, 37);
    write("bmp", "bitfields32.bmp",
          bitmap(2, 2, 32, 3, masks, std::string(argb.begin(), argb.end())));
}

void cursorSeeds() {
    for (int side : {2, 16}) {
        win::CursorImage image;
        image.width = image.height = side;
        image.hotX = side / 2;
        image.pixels.resize(std::size_t(side) * std::size_t(side));
        // Each third pixel, starting with the first, is fully transparent and the others are
        // opaque. At i = 254 the product passes 24 bits, but the extra bit falls on an alpha bit
        // that is already set.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = i % 3 ? 0xFF000000u | std::uint32_t(i * 0x010307) : 0;
        write("cursor", "arrow" + std::to_string(side) + ".cur", win::encodeCursorFile(image));
    }
}

void resourceSeeds() {
    write("resource", "layout.ui",
          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"0.1\">\n"
                      "  <window name=\"menu\" x=\"10\"><button name=\"play\" "
                      "text=\"$play &amp; more\"/></window>\n</ui>\n"));
    // Length-prefixed strings and numbers, as binary model files hold them.
    std::string binary;
    // A record is a length, the text without an ending zero, and the bits of the float 1.0. The
    // three take 12, 16 and 8 bytes; the empty name covers a length of zero.
    for (const char* name : {"root", "tag_head", ""}) {
        binary += le32(std::uint32_t(std::strlen(name))) + name;
        binary += le32(0x3F800000);
    }
    write("resource", "strings.bin", binary);
}

// Each XML target gets a document nested deeper than TinyXML's recursion survives (some 37,000
// levels): the fuzzer's inputs stay below the largest seed, so without one of this size no input
// could be deep enough to show it.
void deepXmlSeeds() {
    constexpr int kDepth = 40000;
    std::string levels;
    // No level is ever closed, here or in the documents below, so each document ends at its
    // deepest point. The levels alone are 120,000 bytes.
    for (int i = 0; i < kDepth; ++i)
        levels += "<n>";
    const struct Target {
        const char* name;
        const char* file;
        std::string root; // opened around the levels
    } targets[] = {
        {"layout", "deep.ui", "<ui version=\"0.1\"><widget class=\"RUVOWindow\" name=\"w\">"},
        {"levels_database", "deep.xml", "<levels><level lid=\"1\" name=\"a\">"},
        {"material", "deep.mom", "<material>"},
        {"model_xml", "deep.mox", "<model><meshes count=\"1\">"},
        {"animation_moxsa", "deep.moxsa", "<a><animation name=\"a\" frames=\"2\">"},
        {"animation_moxva", "deep.moxva", "<a><animation name=\"a\" frames=\"2\">"},
        {"cloud", "deep.cloud", "<cloud>"},
        {"resource", "deep.ui", "<ui version=\"0.1\">"},
        {"ptc", "deep.ptc", "<particles version=\"1\">"},
    };
    for (const Target& t : targets)
        write(t.name, t.file, "<?xml version=\"1.0\"?>\n" + t.root + levels);
}

} // namespace

// Payloads as a profile save writes them, over a per-user folder of the seed writer's own: a
// new profile, one with progress and a level list with requirements, one without levels and
// one cut inside its level list.
void profilePayloadSeeds() {
    const fs::path user = root / "profile_payload-user";
    fs::create_directories(user);
    // Must come before the manager is made, so that its profiles land in this folder. The last
    // argument replaces an APPDATA already set; for the video driver below, 0 keeps a value the
    // caller chose.
    setenv("APPDATA", user.string().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    {
        // The inner block ends the lives of the manager and the content before their folder is
        // removed.
        ruvo::ContentManager content(false);
        grv::ProfileManager manager(content);
        // Writes the manager's state at the moment of the call into a fresh buffer. The position
        // after writing is the number of bytes written, so it marks the end of the payload.
        auto payload = [&manager] {
            grv::ProfileBuffer buffer;
            manager.writePayload(buffer);
            return Bytes(buffer.getData(), buffer.getData() + buffer.getPosition());
        };
        manager.createProfile(u"Ann");
        write("profile_payload", "no_levels.bin", payload());
        // The list's scan: a length byte, the lastprofile text below the folder, the file.
        {
            std::ifstream saved(manager.getCurrentProfile()->path, std::ios::binary);
            const std::string file((std::istreambuf_iterator<char>(saved)),
                                   std::istreambuf_iterator<char>());
            // The layout has to match what the profile list target takes apart: one length byte,
            // here 11, that many characters of text, then the file.
            const std::string current = "users/0.sav";
            write("profile_list", "current.bin", char(current.size()) + current + file);
            // A string of one zero byte has to be built this way, since the literal "\0" would
            // convert to an empty string and the length byte would be lost.
            write("profile_list", "no_last.bin", std::string(1, '\0') + file);
            write("profile_list", "cut.bin", std::string(1, '\0') + file.substr(0, 40));
        }
        // The second level requires levels 1 and 9, and the list has no level 9, so one
        // requirement points at nothing.
        const std::string levels =
            "<levels><level lid=\"1\" name=\"first\" scene=\"scene_town\" time=\"2.00\"/>"
            "<level lid=\"2\" name=\"second\" localizedName=\"$second\" giver=\"chef\">"
            "<require><level lid=\"1\"/><level lid=\"9\"/></require></level></levels>";
        char* text = new char[levels.size()];
        // The copy has no ending zero; only the length passed along with it tells where the text
        // stops.
        std::memcpy(text, levels.data(), levels.size());
        ruvo::ResourceData resource("levels.xml", text, std::int32_t(levels.size()), 0);
        manager.updateData(resource);
        write("profile_payload", "new_profile.bin", payload());
        manager.setCurrentLevelByName("first");
        manager.onLevelCompleted(90000, 2);
        manager.storeCamera({1, 2, 3}, {4, 5, 6}, 0.5f, 1, 2.0f);
        manager.setChosenEffect(0, 3);
        manager.markHelpShown(41);
        manager.markMapHint(1);
        manager.getStatistics()[2] = 3600000;
        // Kept in a variable because the cut seed below is made from the very same bytes.
        const Bytes progress = payload();
        write("profile_payload", "progress.bin", progress);
        // Drops the last 120 bytes. The payload has to be at least that long, or the end would lie
        // before the beginning, and a change to what is written after or inside the level list can
        // move the cut out of it.
        write("profile_payload", "cut_in_levels.bin",
              Bytes(progress.begin(), progress.begin() + std::ptrdiff_t(progress.size() - 120)));
    }
    std::error_code error;
    // With the error argument a failed removal does not throw, and it does not count as a failed
    // seed.
    fs::remove_all(user, error);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    root = argv[1];
    pngSeeds();
    jpegSeeds();
    tgaSeeds();
    ddsAndCrnSeeds();
    zipSeeds();
    soundSeeds();
    bitmapSeeds();
    cursorSeeds();
    resourceSeeds();
    deepXmlSeeds();
    profilePayloadSeeds();
    // One failure anywhere gives 1, even when all other seeds were written; 2 is kept for a wrong
    // command line.
    return failed ? 1 : 0;
}
