// Model drawing and skinning: meshes drawn with their materials under the model's transform,
// skinned by the material's vertex program (a palette of up to 30 joints, 52-byte vertices with
// four blend indices and weights) or on the processor, and the debug drawings.
//
// Weights outside a mesh's weight records and bones outside the skeleton take no part: the
// processor skips them and the skinned vertex gives their blend index a weight of 0, so both
// paths land a vertex at the same place.
#include "core/device_manager.h"
#include "graphics/renderer.h"
#include "graphics/static_geometry.h"
#include "graphics/vertex_format.h"
#include "graphics/win32/directx9/hlsl_program.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

namespace ruvo {

namespace {

constexpr std::uint32_t kPlainFvf = 0x112; // position, normal, one texture coordinate
constexpr std::uint32_t kPositionFvf = 2;
// 12 bytes of position, 12 of normal and 8 of texture coordinate make 32. vertexStride is compared
// with this value to tell which of the two layouts a mesh has now.
constexpr std::int32_t kPlainStride = 32;
constexpr std::int32_t kSkinnedStride = 52;
constexpr std::int32_t kPlainKinds[] = {ELEMENT_POSITION, ELEMENT_NORMAL, ELEMENT_TEXCOORD2_FIRST};
constexpr std::int32_t kSkinnedKinds[] = {ELEMENT_POSITION, ELEMENT_BLEND_INDICES,
                                          ELEMENT_BLEND_WEIGHT, ELEMENT_NORMAL,
                                          ELEMENT_TEXCOORD2_FIRST};

Renderer* currentRenderer() {
    return DeviceManager::getInstance().getRenderer();
}

// False without a renderer or shader support, or for more joints than the palette holds: 30 joints
// still go to the vertex program, 31 are skinned on the processor. skin() and chooseVertexFormat()
// ask here with the same count, so the format and the data written agree.
bool hardwareSkinning(std::int32_t joints) {
    Renderer* renderer = currentRenderer();
    return joints <= MOMesh::kMaxPaletteJoints && renderer && renderer->hasShaderSupport();
}

#pragma pack(push, 1)
struct SkinnedVertex {
    Vector3f position;
    std::uint8_t indices[4];
    float weights[4];
    Vector3f normal;
    Vector2f texCoord;
};
#pragma pack(pop)
static_assert(sizeof(SkinnedVertex) == kSkinnedStride);

// The weight record a vertex's k-th weight names, when it stands in the buffer and its bone in
// the skeleton.
const MOWeight* weightOf(const std::vector<MOWeight>& weights, const MOVertex& vertex, int k,
                         std::int32_t joints) {
    // Widened to 64 bits before adding, so a firstWeight near the top of its range cannot wrap
    // round to a small or negative index.
    const std::int64_t index = std::int64_t(vertex.firstWeight) + k;
    if (vertex.firstWeight < 0 || index >= std::int64_t(weights.size()))
        return nullptr;
    const MOWeight& weight = weights[std::size_t(index)];
    return weight.bone >= 0 && weight.bone < joints ? &weight : nullptr;
}

} // namespace

// ---- Models ----------------------------------------------------------------------------------

void MOModel::render() {
    Renderer* renderer = currentRenderer();
    if (!renderer)
        return;
    renderer->pushMatrix();
    // The scale goes into a copy, so transform itself stays unscaled and drawing again does not
    // scale twice.
    Matrix4f m = transform;
    Matrix4f::preScale(m, scale);
    renderer->multiplyMatrix(MATRIX_WORLD, m.m);
    for (WrappedMesh* entry : meshes)
        if (entry && entry->mesh && entry->material)
            entry->mesh->render(entry->material);
    renderer->popMatrix();
    // Drawn after popMatrix(), so the bones come out under the matrix that was current before this
    // model, not under its transform.
    if (showSkeleton == 1 && poseSkeleton)
        MOSkeleton::drawDebug(poseSkeleton);
}

void MOModel::renderDebug() {
    Renderer* renderer = currentRenderer();
    if (!renderer)
        return;
    renderer->pushMatrix();
    renderer->multiplyMatrix(MATRIX_WORLD, transform.m);
    for (WrappedMesh* entry : meshes)
        if (entry && entry->mesh)
            entry->mesh->renderDebug();
    renderer->popMatrix();
}

// ---- Meshes ----------------------------------------------------------------------------------

void MOMesh::prepareRenderer() {
    Renderer* renderer = currentRenderer();
    if (!renderer)
        return;
    // skin(), render() and renderDebug() return at once while geometry is null, so this has to run
    // first with a renderer present. A mesh starts with the plain layout.
    geometry = renderer->createStaticGeometry();
    makeVertexFormat(kPlainKinds, kPlainStride);
}

// Replaces the mesh's vertex format, which the mesh owns. Without a renderer the format becomes
// null, yet the stride is recorded all the same, and it is the stride that chooseVertexFormat()
// goes by.
void MOMesh::makeVertexFormat(std::span<const std::int32_t> kinds, std::int32_t stride) {
    Renderer* renderer = currentRenderer();
    delete vertexFormat;
    vertexFormat = renderer ? renderer->newVertexFormat() : nullptr;
    if (vertexFormat) {
        for (std::int32_t kind : kinds)
            vertexFormat->addElement(kind);
        vertexFormat->build();
    }
    vertexStride = stride;
}

// Switches between the plain and the skinned layout when the joint count calls for the other one,
// and returns true only when it switched. A mesh at stride 52 that is given 40 joints goes back to
// 32 and returns true; the next call with 40 returns false. skin() takes true as the sign that the
// vertices on the device no longer fit.
bool MOMesh::chooseVertexFormat(std::int32_t joints) {
    if (hardwareSkinning(joints)) {
        if (vertexStride > kPlainStride)
            return false;
        makeVertexFormat(kSkinnedKinds, kSkinnedStride);
        return true;
    }
    if (vertexStride <= kPlainStride)
        return false;
    makeVertexFormat(kPlainKinds, kPlainStride);
    return true;
}

void MOMesh::skin(const MOSkeleton* skeleton) {
    if (!geometry || !skeleton)
        return;
    // The stated count and the array may differ, so the smaller one bounds each index into joints;
    // the count as stated decides which way to skin.
    const std::int32_t joints =
        std::min<std::int32_t>(skeleton->jointCount, std::int32_t(skeleton->joints.size()));
    const auto count = std::int32_t(renderVertices.size());
    if (hardwareSkinning(skeleton->jointCount)) {
        skinningSkeleton = skeleton;
        for (std::int32_t i = 0; i < joints; ++i) {
            const MOJoint& joint = skeleton->joints[std::size_t(i)];
            // Seven floats a joint, the orientation quaternion and then the position. With at most
            // 30 joints the last entry starts at 29 * 7 = 203.
            float* entry = bonePalette + i * 7;
            const float values[7] = {joint.orientation.x, joint.orientation.y, joint.orientation.z,
                                     joint.orientation.w, joint.position.x,    joint.position.y,
                                     joint.position.z};
            std::memcpy(entry, values, sizeof values);
        }
        const bool changed = chooseVertexFormat(skeleton->jointCount);
        if (!changed && !dirty)
            return; // the vertices on the device stay; only the palette is new
        auto* out = static_cast<SkinnedVertex*>(
            geometry->allocVerticesFormat(vertexFormat, vertexStride, count));
        if (out) {
            // Grows to the highest bone named plus one, so bones 2 and 7 give 8. It starts at 1 so
            // that a mesh without usable weights still has one entry to upload.
            paletteJoints = 1;
            for (std::int32_t v = 0; v < count && std::size_t(v) < vertices.size(); ++v) {
                const MORenderVertex& rest = renderVertices[std::size_t(v)];
                SkinnedVertex skinned{};
                skinned.position = rest.position;
                skinned.normal = rest.normal;
                skinned.texCoord = rest.texCoord;
                const MOVertex& vertex = vertices[std::size_t(v)];
                // The layout has room for four weights, so no more are read. A slot skipped here
                // keeps the zero index and weight from the initialiser and adds nothing.
                for (int k = 0; k < 4 && k < vertex.weightCount; ++k) {
                    if (const MOWeight* weight = weightOf(weights, vertex, k, joints)) {
                        skinned.indices[k] = std::uint8_t(weight->bone);
                        skinned.weights[k] = weight->bias;
                        paletteJoints =
                            std::max(paletteJoints, std::int32_t(skinned.indices[k]) + 1);
                    }
                }
                std::memcpy(out + v, &skinned, sizeof skinned);
            }
        }
        geometry->unlock();
        return; // dirty stays: the draw uploads the indices
    }

    chooseVertexFormat(skeleton->jointCount);
    auto* out = static_cast<MORenderVertex*>(
        geometry->allocVerticesFormat(vertexFormat, vertexStride, count));
    if (out) {
        // One matrix per joint, built once for all vertices.
        std::vector<Matrix4f> matrices(std::size_t(std::max(joints, 0)));
        for (std::int32_t i = 0; i < joints; ++i)
            matrixFromQuaternionAndPosition(skeleton->joints[std::size_t(i)].orientation,
                                            skeleton->joints[std::size_t(i)].position,
                                            matrices[std::size_t(i)]);
        for (std::int32_t v = 0; v < count && std::size_t(v) < vertices.size(); ++v) {
            const MORenderVertex& rest = renderVertices[std::size_t(v)];
            const MOVertex& vertex = vertices[std::size_t(v)];
            // The sum of each bone's transformed position times its bias: x values of 4 and 8 with
            // biases 0.75 and 0.25 give 5. Normals are passed on as they are in the rest pose.
            Vector3f p;
            for (int k = 0; k < vertex.weightCount; ++k) {
                const MOWeight* weight = weightOf(weights, vertex, k, joints);
                if (!weight)
                    continue;
                p += matrices[std::size_t(weight->bone)].transformPoint(rest.position) *
                     weight->bias;
            }
            out[v] = MORenderVertex{p, rest.normal, rest.texCoord};
        }
        // Tells render() that the buffer holds a pose, so that its upload of the rest vertices is
        // left out.
        processorSkinned = true;
    }
    geometry->unlock();
}

// Applies the material first, then makes any pending upload, then sends the bone palette to the
// program the material supplies. For a skinned mesh skin() has to run before this, or the draw
// shows the pose of the last call.
void MOMesh::render(MOMaterial* material) {
    if (!geometry || visible == 0 || !material)
        return;
    material->apply();
    if (dirty) {
        // A skinned mesh's vertices were written by its skinning, not from the rest pose.
        if (!isHardwareSkinned() && !processorSkinned)
            geometry->setVertexDataFormat(renderVertices.data(), vertexFormat, kPlainStride,
                                          std::int32_t(renderVertices.size()));
        // Three indices a face, so indexList has to hold at least faces.size() * 3 entries.
        // Clearing dirty afterwards is what lets the next skin() on the vertex-program path stop
        // after the palette.
        geometry->setIndiciesData(indexList.data(), false, std::int32_t(faces.size() * 3));
        dirty = 0;
    }
    // Only the joints the vertices name: the registers after them are read by no vertex.
    if (isHardwareSkinned())
        if (ShaderDirectX* program = material->getProgram())
            program->setFloatRegisters(program->standard().bones, bonePalette,
                                       std::min(paletteJoints, kMaxPaletteJoints) * 7);
    geometry->draw(PRIMITIVE_TRIANGLE_LIST);
    material->unbindProgram();
}

void MOMesh::renderDebug() {
    if (!geometry || visible == 0)
        return;
    MOMaterial material;
    // Packed as alpha, then elements 2, 1 and 0 from the high byte down: {0x10, 0x20, 0x30} gives
    // 0xFF302010. With no debug colour set the mesh is drawn opaque black.
    material.colour = debugColourSet ? 0xFF000000u | std::uint32_t(debugColour[2]) << 16 |
                                           std::uint32_t(debugColour[1]) << 8 | debugColour[0]
                                     : 0xFF000000u;
    material.apply();
    if (dirty) {
        geometry->setVertexDataFVF(renderVertices.data(), kPlainFvf, kPlainStride,
                                   std::int32_t(renderVertices.size()));
        geometry->setIndiciesData(indexList.data(), false, std::int32_t(faces.size() * 3));
        dirty = 0;
    }
    geometry->draw(PRIMITIVE_TRIANGLE_LIST);
}

// ---- Skeletons -------------------------------------------------------------------------------

void MOSkeleton::drawDebug(const MOSkeleton* skeleton) {
    Renderer* renderer = currentRenderer();
    if (!renderer || !skeleton || skeleton->joints.empty())
        return;
    std::unique_ptr<StaticGeometry> lines(renderer->createStaticGeometry());
    const std::size_t joints = skeleton->joints.size();
    // Two ends for each joint is the upper bound; a joint with no parent in the skeleton writes
    // none.
    std::vector<Vector3f> points(joints * 2);
    std::size_t next = 0;
    for (const MOJoint& joint : skeleton->joints) {
        if (joint.parent == -1)
            continue;
        if (joint.parent < 0 || std::size_t(joint.parent) >= joints)
            continue; // not a joint of this skeleton
        points[next++] = skeleton->joints[std::size_t(joint.parent)].position * 4.0f;
        points[next++] = joint.position * 4.0f;
    }
    lines->setVertexDataFVF(points.data(), kPositionFvf, 12, std::int32_t(points.size()));
    lines->draw(PRIMITIVE_LINES);
}

} // namespace ruvo
