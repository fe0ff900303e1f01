// The loader hooks of ruvo::ContentManager: one small interface per kind of content, through
// which the subsystem that owns the kind builds its objects from resolved bytes. The manager
// keeps look-up, keys, caching, scopes and preload; a loader only makes, inspects and frees
// objects. A loader is registered with the manager's setter for its kind, is not owned by the
// manager and must outlive its registration. Loaders are called with the manager's lock held,
// possibly on the preload thread, and may call the manager again on the same thread.
#pragma once

#include <cstdint>
#include <vector>

namespace ruvo {

class IContent;
class MOAnimation;
class MOMaterial;
class MOModel;
class ResourceData;
class Sound;
class Texture;
namespace GUI {
class Glyphs;
class SkinContainer;
} // namespace GUI

// What a loaded texture is.
enum TextureShape : std::int32_t {
    TEXTURE_SHAPE_2D = 0,
    TEXTURE_SHAPE_VOLUME = 1,
    TEXTURE_SHAPE_CUBE = 2
};

// Registered by the renderer.
class TextureLoader {
public:
    virtual ~TextureLoader() = default;
    // The renderer's type: textures are made only for 2 (Direct3D 9).
    virtual std::int32_t getRendererType() = 0;
    // A new renderer texture with the mip-map flag given, loaded from resource (which may be
    // invalid) as the shape says. Its own load's result does not matter: the texture is
    // returned either way. Null only when no texture could be made.
    virtual Texture* loadTexture(ResourceData& resource, TextureShape shape, bool mipmaps) = 0;
    // A new, empty texture of kind (1 a 2-D texture) with mip-maps on; the caller fills it.
    virtual Texture* createTexture(std::int32_t kind) = 0;
};

// Registered with the model classes.
class ModelLoader {
public:
    virtual ~ModelLoader() = default;
    // A new model loaded from resource, with the identity transform and scale 1 on all axes;
    // returned even when the load fails (an empty model). Null only when it cannot be made.
    virtual MOModel* loadModel(ResourceData& resource) = 0;
    // True for a model made as an instance of another model.
    virtual bool isInstance(IContent* model) = 0;
    // The material of each mesh, in mesh order (null for a mesh without one).
    virtual std::vector<IContent*> getMaterials(IContent* model) = 0;
    // The animations attached to the model.
    virtual std::vector<IContent*> getAnimations(IContent* model) = 0;
};

// Registered with the animation classes.
class AnimationLoader {
public:
    virtual ~AnimationLoader() = default;
    // A skeletal animation for resource types 10 and 11, a per-vertex one for 12 to 14, loaded
    // from resource; loaded tells whether the load succeeded. Null only when none was made.
    virtual MOAnimation* loadAnimation(ResourceData& resource, bool& loaded) = 0;
};

// Registered with the material class.
class MaterialLoader {
public:
    virtual ~MaterialLoader() = default;
    // A new material loaded from resource, returned even when the load fails.
    virtual MOMaterial* loadMaterial(ResourceData& resource) = 0;
    // The material's "diffuse", "normal" and "specular" textures, in that order (null where
    // it has none).
    virtual std::vector<IContent*> getTextures(IContent* material) = 0;
};

// Registered by the sound manager.
class SoundLoader {
public:
    virtual ~SoundLoader() = default;
    // The sound manager's type: sounds are made only for 1 and 2 (OpenAL).
    virtual std::int32_t getSoundManagerType() = 0;
    // The sound manager's CreateSound2D over a valid resource; null when it makes none.
    virtual Sound* createSound(ResourceData& resource) = 0;
    // The sound manager's removeSound: stops and deletes the sound.
    virtual void removeSound(Sound* sound) = 0;
};

// Registered by the GUI.
class SkinLoader {
public:
    virtual ~SkinLoader() = default;
    // A new skin container loaded from resource, returned even when the load fails.
    virtual GUI::SkinContainer* loadSkin(ResourceData& resource) = 0;
};

// Registered by the GUI: fonts are glyph atlases at one pixel size.
class FontLoader {
public:
    virtual ~FontLoader() = default;
    // New glyphs built from a valid font resource at pixelSize; null when none were made.
    virtual GUI::Glyphs* loadFont(ResourceData& resource, std::int32_t pixelSize) = 0;
    virtual std::int32_t getPixelSize(IContent* font) = 0;
    // Makes target a copy of source (CopyFrom); the manager then deletes source.
    virtual void copyFont(IContent* target, IContent* source) = 0;
    // The font texture's onDeviceLost and onDeviceReset around a device reset.
    virtual void releaseTexture(IContent* font) = 0;
    virtual void restoreTexture(IContent* font) = 0;
};

} // namespace ruvo
