// Draws on GL: the vertex layout of the FVF code or declaration, vertex and index buffers sent
// to GL when their contents changed, the fixed-function vertex arrays, and the draw itself.
#include "d3d9/gl_device.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace d3d9 {

using gl::BufferStorage;
using gl::differs;
using gl::VertexLayout;

namespace {

// Layouts from FVF codes carry the code with this bit, declarations their serial number.
constexpr std::uint32_t kFvfLayout = 0x80000000u;
// Index ranges remembered per index buffer before the list starts again.
constexpr std::size_t kMaxIndexRanges = 1024;
// One past the highest location given out (15), so callers test for "less than" before an element
// becomes an attribute.
constexpr GLuint kNoLocation = 16;

// The fixed generic attribute location of an element's usage (see gl_device.h).
GLuint attributeLocation(const D3DVERTEXELEMENT9& e) {
    switch (e.Usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_BLENDWEIGHT:
    case D3DDECLUSAGE_BLENDINDICES:
    case D3DDECLUSAGE_NORMAL:
    case D3DDECLUSAGE_TANGENT:
    case D3DDECLUSAGE_BINORMAL:
        // The usage number serves directly as the location. A second set of the same usage, such
        // as POSITION1, gets none and is left out of the attribute list.
        return e.UsageIndex == 0 ? GLuint(e.Usage) : kNoLocation; // 0 to 3, 6 and 7
    case D3DDECLUSAGE_COLOR:
        // Colours 0 and 1 take 4 and 5, the gap the usage numbers above leave free.
        return e.UsageIndex < 2 ? 4 + GLuint(e.UsageIndex) : kNoLocation;
    case D3DDECLUSAGE_TEXCOORD:
        // Eight sets fill 8 to 15, so TEXCOORD3 lands at 11.
        return e.UsageIndex < 8 ? 8 + GLuint(e.UsageIndex) : kNoLocation;
    default:
        return kNoLocation;
    }
}

// Byte parts are normalised, so a program reads 255 as 1.0. GL also demands this when
// applyAttributes passes GL_BGRA as the size.
void addAttribute(VertexLayout& layout, GLuint location, const VertexLayout::Part& part) {
    const bool bytes = part.type == GL_UNSIGNED_BYTE;
    layout.attributes.push_back(
        {location, part.size, part.type, GLboolean(bytes ? GL_TRUE : GL_FALSE), part.offset});
}

// The parts fvfStride counts, in its order.
VertexLayout fvfLayout(DWORD fvf) {
    VertexLayout layout;
    layout.id = kFvfLayout | fvf;
    // Running byte offset of the next part. Position, normal, diffuse and one two-float set lie at
    // 0, 12, 24 and 28, making a 36-byte vertex.
    GLuint offset = 0;
    if (fvf & D3DFVF_XYZ) {
        layout.position = {3, GL_FLOAT, offset};
        offset += 12;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.normal = {3, GL_FLOAT, offset};
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.color = {4, GL_UNSIGNED_BYTE, offset};
        offset += 4;
    }
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < sets; ++i) {
        static constexpr GLint kComponents[4] = {2, 3, 4, 1}; // by the two-bit size code
        // Each set has two bits from bit 16 upwards. Code 0 is the common two floats (8 bytes),
        // and code 3 a single float, which is why the table does not simply count up.
        GLint components = kComponents[(fvf >> (i * 2 + 16)) & 3];
        if (i < kMaxTextureStages)
            layout.texcoords[i] = {components, GL_FLOAT, offset};
        offset += GLuint(4 * components);
    }
    // A size of 0 marks a part the format lacks. The locations match attributeLocation, so a
    // program finds the same input whether the vertices came with an FVF code or a declaration.
    if (layout.position.size)
        addAttribute(layout, 0, layout.position);
    if (layout.normal.size)
        addAttribute(layout, 3, layout.normal);
    if (layout.color.size)
        addAttribute(layout, 4, layout.color);
    for (DWORD i = 0; i < kMaxTextureStages; ++i)
        if (layout.texcoords[i].size)
            addAttribute(layout, 8 + i, layout.texcoords[i]);
    return layout;
}

// The fixed pipeline reads position, normal, colour and texture coordinates; the other usages
// are for shaders.
VertexLayout declarationLayout(const VertexDeclaration& declaration) {
    VertexLayout layout;
    // The top bit is cleared here and set for FVF codes, so the two kinds of id never meet when
    // lastLayout or the shadowed pointers are compared.
    layout.id = declaration.serial() & ~kFvfLayout;
    for (const D3DVERTEXELEMENT9& e : declaration.elements()) {
        VertexLayout::Part part;
        // The float types are numbered in a row, so the distance from FLOAT1 plus one is the
        // component count: FLOAT3 gives 3. Types other than these and D3DCOLOR are skipped, and
        // neither path sees that element.
        if (e.Type <= D3DDECLTYPE_FLOAT4)
            part = {GLint(e.Type - D3DDECLTYPE_FLOAT1 + 1), GL_FLOAT, e.Offset};
        else if (e.Type == D3DDECLTYPE_D3DCOLOR)
            part = {4, GL_UNSIGNED_BYTE, e.Offset};
        else
            continue;
        const bool floats = part.type == GL_FLOAT;
        if (GLuint location = attributeLocation(e); location < kNoLocation)
            addAttribute(layout, location, part);
        // Each test admits only what the matching fixed-function call accepts: glVertexPointer
        // takes two to four components, glNormalPointer has no size argument and needs exactly
        // three, and glColorPointer takes three or four. An element that fails can still reach a
        // program through the attribute list above.
        if (e.Usage == D3DDECLUSAGE_POSITION && e.UsageIndex == 0 && floats && part.size >= 2)
            layout.position = part;
        else if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0 && part.size == 3)
            layout.normal = part;
        else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0 && part.size >= 3)
            layout.color = part;
        else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < kMaxTextureStages && floats)
            layout.texcoords[e.UsageIndex] = part;
    }
    return layout;
}

GLenum primitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    }
    // Reached for a value outside the enumeration; onDraw drops such a draw.
    return gl::kUnknown;
}

const void* at(std::uintptr_t offset) {
    return reinterpret_cast<const void*>(offset);
}

} // namespace

// A declaration wins over the FVF code. Either way the layout is worked out once: a declaration
// keeps it in its backend, while FVF layouts stay in a table by code. The id within it is what
// later draws compare.
const VertexLayout* GlDevice::currentLayout() {
    const DeviceState& s = state();
    if (s.declaration) {
        auto* data = static_cast<gl::LayoutData*>(s.declaration->backend.get());
        if (!data) {
            auto made = std::make_unique<gl::LayoutData>();
            made->layout = declarationLayout(*s.declaration);
            data = made.get();
            s.declaration->backend = std::move(made);
        }
        return &data->layout;
    }
    auto found = fvfLayouts.find(s.fvf);
    if (found == fvfLayouts.end())
        found = fvfLayouts.emplace(s.fvf, fvfLayout(s.fvf)).first;
    return &found->second;
}

void GlDevice::bindBuffer(GLenum target, GLuint name) {
    // GL keeps a separate binding for each target, so each has its own shadow. The call to differs
    // also stores the new name, which is why nothing is assigned here.
    GLuint& bound = target == GL_ARRAY_BUFFER ? shadow.arrayBuffer : shadow.elementBuffer;
    if (differs(bound, name))
        gl.BindBuffer(target, name);
}

// Makes the GL buffer on first use and sends the contents only when the version moved on. With
// nothing to send it binds nothing, so callers must bind the returned name themselves before using
// it.
template <class Buffer> BufferStorage* GlDevice::prepareBuffer(Buffer& buffer, GLenum target) {
    auto* storage = static_cast<BufferStorage*>(buffer.backend.get());
    if (!storage) {
        auto made = std::make_unique<BufferStorage>(graveyard);
        gl.GenBuffers(1, &made->name);
        storage = made.get();
        buffer.backend = std::move(made);
    }
    if (storage->version != buffer.version()) {
        bindBuffer(target, storage->name);
        // Contents that change again are taken as changing every frame.
        const bool dynamic = (buffer.usage() & D3DUSAGE_DYNAMIC) || storage->uploads > 0;
        // The hint reaches GL only through BufferData; a partial update into existing storage
        // keeps the hint that storage was made with.
        const GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        const std::size_t begin = buffer.changedBegin(), end = buffer.changedEnd();
        // An empty range or one covering the whole buffer does not count as partial and ends in
        // the full upload below.
        const bool partial = end > begin && end - begin < buffer.length();
        if (partial && buffer.restDiscarded()) {
            // Fresh storage (nothing waits on it), then only the bytes that were written: a
            // buffer sized for a heavy frame costs a light one no more than it fills.
            gl.BufferData(target, GLsizeiptr(buffer.length()), nullptr, usage);
            gl.BufferSubData(target, GLintptr(begin), GLsizeiptr(end - begin),
                             buffer.data() + begin);
            counts.bufferBytes += end - begin;
        } else if (partial && storage->uploads > 0) {
            // Replaces the changed bytes and keeps the rest, which needs storage that has been
            // filled before. Hence the test on uploads: a first upload must go through BufferData
            // to create the storage.
            gl.BufferSubData(target, GLintptr(begin), GLsizeiptr(end - begin),
                             buffer.data() + begin);
            counts.bufferBytes += end - begin;
        } else {
            gl.BufferData(target, GLsizeiptr(buffer.length()), buffer.data(), usage);
            counts.bufferBytes += buffer.length();
        }
        buffer.markTaken();
        storage->version = buffer.version();
        // The remembered lowest and highest indices describe the old contents; kept, they would
        // let a bad draw pass or drop a good one.
        storage->indexRanges.clear();
        ++storage->uploads;
        ++counts.bufferUploads;
    }
    return storage;
}

// Indices come from files: one beyond the vertex buffer would make GL read outside it.
bool GlDevice::indicesWithin(const DrawCall& draw, BufferStorage& storage, std::int64_t vertices) {
    const IndexBuffer& indices = *state().indices;
    const std::uint64_t count = primitiveVertices(draw.type, draw.primitiveCount);
    // Start in the high half, count in the low half: 36 indices from 6 give 0x0000000600000024.
    // Base vertex and vertex count stay out of the key because they are applied to the stored
    // range at the end, so draws that differ only in those share one scan.
    const std::uint64_t key = std::uint64_t(draw.startIndex) << 32 | (count & 0xFFFFFFFFu);
    auto found = storage.indexRanges.find(key);
    if (found == storage.indexRanges.end()) {
        // Opposite extremes, so the first index read replaces both. The count is above zero here,
        // since onDraw has already returned for empty draws.
        std::uint32_t lowest = UINT32_MAX, highest = 0;
        const std::uint8_t* bytes =
            indices.data() + std::size_t(draw.startIndex) * indices.indexSize();
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint32_t index;
            if (indices.indexSize() == 4) {
                // Copied rather than read through a cast pointer, which would break aliasing rules
                // and might be misaligned.
                std::memcpy(&index, bytes + i * 4, 4);
            } else {
                std::uint16_t shortIndex;
                std::memcpy(&shortIndex, bytes + i * 2, 2);
                index = shortIndex;
            }
            lowest = std::min(lowest, index);
            highest = std::max(highest, index);
        }
        if (storage.indexRanges.size() >= kMaxIndexRanges)
            storage.indexRanges.clear();
        found = storage.indexRanges.emplace(key, std::make_pair(lowest, highest)).first;
    }
    // The sum is done in 64 bits so it cannot wrap. With indices 4 to 99 and 100 vertices, a base
    // of -4 reaches 0 to 95 and passes; a base of 1 reaches 100 and fails.
    return draw.baseVertex + std::int64_t(found->second.first) >= 0 &&
           draw.baseVertex + std::int64_t(found->second.second) < vertices;
}

// The number picks the shadow entry and the enum names the same array to GL, so the two must
// agree: 0 vertex, 1 normal, 2 colour.
void GlDevice::setClientArray(int which, GLenum array, bool on) {
    if (!differs(shadow.arrays[which], GLint(on)))
        return;
    if (on)
        gl.EnableClientState(array);
    else
        gl.DisableClientState(array);
}

// Settles where the vertices come from and leaves that buffer bound for the pointer calls that
// follow. False means the draw must be dropped; no array pointer has been touched by then.
bool GlDevice::prepareDrawBuffers(const DrawCall& draw, GLuint& buffer, std::uintptr_t& offset) {
    const DeviceState& s = state();
    const GLsizei stride = GLsizei(draw.stride);
    buffer = 0;
    if (draw.vertices) {
        // With buffer 0 bound, GL reads a pointer argument as a client memory address, so the
        // address itself travels as the offset.
        offset = reinterpret_cast<std::uintptr_t>(draw.vertices);
    } else {
        VertexBuffer& vertices = *s.stream.buffer;
        buffer = prepareBuffer(vertices, GL_ARRAY_BUFFER)->name;
        offset = s.stream.offset;
        if (draw.indexed) {
            BufferStorage& indices = *prepareBuffer(*s.indices, GL_ELEMENT_ARRAY_BUFFER);
            // Whole vertices after the stream offset: 3200 bytes with offset 320 and stride 32
            // leave 90.
            std::int64_t available = (vertices.length() - s.stream.offset) / draw.stride;
            // A vouched range was checked against the vertex buffer with the draw.
            if (!s.indices->rangesVouched() && !indicesWithin(draw, indices, available)) {
                noteOnce("an index beyond the vertex buffer: such draws are left out");
                return false;
            }
            bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.name);
            // Without the base vertex entry point the arrays start further along instead: base 10
            // at stride 32 adds 320 bytes. A negative base wraps in the unsigned sum and so moves
            // the start back. onDraw tests the same condition, so the base is applied once.
            if (draw.baseVertex != 0 && !gl.pDrawElementsBaseVertex)
                offset += std::uintptr_t(std::intptr_t(draw.baseVertex) * stride);
        }
    }
    // The pointer calls record whichever buffer is bound at that moment, so this must come before
    // them, and after prepareBuffer, which may not have bound it. It also binds 0 for client
    // memory.
    bindBuffer(GL_ARRAY_BUFFER, buffer);
    return true;
}

void GlDevice::setAttributeArrays(std::uint32_t wanted) {
    // Only locations whose state differs keep a bit. Going from 0, 3 and 4 (0x19) to 0 and 8
    // (0x101) gives 0x118: 3 and 4 go off, 8 goes on, 0 is not touched.
    std::uint32_t change = wanted ^ shadow.attributeArrays;
    for (GLuint location = 0; change; ++location, change >>= 1) {
        if (!(change & 1))
            continue;
        if (wanted & (1u << location))
            gl.EnableVertexAttribArray(location);
        else
            gl.DisableVertexAttribArray(location);
    }
    shadow.attributeArrays = wanted;
}

bool GlDevice::applyAttributes(const DrawCall& draw) {
    GLuint buffer;
    std::uintptr_t offset;
    if (!prepareDrawBuffers(draw, buffer, offset))
        return false;
    // The fixed arrays go off (they may point at memory of an earlier call); the fixed path
    // sends its pointers again afterwards.
    setClientArray(0, GL_VERTEX_ARRAY, false);
    setClientArray(1, GL_NORMAL_ARRAY, false);
    setClientArray(2, GL_COLOR_ARRAY, false);
    for (UINT unit = 0; unit < textureUnits; ++unit) {
        gl::Unit& u = shadow.units[unit];
        if (u.texcoordArray == 0)
            continue;
        // Texture coordinate arrays are switched per client unit, so the unit has to be selected
        // first.
        if (differs(shadow.clientUnit, GLenum(GL_TEXTURE0 + unit)))
            gl.ClientActiveTexture(shadow.clientUnit);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        u.texcoordArray = 0;
    }
    // Forgets the fixed path's pointers, so its next draw fails the comparison in applyVertexInput
    // and turns its arrays on again.
    shadow.pointers = gl::Shadow::Pointers{};
    std::uint32_t wanted = 0;
    for (const gl::Attribute& a : currentLayout()->attributes) {
        // Direct3D colours lie in memory as blue, green, red, alpha; GL_BGRA in place of the size
        // makes GL swap them while reading.
        const bool bgra = a.type == GL_UNSIGNED_BYTE && a.size == 4 && bgraColors;
        gl.VertexAttribPointer(a.location, bgra ? GL_BGRA : a.size, a.type, a.normalized,
                               GLsizei(draw.stride), at(offset + a.offset));
        wanted |= 1u << a.location;
    }
    setAttributeArrays(wanted);
    return true;
}

bool GlDevice::applyVertexInput(const DrawCall& draw, const VertexLayout& layout) {
    const GLsizei stride = GLsizei(draw.stride);
    GLuint buffer;
    std::uintptr_t offset;
    if (!prepareDrawBuffers(draw, buffer, offset))
        return false;
    // An enabled generic array 0 would take the place of the fixed vertex array, so a program's
    // arrays go off first.
    setAttributeArrays(0);

    gl::Shadow::Pointers& last = shadow.pointers;
    // The layout id counts as well, because one buffer can be read at the same offset and stride
    // with different parts. When all four match, GL still has the right pointers and the whole
    // block is skipped.
    if (buffer == 0 || last.buffer != buffer || last.offset != offset || last.stride != stride ||
        last.layout != layout.id) {
        // Client memory is never taken as what was given before.
        last = {buffer ? buffer : gl::kUnknownName, offset, stride, layout.id};
        setClientArray(0, GL_VERTEX_ARRAY, true);
        gl.VertexPointer(layout.position.size, GL_FLOAT, stride,
                         at(offset + layout.position.offset));
        setClientArray(1, GL_NORMAL_ARRAY, layout.normal.size > 0);
        if (layout.normal.size > 0)
            gl.NormalPointer(GL_FLOAT, stride, at(offset + layout.normal.offset));
        setClientArray(2, GL_COLOR_ARRAY, layout.color.size > 0);
        if (layout.color.size > 0) {
            const bool bytes = layout.color.type == GL_UNSIGNED_BYTE;
            gl.ColorPointer(bytes && bgraColors ? GL_BGRA : layout.color.size, layout.color.type,
                            stride, at(offset + layout.color.offset));
        }
        for (UINT unit = 0; unit < textureUnits; ++unit) {
            const VertexLayout::Part& part = layout.texcoords[unit];
            gl::Unit& u = shadow.units[unit];
            // A set that is absent and already off needs no call, not even a change of client
            // unit. One that is present always goes on, since its pointer must be sent again.
            if (u.texcoordArray == GLint(part.size > 0) && part.size == 0)
                continue;
            if (differs(shadow.clientUnit, GLenum(GL_TEXTURE0 + unit)))
                gl.ClientActiveTexture(shadow.clientUnit);
            if (differs(u.texcoordArray, GLint(part.size > 0))) {
                if (part.size > 0)
                    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
                else
                    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            if (part.size > 0)
                gl.TexCoordPointer(part.size, GL_FLOAT, stride, at(offset + part.offset));
        }
    }
    // A vertex without a colour is white, or the lit colour (see applyLighting); GL's current
    // colour is undefined after a colour array.
    if (layout.color.size > 0) {
        // No real colour equals this, as plainColor lies within 0 to 1, so the next draw without
        // vertex colours sends its colour again.
        shadow.currentColor = {-1, -1, -1, -1};
    } else if (differs(shadow.currentColor, plainColor)) {
        gl.Color4f(plainColor[0], plainColor[1], plainColor[2], plainColor[3]);
    }
    return true;
}

void GlDevice::onDraw(const DrawCall& draw) {
    if (!begin() || !bindTarget())
        return;
    const VertexLayout* layout = currentLayout();
    const bool program = applyProgram();
    const bool vertexProgram = program && state().vertexShader;
    const bool pixelProgram = program && state().pixelShader;
    // Only the fixed path needs a position; a vertex program may build one from any attribute.
    if (layout->position.size == 0 && !vertexProgram) {
        noteOnce("a vertex format without a position is not drawn");
        return;
    }
    const GLenum mode = primitiveMode(draw.type);
    const std::uint64_t count = primitiveVertices(draw.type, draw.primitiveCount);
    // GL takes the count as a signed 32-bit number, and the casts below rely on this limit.
    if (mode == gl::kUnknown || count == 0 || count > std::uint64_t(INT_MAX))
        return;
    // Only the groups of states that changed since the last draw are compared with GL's: a run
    // of draws that differ in their texture alone goes through the stages alone.
    std::uint32_t changed = takeChanges();
    const std::uint32_t drawKind = (vertexProgram ? 1u : 0u) | (pixelProgram ? 2u : 0u);
    // Each kind of draw skips some of the steps below, and the changes meant for those steps are
    // dropped with it. Fog changed during pixel program draws would be missed on return to the
    // fixed stages, so a change of kind sends every group.
    if (glTouched || drawKind != lastDrawKind)
        changed = kChangeAll;
    // applyLighting depends on whether the vertices carry a colour, which a new layout can alter
    // with no render state changing.
    if (layout->id != lastLayout)
        changed |= kChangeLighting;
    // Contents of a bound texture can change while the stage states stay the same; applyStages
    // must then run to have them prepared again.
    if (!(changed & kChangeStages) && stageTexturesChanged())
        changed |= kChangeStages;
    // Cleared only after the early returns above, so a draw dropped there leaves the full resend
    // to the next one.
    glTouched = false;
    lastDrawKind = drawKind;
    lastLayout = layout->id;
    if (changed & kChangeRaster)
        applyRaster();
    if (!vertexProgram) {
        if (changed & kChangeTransforms)
            applyTransforms();
        if (changed & kChangeLighting)
            applyLighting(layout->color.size > 0);
    } else if (changed & kChangeTransforms) {
        // A program takes its matrices from its constants, but GL's viewport still places
        // what it draws (a new render target resets it).
        applyViewport();
    }
    if (!pixelProgram) {
        if (changed & kChangeFog)
            applyFog();
        if (changed & kChangeStages)
            applyStages();
    } else {
        enable(gl::kFog, false);
        // Runs for every pixel program draw, whatever the change bits say.
        applyShaderTextures();
    }
    // Comes after applyLighting, because applyVertexInput sends the plainColor worked out there. A
    // failure drops just the draw; the states sent so far stay correctly shadowed.
    if (vertexProgram ? !applyAttributes(draw) : !applyVertexInput(draw, *layout))
        return;
    if (draw.indexed) {
        const UINT size = state().indices->indexSize();
        const GLenum type = size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        // With an element buffer bound, GL takes a byte offset here: start index 30 with 16-bit
        // indices is byte 60.
        const void* first = at(std::uintptr_t(draw.startIndex) * size);
        if (draw.baseVertex != 0 && gl.pDrawElementsBaseVertex)
            gl.DrawElementsBaseVertex(mode, GLsizei(count), type, first, draw.baseVertex);
        else
            gl.DrawElements(mode, GLsizei(count), type, first);
    } else {
        // Client memory already begins at the first vertex to draw, whereas a buffer is entered at
        // startVertex.
        gl.DrawArrays(mode, draw.vertices ? 0 : GLint(draw.startVertex), GLsizei(count));
    }
    ++counts.draws;
}

} // namespace d3d9
