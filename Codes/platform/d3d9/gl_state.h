// What the GL device last sent to GL, and the GL objects it keeps beside the layer's resources.
// Shadow values start as values GL never has, so the first comparison always sends; after that
// a state is sent only when the wanted value differs from the shadow.
#pragma once

#include "d3d9/gl_api.h"
#include "d3d9/resources.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace d3d9::gl {

constexpr GLenum kUnknown = 0xFFFFFFFFu;
constexpr GLuint kUnknownName = 0xFFFFFFFFu;

// The capabilities the device switches, as indices of Shadow::enables.
enum Cap {
    kBlend,
    kDepthTest,
    kAlphaTest,
    kCullFace,
    kScissorTest,
    kFog,
    kLighting,
    kColorMaterial,
    kPolygonOffsetFill,
    kLight0,
    kCapCount
};

// Sends a value when it differs from its shadow; true when it did.
template <class T> bool differs(T& shadow, const T& wanted) {
    if (std::memcmp(&shadow, &wanted, sizeof(T)) == 0)
        return false;
    shadow = wanted;
    return true;
}

// GL names whose resources died, deleted on the render thread at its next GL work. Shared with
// the resources' GL data, so a resource outliving its device (or dying on another thread) only
// ever touches this list; once the context is gone the names are dropped.
struct Graveyard {
    std::mutex mutex;
    bool open = true;
    // Something waits in the lists: the render thread looks under the lock only then.
    std::atomic<bool> occupied{false};
    std::vector<GLuint> textures, buffers, renderbuffers, shaders;
    std::vector<std::uint32_t> deadShaders; // serials, for the programs linked from them
    void bury(std::vector<GLuint> Graveyard::*list, GLuint name);
};

// GL data beside a resource; its destructor buries the names.
struct GlObjects : BackendData {
    explicit GlObjects(std::shared_ptr<Graveyard> graveyard) : graveyard(std::move(graveyard)) {}
    std::shared_ptr<Graveyard> graveyard;
};

struct BufferStorage final : GlObjects {
    using GlObjects::GlObjects;
    ~BufferStorage() override;
    GLuint name = 0;
    std::uint64_t version = ~std::uint64_t(0);
    int uploads = 0;
    // Lowest and highest index of a range, per (first index, count), for the contents' version.
    std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> indexRanges;
};

struct Sampler {
    GLint minFilter, magFilter, wrapS, wrapT, wrapR;
    GLfloat minLod, anisotropy;
};

struct TextureStorage final : GlObjects {
    using GlObjects::GlObjects;
    ~TextureStorage() override;
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    bool allocated = false;
    bool regenerateMips = false;
    std::uint64_t version = ~std::uint64_t(0);
    std::vector<std::uint64_t> levelVersions;
    Sampler sampler;
};

// A render target's colour texture (its own, or the level of a render-target texture), or a
// renderbuffer: a depth-stencil surface's, or a multisampled colour surface's, whose resolved
// copy lies in resolveTexture.
struct SurfaceStorage final : GlObjects {
    using GlObjects::GlObjects;
    ~SurfaceStorage() override;
    GLuint texture = 0;
    bool ownsTexture = true;
    GLuint renderbuffer = 0;
    GLuint resolveTexture = 0;
    GLsizei samples = 0;
};

// A compiled shader object; its serial lets the programs linked from it go with it.
struct ShaderStorage final : GlObjects {
    ShaderStorage(std::shared_ptr<Graveyard> graveyard, std::uint32_t serial)
        : GlObjects(std::move(graveyard)), serial(serial) {}
    ~ShaderStorage() override;
    GLuint name = 0;
    std::uint32_t serial;
};

// A vertex and pixel shader linked together; name 0 when the link failed.
struct Program {
    GLuint name = 0;
    GLint vertexConstants = -1, pixelConstants = -1, vertexIntegers = -1, pixelIntegers = -1;
    GLint correction = -1;
    std::vector<float> vertexSent, pixelSent; // what the arrays hold, to send only changes
    std::vector<int> vertexIntSent, pixelIntSent;
    // The locations of the arrays' elements, found when a change first starts there (-1 for
    // an element the program does not use, -2 not yet asked).
    std::vector<GLint> vertexElements, pixelElements, vertexIntElements, pixelIntElements;
    std::array<GLfloat, 2> correctionSent{-1, -1};
};

// A vertex part as a generic attribute, for vertex shaders.
struct Attribute {
    GLuint location;
    GLint size;
    GLenum type;
    GLboolean normalized;
    GLuint offset;
};

// Where a vertex's parts lie, from an FVF code or a declaration.
struct VertexLayout {
    struct Part {
        GLint size = 0; // components; 0 when absent
        GLenum type = GL_FLOAT;
        GLuint offset = 0;
    };
    Part position, normal, color;
    std::array<Part, kMaxTextureStages> texcoords;
    std::vector<Attribute> attributes; // every part, at the locations vertex shaders read
    std::uint32_t id = 0;              // tells layouts apart for the pointer shadow
};

struct LayoutData final : BackendData {
    VertexLayout layout;
};

// The combiner setting of one texture unit, for one of colour and alpha.
struct Combine {
    GLint op = GL_MODULATE;
    GLint sources[3] = {GL_TEXTURE, GL_PREVIOUS, GL_PREVIOUS};
    GLint operands[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA};
    GLint scale = 1;
};

struct Unit {
    GLenum target = 0;                              // the enabled target, 0 for none (as GL starts)
    GLuint bound[2] = {kUnknownName, kUnknownName}; // GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP
    Combine color, alpha;
    bool combineKnown = false;
    std::array<GLfloat, 4> envColor{-1, -1, -1, -1};
    GLint texcoordArray = -1; // client array enabled: 1, 0, unknown -1
};

struct Shadow {
    GLint enables[kCapCount];
    GLenum blendSrc = kUnknown, blendDst = kUnknown, blendEquation = kUnknown;
    GLenum depthFunc = kUnknown, alphaFunc = kUnknown, cullFace = kUnknown, shadeModel = kUnknown;
    GLint depthMask = -1;
    GLfloat alphaRef = -1.0f;
    std::array<GLint, 4> scissor{-1, -1, -1, -1};
    std::array<GLint, 4> viewport{-1, -1, -1, -1};
    std::array<float, 2> depthRange{-1, -1};
    std::array<GLfloat, 2> polygonOffset{-1e30f, -1e30f};
    std::array<GLfloat, 4> clearColor{-1, -1, -1, -1};
    GLfloat clearDepth = -1.0f;
    GLint clearStencil = -1;
    std::array<GLfloat, 4> fogColor{-1, -1, -1, -1};
    std::array<GLfloat, 2> fogRange{-1e30f, -1e30f};
    std::array<GLfloat, 4> lightAmbient{-1, -1, -1, -1};
    D3DMATERIAL9 material{};
    GLenum colorMaterial = kUnknown; // the tracked property, 0 for none
    bool materialKnown = false;
    // The transforms as given, to know when GL's matrices need loading again.
    D3DMATRIX world{}, view{}, projection{};
    D3DVIEWPORT9 viewportGiven{};
    bool transformsKnown = false;
    GLenum matrixMode = kUnknown;
    std::array<GLfloat, 4> currentColor{-1, -1, -1, -1}; // unknown after a colour array

    GLuint drawFramebuffer = kUnknownName, readFramebuffer = kUnknownName;
    GLuint program = kUnknownName;
    std::uint32_t attributeArrays = 0; // generic vertex arrays enabled, by location
    GLuint arrayBuffer = kUnknownName, elementBuffer = kUnknownName;
    GLenum activeUnit = kUnknown, clientUnit = kUnknown;
    GLint arrays[3] = {-1, -1, -1}; // vertex, normal, colour client arrays
    // The vertex pointers as last given: buffer, offset, stride and layout; client memory is
    // never taken as the same.
    struct Pointers {
        GLuint buffer = kUnknownName;
        std::uintptr_t offset = 0;
        GLsizei stride = 0;
        std::uint32_t layout = 0;
    } pointers;
    std::array<Unit, kMaxTextureStages> units;

    Shadow() { std::fill(std::begin(enables), std::end(enables), -1); }
    // Forgets every binding (after GL names were deleted and may come back for new objects).
    void forgetBindings();
};

} // namespace d3d9::gl
