// Shader programs on GL: GLSL from our shader files compiled when the shader is created (on the
// render thread's context, or on the shared context of other threads), linked per vertex and
// pixel shader pair at first draw, with Direct3D's constant registers as uniform arrays.
#include "d3d9/gl_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace d3d9 {

using gl::differs;
using gl::note;
using gl::Program;
using gl::ShaderStorage;

namespace {

// Both the sampler uniforms set at link and the units filled by applyShaderTextures stop here, so
// a program reads units 0 to 7 at most.
constexpr UINT kShaderSamplers = 8;

// The position in this table is the attribute location that currentProgram binds before linking:
// a_normal is 3 and a_texcoord0 is 8. Vertex layouts feed their arrays by these same numbers, so
// the order must not change on one side alone.
const char* const kAttributeNames[16] = {
    "a_position",  "a_blendweight", "a_blendindices", "a_normal",    "a_color0",    "a_color1",
    "a_tangent",   "a_binormal",    "a_texcoord0",    "a_texcoord1", "a_texcoord2", "a_texcoord3",
    "a_texcoord4", "a_texcoord5",   "a_texcoord6",    "a_texcoord7"};

// The text as GLSL takes it: without the container's closing zeros.
std::string glslText(const std::string& code) {
    // Only zeros at the end are cut: a text of "abc" and two zeros gives end = 2 and keeps 3
    // characters. An empty text, or one of zeros alone, gives npos and becomes the empty string.
    std::size_t end = code.find_last_not_of('\0');
    return end == std::string::npos ? std::string() : code.substr(0, end + 1);
}

// The shader's own main runs first; then its Direct3D clip position becomes GL's: y flipped
// (rows top-down), depth 0..w onto -w..w, and half a pixel (d3d_fix: 1 / width, 1 / height).
std::string vertexSource(const std::string& text) {
    std::string version;
    std::string body = text;
    // GLSL wants #version ahead of other code, so that line is lifted out and put back before the
    // inserted uniform and macro.
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text.compare(first, 8, "#version") == 0) {
        std::size_t eol = text.find('\n', first);
        // A text that ends within its #version line gets a newline, so the uniform still starts on
        // a line of its own, and the body is empty.
        version = eol == std::string::npos ? text + "\n" : text.substr(0, eol + 1);
        body = eol == std::string::npos ? std::string() : text.substr(eol + 1);
    }
    // The macro renames the shader's main to d3d_main and is undone before the real main is
    // defined. The half-pixel offset is multiplied by p.w so that the later divide by w leaves it
    // constant on screen. For depth with w = 2, z = 0 gives -2 and z = 2 gives 2.
    return version + "uniform vec2 d3d_fix;\n#define main d3d_main\n" + body +
           "\n#undef main\n"
           "void main() {\n"
           "    d3d_main();\n"
           "    vec4 p = gl_Position;\n"
           "    gl_Position = vec4(p.x + d3d_fix.x * p.w, d3d_fix.y * p.w - p.y, 2.0 * p.z - p.w,"
           " p.w);\n"
           "}\n";
}

std::string shaderLog(gl::Api& gl, GLuint shader) {
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The clamp keeps room for at least one character and cuts logs beyond 4096. Returning through
    // c_str() ends the string at the first zero, which drops the unused rest of the buffer.
    std::string text(std::size_t(std::clamp(length, 1, 4096)), '\0');
    gl.GetShaderInfoLog(shader, GLsizei(text.size()), nullptr, text.data());
    return text.c_str();
}

std::string programLog(gl::Api& gl, GLuint program) {
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(std::size_t(std::clamp(length, 1, 4096)), '\0');
    gl.GetProgramInfoLog(program, GLsizei(text.size()), nullptr, text.data());
    return text.c_str();
}

// The cast is unchecked: it relies on compileShader putting a ShaderStorage there. A shader
// without backend data gives null.
ShaderStorage* storageOf(const std::unique_ptr<BackendData>& backend) {
    return static_cast<ShaderStorage*>(backend.get());
}

// Sends the registers of an array that differ from what the program holds: the whole array
// the first time, then the run from the first changed register to the last, from the location
// of that first element.
template <class T, std::size_t N, class Send>
void sendRegisters(gl::Api& gl, GLuint program, const char* array, GLint location,
                   const T (&registers)[N][4], std::vector<T>& sent, std::vector<GLint>& elements,
                   std::uint64_t& count, Send send) {
    // The program does not use this array, so nothing is sent or recorded.
    if (location < 0)
        return;
    const T* data = &registers[0][0];
    // An empty record means this program has not been given the array yet.
    if (sent.size() != N * 4) {
        sent.assign(data, data + N * 4);
        send(location, GLsizei(N), data);
        count += N;
        return;
    }
    // Bytes are compared, not numbers: 0.0 and -0.0 count as a change, while a NaN with the same
    // bits does not.
    auto same = [&](std::size_t r) {
        return std::memcmp(&sent[r * 4], registers[r], sizeof(T) * 4) == 0;
    };
    // If registers 3 and 7 changed, first becomes 3 and last 7, and one call sends the five
    // registers 3 to 7, the unchanged ones between them included.
    std::size_t first = 0;
    while (first < N && same(first))
        ++first;
    if (first == N)
        return;
    std::size_t last = N - 1;
    while (last > first && same(last))
        --last;
    // The record is updated before the location is known, so a change beyond the elements the
    // program uses is not found again at the next draw.
    std::copy(data + first * 4, data + (last + 1) * 4, sent.begin() + std::ptrdiff_t(first * 4));
    GLint at = location;
    if (first > 0) {
        // Locations are asked once per starting register and kept, a -1 answer too. Register 0
        // needs no entry, as the array's own location serves it.
        if (elements.size() != N)
            elements.assign(N, -2);
        if (elements[first] == -2) {
            const std::string element = std::string(array) + "[" + std::to_string(first) + "]";
            // GL promises no fixed step between the locations of array elements, so the element is
            // looked up by name, such as "vc[3]", rather than by adding to the base location.
            elements[first] = gl.GetUniformLocation(program, element.c_str());
        }
        at = elements[first];
        if (at < 0)
            return; // past the last element the program uses
    }
    send(at, GLsizei(last - first + 1), data + first * 4);
    count += last - first + 1;
}

} // namespace

// Pixel shader text only loses its closing zeros; the wrapper main is for vertex shaders.
std::string glslShaderSource(const std::string& code, bool vertex) {
    return vertex ? vertexSource(glslText(code)) : glslText(code);
}

// Must be called with the main context current, since the new context shares objects with
// whichever one is current. When SDL creates the context it also makes it current on the calling
// thread. After a false return, compileShader refuses shaders from threads other than the render
// thread.
bool GlDevice::startSharedContext() {
    // Sharing the main window's surface fails on EGL: the context gets a hidden window.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    sharedWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (sharedWindow)
        sharedContext = SDL_GL_CreateContext(sharedWindow);
    // SDL keeps this attribute for later contexts too, so it is switched back whether or not the
    // creation worked.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    return sharedContext != nullptr;
}

// Compiles on the context that belongs to the calling thread and fills backend only on success, so
// a failed shader leaves it untouched.
bool GlDevice::compileShader(std::unique_ptr<BackendData>& backend, std::uint32_t serial,
                             GLenum type, const std::string& code) {
    const bool vertex = type == GL_VERTEX_SHADER;
    const std::string text = glslShaderSource(code, vertex);
    const bool renderThreadCall = std::this_thread::get_id() == renderThread;
    if (renderThreadCall ? !begin()
                         : !sharedContext || SDL_GL_MakeCurrent(sharedWindow, sharedContext) != 0) {
        note("d3d9: no GL context to compile a shader on this thread\n");
        return false;
    }
    GLuint shader = gl.CreateShader(type);
    const char* source = text.c_str();
    // With no length array GL reads up to the terminating zero, which c_str() provides.
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        note("d3d9: a %s shader does not compile: %s\n", vertex ? "vertex" : "pixel",
             shaderLog(gl, shader).c_str());
        gl.DeleteShader(shader);
        // No return yet: the shared context must still be released below.
        shader = 0;
    }
    if (!renderThreadCall) {
        gl.Flush(); // the render thread's context sees the shader once this context flushed
        // A context can be current on one thread at a time, so it is let go here for the next
        // thread that compiles.
        SDL_GL_MakeCurrent(sharedWindow, nullptr);
    }
    if (!shader)
        return false;
    // From here the storage owns the GL name. The serial is copied into it because currentProgram
    // keys linked programs by serial.
    auto storage = std::make_unique<ShaderStorage>(graveyard, serial);
    storage->name = shader;
    backend = std::move(storage);
    return true;
}

// Lets the base class create the object first, then compiles its code into its backend. A failed
// creation returns its own result without compiling.
template <class Shader, class Interface, class Create>
static HRESULT createShader(GlDevice& device, Interface** out, Create create, GLenum type,
                            bool (GlDevice::*compile)(std::unique_ptr<BackendData>&, std::uint32_t,
                                                      GLenum, const std::string&)) {
    HRESULT hr = create();
    if (FAILED(hr))
        return hr;
    auto* shader = static_cast<Shader*>(*out);
    if (!(device.*compile)(shader->backend, shader->serial(), type, shader->code())) {
        // Gives back the reference that create() handed out, and the caller gets a null pointer
        // instead of a shader that cannot draw.
        shader->Release();
        *out = nullptr;
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexShader(const void* pFunction, UINT FunctionSize,
                                     IDirect3DVertexShader9** ppShader) {
    DeviceLock guard(mutex());
    glTouched = true; // a compile on this context
    return createShader<VertexShader>(
        *this, ppShader,
        [&] { return DeviceCore::CreateVertexShader(pFunction, FunctionSize, ppShader); },
        GL_VERTEX_SHADER, &GlDevice::compileShader);
}

HRESULT GlDevice::CreatePixelShader(const void* pFunction, UINT FunctionSize,
                                    IDirect3DPixelShader9** ppShader) {
    DeviceLock guard(mutex());
    glTouched = true; // a compile on this context
    return createShader<PixelShader>(
        *this, ppShader,
        [&] { return DeviceCore::CreatePixelShader(pFunction, FunctionSize, ppShader); },
        GL_FRAGMENT_SHADER, &GlDevice::compileShader);
}

// The shadow starts as a name GL never gives, so the first call sends even for 0, which means no
// program.
void GlDevice::useProgram(GLuint name) {
    if (differs(shadow.program, name))
        gl.UseProgram(name);
}

// Finds or links the program for the shaders now set. Null means that neither stage has a compiled
// shader or that the pair does not link; applyProgram then turns programs off.
Program* GlDevice::currentProgram() {
    const DeviceState& s = state();
    ShaderStorage* vertex = s.vertexShader ? storageOf(s.vertexShader->backend) : nullptr;
    ShaderStorage* pixel = s.pixelShader ? storageOf(s.pixelShader->backend) : nullptr;
    if (!vertex && !pixel)
        return nullptr;
    // The key is the pair of serials with 0 for a missing stage, so a vertex shader of serial 7
    // alone gives {7, 0}. The entry exists before the link is tried: a failed link leaves it with
    // name 0, and later draws return null at once without linking or logging again.
    auto [found, fresh] =
        programs.try_emplace({vertex ? vertex->serial : 0u, pixel ? pixel->serial : 0u});
    Program& program = found->second;
    if (!fresh)
        return program.name ? &program : nullptr;
    GLuint name = gl.CreateProgram();
    if (vertex)
        gl.AttachShader(name, vertex->name);
    if (pixel)
        gl.AttachShader(name, pixel->name);
    // Attribute bindings take effect only at the next link, so they must come before LinkProgram.
    for (GLuint location = 0; location < 16; ++location)
        gl.BindAttribLocation(name, location, kAttributeNames[location]);
    gl.LinkProgram(name);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        note("d3d9: a vertex and pixel shader do not link (drawn without them): %s\n",
             programLog(gl, name).c_str());
        gl.DeleteProgram(name);
        return nullptr;
    }
    program.name = name;
    // A uniform the linked program does not use gets -1, which sendRegisters and applyProgram
    // skip.
    program.vertexConstants = gl.GetUniformLocation(name, "vc");
    program.pixelConstants = gl.GetUniformLocation(name, "pc");
    program.vertexIntegers = gl.GetUniformLocation(name, "vi");
    program.pixelIntegers = gl.GetUniformLocation(name, "pi");
    program.correction = gl.GetUniformLocation(name, "d3d_fix");
    // Uniform1i writes to the program in use, so this one is made current first. The program keeps
    // its sampler units, so setting "s3" to unit 3 once is enough.
    useProgram(name);
    for (UINT unit = 0; unit < kShaderSamplers; ++unit) {
        const std::string sampler = "s" + std::to_string(unit);
        if (GLint location = gl.GetUniformLocation(name, sampler.c_str()); location >= 0)
            gl.Uniform1i(location, GLint(unit));
    }
    return &program;
}

// Makes the current pair's program ready for a draw; false means program 0 is in use and no
// constants were sent.
bool GlDevice::applyProgram() {
    Program* program = currentProgram();
    useProgram(program ? program->name : 0);
    if (!program)
        return false;
    const DeviceState& s = state();
    auto floats = [&](GLint at, GLsizei n, const float* v) { gl.Uniform4fv(at, n, v); };
    auto ints = [&](GLint at, GLsizei n, const int* v) { gl.Uniform4iv(at, n, v); };
    // GL keeps uniform values per program, so the record of sent registers lives in each Program
    // too. Switching back to a program sends only what changed since its own last use.
    sendRegisters(gl, program->name, "vc", program->vertexConstants, s.vertexConstantsF,
                  program->vertexSent, program->vertexElements, counts.constantRegisters, floats);
    sendRegisters(gl, program->name, "pc", program->pixelConstants, s.pixelConstantsF,
                  program->pixelSent, program->pixelElements, counts.constantRegisters, floats);
    sendRegisters(gl, program->name, "vi", program->vertexIntegers, s.vertexConstantsI,
                  program->vertexIntSent, program->vertexIntElements, counts.constantRegisters,
                  ints);
    sendRegisters(gl, program->name, "pi", program->pixelIntegers, s.pixelConstantsI,
                  program->pixelIntSent, program->pixelIntElements, counts.constantRegisters, ints);
    // An 800 by 600 viewport gives 0.00125 and about 0.00167. The lower bound of 1 avoids a
    // division by zero for an empty viewport.
    std::array<GLfloat, 2> fix{1.0f / GLfloat(std::max<DWORD>(s.viewport.Width, 1)),
                               1.0f / GLfloat(std::max<DWORD>(s.viewport.Height, 1))};
    // The location is tested first, so the record changes only when a value is really sent.
    if (program->correction >= 0 && differs(program->correctionSent, fix))
        gl.Uniform2f(program->correction, fix[0], fix[1]);
    return true;
}

// A unit with no texture, or one whose texture gets no GL storage, is left as it was.
// prepareTexture has to run before applySampler, which sets parameters on the texture bound there.
void GlDevice::applyShaderTextures() {
    const DeviceState& s = state();
    for (UINT unit = 0; unit < std::min(textureUnits, kShaderSamplers); ++unit) {
        BaseTexture* texture = s.textureObjects[unit];
        if (gl::TextureStorage* storage = texture ? prepareTexture(*texture, unit) : nullptr)
            applySampler(unit, *storage, s.samplerStates[unit]);
    }
}

// Drops each program linked from a shader in the list, whichever half died, along with the entries
// of failed links.
void GlDevice::forgetDeadPrograms(const std::vector<std::uint32_t>& serials) {
    for (auto it = programs.begin(); it != programs.end();) {
        const bool dead =
            std::find(serials.begin(), serials.end(), it->first.first) != serials.end() ||
            std::find(serials.begin(), serials.end(), it->first.second) != serials.end();
        if (!dead) {
            ++it;
            continue;
        }
        if (it->second.name) {
            // GL keeps a deleted program alive while it is in use, and its name may later return
            // for a new one. Switching to 0 first keeps the shadow from taking that new program
            // for the one already in use.
            if (shadow.program == it->second.name)
                useProgram(0);
            gl.DeleteProgram(it->second.name);
        }
        it = programs.erase(it);
    }
}

} // namespace d3d9
