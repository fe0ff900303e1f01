// Hooks the renderer's textures into the content manager: texture loads and creations of the
// content manager make renderer textures through the renderer's factory.
#pragma once

namespace ruvo {

class Renderer;

// Registers renderer as the content manager's texture loader; null unregisters it.
void registerTextureContent(Renderer* renderer);

} // namespace ruvo
