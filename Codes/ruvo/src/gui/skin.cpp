// Skins: elements, entries, the skin container with its ".moss" reader, and the content
// manager's skin loader.
#include "gui/skin.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "graphics/texture.h"
#include "gui/font.h"
#include "resource/content_loaders.h"
#include "resource/data.h"
#include "resource/resource_manager.h"

#include <cstring>

namespace ruvo::GUI {

namespace {

// Reads a packed skin into a container of entries, each holding named elements with a record per
// state, and answers lookups by control type and name. LoadFromFile reads the default font first,
// then the controls, then the atlas images. While states are read, atlasNamed obtains a texture
// for each atlas name; readAtlases later fills those textures with the images at the end of the
// file. States either own their font or borrow the container's default one, and ownsFont decides
// which of them are deleted.
Logger& logger() {
    return Logger::getInstance();
}

// Frees the resource on every way out of a scope, including an early return or a continue.
struct ResourceHolder {
    ResourceData* resource;
    ~ResourceHolder() { deleteResourceData(resource); }
};

// An int32 length within 0..64 and that many bytes. A length outside that range logs tooLong;
// a short read fails quietly.
bool readLimitedName(ResourceData& resource, std::string& out, const char* tooLong) {
    std::int32_t length = 0;
    if (!resource.Read(length))
        return false;
    if (length < 0 || length > kSkinNameLimit) {
        logger().error("%s", tooLong);
        return false;
    }
    char bytes[kSkinNameLimit];
    // A zero length skips the read and gives an empty name.
    if (length > 0 && !resource.ReadBytes(bytes, length))
        return false;
    // The bytes carry no terminator and may fill the whole buffer, so the length must be passed.
    out.assign(bytes, static_cast<std::size_t>(length));
    return true;
}

} // namespace

// Copies share the fonts of the source instead of duplicating them. Clearing ownsFont prevents a
// second delete, but the owner of a font must outlive any copy that uses it. States that were not
// described keep their defaults.
SkinElement::SkinElement(const SkinElement& other) {
    for (std::int32_t i = 0; i < kSkinStateCount; ++i) {
        const SkinState& from = other.states[i];
        if (!from.described)
            continue;
        SkinState& to = states[i];
        to = from;
        to.ownsFont = false;
    }
}

SkinElement::~SkinElement() {
    freeOwnedFonts();
}

// An index out of range gives null, so callers can probe for a state without checking first.
SkinState* SkinElement::GetState(std::int32_t index) {
    return index >= 0 && index < kSkinStateCount ? &states[index] : nullptr;
}

const SkinState* SkinElement::GetState(std::int32_t index) const {
    return index >= 0 && index < kSkinStateCount ? &states[index] : nullptr;
}

// Borrowed fonts are left alone. Pointer and flag are cleared together, so a second call finds
// nothing to delete.
void SkinElement::freeOwnedFonts() {
    for (SkinState& record : states) {
        if (!record.ownsFont)
            continue;
        delete record.font;
        record.font = nullptr;
        record.ownsFont = false;
    }
}

// ---- SkinControl ----------------------------------------------------------------------------

SkinElement* SkinControl::GetElement(const std::string& elementName) {
    auto found = elements.find(elementName);
    return found != elements.end() ? found->second.get() : nullptr;
}

void SkinControl::AddElement(const std::string& elementName, SkinElement* element) {
    // Ownership is taken at once, so an element refused for its duplicate name is deleted here.
    // The first element of a name wins, unlike states, where the last one read does.
    std::unique_ptr<SkinElement> owned(element);
    if (!owned || elements.count(elementName))
        return;
    elements.emplace(elementName, std::move(owned));
}

// ---- SkinContainer --------------------------------------------------------------------------

SkinContainer::SkinContainer() = default;

// Clearing the atlas table forgets the textures without deleting them. The default font may go
// before the controls because the states that borrow it do not touch it when they are destroyed.
SkinContainer::~SkinContainer() {
    atlases.clear();
    defaultFont.reset();
    controls.clear();
}

// Type and name must both match, so different control types may share a skin name. Among equal
// entries the one added first is found.
SkinControl* SkinContainer::FindSkin(std::int32_t type, const std::string& skinName) {
    for (const auto& entry : controls)
        if (entry->GetType() == type && entry->GetName() == skinName)
            return entry.get();
    return nullptr;
}

void SkinContainer::AddControl(SkinControl* entry) {
    if (entry)
        controls.emplace_back(entry);
}

// The field order is the file's: name, size, text colour, shadow offset and colour, outline width
// and colour. All of them are read before any glyphs are loaded, so a truncated record returns
// null with nothing to free. The caller owns the font.
Font* SkinContainer::LoadFontFromResource(ResourceData& resource) {
    std::string fontName;
    if (!readLimitedName(resource, fontName,
                         "SkinContainer::LoadFontFromResource() Font name contain more then 64 "
                         "characters.\n"))
        return nullptr;
    std::uint8_t size = 0;
    std::uint32_t textColour = 0;
    float shadowOffset = 0.0f;
    std::uint32_t shadowColour = 0;
    float outlineWidth = 0.0f;
    std::uint32_t outlineColour = 0;
    if (!resource.Read(size) || !resource.Read(textColour) || !resource.Read(shadowOffset) ||
        !resource.Read(shadowColour) || !resource.Read(outlineWidth) ||
        !resource.Read(outlineColour))
        return nullptr;

    Glyphs* glyphs = loadFontGlyphs("store/fonts/" + fontName, size);
    auto* font = new Font(glyphs, fontName.c_str());
    font->colour = textColour;
    std::int32_t displaySize = size;
    const DeviceManager& device = DeviceManager::getInstance();
    // At 1024 x 768 the size is used as stored. Elsewhere it is scaled by the aspect ratio
    // relative to 1.77 and cut to a whole number: with a ratio of 1.25, size 20 becomes 14 (14.1
    // before the cut). The glyphs were loaded above with the stored size.
    if (!(device.getWidth() == 1024 && device.getHeight() == 768))
        displaySize = static_cast<std::int32_t>(device.getAspectRatio() / 1.77f *
                                                static_cast<float>(displaySize));
    font->SetSize(displaySize);
    font->shadowOffset = shadowOffset;
    font->shadowColour = shadowColour;
    font->outlineWidth = outlineWidth;
    font->outlineColour = outlineColour;
    return font;
}

// One lookup per name: states that name the same atlas share one texture.
Texture* SkinContainer::atlasNamed(const std::string& atlasName) {
    auto found = atlases.find(atlasName);
    if (found != atlases.end())
        return found->second;
    ContentManager& content = ContentManager::getInstance();
    auto* texture = static_cast<Texture*>(content.CreateTexture(atlasName, 1));
    // The settings are applied to a newly created texture; one fetched from the content manager
    // instead keeps its own.
    if (texture) {
        texture->mipmaps = false;
        texture->address = static_cast<std::int32_t>(TextureAddress::Clamp);
    } else {
        texture = static_cast<Texture*>(content.getObject(CONTENT_TEXTURE_2D, atlasName));
    }
    // A null result is stored as well, so a name that failed is not asked for again, and
    // readAtlases has to check for it.
    atlases[atlasName] = texture;
    return texture;
}

// Reads the index, atlas name, font flag, optional font, texture coordinates and borders, in that
// order. The record is filled in place, so a failure leaves it half written; LoadFromFile then
// abandons the file and discards the element.
bool SkinContainer::readState(ResourceData& resource, SkinElement& element,
                              const std::string& elementName) {
    std::int32_t index = 0;
    if (!resource.Read(index))
        return false;
    if (index < 0 || index >= kSkinStateCount) {
        logger().error("SkinContainer::LoadFromFile() State index %d out of range for element "
                       "'%s'\n",
                       index, elementName.c_str());
        return false;
    }
    SkinState& record = element.states[index];
    // A state written twice replaces the first: its own font goes.
    if (record.ownsFont) {
        delete record.font;
        record.font = nullptr;
        record.ownsFont = false;
    }
    record.described = true;
    std::string atlasName;
    if (!readLimitedName(
            resource, atlasName,
            "SkinContainer::LoadFromFile() State atlas name too big. Maximum 64 chars.\n"))
        return false;
    std::uint8_t hasFont = 0;
    if (!resource.Read(hasFont))
        return false;
    if (hasFont) {
        // The flag is set from the result, so a failed load does not leave the record claiming a
        // font it lacks.
        record.font = LoadFontFromResource(resource);
        record.ownsFont = record.font != nullptr;
        if (!record.font)
            return false;
    } else {
        // Borrowed from the container, and null if the default font could not be loaded.
        record.font = defaultFont.get();
        record.ownsFont = false;
    }
    if (!resource.ReadBytes(record.uv, sizeof record.uv) ||
        !resource.ReadBytes(record.borders, sizeof record.borders))
        return false;
    // At this point the texture may still be without an image; readAtlases supplies it.
    record.texture = atlasNamed(atlasName);
    return true;
}

// Runs after the controls, because only atlases already named by a state have a texture to fill.
bool SkinContainer::readAtlases(ResourceData& resource) {
    std::int32_t atlasCount = 0;
    if (!resource.Read(atlasCount))
        return false;
    for (std::int32_t i = 0; i < atlasCount; ++i) {
        std::string atlasName;
        if (!readLimitedName(
                resource, atlasName,
                "SkinContainer::LoadFromFile() Atlas name size is too big. 64 characters "
                "max\n"))
            return false;
        std::int32_t resourceType = 0;
        std::int32_t length = 0;
        if (!resource.Read(resourceType) || !resource.Read(length))
            return false;
        // The image must lie inside the file.
        ResourceHolder image{resource.subResource(resource.Tell(), length, resourceType)};
        if (length < 0 || !image.resource->isValid()) {
            logger().error("SkinContainer::LoadFromFile() Atlas '%s' of %d bytes lies outside "
                           "the file\n",
                           atlasName.c_str(), length);
            return false;
        }
        // The image is read through its own view of the file, so the main position must be moved
        // past it. This comes before the continue statements below, or the next record would be
        // read from inside the image.
        resource.Seek(length, 1);
        auto found = atlases.find(atlasName);
        if (found == atlases.end()) {
            logger().warning("SkinContainer::LoadFromFile() Atlas '%s' packed but not used by "
                             "elements\n",
                             atlasName.c_str());
            continue;
        }
        Texture* texture = found->second;
        if (!texture)
            continue;
        // A texture with its kind already set is left untouched, so an image that is already there
        // is not loaded over.
        if (texture->kind != 0) {
            logger().warning("SkinContainer::LoadFromFile() Skin texture '%s' already exist\n",
                             atlasName.c_str());
            continue;
        }
        texture->mipmaps = false;
        // A failed image is logged and the remaining atlases are still read; the skin as a whole
        // counts as loaded.
        if (!texture->LoadTexture2D(*image.resource))
            logger().error("SkinContainer::LoadFromFile() GUI Skin texture loading failed\n");
    }
    return true;
}

// The sections have no index and must be read in sequence. On failure the controls added so far
// stay in the container and loaded is not set.
bool SkinContainer::LoadFromFile(ResourceData& resource) {
    if (!resource.isValid())
        return false;
    char magic[3] = {};
    if (!resource.ReadBytes(magic, 3) || std::memcmp(magic, "mos", 3) != 0) {
        logger().error("SkinContainer::LoadFromFile() Invalud GUI skin header\n");
        return false;
    }
    // Each read runs only if the one before it succeeded. The one accepted version is 0.3.
    const bool major = resource.Read(versionMajor);
    const bool minor = major && resource.Read(versionMinor);
    if (!minor || versionMajor != 0 || versionMinor != 3) {
        logger().error("SkinContainer::LoadFromFile() Unknown skin version %d.%d\n", versionMajor,
                       versionMinor);
        return false;
    }
    // This must precede the controls, since states without a font of their own copy this pointer
    // as they are read. A null font does not stop the load.
    defaultFont.reset(LoadFontFromResource(resource));

    if (!resource.Read(controlCount))
        return false;
    for (std::int32_t i = 0; i < controlCount; ++i) {
        // Entry and element are held by smart pointers until handed over, so each early return
        // below frees the unfinished ones.
        auto entry = std::make_unique<SkinControl>();
        std::string entryName;
        if (!readLimitedName(
                resource, entryName,
                "SkinContainer::LoadFromFile() Control name too big. Maximum 64 chars.\n"))
            return false;
        entry->SetName(entryName);
        std::int32_t type = 0;
        std::int32_t elementCount = 0;
        if (!resource.Read(type) || !resource.Read(elementCount))
            return false;
        entry->SetType(type);
        for (std::int32_t e = 0; e < elementCount; ++e) {
            auto element = std::make_unique<SkinElement>();
            std::string elementName;
            if (!readLimitedName(resource, elementName,
                                 "SkinContainer::LoadFromFile() Control name too big. Maximum 64 "
                                 "chars.\n"))
                return false;
            std::int32_t stateCount = 0;
            if (!resource.Read(stateCount))
                return false;
            for (std::int32_t s = 0; s < stateCount; ++s)
                if (!readState(resource, *element, elementName))
                    return false;
            // An element without state 0 is reported but still added, so code that uses that state
            // must allow for one that was not described.
            if (!element->states[0].described)
                logger().error("SkinContainer::LoadFromFile() Idle state not described for "
                               "element '%s'\n",
                               elementName.c_str());
            entry->AddElement(elementName, element.release());
        }
        AddControl(entry.release());
    }
    if (!readAtlases(resource))
        return false;
    loaded = true;
    return true;
}

// A null container or name counts as not found. notFound is used as a format string and must take
// exactly one string, the skin name.
SkinControl* findSkinEntry(SkinContainer* skin, std::int32_t type, const char* skinName,
                           const char* notFound) {
    SkinControl* entry = skin && skinName ? skin->FindSkin(type, skinName) : nullptr;
    if (!entry)
        logger().error(notFound, skinName ? skinName : "");
    return entry;
}

// Only a missing entry is logged; an entry that lacks the element gives null silently.
SkinElement* findSkinElement(SkinContainer* skin, std::int32_t type, const char* skinName,
                             const char* elementName, const char* notFound) {
    SkinControl* entry = findSkinEntry(skin, type, skinName, notFound);
    return entry ? entry->GetElement(elementName) : nullptr;
}

// ---- The content manager's skin loader -----------------------------------------------------

namespace {

class GuiSkinLoader : public SkinLoader {
public:
    // The container is returned even when reading fails, holding whatever was read up to that
    // point, so a non-null result does not mean a complete skin.
    SkinContainer* loadSkin(ResourceData& resource) override {
        auto* skin = new SkinContainer;
        skin->LoadFromFile(resource);
        return skin;
    }
};

} // namespace

void registerSkinContent() {
    // Static because the content manager is given its address, which must stay valid after this
    // function returns.
    static GuiSkinLoader loader;
    ContentManager::getInstance().setSkinLoader(&loader);
}

} // namespace ruvo::GUI
