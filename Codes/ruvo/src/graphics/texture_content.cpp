// The content manager's texture loader over the renderer's texture factory.
#include "graphics/texture_content.h"

#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "resource/content_loaders.h"
#include "resource/resource_manager.h"

namespace ruvo {

namespace {

// Makes the content manager's textures through the renderer. A single static loader keeps a plain
// pointer to the renderer, and registration sets that pointer before it hands the loader over, so
// a load or creation arriving through the manager finds a renderer to ask. The renderer is not
// owned here and has to outlive its registration.
class RendererTextureLoader : public TextureLoader {
public:
    Renderer* renderer = nullptr;

    std::int32_t getRendererType() override { return renderer->getRenderType(); }

    Texture* loadTexture(ResourceData& resource, TextureShape shape, bool mipmaps) override {
        Texture* texture = renderer->createTexture();
        if (!texture)
            return nullptr;
        // Set ahead of the load so that the load runs with the flag already in place.
        texture->mipmaps = mipmaps;
        switch (shape) {
        case TEXTURE_SHAPE_2D:
            texture->LoadTexture2D(resource);
            break;
        case TEXTURE_SHAPE_VOLUME:
            texture->LoadTexture3D(resource);
            break;
        case TEXTURE_SHAPE_CUBE:
            texture->LoadCubeMap(resource);
            break;
        }
        return texture;
    }

    Texture* createTexture(std::int32_t) override {
        Texture* texture = renderer->createTexture();
        if (texture)
            texture->mipmaps = true;
        return texture;
    }
};

RendererTextureLoader loader;

} // namespace

void registerTextureContent(Renderer* renderer) {
    loader.renderer = renderer;
    ContentManager::getInstance().setTextureLoader(renderer ? &loader : nullptr);
}

} // namespace ruvo
