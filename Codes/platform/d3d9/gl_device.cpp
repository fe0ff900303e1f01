// The GL device's context, its render targets and what it does with whole surfaces: clearing,
// presenting and reading back.
#include "d3d9/gl_device.h"

#include "window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace d3d9 {

using gl::differs;
using gl::kUnknown;
using gl::note;
using gl::SurfaceStorage;
using gl::TextureStorage;

namespace {

// Draws for the Direct3D layer with an SDL-made OpenGL context: it sets the context up, gives
// surfaces their GL storage when first needed, and clears, copies, presents and reads them. Work
// that needs the context first passes begin, which checks the thread, makes the context current
// and deletes the GL objects whose owners have died. Storage destructors only queue names in the
// shared graveyard, because they may run where the context cannot be used. A shadow of the GL
// state lets repeated calls be skipped, so code that changes GL state must keep it in step.
// Presenting takes two steps: onPresent blits, onPresentDone swaps.
std::function<void(const char*)>& logHook() {
    static std::function<void(const char*)> hook;
    return hook;
}

// Splits the packed A, R, G, B colour into GL's R, G, B, A order. 0xFF8040C0 gives red 128/255 =
// 0.502, green 64/255 = 0.251, blue 192/255 = 0.753 and alpha 1.
void colorOf(D3DCOLOR color, GLfloat out[4]) {
    out[0] = GLfloat((color >> 16) & 0xFF) / 255.0f;
    out[1] = GLfloat((color >> 8) & 0xFF) / 255.0f;
    out[2] = GLfloat(color & 0xFF) / 255.0f;
    out[3] = GLfloat(color >> 24) / 255.0f;
}

} // namespace

namespace gl {

// Formats into a fixed buffer, so a message longer than 511 characters is cut and loses its final
// newline. The text goes to the hook when one is set, else to stderr; the hook must copy the line
// if it keeps it, as the buffer ends with this call.
void note(const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (logHook())
        logHook()(line);
    else
        std::fputs(line, stderr);
}

} // namespace gl

// Replaces the earlier hook; an empty function sends the messages to stderr again.
void setLogHook(std::function<void(const char* line)> hook) {
    logHook() = std::move(hook);
}

namespace gl {

// Queues a GL name for deletion by the device's next begin, or by its destructor. The member
// pointer picks the list, so one function serves all kinds of object. Name 0 means nothing was
// created and is ignored, which lets the destructors pass fields they never filled.
void Graveyard::bury(std::vector<GLuint> Graveyard::*list, GLuint name) {
    if (name == 0)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // Once the device has closed the graveyard nobody will empty it again, so the name is dropped.
    if (open) {
        (this->*list).push_back(name);
        // Set after the push and while the lock is held; begin reads this flag without the lock to
        // skip an empty graveyard cheaply.
        occupied.store(true, std::memory_order_release);
    }
}

BufferStorage::~BufferStorage() {
    graveyard->bury(&Graveyard::buffers, name);
}

TextureStorage::~TextureStorage() {
    graveyard->bury(&Graveyard::textures, name);
}

SurfaceStorage::~SurfaceStorage() {
    // A surface that is a level of a texture only borrows the name; the texture's own storage
    // buries it.
    if (ownsTexture)
        graveyard->bury(&Graveyard::textures, texture);
    graveyard->bury(&Graveyard::textures, resolveTexture);
    graveyard->bury(&Graveyard::renderbuffers, renderbuffer);
}

ShaderStorage::~ShaderStorage() {
    graveyard->bury(&Graveyard::shaders, name);
    // Taken only after bury has returned, because bury locks the same mutex and it cannot be
    // locked twice by one thread.
    std::lock_guard<std::mutex> lock(graveyard->mutex);
    if (graveyard->open) {
        // The serial is queued beside the GL name so that begin can drop the linked programs that
        // were built from this shader.
        graveyard->deadShaders.push_back(serial);
        graveyard->occupied.store(true, std::memory_order_release);
    }
}

// Sets every remembered object name to a value that matches no real one, so the next bind of each
// kind is sent to GL. Needed after deletions: GL may hand a deleted name to a new object, and a
// comparison by name would then wrongly skip the bind. The active unit is left alone, since
// deleting objects does not change it.
void Shadow::forgetBindings() {
    drawFramebuffer = readFramebuffer = kUnknownName;
    program = kUnknownName;
    arrayBuffer = elementBuffer = kUnknownName;
    pointers = Pointers{};
    for (Unit& unit : units)
        unit.bound[0] = unit.bound[1] = kUnknownName;
}

} // namespace gl

// ---- Creation ----

GlDevice::GlDevice(const Creation& creation)
    : DeviceCore(creation), renderThread(std::this_thread::get_id()),
      graveyard(std::make_shared<gl::Graveyard>()) {}

// Returns null when the context cannot be set up. The half-started device is given back through
// Release, not delete, as it is a counted object.
GlDevice* GlDevice::create(const Creation& creation, SDL_Window* window) {
    auto* device = new GlDevice(creation);
    if (!device->start(window)) {
        device->Release();
        return nullptr;
    }
    return device;
}

bool GlDevice::start(SDL_Window* sdlWindow) {
    // SDL reads these attributes when it creates the context, so they come first. The
    // compatibility profile is needed because the device uses fixed-function calls such as
    // MatrixMode and Lightfv.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // SDL also makes the new context current, which the look-ups in load and the calls in
    // setInitialState depend on.
    context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        note("d3d9: no GL context on the window (%s)\n", SDL_GetError());
        return false;
    }
    window = sdlWindow;
    std::string missing;
    if (!gl.load(missing)) {
        note("d3d9: the GL context lacks %s\n", missing.c_str());
        SDL_GL_DeleteContext(context);
        // Cleared so that the destructor, run by the Release in create, returns at once instead of
        // deleting the context a second time.
        context = nullptr;
        return false;
    }
    setInitialState();
    // Not fatal: the device still draws from its own thread without the second context.
    if (!startSharedContext())
        note("d3d9: no GL context for other threads; shaders made off the render thread fail\n");
    // Puts the device's own context back in place, whatever startSharedContext left current.
    SDL_GL_MakeCurrent(window, context);
    return true;
}

// Runs once on the fresh context, with the function table loaded. It first asks GL what it can do,
// then sets the fixed states, and last creates the framebuffers and the fallback texture.
void GlDevice::setInitialState() {
    const D3DPRESENT_PARAMETERS& p = presentParameters();
    // Immediate presentation turns the wait for vertical sync off; every other interval value
    // gives a swap interval of 1.
    SDL_GL_SetSwapInterval(p.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    GLint units = 1;
    gl.GetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Keeps the count between 1 and the number of stages the layer has. With a limit of 8, a GL
    // that reports 32 units would be used as 8.
    textureUnits = UINT(std::clamp<GLint>(units, 1, GLint(kMaxTextureStages)));
    bgraColors =
        gl.hasExtension("GL_ARB_vertex_array_bgra") || gl.hasExtension("GL_EXT_vertex_array_bgra");
    if (!bgraColors)
        note("d3d9: GL cannot read B, G, R, A vertex colours; red and blue will swap\n");
    compressedTextures = gl.hasExtension("GL_EXT_texture_compression_s3tc");
    if (!compressedTextures)
        note("d3d9: GL cannot take DXT textures; they are drawn black\n");
    // Without the multisample entry point maxSamples keeps its initial value, and the limit is not
    // even asked for.
    if (gl.pRenderbufferStorageMultisample)
        gl.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (gl.hasExtension("GL_EXT_texture_filter_anisotropic")) {
        GLint largest = 1;
        gl.GetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
        maxAnisotropy = GLfloat(std::max(largest, 1));
    }
    // Direct3D takes a flat-shaded triangle's colour from its first vertex, while GL by default
    // takes it from the last.
    if (gl.pProvokingVertex)
        gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    else
        note("d3d9: GL has no provoking-vertex control; flat shading takes the last vertex\n");

    // States the device sets once and never changes.
    gl.FrontFace(GL_CCW);
    // Rows start on 4-byte boundaries in both directions. Four-byte pixels meet this at any width,
    // so such rows have no padding.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.Fogi(GL_FOG_MODE, GL_LINEAR);
    gl.Hint(GL_FOG_HINT, GL_NICEST);
    // GL's default model ambient is not black; at zero it adds nothing to the lit colour.
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, std::array<GLfloat, 4>{0, 0, 0, 1}.data());
    // Light 0 only ever adds the ambient material once more (see applyLighting).
    const GLfloat one[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1}, ahead[4] = {0, 0, 1, 0};
    // White ambient with black diffuse and specular lets the light contribute the ambient material
    // and nothing else.
    gl.Lightfv(GL_LIGHT0, GL_AMBIENT, one);
    gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, none);
    gl.Lightfv(GL_LIGHT0, GL_SPECULAR, none);
    gl.Lightfv(GL_LIGHT0, GL_POSITION, ahead);
    for (UINT unit = 0; unit < textureUnits; ++unit) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        // The combine mode belongs to each texture unit, so it has to be set with each unit active
        // in turn.
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    // The loop ends on the last unit. Unit 0 is made active again and the shadow told so, because
    // the texture created below is bound on it.
    gl.ActiveTexture(GL_TEXTURE0);
    shadow.activeUnit = GL_TEXTURE0;

    gl.GenFramebuffers(1, &drawFramebuffer);
    gl.GenFramebuffers(1, &readFramebuffer);
    gl.GenFramebuffers(1, &resolveFramebuffer);
    // What a stage reads from a texture that is not set.
    const std::uint8_t black[4] = {0, 0, 0, 0xFF};
    // A single opaque black texel: the bytes are in B, G, R, A order, so the 0xFF is alpha.
    // Nearest filtering keeps the texture complete without mip levels.
    gl.GenTextures(1, &blackTexture);
    gl.BindTexture(GL_TEXTURE_2D, blackTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, black);
    // Records the bind made directly above, which did not go through the shadow.
    shadow.units[0].bound[0] = blackTexture;
}

// Gives GL objects back only when this is the render thread, the window still lives and the
// context can be made current. In every case the graveyard is closed, so storages that outlive the
// device can still be destroyed. A device that never got a context has nothing to give back.
GlDevice::~GlDevice() {
    if (!context)
        return;
    // The context dies with its window. Off the render thread (the last reference given back
    // by another thread) the window cannot be asked about, and the context is left to it.
    const bool alive = std::this_thread::get_id() == renderThread && windowAlive();
    // The thread and window are checked first, since making a context current on a dead window is
    // not allowed.
    const bool usable = alive && SDL_GL_MakeCurrent(window, context) == 0;
    {
        // Held over both deletion and closing, so that no storage on another thread can add a name
        // between them.
        std::lock_guard<std::mutex> lock(graveyard->mutex);
        if (usable) {
            gl.DeleteTextures(GLsizei(graveyard->textures.size()), graveyard->textures.data());
            gl.DeleteBuffers(GLsizei(graveyard->buffers.size()), graveyard->buffers.data());
            gl.DeleteRenderbuffers(GLsizei(graveyard->renderbuffers.size()),
                                   graveyard->renderbuffers.data());
            for (GLuint shader : graveyard->shaders)
                gl.DeleteShader(shader);
        }
        // From here on bury drops what it is given.
        graveyard->open = false;
        graveyard->textures.clear();
        graveyard->buffers.clear();
        graveyard->renderbuffers.clear();
        graveyard->shaders.clear();
        graveyard->deadShaders.clear();
    }
    if (alive) {
        if (usable) {
            // GL only marks a program in use for deletion; unbinding it first lets it go at once.
            gl.UseProgram(0);
            for (auto& [key, program] : programs)
                if (program.name)
                    gl.DeleteProgram(program.name);
            gl.DeleteFramebuffers(1, &drawFramebuffer);
            gl.DeleteFramebuffers(1, &readFramebuffer);
            gl.DeleteFramebuffers(1, &resolveFramebuffer);
            gl.DeleteTextures(1, &blackTexture);
        }
        // The helper context goes before its window, and the main context last, after every
        // deletion that needed it.
        if (sharedContext)
            SDL_GL_DeleteContext(sharedContext);
        if (sharedWindow)
            SDL_DestroyWindow(sharedWindow);
        SDL_GL_DeleteContext(context);
    }
}

// Checks the device window and then the focus window, skipping null handles. One that still maps
// to the SDL window kept at start is enough.
bool GlDevice::windowAlive() const {
    // The window layer hands out the SDL window only while the window lives.
    for (HWND handle : {presentParameters().hDeviceWindow, focusWindow()})
        if (handle && win::getSDLWindow(static_cast<win::HWND>(handle)) == window)
            return true;
    return false;
}

// Copies the counters under the device lock and adds the number of GL calls, which is kept in the
// function table and not in counts.
GlStatistics GlDevice::statistics() const {
    DeviceLock guard(mutex());
    GlStatistics result = counts;
    result.glCalls = gl.calls;
    return result;
}

// Logs each distinct text once. Texts with a varying part, such as a GL error number, therefore
// appear once for each value.
void GlDevice::noteOnce(const std::string& what) {
    if (noted.insert(what).second)
        note("d3d9: %s\n", what.c_str());
}

// Every piece of GL work starts here; on false the caller must make no GL calls. It checks the
// thread, makes the context current if it is not, and then empties the graveyard, as this is a
// moment when deleting is possible.
bool GlDevice::begin() {
    if (std::this_thread::get_id() != renderThread) {
        noteOnce("drawing off the thread that made the GL device does nothing");
        return false;
    }
    // SDL returns 0 on success. The current context is compared first, so the usual call costs no
    // switch.
    if (SDL_GL_GetCurrentContext() != context && SDL_GL_MakeCurrent(window, context) != 0) {
        noteOnce(std::string("the GL context cannot be made current: ") + SDL_GetError());
        return false;
    }
    // The usual way out, without taking the lock. A name buried just after this check simply waits
    // for the next call.
    if (!graveyard->occupied.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> lock(graveyard->mutex);
    gl::Graveyard& g = *graveyard;
    g.occupied.store(false, std::memory_order_relaxed); // emptied below, under the lock
    if (!g.deadShaders.empty()) {
        // Programs linked from dead shaders are dropped before the shader names themselves are
        // deleted below.
        forgetDeadPrograms(g.deadShaders);
        g.deadShaders.clear();
    }
    // Only serials were queued, so no GL name is freed and the remembered bindings still hold.
    if (g.textures.empty() && g.buffers.empty() && g.renderbuffers.empty() && g.shaders.empty())
        return true;
    gl.DeleteTextures(GLsizei(g.textures.size()), g.textures.data());
    gl.DeleteBuffers(GLsizei(g.buffers.size()), g.buffers.data());
    gl.DeleteRenderbuffers(GLsizei(g.renderbuffers.size()), g.renderbuffers.data());
    for (GLuint shader : g.shaders)
        gl.DeleteShader(shader);
    g.textures.clear();
    g.buffers.clear();
    g.renderbuffers.clear();
    g.shaders.clear();
    // Deleted names come back for new objects: no binding the shadow remembers can be trusted.
    shadow.forgetBindings();
    glTouched = true;
    return true;
}

// ---- Render targets ----

SurfaceStorage* GlDevice::surfaceStorage(Surface& surface) {
    // Storage is made once and kept on the surface; later calls return it straight away.
    if (auto* storage = static_cast<SurfaceStorage*>(surface.backend.get()))
        return storage;
    const D3DSURFACE_DESC& desc = surface.desc();
    auto storage = std::make_unique<SurfaceStorage>(graveyard);
    const GLsizei width = GLsizei(desc.Width), height = GLsizei(desc.Height);
    // The Direct3D type's number is its sample count, cut to what GL offers: 4 samples with a
    // limit of 2 become 2. The non-maskable type has the value 1, which is below 2 and so ends up
    // single-sampled.
    const GLsizei samples = desc.MultiSampleType == D3DMULTISAMPLE_NONE
                                ? 0
                                : std::min(GLint(desc.MultiSampleType), maxSamples);
    if (desc.MultiSampleType != D3DMULTISAMPLE_NONE && samples < 2)
        noteOnce("GL cannot multisample; multisampled surfaces are drawn single-sampled");
    if (surface.texture()) {
        // A level of a render-target texture: drawn into the texture itself.
        if (!(desc.Usage & D3DUSAGE_RENDERTARGET) || surface.texture()->type() != D3DRTYPE_TEXTURE)
            return nullptr;
        TextureStorage* texture = textureStorage(*surface.texture());
        if (!texture)
            return nullptr;
        // Uses the texture's own GL name, so drawing into the surface changes what is sampled from
        // the texture, with no copy.
        storage->texture = texture->name;
        storage->ownsTexture = false;
    } else if ((desc.Usage & D3DUSAGE_RENDERTARGET) && samples >= 2) {
        // Multisampled colour lives in a renderbuffer, which cannot be sampled or read directly;
        // attachResolved makes a plain copy when one is needed.
        gl.GenRenderbuffers(1, &storage->renderbuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, storage->renderbuffer);
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples,
                                          desc.Format == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8,
                                          width, height);
        storage->samples = samples;
    } else if (desc.Usage & D3DUSAGE_RENDERTARGET) {
        // A single-sampled target is a texture with one level and no initial contents.
        gl.GenTextures(1, &storage->texture);
        // Bound on the current unit; the shadow learns it is no longer what it was.
        gl.BindTexture(GL_TEXTURE_2D, storage->texture);
        // The shadow indexes its units from 0, so an active unit of GL_TEXTURE2 gives entry 2.
        // With the active unit unknown there is no entry to correct.
        if (shadow.activeUnit != kUnknown)
            shadow.units[shadow.activeUnit - GL_TEXTURE0].bound[0] = storage->texture;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GLint internal = desc.Format == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8;
        gl.TexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      nullptr);
    } else if (desc.Usage & D3DUSAGE_DEPTHSTENCIL) {
        // Depth surfaces get a packed 24-bit depth and 8-bit stencil buffer whatever depth format
        // was asked for. It is sampled like a colour target of the same type, since GL wants equal
        // sample counts within one framebuffer.
        gl.GenRenderbuffers(1, &storage->renderbuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, storage->renderbuffer);
        if (samples >= 2)
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width,
                                              height);
        else
            gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        storage->samples = samples >= 2 ? samples : 0;
    } else {
        // Neither a colour target nor a depth surface: no GL storage. The unused storage object is
        // destroyed here, and its zero names are ignored by bury.
        return nullptr;
    }
    // Stored only when complete, so a refused surface keeps no backend and is examined afresh next
    // time.
    surface.backend = std::move(storage);
    return static_cast<SurfaceStorage*>(surface.backend.get());
}

// Attaches to whichever framebuffer is bound at the given binding point, so the caller binds it
// first. A texture takes precedence over a renderbuffer.
void GlDevice::attachColor(GLenum framebuffer, const SurfaceStorage& storage) {
    if (storage.texture)
        gl.FramebufferTexture2D(framebuffer, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, storage.texture,
                                0);
    else
        gl.FramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   storage.renderbuffer);
}

// Binds the drawing framebuffer with the device's current colour and depth surfaces; false means
// that nothing may be drawn. Attachments are compared by surface serial, with 0 for no depth
// surface, and redone only when one differs.
bool GlDevice::bindTarget() {
    const DeviceState& s = state();
    std::uint64_t colorSerial = s.renderTarget->serial();
    std::uint64_t depthSerial = s.depthStencil ? s.depthStencil->serial() : 0;
    if (differs(shadow.drawFramebuffer, drawFramebuffer))
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // Also repeats an earlier refusal, so an incomplete pair is not checked again until one of its
    // surfaces changes.
    if (colorSerial == drawAttachment[0] && depthSerial == drawAttachment[1])
        return drawComplete;
    drawAttachment[0] = colorSerial;
    drawAttachment[1] = depthSerial;
    // Assumed incomplete until GL has said otherwise, so the early return below leaves a refusal
    // for later calls.
    drawComplete = false;
    SurfaceStorage* color = surfaceStorage(*s.renderTarget);
    SurfaceStorage* depth = s.depthStencil ? surfaceStorage(*s.depthStencil) : nullptr;
    if (!color)
        return false;
    attachColor(GL_DRAW_FRAMEBUFFER, *color);
    // With no depth surface, name 0 detaches whatever the previous target had there.
    GLuint depthBuffer = depth ? depth->renderbuffer : 0;
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                               depthBuffer);
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               depthBuffer);
    GLenum status = gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    drawComplete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!drawComplete)
        noteOnce("GL refuses the render target and depth surface together (status " +
                 std::to_string(status) + "); nothing is drawn into them");
    return drawComplete;
}

// Puts a colour surface on the read framebuffer as it is, still multisampled if it was made so.
// Depth surfaces and surfaces without GL storage are refused, before any binding changes.
bool GlDevice::attachForReading(Surface& surface) {
    SurfaceStorage* storage = surfaceStorage(surface);
    if (!storage || (!storage->texture && !storage->renderbuffer) ||
        (surface.desc().Usage & D3DUSAGE_DEPTHSTENCIL))
        return false;
    if (differs(shadow.readFramebuffer, readFramebuffer))
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    if (readAttachment != surface.serial()) {
        readAttachment = surface.serial();
        attachColor(GL_READ_FRAMEBUFFER, *storage);
    }
    return true;
}

// Leaves a single-sampled image of the surface bound for reading. A single-sampled surface is read
// directly; a multisampled one is first blitted into a texture kept with its storage. In that case
// the resolve framebuffer also stays bound for drawing, so callers that draw must bind their own
// target afterwards.
bool GlDevice::attachResolved(Surface& surface) {
    if (!attachForReading(surface))
        return false;
    // Cannot be null here, as attachForReading has already succeeded with the same surface.
    SurfaceStorage& storage = *surfaceStorage(surface);
    if (storage.samples == 0)
        return true;
    const D3DSURFACE_DESC& desc = surface.desc();
    // Created at the first resolve and reused by later ones; its contents are renewed on every
    // call.
    if (!storage.resolveTexture) {
        gl.GenTextures(1, &storage.resolveTexture);
        gl.BindTexture(GL_TEXTURE_2D, storage.resolveTexture);
        if (shadow.activeUnit != kUnknown)
            shadow.units[shadow.activeUnit - GL_TEXTURE0].bound[0] = storage.resolveTexture;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(desc.Width), GLsizei(desc.Height), 0,
                      GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    // Resolve into the copy on the resolve framebuffer, then read from there.
    if (differs(shadow.drawFramebuffer, resolveFramebuffer))
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
    if (resolveAttachment != surface.serial()) {
        resolveAttachment = surface.serial();
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                storage.resolveTexture, 0);
    }
    // Blits obey the scissor test, which would leave part of the copy stale.
    enable(gl::kScissorTest, false);
    const GLint w = GLint(desc.Width), h = GLint(desc.Height);
    // GL resolves samples only between rectangles of equal size, so source and destination match
    // and any scaling is left to the caller's own blit.
    gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (differs(shadow.readFramebuffer, resolveFramebuffer))
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer);
    return true;
}

// ---- Whole-surface work ----

void GlDevice::onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                       DWORD stencil) {
    glTouched = true;
    if (!begin() || !bindTarget())
        return;
    // Collects the buffers to clear, then applies them to each rect in a single call. An empty
    // rect list clears nothing, so a clear of the whole target has to arrive as a rect.
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        std::array<GLfloat, 4> rgba;
        colorOf(color, rgba.data());
        if (differs(shadow.clearColor, rgba))
            gl.ClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && state().depthStencil) {
        // Clearing writes depth whatever ZWRITEENABLE says.
        if (differs(shadow.depthMask, GLint(GL_TRUE)))
            gl.DepthMask(GL_TRUE);
        if (differs(shadow.clearDepth, z))
            gl.ClearDepth(z);
        // Nothing here reads the stencil (there is no stencil test), so a depth clear takes it
        // along: Mesa then clears the packed buffer whole instead of keeping every stencil byte.
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) && state().depthStencil) {
        // The stencil buffer has 8 bits, so only the low byte counts: 0x1FF clears to 0xFF.
        if (differs(shadow.clearStencil, GLint(stencil & 0xFF)))
            gl.ClearStencil(GLint(stencil & 0xFF));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0)
        return;
    // A rect over the whole target (and depth surface) is cleared without the scissor test:
    // Mesa clears a whole buffer at once, a scissored part pixel by pixel.
    const D3DSURFACE_DESC& target = state().renderTarget->desc();
    const Surface* depth = state().depthStencil;
    // With a 256 by 256 target and a 1024 by 768 depth surface, a rect over the whole target is
    // still scissored, because an unscissored clear could reach depth outside the rect.
    const bool depthFits =
        !(mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) || !depth ||
        (depth->desc().Width == target.Width && depth->desc().Height == target.Height);
    for (const RECT& r : rects) {
        const bool whole = depthFits && r.left <= 0 && r.top <= 0 &&
                           r.right >= LONG(target.Width) && r.bottom >= LONG(target.Height);
        enable(gl::kScissorTest, !whole);
        // Turns edges into origin and size: left 10, top 20, right 110, bottom 70 gives 10, 20,
        // 100, 50. The top is not flipped, because the target's top row is GL's row 0.
        std::array<GLint, 4> box{r.left, r.top, r.right - r.left, r.bottom - r.top};
        if (!whole && differs(shadow.scissor, box))
            gl.Scissor(box[0], box[1], box[2], box[3]);
        gl.Clear(mask);
    }
}

// Copies the back buffer into the window's framebuffer, resolved first if it is multisampled.
// Nothing is shown yet: the swap waits for onPresentDone.
void GlDevice::onPresent() {
    glTouched = true;
    if (!begin() || !windowAlive() || !attachResolved(*backBuffer()))
        return;
    const D3DSURFACE_DESC& desc = backBuffer()->desc();
    int width = 0, height = 0;
    // The drawable size is asked for on every frame, so a resized window is filled by stretching.
    SDL_GL_GetDrawableSize(window, &width, &height);
    // Framebuffer 0 is the window. It is bound after attachResolved, which may have left the
    // resolve framebuffer bound for drawing.
    if (differs(shadow.drawFramebuffer, GLuint(0)))
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    enable(gl::kScissorTest, false);
    bool same = GLint(desc.Width) == width && GLint(desc.Height) == height;
    // The back buffer's top row is GL's row 0; the window's is its last.
    gl.BlitFramebuffer(0, 0, GLint(desc.Width), GLint(desc.Height), 0, height, width, 0,
                       GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    // Once a frame: whatever GL refused since the last one.
    if (GLenum error = gl.GetError(); error != GL_NO_ERROR)
        noteOnce("GL reported error " + std::to_string(error) + " during a frame");
    // Set only after a completed blit, so a frame given up above requests no swap.
    swapPending = true;
}

void GlDevice::onPresentDone() {
    // Only the render thread presents, and only it uses this context.
    if (!swapPending || std::this_thread::get_id() != renderThread)
        return;
    // Cleared before the swap, so one present leads to one swap even if this is called again.
    swapPending = false;
    SDL_GL_SwapWindow(window);
}

// Only the swap interval is renewed here; surfaces get their GL storage on first use through
// surfaceStorage.
void GlDevice::onReset() {
    glTouched = true;
    if (!begin())
        return;
    const D3DPRESENT_PARAMETERS& p = presentParameters();
    SDL_GL_SetSwapInterval(p.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
}

// Reads the whole surface from the framebuffer bound for reading, so attachResolved must have
// succeeded just before. The plane must hold four bytes a pixel without gaps between rows: 640 by
// 480 needs 2560 bytes a row and 1,228,800 in all.
void GlDevice::readPixels(Surface& source, Plane& into) {
    // Rows come top-down as they were drawn.
    const D3DSURFACE_DESC& desc = source.desc();
    gl.ReadPixels(0, 0, GLsizei(desc.Width), GLsizei(desc.Height), GL_BGRA, GL_UNSIGNED_BYTE,
                  into.data());
    into.touch();
}

void GlDevice::onGetRenderTargetData(Surface& renderTarget, Surface& dest) {
    glTouched = true;
    // Same size and format, single-sampled (checked by the core).
    if (begin() && attachResolved(renderTarget))
        readPixels(renderTarget, dest.plane());
}

void GlDevice::onReadSurface(Surface& surface) {
    glTouched = true;
    // A surface without backend storage has never been drawn to by GL, so its plane is left as it
    // is.
    if (surface.backend && begin() && attachResolved(surface))
        readPixels(surface, surface.plane());
}

void GlDevice::onStretchRect(Surface& source, const RECT& sourceRect, Surface& dest,
                             const RECT& destRect, D3DTEXTUREFILTERTYPE filter) {
    glTouched = true;
    if (!begin())
        return;
    // The destination is checked before anything is bound; one that is neither a colour target nor
    // a depth surface ends the call.
    SurfaceStorage* to = surfaceStorage(dest);
    if (!to)
        return;
    // Compares widths and heights only, so a copy to another position still counts as the same
    // size.
    const bool sameSize = sourceRect.right - sourceRect.left == destRect.right - destRect.left &&
                          sourceRect.bottom - sourceRect.top == destRect.bottom - destRect.top;
    SurfaceStorage* from = surfaceStorage(source);
    // A multisampled source blits straight only at its own size; else from its resolved copy.
    bool read =
        from && from->samples && sameSize ? attachForReading(source) : attachResolved(source);
    if (!read) {
        noteOnce("StretchRect copies only from render targets");
        return;
    }
    // Comes after the source is attached, because a resolve binds its own framebuffer for drawing.
    if (differs(shadow.drawFramebuffer, drawFramebuffer))
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // The drawing framebuffer is borrowed for the destination. These values stand for no surface,
    // so the next bindTarget attaches the device's real targets again.
    drawAttachment[0] = drawAttachment[1] = ~0ull;
    attachColor(GL_DRAW_FRAMEBUFFER, *to);
    // The depth buffer of the last target may differ in size or samples from the destination, so
    // it is detached for the copy.
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    enable(gl::kScissorTest, false);
    // Linear filtering is used only when it is asked for and the sizes differ; at equal size every
    // pixel is copied exactly.
    gl.BlitFramebuffer(sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom,
                       destRect.left, destRect.top, destRect.right, destRect.bottom,
                       GL_COLOR_BUFFER_BIT,
                       filter == D3DTEXF_LINEAR && !sameSize ? GL_LINEAR : GL_NEAREST);
}

// Makes no GL call, so it needs no begin: it only marks the storage. A texture without GL storage
// has nothing to mark.
void GlDevice::onGenerateMipSubLevels(BaseTexture& texture) {
    glTouched = true;
    if (auto* storage = static_cast<TextureStorage*>(texture.backend.get()))
        storage->regenerateMips = true;
}

// Null when the device is not a GL device, or when the pointer itself is null.
GlDevice* glDevice(IDirect3DDevice9* device) {
    return dynamic_cast<GlDevice*>(device);
}

} // namespace d3d9
