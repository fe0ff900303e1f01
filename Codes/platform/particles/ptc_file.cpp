// Reading ".ptc" effect files (the format is described in particles.h). Strict: every element
// and attribute is known, every value in range, every count below its limit, so a damaged file
// fails whole instead of loading half an effect.
#include "particles/kit_internal.h"
#include "xml/xml_depth.h"

#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace ptc::detail {

namespace {

constexpr int kMaxFolderDepth = 16;
// Elements nest at most root, folders, emitter and layer deep; anything deeper is refused before
// TinyXML, whose parser recurses once per level.
constexpr int kMaxXmlDepth = kMaxFolderDepth + 4;
constexpr std::size_t kMaxEmitters = 1024;
// Counts the folders declared in the file; the root is not one of them, so readFolder compares
// with this plus one.
constexpr std::size_t kMaxFolders = 256;
constexpr std::size_t kMaxAtlases = 16;
constexpr std::size_t kMaxFrames = 256;
constexpr std::size_t kMaxTextures = 256;
constexpr std::size_t kMaxLayers = 8;
constexpr std::size_t kMaxKeys = 16;
constexpr std::size_t kMaxName = 128;

// The first failure of a reading; everything after it is skipped.
struct Sink {
    std::string error;
    bool failed() const { return !error.empty(); }
    void fail(const TiXmlNode* node, const std::string& text) {
        if (failed())
            return;
        std::ostringstream out;
        // A row of 0 or less means that no place in the text is known, and the message then goes
        // without one.
        if (node && node->Row() > 0)
            out << "line " << node->Row() << ": ";
        out << text;
        error = out.str();
    }
};

// Strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF). TinyXML trusts a lead
// byte's length, so a sequence cut short by the end of the file would make it read past it.
bool isUtf8(const unsigned char* text, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = text[i];
        std::size_t length = 0;
        std::uint32_t value = 0;
        if (c < 0x80) {
            ++i;
            // Lead bytes C0 and C1 could only start overlong forms of ASCII, so the two-byte range
            // begins at C2 and needs no later check of its value.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            value = c & 0x07;
        } else {
            return false;
        }
        // Must come before the continuation bytes are read, or a sequence cut off at the end would
        // be read past the buffer.
        if (size - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((text[i + k] & 0xC0) != 0x80)
                return false;
            value = value << 6 | (text[i + k] & 0x3F);
        }
        // The least value each length may carry: anything below 0x800 fits in two bytes and
        // anything below 0x10000 in three, so a longer form of it is refused.
        if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
            (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

// ---- Attribute values ---------------------------------------------------------------------

std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

// The whole word has to be used up, so "12px" fails where strtod alone would give 12. Values too
// large for a double fail through errno, and the words "inf" and "nan", which strtod accepts,
// through isfinite.
bool toNumber(const std::string& word, double& out) {
    if (word.empty())
        return false;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // fail a good number.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && errno == 0 && std::isfinite(out);
}

// Typed access to one element's attributes. The constructor refuses names outside known, and each
// getter reports a bad value to the sink and still returns something usable, so a reader can fetch
// all its attributes in a row and check the sink once afterwards. It keeps references to the sink
// and the TinyXML node, and both must outlive it.
class Element {
public:
    Element(Sink& sink, const TiXmlElement* element, std::set<std::string> known)
        : sink(sink), element(element) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            if (!known.count(a->Name()))
                sink.fail(element, std::string("unknown attribute '") + a->Name() + "' of <" +
                                       element->Value() + ">");
    }

    // Null when the attribute is absent, which the getters treat differently from an empty value:
    // absent takes the fallback, empty is an error.
    const char* raw(const char* name) const { return element->Attribute(name); }

    void bad(const char* name, const std::string& why) const {
        sink.fail(element, std::string("<") + element->Value() + "> " + name + ": " + why);
    }

    // The limit is in bytes, so a name in a script of multi-byte characters reaches it sooner. A
    // text that is too long is reported but still returned.
    std::string name(const char* attribute, bool required = true) const {
        const char* value = raw(attribute);
        if (!value) {
            if (required)
                bad(attribute, "missing");
            return {};
        }
        std::string text(value);
        if (text.empty() || text.size() > kMaxName)
            bad(attribute, "must have 1 to " + std::to_string(kMaxName) + " characters");
        return text;
    }

    // Both bounds are allowed values. The fallback is returned without a check, so a caller's
    // default has to be valid by itself.
    double number(const char* attribute, double low, double high, double fallback) const {
        const char* value = raw(attribute);
        if (!value)
            return fallback;
        std::vector<std::string> w = words(value);
        double v = 0.0;
        if (w.size() != 1 || !toNumber(w[0], v)) {
            bad(attribute, std::string("'") + value + "' is not a number");
            return fallback;
        }
        if (v < low || v > high) {
            bad(attribute, std::string("'") + value + "' is out of range");
            return fallback;
        }
        return v;
    }

    // Works in double so that it can carry the seed's full range up to 4294967295, which an int32
    // cannot hold. The test is on the value and not the spelling: "1e3" passes as 1000, "2.5"
    // fails.
    double whole(const char* attribute, double low, double high, double fallback,
                 bool required = false) const {
        if (required && !raw(attribute))
            bad(attribute, "missing");
        const double v = number(attribute, low, high, fallback);
        if (v != std::floor(v)) {
            bad(attribute, "must be a whole number");
            return fallback;
        }
        return v;
    }

    std::int32_t integer(const char* attribute, std::int32_t low, std::int32_t high,
                         std::int32_t fallback, bool required = false) const {
        // The cast loses nothing: whole() gives back either a whole number between two int32
        // bounds or the int32 fallback.
        return std::int32_t(whole(attribute, low, high, fallback, required));
    }

    bool flag(const char* attribute, bool fallback) const {
        const char* value = raw(attribute);
        if (!value)
            return fallback;
        // Compares the exact text, so "1.0", "true" or a blank before the digit is refused.
        if (std::strcmp(value, "0") == 0)
            return false;
        if (std::strcmp(value, "1") == 0)
            return true;
        bad(attribute, "must be 0 or 1");
        return fallback;
    }

    // One number stands for both ends: "500" gives 500 to 500, "400 700" gives 400 to 700. Equal
    // ends are allowed here; readEmitter refuses them for the interval by a test of its own.
    Range range(const char* attribute, double low, double high, Range fallback) const {
        const char* value = raw(attribute);
        if (!value)
            return fallback;
        std::vector<std::string> w = words(value);
        double a = 0.0;
        double b = 0.0;
        if (w.empty() || w.size() > 2 || !toNumber(w[0], a) ||
            (w.size() == 2 && !toNumber(w[1], b))) {
            bad(attribute, std::string("'") + value + "' is not one or two numbers");
            return fallback;
        }
        if (w.size() == 1)
            b = a;
        if (a < low || a > high || b < low || b > high) {
            bad(attribute, std::string("'") + value + "' is out of range");
            return fallback;
        }
        // The order is tested in double, before narrowing to float, where two close values can
        // become equal.
        if (a > b) {
            bad(attribute, "the first number is above the second");
            return fallback;
        }
        return {float(a), float(b)};
    }

    Vec3 vector(const char* attribute, double low, double high) const {
        const char* value = raw(attribute);
        if (!value)
            return {};
        std::vector<std::string> w = words(value);
        double v[3] = {};
        if (w.size() != 3 || !toNumber(w[0], v[0]) || !toNumber(w[1], v[1]) ||
            !toNumber(w[2], v[2])) {
            bad(attribute, std::string("'") + value + "' is not three numbers");
            return {};
        }
        // The same bounds apply to each of the three components.
        for (double c : v)
            if (c < low || c > high) {
                bad(attribute, std::string("'") + value + "' is out of range");
                return {};
            }
        return {float(v[0]), float(v[1]), float(v[2])};
    }

    // "t:value ..." with ascending t in 0..1; colours as RRGGBB or RRGGBBAA.
    Curve curve(const char* attribute, bool colour, const char* fallback) const {
        const char* value = raw(attribute);
        // The default text goes through the same parsing as a value from the file, so it has to be
        // a valid curve too.
        if (!value)
            value = fallback;
        std::vector<std::string> w = words(value);
        Curve curve;
        if (w.empty() || w.size() > kMaxKeys) {
            bad(attribute, "must have 1 to " + std::to_string(kMaxKeys) + " keys");
            // Empties the list so the loop below is skipped; the failure is already in the sink.
            w.clear();
        }
        for (const std::string& key : w) {
            // Splits at the first colon only; in a size key such as "0:6:2" the rest, "6:2", then
            // fails as a number.
            const std::size_t colon = key.find(':');
            double t = 0.0;
            if (colon == std::string::npos || !toNumber(key.substr(0, colon), t) || t < 0.0 ||
                t > 1.0) {
                bad(attribute, "'" + key + "' is not t:value with t from 0 to 1");
                break;
            }
            if (!curve.keys.empty() && t < curve.keys.back().t) {
                bad(attribute, "keys must ascend");
                break;
            }
            CurveKey k;
            k.t = float(t);
            const std::string v = key.substr(colon + 1);
            if (colour) {
                // The characters are checked first because strtoul would also take a sign, blanks
                // or a 0x prefix. At most eight digits remain, which fit in 32 bits.
                if ((v.size() != 6 && v.size() != 8) ||
                    v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                    bad(attribute, "'" + v + "' is not RRGGBB or RRGGBBAA");
                    break;
                }
                const unsigned long packed = std::strtoul(v.c_str(), nullptr, 16);
                // Six digits get an opaque alpha: FFF0A0 becomes FFF0A0FF. The loop then takes the
                // bytes from the top, giving red 1.0, green 240/255, blue 160/255 and alpha 1.0.
                const unsigned long rgba = v.size() == 6 ? (packed << 8) | 0xFF : packed;
                for (int c = 0; c < 4; ++c)
                    k.value[c] = float((rgba >> (24 - 8 * c)) & 0xFF) / 255.0f;
            } else {
                double size = 0.0;
                if (!toNumber(v, size) || size < 0.0 || size > 100000.0) {
                    bad(attribute, "'" + v + "' is not a size from 0 to 100000");
                    break;
                }
                // A size uses only the first of the key's four values.
                k.value[0] = float(size);
            }
            curve.keys.push_back(k);
        }
        // Holds even after a failure: a curve leaves here with at least one key, so code that uses
        // it need not handle an empty one.
        if (curve.keys.empty())
            curve.keys.push_back(CurveKey{});
        return curve;
    }

private:
    Sink& sink;
    const TiXmlElement* element;
};

// ---- Reading the tree ---------------------------------------------------------------------

struct FrameInfo {
    std::int32_t atlas = -1; // -1: a run-time texture
    PixelRect rect;
    std::string image;
};

// Walks the tree in two passes over the root's children: first the pictures, into tables of its
// own, then folders and emitters, into out. Emitters copy what they need from the tables, so
// nothing in out points back into the reader or the XML document. After a failure out may be half
// filled, and parseEffectFile clears it.
class Reader {
public:
    explicit Reader(EffectFile& out) : out(out) {}

    // False with the reason in error().
    bool readRoot(const TiXmlElement* root) {
        if (std::strcmp(root->Value(), "particles") != 0) {
            sink.fail(root,
                      std::string("the root element is <") + root->Value() + ">, not <particles>");
            return false;
        }
        Element e(sink, root, {"version"});
        // Compared as text, so "1.0" or "01" is refused as well.
        if (!e.raw("version") || std::strcmp(e.raw("version"), "1") != 0)
            e.bad("version", "must be 1");

        // Pictures first, wherever they stand, so emitters may come before them.
        forEachChild(root, [&](const TiXmlElement* child) {
            if (std::strcmp(child->Value(), "atlas") == 0)
                readAtlas(child);
            else if (std::strcmp(child->Value(), "texture") == 0)
                readTexture(child);
        });
        if (!atlases.empty() && textureCount > 0)
            sink.fail(root, "a file declares atlases or run-time textures, not both");
        out.ownAtlases = !atlases.empty();
        out.runtimeTextures = textureCount > 0;

        // The root folder takes index 0, which is why out.folders must be empty when the reading
        // starts. It has no name and counts towards neither the folder limit nor the depth.
        out.folders.push_back(Folder{});
        readFolderItems(root, 0, 0, true);
        return !sink.failed();
    }

    const std::string& error() const { return sink.error; }

private:
    // Visits the element children until a failure; comments are passed over, anything else
    // (text among them) fails.
    template <typename F> void forEachChild(const TiXmlElement* parent, F visit) {
        // The sink is tested before each node, so one failure deep in the tree ends every
        // enclosing loop as the recursion returns.
        for (const TiXmlNode* node = parent->FirstChild(); node && !sink.failed();
             node = node->NextSibling()) {
            if (node->Type() == TiXmlNode::TINYXML_ELEMENT)
                visit(node->ToElement());
            else if (node->Type() != TiXmlNode::TINYXML_COMMENT)
                sink.fail(node, std::string("unexpected content in <") + parent->Value() + ">");
        }
    }

    void unknownElement(const TiXmlElement* child, const TiXmlElement* parent) {
        sink.fail(child, std::string("unknown element <") + child->Value() + "> in <" +
                             parent->Value() + ">");
    }

    // For elements that must be leaves: a child element fails as unknown and text as unexpected
    // content, while comments pass.
    void noChildren(const TiXmlElement* element) {
        forEachChild(element, [&](const TiXmlElement* child) { unknownElement(child, element); });
    }

    void readAtlas(const TiXmlElement* element) {
        if (atlases.size() == kMaxAtlases) {
            sink.fail(element, "more than " + std::to_string(kMaxAtlases) + " atlases");
            return;
        }
        Element e(sink, element, {"image", "width", "height"});
        AtlasDeclaration atlas;
        atlas.image = e.name("image");
        atlas.width = e.integer("width", 1, 4096, 1, true);
        atlas.height = e.integer("height", 1, 4096, 1, true);
        // After a failed width or height the fallback of 1 is itself a power of two, so this adds
        // no second complaint.
        if (!isPowerOfTwo(atlas.width) || !isPowerOfTwo(atlas.height))
            sink.fail(element, "atlas sizes must be powers of two");
        if (sink.failed())
            return;
        // The atlas is stored before its frames are read, so the index they carry is already
        // valid. It is also the value readEmitter later uses to fetch the declaration.
        const std::int32_t index = std::int32_t(atlases.size());
        atlases.push_back(atlas);
        std::size_t count = 0;
        forEachChild(element, [&](const TiXmlElement* child) {
            if (std::strcmp(child->Value(), "frame") != 0) {
                unknownElement(child, element);
                return;
            }
            if (++count > kMaxFrames) {
                sink.fail(child, "more than " + std::to_string(kMaxFrames) + " frames in an atlas");
                return;
            }
            Element f(sink, child, {"name", "x", "y", "width", "height"});
            FrameInfo frame;
            frame.atlas = index;
            frame.image = atlas.image;
            frame.rect.x = f.integer("x", 0, atlas.width - 1, 0, true);
            frame.rect.y = f.integer("y", 0, atlas.height - 1, 0, true);
            // The limit is what remains to the right of x: in an atlas 128 wide, a frame at x 96
            // may be at most 32 wide. Since x is at most the width less one, the upper bound stays
            // at 1 or more, also when x fell back to 0.
            frame.rect.width = f.integer("width", 1, atlas.width - frame.rect.x, 1, true);
            frame.rect.height = f.integer("height", 1, atlas.height - frame.rect.y, 1, true);
            addPicture(child, f.name("name"), frame);
            noChildren(child);
        });
        if (count == 0)
            sink.fail(element, "an atlas without frames");
    }

    void readTexture(const TiXmlElement* element) {
        // Counted before the test, so texture 256 passes and 257 fails. readRoot also uses the
        // count to see whether the file lists run-time textures.
        if (++textureCount > kMaxTextures) {
            sink.fail(element, "more than " + std::to_string(kMaxTextures) + " textures");
            return;
        }
        Element e(sink, element, {"name", "image", "width", "height"});
        FrameInfo frame;
        frame.image = e.name("image");
        frame.rect.width = e.integer("width", 1, 4096, 1, true);
        frame.rect.height = e.integer("height", 1, 4096, 1, true);
        addPicture(element, e.name("name"), frame);
        noChildren(element);
    }

    void addPicture(const TiXmlElement* element, const std::string& name, const FrameInfo& frame) {
        // Frames of all atlases and loose textures share one set of names, because a layer names
        // its picture without naming an atlas.
        if (findPicture(name))
            sink.fail(element, "a second frame or texture named '" + name + "'");
        else
            pictures.emplace_back(name, frame);
    }

    // The pointer leads into the vector and lasts until the next addPicture. Layers look names up
    // only in the second pass, when no more pictures are added.
    const FrameInfo* findPicture(const std::string& name) const {
        for (const auto& [known, info] : pictures)
            if (known == name)
                return &info;
        return nullptr;
    }

    void readFolderItems(const TiXmlElement* element, std::int32_t folder, int depth, bool root) {
        // Separate sets, made anew for each folder: a folder and an emitter may share a name, and
        // the same name may come again in another folder.
        std::set<std::string> folderNames;
        std::set<std::string> emitterNames;
        forEachChild(element, [&](const TiXmlElement* child) {
            const std::string kind = child->Value();
            // The first pass has dealt with these. Below the root they are not passed over and end
            // as unknown elements.
            if (root && (kind == "atlas" || kind == "texture"))
                return;
            if (kind == "folder") {
                readFolder(child, folder, depth, folderNames);
            } else if (kind == "emitter") {
                if (out.emitters.size() == kMaxEmitters) {
                    sink.fail(child, "more than " + std::to_string(kMaxEmitters) + " emitters");
                    return;
                }
                auto definition = readEmitter(child);
                // A null definition means the sink already holds the reason, and the loop stops by
                // itself.
                if (!definition)
                    return;
                if (!emitterNames.insert(definition->name).second) {
                    sink.fail(child, "a second emitter named '" + definition->name + "'");
                    return;
                }
                // The folder is looked up by index each time and not held by reference, because
                // reading a nested folder appends to out.folders and may move its elements. The
                // item's number is the index the emitter gets on the next line, so the two must
                // stay in this order.
                out.folders[std::size_t(folder)].items.push_back(
                    {true, std::int32_t(out.emitters.size())});
                out.emitters.push_back(std::move(definition));
            } else {
                unknownElement(child, element);
            }
        });
    }

    void readFolder(const TiXmlElement* element, std::int32_t parent, int depth,
                    std::set<std::string>& siblings) {
        // Folders directly under the root are read at depth 0, so the sixteenth level has depth 15
        // and a seventeenth is refused.
        if (depth == kMaxFolderDepth) {
            sink.fail(element,
                      "folders nest more than " + std::to_string(kMaxFolderDepth) + " deep");
            return;
        }
        if (out.folders.size() == kMaxFolders + 1) {
            sink.fail(element, "more than " + std::to_string(kMaxFolders) + " folders");
            return;
        }
        Element e(sink, element, {"name"});
        const std::string name = e.name("name");
        // "..", and any name with a slash, would clash with the path syntax of setCurrentFolder.
        // An acceptable name is entered in siblings in the same step that looks for a duplicate.
        if (name == ".." || name.find('/') != std::string::npos)
            e.bad("name", "'" + name + "' is not a folder name");
        else if (!siblings.insert(name).second)
            sink.fail(element, "a second folder named '" + name + "'");
        if (sink.failed())
            return;
        // The folder is added, and listed in its parent, before its children are read: they need
        // its index, and the parent's items stay in file order.
        const std::int32_t index = std::int32_t(out.folders.size());
        Folder f;
        f.name = name;
        f.parent = parent;
        out.folders.push_back(f);
        out.folders[std::size_t(parent)].items.push_back({false, index});
        readFolderItems(element, index, depth + 1, false);
    }

    // Reads the emitter's own attributes first, since the layers' limits depend on the duration,
    // and returns null on any failure. The result is shared and constant, so nothing should change
    // it once the hash has been taken.
    std::shared_ptr<const EmitterDefinition> readEmitter(const TiXmlElement* element) {
        Element e(sink, element,
                  {"name", "duration", "fps", "interval", "loop", "moving-position",
                   "moving-direction", "interpolation", "seed"});
        auto d = std::make_shared<EmitterDefinition>();
        d->name = e.name("name");
        if (d->name.find('/') != std::string::npos)
            e.bad("name", "'" + d->name + "' holds a '/'");
        d->duration = e.number("duration", 1.0, 600000.0, 1000.0);
        d->fps = e.integer("fps", 1, 240, 30);
        const Range interval = e.range("interval", 0.0, 100.0, {0.0f, 100.0f});
        d->intervalStart = interval.low;
        d->intervalEnd = interval.high;
        // Tested again after range(), which lets equal ends pass and compares them before the
        // narrowing to float; "50 50" is refused here.
        if (!(d->intervalStart < d->intervalEnd))
            e.bad("interval", "the start must lie before the end");
        else if (d->duration - d->startPosition() < 1.0)
            e.bad("interval", "less than 1 ms lies between the start and the duration");
        d->loop = e.flag("loop", false);
        d->movingPosition = e.flag("moving-position", true);
        d->movingDirection = e.flag("moving-direction", true);
        d->interpolation = e.flag("interpolation", true);
        Hasher nameHash;
        nameHash.text(d->name);
        // Folds the upper half of the 64-bit hash into the lower one, so both have a part in the
        // 32-bit seed.
        const auto nameSeed = std::uint32_t(nameHash.value ^ (nameHash.value >> 32));
        d->seed = std::uint32_t(e.whole("seed", 0.0, 4294967295.0, double(nameSeed)));
        d->runtimeTextures = out.runtimeTextures;
        // Leaves before the layers are read, so their limits are not worked out from fallback
        // values.
        if (sink.failed())
            return nullptr;

        // Stays -1 until a layer uses a frame of a declared atlas. readLayer sets it and compares
        // later layers with it, which is how all layers come to share one atlas.
        std::int32_t atlas = -1;
        forEachChild(element, [&](const TiXmlElement* child) {
            if (std::strcmp(child->Value(), "layer") != 0) {
                unknownElement(child, element);
                return;
            }
            if (d->layers.size() == kMaxLayers) {
                sink.fail(child, "more than " + std::to_string(kMaxLayers) + " layers");
                return;
            }
            d->layers.push_back(readLayer(child, *d, atlas));
        });
        if (d->layers.empty())
            sink.fail(element, "an emitter without layers");
        if (sink.failed())
            return nullptr;
        // An emitter on run-time textures keeps the default atlas declaration.
        if (atlas >= 0)
            d->atlas = atlases[std::size_t(atlas)];
        // Has to come last, because the hash covers the layers as well as the settings above.
        d->hash = hashDefinition(*d);
        return d;
    }

    LayerDefinition readLayer(const TiXmlElement* element, const EmitterDefinition& emitter,
                              std::int32_t& atlas) {
        Element e(sink, element,
                  {"texture", "additive", "rate", "delay", "emit", "max", "life", "area", "speed",
                   "spread", "accel", "spin", "angle", "size", "colour"});
        LayerDefinition l;
        const std::string texture = e.name("texture");
        if (const FrameInfo* picture = findPicture(texture)) {
            if (picture->atlas >= 0) {
                // A run-time texture has atlas -1 and skips this test; buildAtlases decides where
                // it goes.
                if (atlas >= 0 && atlas != picture->atlas)
                    e.bad("texture", "the layers of an emitter must share one atlas");
                atlas = picture->atlas;
            }
            // Copied out of the reader's table, which goes away with the reader while the
            // definition lives on.
            l.image = picture->image;
            l.frame = picture->rect;
        } else if (!texture.empty()) {
            e.bad("texture", "no frame or texture named '" + texture + "'");
        }
        l.additive = e.flag("additive", false);
        l.rate = e.number("rate", 0.0, 10000.0, 10.0);
        l.delay = e.number("delay", 0.0, emitter.duration, 0.0);
        // May run past the duration when added to the delay; it is stored as given and not cut
        // here.
        l.emit = e.number("emit", 0.0, 600000.0, emitter.duration);
        // number() accepts its lower bound, so an exact 0 has to be refused separately.
        if (!(l.emit > 0.0))
            e.bad("emit", "must be above 0");
        l.max = e.integer("max", 1, 4096, 256);
        l.life = e.range("life", 1.0, 60000.0, {1000.0f, 1000.0f});
        l.area = e.vector("area", 0.0, 100000.0);
        l.speed = e.range("speed", 0.0, 100000.0, {});
        l.spread = float(e.number("spread", 0.0, 180.0, 0.0));
        l.accel = e.vector("accel", -100000.0, 100000.0);
        l.spin = e.range("spin", -36000.0, 36000.0, {});
        l.angle = e.range("angle", -36000.0, 36000.0, {});
        l.size = e.curve("size", false, "0:1");
        l.colour = e.curve("colour", true, "0:FFFFFFFF");
        noChildren(element);
        return l;
    }

    // The identity of a definition, which the lead-in cache stores and compares. Any change to the
    // fields or their order gives new values, and existing cache files are then refused as the
    // state of another emitter. Names, pictures, blending, the moving and interpolation flags and
    // the layer delays are not mixed in, so definitions that differ only there hash alike.
    static std::uint64_t hashDefinition(const EmitterDefinition& d) {
        Hasher h;
        h.add(d.duration);
        h.add(d.fps);
        h.add(d.intervalStart);
        h.add(d.intervalEnd);
        h.add(d.loop);
        h.add(d.seed);
        h.add(std::uint64_t(d.layers.size()));
        auto curve = [&](const Curve& c) {
            // The count goes in before the keys, so a key that moves from the end of one curve to
            // the start of the next changes the hash.
            h.add(std::uint64_t(c.keys.size()));
            for (const CurveKey& k : c.keys) {
                h.add(k.t);
                h.bytes(k.value, sizeof k.value);
            }
        };
        for (const LayerDefinition& l : d.layers) {
            // Only the frame's size is mixed in, so moving a picture within its atlas leaves the
            // hash as it was.
            h.add(l.frame.width);
            h.add(l.frame.height);
            h.add(l.rate);
            h.add(l.emit);
            h.add(l.max);
            h.add(l.life.low);
            h.add(l.life.high);
            h.add(l.area);
            h.add(l.speed.low);
            h.add(l.speed.high);
            h.add(l.spread);
            h.add(l.accel);
            h.add(l.spin.low);
            h.add(l.spin.high);
            h.add(l.angle.low);
            h.add(l.angle.high);
            curve(l.size);
            curve(l.colour);
        }
        return h.value;
    }

    Sink sink;
    EffectFile& out;
    std::vector<AtlasDeclaration> atlases;
    std::vector<std::pair<std::string, FrameInfo>> pictures;
    std::size_t textureCount = 0;
};

} // namespace

// FNV-1a: each byte is mixed in before the multiplication, which wraps modulo 2^64 by design. It
// goes on from the current value, so hashing "ab" in one call or "a" and then "b" gives the same
// result, and a size of 0 changes nothing. Cache check sums rest on it too, so changing it makes
// existing cache files unreadable.
void Hasher::bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        value ^= p[i];
        value *= 0x100000001b3ull;
    }
}

// Checks the raw bytes first, then the XML, then the meaning. On failure error holds the reason
// and out is an empty file, whatever it held before.
bool parseEffectFile(const char* bytes, std::size_t size, EffectFile& out, std::string& error) {
    out = EffectFile{};
    if (!bytes || size == 0) {
        error = "the file is empty";
        return false;
    }
    if (size > kMaxFileBytes) {
        error = "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    // The parser gets a C string and would stop at the first NUL, leaving the rest of the file
    // silently unread.
    if (std::memchr(bytes, '\0', size)) {
        error = "the file holds a NUL byte";
        return false;
    }
    if (!isUtf8(reinterpret_cast<const unsigned char*>(bytes), size)) {
        error = "the file is not UTF-8";
        return false;
    }
    // Measured on the raw text, since a check on the finished tree would come after the parser's
    // recursion.
    if (xml::nestingDepth(bytes, size) > kMaxXmlDepth) {
        error = "elements nest more than " + std::to_string(kMaxXmlDepth) + " deep";
        return false;
    }
    // Spare terminators, so a parser that looks a little ahead of the text stays in the buffer.
    std::string text(bytes, size);
    text.append(8, '\0');
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        error = "line " + std::to_string(document.ErrorRow()) + ": " + document.ErrorDesc();
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        error = "no root element";
        return false;
    }
    // readRoot sees only the first element, so anything beside it has to be caught here; comments
    // and the XML declaration are let through.
    for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling())
        if (node->Type() == TiXmlNode::TINYXML_ELEMENT && node != root) {
            error = "line " + std::to_string(node->Row()) + ": a second root element";
            return false;
        } else if (node->Type() == TiXmlNode::TINYXML_TEXT) {
            error = "line " + std::to_string(node->Row()) + ": text outside the root element";
            return false;
        }
    // The reader works on nodes that the document owns, so both stay in this scope; what it puts
    // in out are copies.
    Reader reader(out);
    if (!reader.readRoot(root)) {
        error = reader.error();
        // Drops the folders and emitters read before the failure, so a caller cannot pick up part
        // of a file.
        out = EffectFile{};
        return false;
    }
    return true;
}

} // namespace ptc::detail
