// The MO family's objects: vertex buffers, skeletons, tags, meshes and their entries, models
// and their instances, and the content manager's model and animation loaders.
#include "resource/mo_mesh.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "graphics/renderer.h"
#include "graphics/static_geometry.h"
#include "graphics/vertex_format.h"
#include "resource/content_loaders.h"
#include "resource/data.h"
#include "resource/mo_material.h"
#include "resource/resource_manager.h"

#include <set>

namespace ruvo {

namespace {

// May be null when no device has a renderer; WrappedMesh::setMaterial tests for that before it
// asks for a material.
Renderer* currentRenderer() {
    return DeviceManager::getInstance().getRenderer();
}

} // namespace

// ---- Output ----------------------------------------------------------------------------------

MOWriter::MOWriter(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {}

// Closes the file only if finish() has not, since finish() nulls the pointer. A writer dropped
// without finish() still closes its file, but nobody learns whether the writes succeeded.
MOWriter::~MOWriter() {
    if (file)
        std::fclose(file);
}

// The first short write clears good and each later call then returns at once, so callers can write
// a whole record unchecked and ask finish() at the end. A size of zero returns early, which lets
// empty vectors pass a null data pointer.
void MOWriter::bytes(const void* data, std::size_t size) {
    if (!file || !good || size == 0)
        return;
    good = std::fwrite(data, 1, size, file) == size;
}

bool MOWriter::finish() {
    if (!file)
        return false;
    // The flush and the close stand before "&& good" so that both run even after a failed write;
    // with the operands swapped, a failed write would skip fclose and leak the handle. Buffered
    // data can still fail to reach the disk here, so both results count.
    good = std::fflush(file) == 0 && good;
    good = std::fclose(file) == 0 && good;
    file = nullptr;
    return good;
}

// ---- Vertex buffers --------------------------------------------------------------------------

MOVertex* MOGeometryBuffer::getVertex(std::uint32_t i) {
    // The pointer goes straight into the vector, so it is valid only until assign() or clear()
    // replaces the contents.
    return i < vertices.size() ? &vertices[i] : nullptr;
}

MOFace* MOGeometryBuffer::getFace(std::uint32_t i) {
    return i < faces.size() ? &faces[i] : nullptr;
}

MOWeight* MOGeometryBuffer::getWeight(std::uint32_t i) {
    return i < weights.size() ? &weights[i] : nullptr;
}

void MOGeometryBuffer::getBoundingBox(Vector3f out[2]) const {
    out[0] = boxMin;
    out[1] = boxMax;
}

// Empties the three lists only; the name and the bounding box keep their values.
void MOGeometryBuffer::clear() {
    vertices = {};
    faces = {};
    weights = {};
}

void MOGeometryBuffer::flipTextureV() {
    // Mirrors the coordinate about 0.5, so 0.25 becomes 0.75 and a second call restores it.
    for (MOVertex& v : vertices)
        v.texCoord.y = 1.0f - v.texCoord.y;
}

// Removes each face that names a vertex beyond the list, so later code can index vertices without
// a check. With 4 vertices, face (1, 2, 3) stays and (0, 1, 4) goes; with no vertices, all faces
// go.
void MOGeometryBuffer::dropBadFaces() {
    const std::size_t count = vertices.size();
    std::erase_if(faces, [count](const MOFace& f) {
        return f.index[0] >= count || f.index[1] >= count || f.index[2] >= count;
    });
}

void MOGeometryBuffer::assign(const std::string& bufferName, const Vector3f& min,
                              const Vector3f& max, std::vector<MOVertex> vertexRecords,
                              std::vector<MOWeight> weightRecords,
                              std::vector<MOFace> faceRecords) {
    name = bufferName;
    boxMin = min;
    boxMax = max;
    vertices = std::move(vertexRecords);
    weights = std::move(weightRecords);
    faces = std::move(faceRecords);
    // Has to follow the move of the vertices, because the check uses the new vertex count.
    dropBadFaces();
}

void MOGeometryBuffer::SaveToBinary(MOWriter& out) const {
    out.string(name);
    out.value(boxMin);
    out.value(boxMax);
    // The three counts come before the arrays, in the same order as the arrays: vertices, weights,
    // faces. Vertices and weights are written as raw memory, so a change to either struct changes
    // the file format.
    out.int32(std::int32_t(vertices.size()));
    out.int32(std::int32_t(weights.size()));
    out.int32(std::int32_t(faces.size()));
    out.bytes(vertices.data(), vertices.size() * sizeof(MOVertex));
    out.bytes(weights.data(), weights.size() * sizeof(MOWeight));
    // Indices are 16 bits in memory but 32 bits in the file, so a face takes 12 bytes there and
    // cannot be written as a block like the other two arrays.
    for (const MOFace& face : faces)
        for (std::uint16_t index : face.index)
            out.value(std::uint32_t(index));
}

// ---- Skeletons -------------------------------------------------------------------------------

void MOSkeleton::reset(std::int32_t n) {
    // Makes all the joints up front with default values; addJoint() then fills them in order. A
    // negative count is treated as zero.
    joints.assign(n > 0 ? std::size_t(n) : 0, MOJoint{});
    jointCount = n > 0 ? n : 0;
    usedCount = 0;
}

void MOSkeleton::addJoint(const MOJoint& joint) {
    // Joints beyond the number given to reset() are ignored: after reset(2), a third addJoint()
    // changes nothing.
    if (usedCount < 0 || usedCount >= jointCount)
        return;
    joints[std::size_t(usedCount++)] = joint;
}

// The caller owns the returned skeleton. MOModel uses this to give each instance a pose of its own
// while the bind skeleton stays shared.
MOSkeleton* MOSkeleton::copy() const {
    auto* out = new MOSkeleton();
    out->jointCount = jointCount;
    out->joints = joints;
    return out;
}

void MOSkeleton::clear() {
    joints = {};
}

MOJoint* MOSkeleton::getJoint(std::int32_t i) {
    return i >= 0 && std::size_t(i) < joints.size() ? &joints[std::size_t(i)] : nullptr;
}

const MOJoint* MOSkeleton::getJoint(std::int32_t i) const {
    return i >= 0 && std::size_t(i) < joints.size() ? &joints[std::size_t(i)] : nullptr;
}

void MOSkeleton::SaveToBinary(MOWriter& out) const {
    // Writes the full list size, including joints that addJoint() never filled, followed by the
    // raw structs.
    out.int32(std::int32_t(joints.size()));
    out.bytes(joints.data(), joints.size() * sizeof(MOJoint));
}

// ---- Tags ------------------------------------------------------------------------------------

void MOTag::copyFrom(const MOTag& other) {
    position = other.position;
    rotation = other.rotation;
    scale = other.scale;
    name = other.name;
    parentBone = other.parentBone;
    enabled = other.enabled;
    visibility = other.visibility;
    // The copy is marked dirty whatever the state of the other tag, as its values have just
    // changed.
    dirty = true;
}

// Leaves out the tag's name, so whoever writes the record has to store the name separately.
void MOTag::writeRecord(MOWriter& out) const {
    out.value(position);
    out.value(rotation);
    out.value(scale);
    out.value(parentBone);
    out.value(enabled);
    out.value(visibility);
}

// ---- Meshes ----------------------------------------------------------------------------------

MOMesh::MOMesh() {
    prepareRenderer();
}

MOMesh::MOMesh(ResourceData& resource) {
    prepareRenderer();
    const std::int32_t type = resource.getType();
    if (type == RESOURCE_MOX && !resource.getXmlRoot()) {
        Logger::getInstance().error("MOMesh::MOMesh() Mesh loading error\n");
        loaded = false;
        return;
    }
    if (type == RESOURCE_MOX) {
        loaded = MOVertexBuffer::LoadFromResource(&resource, *this);
    } else if (type == RESOURCE_MOB && !MOVertexBuffer::LoadFromResource(&resource, *this)) {
        Logger::getInstance().error("MOMesh::MOMesh() Mesh loading error\n");
        loaded = false;
        return;
    }
    // The index and render lists are derived from the loaded faces and vertices, so they can only
    // be built after loading.
    if (geometry) {
        buildIndexList();
        buildRenderVertices();
    }
}

MOMesh::~MOMesh() {
    delete geometry;
    delete vertexFormat;
}

// Flattens the faces in order: (0, 1, 2) and (2, 1, 3) become 0, 1, 2, 2, 1, 3.
void MOMesh::buildIndexList() {
    indexList.clear();
    indexList.reserve(faces.size() * 3);
    for (const MOFace& face : faces)
        indexList.insert(indexList.end(), face.index, face.index + 3);
}

// Copies position, normal and texture coordinate out of the full vertices. The copy does not
// follow later edits, so code that changes vertices must call this again, as MOModel::flipTextureV
// does.
void MOMesh::buildRenderVertices() {
    renderVertices.clear();
    renderVertices.reserve(vertices.size());
    for (const MOVertex& v : vertices)
        renderVertices.push_back({v.position, v.normal, v.texCoord});
}

// ---- Mesh entries ----------------------------------------------------------------------------

WrappedMesh::~WrappedMesh() {
    // Frees the mesh but not the material, which belongs to the content manager.
    delete mesh;
}

bool WrappedMesh::setMaterial(const std::string& materialFile) {
    const std::string path = materialFile.empty() ? "store/models/materials/default.mom"
                                                  : "store/models/materials/" + materialFile;
    // Stored without the directory, and before the renderer is tested, so SaveToBinary can write
    // the name even when no material could be loaded.
    materialName = materialFile.empty() ? "default.mom" : materialFile;
    if (!currentRenderer())
        return false;
    material = ContentManager::getInstance().LoadMaterial(path);
    return material != nullptr;
}

void WrappedMesh::SaveToBinary(MOWriter& out) const {
    const std::string meshName = mesh ? mesh->getName() : std::string();
    out.uint16(std::uint16_t(meshName.size()));
    out.bytes(meshName.data(), meshName.size());
    out.uint16(std::uint16_t(materialName.size()));
    out.bytes(materialName.data(), materialName.size());
    if (mesh) {
        mesh->SaveToBinary(out);
    } else {
        // An entry without a mesh writes an empty buffer, so the record has the same fields in
        // either case and a reader stays in step.
        const MOGeometryBuffer empty;
        empty.SaveToBinary(out);
    }
}

// ---- Models ----------------------------------------------------------------------------------

MOModel::MOModel() = default;

// An instance copies the maps and lists but shares the objects they point to, so the source must
// outlive it. Only the pose skeleton is duplicated. A null source gives an empty instance.
MOModel::MOModel(MOModel* source) {
    instance = 1;
    // Tells the destructor to leave the bind skeleton, mesh entries and source tags to the model
    // that owns them.
    sharedData = 1;
    if (!source)
        return;
    setName(source->getName());
    prototype = source;
    animations = source->animations;
    tags = source->tags;
    bindTags = source->bindTags;
    bindSkeleton = source->bindSkeleton;
    poseSkeleton = bindSkeleton ? bindSkeleton->copy() : nullptr;
    meshCount = source->meshCount;
    tagCount = source->tagCount;
    meshes = source->meshes;
}

MOModel* MOModel::createInstance(MOModel* source) {
    return new MOModel(source);
}

MOModel::~MOModel() {
    delete poseSkeleton;
    // A tag made by addTag() is normally in both ownTags and tags, so the set of freed pointers
    // keeps it from being deleted twice.
    std::set<MOTag*> deleted;
    for (auto& [key, tag] : ownTags)
        if (deleted.insert(tag).second)
            delete tag;
    for (MOTag* tag : orphanTags)
        if (deleted.insert(tag).second)
            delete tag;
    // An instance stops here, having freed its pose skeleton and the tags added to it.
    if (!sharedData) {
        delete bindSkeleton;
        for (WrappedMesh* entry : meshes)
            delete entry;
        for (auto& [key, tag] : tags)
            if (deleted.insert(tag).second)
                delete tag;
        for (auto& [key, tag] : bindTags)
            if (deleted.insert(tag).second)
                delete tag;
    }
}

MOTag* MOModel::addTag(const std::string& tagName) {
    auto* tag = new MOTag();
    // The tag is owned by the own-tags map; when that map already holds the name the new tag
    // still has to be freed with the model, so it is kept under a name of its own there.
    if (!ownTags.emplace(tagName, tag).second)
        orphanTags.push_back(tag);
    // An existing entry wins: adding a name twice returns a new tag, but getTag() goes on finding
    // the first.
    tags.emplace(tagName, tag);
    return tag;
}

MOTag* MOModel::getTag(const std::string& tagName) const {
    auto found = tags.find(tagName);
    return found == tags.end() ? nullptr : found->second;
}

void MOModel::addMesh(WrappedMesh* entry) {
    meshes.push_back(entry);
    meshCount = std::int32_t(meshes.size());
}

void MOModel::setBindSkeleton(MOSkeleton* skeleton) {
    delete bindSkeleton;
    bindSkeleton = skeleton;
}

WrappedMesh* MOModel::getWrappedMeshByIndex(std::int32_t i) const {
    // Checks meshCount as well as the list size, since the count is a separate field that could
    // differ from the list.
    return i >= 0 && i < meshCount && std::size_t(i) < meshes.size() ? meshes[std::size_t(i)]
                                                                     : nullptr;
}

// Instances share their mesh entries, so flipping one flips its source and the other instances
// too.
void MOModel::flipTextureV() {
    for (WrappedMesh* entry : meshes) {
        if (!entry || !entry->mesh)
            continue;
        entry->mesh->flipTextureV();
        // The render vertices hold copies of the old coordinates and must be rebuilt before the
        // mesh is marked dirty.
        entry->mesh->buildRenderVertices();
        entry->mesh->setDirty();
    }
}

// ---- The content manager's loaders -----------------------------------------------------------

namespace {

class ContentModelLoader : public ModelLoader {
public:
    MOModel* loadModel(ResourceData& resource) override {
        auto* model = new MOModel();
        model->loadFromResource(resource);
        return model;
    }
    bool isInstance(IContent* model) override { return static_cast<MOModel*>(model)->instance; }
    std::vector<IContent*> getMaterials(IContent* object) override {
        std::vector<IContent*> out;
        for (WrappedMesh* entry : static_cast<MOModel*>(object)->meshes)
            out.push_back(entry ? static_cast<IContent*>(entry->material) : nullptr);
        return out;
    }
    std::vector<IContent*> getAnimations(IContent* object) override {
        std::vector<IContent*> out;
        for (auto& [key, animation] : static_cast<MOModel*>(object)->animations)
            out.push_back(animation);
        return out;
    }
};

class ContentAnimationLoader : public AnimationLoader {
public:
    MOAnimation* loadAnimation(ResourceData& resource, bool& loaded) override {
        MOAnimation* animation = nullptr;
        const std::int32_t type = resource.getType();
        if (type == RESOURCE_MOBSA || type == RESOURCE_MOXSA)
            animation = new MOSkeletalAnimation();
        else if (type >= RESOURCE_VOBVA && type <= RESOURCE_MOXVA)
            animation = new MOPervertexAnimation();
        // An unknown type gives null and loaded false; a failed read gives an object and loaded
        // false, so the caller must look at both.
        loaded = animation && animation->LoadFromResource(resource);
        return animation;
    }
};

ContentModelLoader modelLoader;
ContentAnimationLoader animationLoader;

} // namespace

// Passes the addresses of file-level objects, which last until the program ends. They hold no
// state, so several content managers can use the same pair.
void registerModelContent(ContentManager& content) {
    content.setModelLoader(&modelLoader);
    content.setAnimationLoader(&animationLoader);
}

} // namespace ruvo
