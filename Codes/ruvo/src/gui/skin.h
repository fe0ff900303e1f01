// Skins: the look of every kind of control. A skin container (".moss" file, content of the
// content manager) holds skin entries by control type and name; an entry holds named elements;
// an element holds one state record per visual state (idle, hover, pressed, focused, disabled,
// checked), each naming its atlas, the nine-slice borders, the texture coordinates of the 4 x 4
// vertex grid and the text font. The atlases are packed at the end of the same file.
//
// The ".moss" format (little-endian, names are an int32 length of 0 to 64 and that many bytes):
//   "mos", version 0 and 3 (two bytes), the default font record, int32 entry count;
//   per entry: name, int32 type, int32 element count;
//     per element: name, int32 state count;
//       per state: int32 index (0..5), atlas name, uint8 has-font, [font record],
//                  16 x (float u, float v), int32 borders left, top, right, bottom;
//   int32 atlas count; per atlas: name, int32 resource type, int32 length, the image bytes.
// A font record: name (a file under "store/fonts/"), uint8 size, uint32 text colour, float
// shadow offset, uint32 shadow colour, float outline width, uint32 outline colour. Colours are
// 0xAABBGGRR (red in the low byte), as the renderer's material colour reads them.
#pragma once

#include "core/vector.h"
#include "resource/content.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ruvo {
class ResourceData;
class Texture;
} // namespace ruvo

namespace ruvo::GUI {

class Font;

constexpr std::int32_t kSkinStateCount = 6;

struct SkinState {
    bool described = false;
    std::int32_t borders[4] = {0, 0, 0, 0}; // left, top, right, bottom, in pixels
    Vector2f uv[16];                        // grid vertices, row by row from the top left
    Texture* texture = nullptr;             // the atlas; the content manager's
    Font* font = nullptr;                   // its own (ownsFont) or the skin's default font
    bool ownsFont = false;
};

class SkinElement {
public:
    SkinElement() = default;
    // A copy shares the textures and fonts of the described records and owns no font.
    SkinElement(const SkinElement& other);
    SkinElement& operator=(const SkinElement&) = delete;
    ~SkinElement();

    // Null for an index outside 0..5.
    SkinState* GetState(std::int32_t index);
    const SkinState* GetState(std::int32_t index) const;
    // Deletes the fonts the records own.
    void freeOwnedFonts();

    SkinState states[kSkinStateCount];
};

// One skin entry: the elements of a control type under a name.
class SkinControl {
public:
    SkinControl() = default;
    SkinControl(const SkinControl&) = delete;
    SkinControl& operator=(const SkinControl&) = delete;

    // Null when the entry has no element of that name.
    SkinElement* GetElement(const std::string& elementName);
    // Takes ownership; a second element of the same name is ignored (and deleted).
    void AddElement(const std::string& elementName, SkinElement* element);
    void SetName(const std::string& value) { name = value; }
    const std::string& GetName() const { return name; }
    std::int32_t GetType() const { return type; }
    void SetType(std::int32_t value) { type = value; }
    const std::map<std::string, std::unique_ptr<SkinElement>>& GetElements() const {
        return elements;
    }

private:
    std::string name;
    std::map<std::string, std::unique_ptr<SkinElement>> elements;
    std::int32_t type = 0;
};

// Longest name a skin file may hold.
constexpr std::int32_t kSkinNameLimit = 64;

class SkinContainer : public IContent {
public:
    SkinContainer();
    // The atlases stay with the content manager.
    ~SkinContainer() override;

    // Reads a skin; false (logged) for a damaged or foreign file. The entries read before a
    // failure are kept. The resource stays the caller's.
    bool LoadFromFile(ResourceData& resource);
    // One font record; null when it cannot be read. Its size is fitted to the window's aspect
    // ratio (except at 1024 x 768).
    Font* LoadFontFromResource(ResourceData& resource);
    // The first entry of that type and name; null when there is none.
    SkinControl* FindSkin(std::int32_t type, const std::string& name);
    // Takes ownership.
    void AddControl(SkinControl* entry);
    Font* GetDefaultFont() const { return defaultFont.get(); }

    bool isLoaded() const { return loaded; }
    std::uint8_t getVersionMajor() const { return versionMajor; }
    std::uint8_t getVersionMinor() const { return versionMinor; }
    const std::vector<std::unique_ptr<SkinControl>>& getControls() const { return controls; }
    const std::map<std::string, Texture*>& getAtlases() const { return atlases; }

private:
    bool readState(ResourceData& resource, SkinElement& element, const std::string& elementName);
    bool readAtlases(ResourceData& resource);
    Texture* atlasNamed(const std::string& atlasName);

    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
    bool loaded = false;
    std::int32_t controlCount = 0;
    std::vector<std::unique_ptr<SkinControl>> controls;
    std::unique_ptr<Font> defaultFont;
    std::map<std::string, Texture*> atlases; // the content manager's textures
};

// The skin's entry of that type and name; when it is missing, notFound (a format with one %s,
// the name) is logged as an error and the result is null. A null skin has no entries.
SkinControl* findSkinEntry(SkinContainer* skin, std::int32_t type, const char* skinName,
                           const char* notFound);
// The named element of that entry, found as findSkinEntry does.
SkinElement* findSkinElement(SkinContainer* skin, std::int32_t type, const char* skinName,
                             const char* elementName, const char* notFound);

// Makes the GUI the content manager's skin loader (done once by the first menu manager).
void registerSkinContent();

} // namespace ruvo::GUI
