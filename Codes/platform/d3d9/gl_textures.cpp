// Textures on GL: made at first use from the contents kept in memory (2-D, cube and DXT
// compressed; render-target textures allocated empty and drawn into), levels sent again only
// when their version changed, and the stage's sampler states kept on the texture object (GL 2.1
// has no sampler objects), each sent only when it changed.
#include "d3d9/gl_device.h"

#include <algorithm>

namespace d3d9 {

using gl::TextureStorage;

namespace {

constexpr DWORD kAddressMirror = 2, kAddressBorder = 4, kAddressMirrorOnce = 5;

// Wrap, and values not listed here, end up as GL_REPEAT.
GLint wrapMode(DWORD address) {
    switch (address) {
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case kAddressMirror:
    case kAddressMirrorOnce:
        return GL_MIRRORED_REPEAT;
    case kAddressBorder:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Anisotropic counts as linear because GL sets anisotropy as a separate parameter on top of the
// filter; applySampler sends it on its own.
bool linear(DWORD filter) {
    return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC;
}

// 0 means the format is not block compressed, and uploadTexture tests it as a yes or no.
GLenum compressedFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_DXT1:
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case D3DFMT_DXT3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case D3DFMT_DXT5:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    default:
        return 0;
    }
}

} // namespace

// Returns the texture's GL data, made on the first call. For a texture GL cannot take nothing is
// stored, so each call comes back to the same test and returns null.
TextureStorage* GlDevice::textureStorage(BaseTexture& texture) {
    if (auto* storage = static_cast<TextureStorage*>(texture.backend.get()))
        return storage;
    const bool block = isBlockFormat(texture.format());
    if (texture.type() == D3DRTYPE_VOLUMETEXTURE || (block && !compressedTextures) ||
        (!block && !isColorFormat(texture.format()))) {
        noteOnce("volume textures, and formats GL cannot take, are drawn black");
        return nullptr;
    }
    auto made = std::make_unique<TextureStorage>(graveyard);
    made->target = texture.type() == D3DRTYPE_CUBETEXTURE ? GLenum(GL_TEXTURE_CUBE_MAP)
                                                          : GLenum(GL_TEXTURE_2D);
    gl.GenTextures(1, &made->name);
    // One version per face and level, all starting at the highest value: a cube texture with 4
    // levels has 24 entries.
    made->levelVersions.assign(std::size_t(texture.levels()) * texture.faces(), ~std::uint64_t(0));
    // No wanted setting is negative, so the first applySampler sends each parameter it handles for
    // this target.
    made->sampler = {-1, -1, -1, -1, -1, -1.0f, -1.0f};
    TextureStorage* storage = made.get();
    texture.backend = std::move(made);
    // Allocated at once, which leaves prepareTexture nothing to upload while the version stays the
    // same.
    if (texture.usage() & D3DUSAGE_RENDERTARGET)
        allocateRenderTexture(texture, *storage);
    return storage;
}

void GlDevice::allocateRenderTexture(BaseTexture& texture, TextureStorage& storage) {
    // Its contents live in GL only: drawn into, never uploaded.
    selectUnit(0);
    // The texture is bound directly here, so the shadow of unit 0 is set by hand to match.
    gl::Unit& unit = shadow.units[0];
    gl.BindTexture(GL_TEXTURE_2D, storage.name);
    unit.bound[0] = storage.name;
    // GL expects a chain of mip levels up to this maximum; without the limit a texture with fewer
    // levels would be incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(texture.levels()) - 1);
    const GLint internal = texture.format() == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8;
    for (UINT level = 0; level < texture.levels(); ++level) {
        const Plane& plane = texture.plane(0, level);
        // A null pointer reserves the level without filling it.
        gl.TexImage2D(GL_TEXTURE_2D, GLint(level), internal, GLsizei(plane.width()),
                      GLsizei(plane.height()), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    storage.allocated = true;
    storage.version = texture.version();
}

// Binds the texture to the unit and brings its contents up to date. An upload is due when nothing
// is allocated yet, when the contents' version moved on, or when only the mip levels have to be
// built again.
TextureStorage* GlDevice::prepareTexture(BaseTexture& texture, UINT unit) {
    TextureStorage* storage = textureStorage(texture);
    if (!storage)
        return nullptr;
    bindUnit(unit, storage->target, storage->name);
    if (!storage->allocated || storage->version != texture.version() || storage->regenerateMips) {
        selectUnit(unit); // uploads go to the active unit's texture
        uploadTexture(texture, *storage);
    }
    return storage;
}

void GlDevice::uploadTexture(BaseTexture& texture, TextureStorage& storage) {
    // The texture is bound on the active unit.
    const GLenum target = storage.target;
    const bool autoMips = (texture.usage() & D3DUSAGE_AUTOGENMIPMAP) != 0;
    const GLenum compressed = compressedFormat(texture.format());
    const GLint internal = texture.format() == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8;
    if (!storage.allocated) {
        // With automatic mips GL holds the full chain even if the texture itself keeps fewer
        // levels: 256 by 256 has 9 levels, so top is 8.
        GLint top = GLint(autoMips ? fullChainLevels(texture.width(), texture.height())
                                   : texture.levels()) -
                    1;
        gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, top);
        // Without a GenerateMipmap function GL is told to rebuild the chain itself whenever the
        // base level changes, so this must be set before the first upload.
        if (autoMips && !gl.pGenerateMipmap)
            gl.TexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
    }
    bool topChanged = false;
    for (UINT face = 0; face < texture.faces(); ++face) {
        // Direct3D's face order is GL's.
        const GLenum image = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
                                                           : GLenum(GL_TEXTURE_2D);
        for (UINT level = 0; level < texture.levels(); ++level) {
            const Plane& plane = texture.plane(face, level);
            // Levels lie face by face: with 4 levels, face 2 level 1 is entry 9. The reference
            // lets the version be recorded after the upload.
            std::uint64_t& sent =
                storage.levelVersions[std::size_t(face) * texture.levels() + level];
            if (storage.allocated && sent == plane.version())
                continue;
            const GLsizei w = GLsizei(plane.width()), h = GLsizei(plane.height());
            // The Image calls define a level and the SubImage calls replace its contents. The
            // allocated flag stays false for the whole first pass, so every level of every face is
            // defined before any is replaced.
            if (compressed && storage.allocated)
                gl.CompressedTexSubImage2D(image, GLint(level), 0, 0, w, h, compressed,
                                           GLsizei(plane.size()), plane.data());
            else if (compressed)
                gl.CompressedTexImage2D(image, GLint(level), compressed, w, h, 0,
                                        GLsizei(plane.size()), plane.data());
            else if (storage.allocated)
                gl.TexSubImage2D(image, GLint(level), 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
                                 plane.data());
            else
                gl.TexImage2D(image, GLint(level), internal, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                              plane.data());
            sent = plane.version();
            topChanged = topChanged || level == 0;
            ++counts.textureUploads;
        }
    }
    // Runs once after all faces are in, as one call builds the mips of a whole cube texture. A
    // change to lower levels alone does not trigger it.
    if (autoMips && gl.pGenerateMipmap && (topChanged || storage.regenerateMips))
        gl.GenerateMipmap(target);
    storage.allocated = true;
    storage.regenerateMips = false;
    storage.version = texture.version();
}

// Turns the Direct3D sampler states into GL texture parameters and sends those that differ from
// what the texture object holds. The texture must already be bound on this unit.
void GlDevice::applySampler(UINT unit, TextureStorage& storage, const DWORD* sampler) {
    const GLenum target = storage.target;
    const bool filterMag = linear(sampler[D3DSAMP_MAGFILTER]);
    const bool filterMin = linear(sampler[D3DSAMP_MINFILTER]);
    GLint minFilter = filterMin ? GL_LINEAR : GL_NEAREST;
    // GL joins the filter within a level and between levels in one value: linear minification with
    // point mips gives GL_LINEAR_MIPMAP_NEAREST. With no mip filter the plain value stays and only
    // the base level is read.
    switch (sampler[D3DSAMP_MIPFILTER]) {
    case D3DTEXF_POINT:
        minFilter = filterMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        break;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC:
        minFilter = filterMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        break;
    default:
        break;
    }
    // The request is held between 1 and the device's limit: 16 with a limit of 8 gives 8. Other
    // minification filters give 1, which turns off what an earlier setting left on the texture.
    GLfloat anisotropy =
        sampler[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC
            ? std::clamp(GLfloat(sampler[D3DSAMP_MAXANISOTROPY]), 1.0f, maxAnisotropy)
            : 1.0f;
    gl::Sampler wanted{minFilter,
                       filterMag ? GL_LINEAR : GL_NEAREST,
                       wrapMode(sampler[D3DSAMP_ADDRESSU]),
                       wrapMode(sampler[D3DSAMP_ADDRESSV]),
                       wrapMode(sampler[D3DSAMP_ADDRESSW]),
                       GLfloat(sampler[D3DSAMP_MAXMIPLEVEL]),
                       anisotropy};
    gl::Sampler& have = storage.sampler;
    // The unit is selected only when a value has to be sent, so unchanged settings cost no GL
    // calls.
    auto set = [&](GLint& shadowed, GLint value, GLenum name) {
        if (shadowed == value)
            return;
        shadowed = value;
        selectUnit(unit);
        gl.TexParameteri(target, name, value);
    };
    set(have.minFilter, wanted.minFilter, GL_TEXTURE_MIN_FILTER);
    set(have.magFilter, wanted.magFilter, GL_TEXTURE_MAG_FILTER);
    set(have.wrapS, wanted.wrapS, GL_TEXTURE_WRAP_S);
    set(have.wrapT, wanted.wrapT, GL_TEXTURE_WRAP_T);
    // Only cube textures get the third wrap direction; a 2-D texture has no such coordinate.
    if (target == GL_TEXTURE_CUBE_MAP)
        set(have.wrapR, wanted.wrapR, GL_TEXTURE_WRAP_R);
    // MAXMIPLEVEL names the largest level to use.
    if (have.minLod != wanted.minLod) {
        have.minLod = wanted.minLod;
        selectUnit(unit);
        // Direct3D counts levels from 0 as the largest, as GL does, so a value of 2 keeps
        // mipmapped sampling from using levels 0 and 1.
        gl.TexParameterf(target, GL_TEXTURE_MIN_LOD, wanted.minLod);
    }
    // With a limit of 1 there is nothing to choose, and the extension's parameter is never sent.
    if (maxAnisotropy > 1.0f && have.anisotropy != wanted.anisotropy) {
        have.anisotropy = wanted.anisotropy;
        selectUnit(unit);
        gl.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, wanted.anisotropy);
    }
}

} // namespace d3d9
