// Model files: the binary ".mob" reader and writer, the XML ".mox" reader, and the vertex
// buffer, skeleton, mesh entry and tag records they share with the animation files.
#include "core/converters.h"
#include "core/logger.h"
#include "resource/data.h"
#include "resource/mo_mesh.h"
#include "resource/mo_reading.h"
#include "resource/xml_document.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

namespace ruvo {

namespace {

using namespace moreading;

// A mesh entry holds at least two name lengths, a buffer name length, the box and three
// counts; a tag record its name length and 46 bytes.
constexpr std::int64_t kMinMeshEntryBytes = 2 + 2 + 4 + 24 + 12;
// Position 12, rotation 16, scale 12, parent bone 1, enabled 1 and visibility 4 bytes make the 46.
// The field reads in loadBIN must add up to the same number, because a duplicate tag is passed
// over by skipping this many bytes.
constexpr std::int64_t kTagRecordBytes = 46;

Logger& logger() {
    return Logger::getInstance();
}

} // namespace

// ---- Vertex buffers --------------------------------------------------------------------------

bool MOVertexBuffer::LoadFromResource(ResourceData* resource, MOGeometryBuffer& buffer) {
    if (!resource)
        return false;
    // The resource's type alone picks the reader, and an unknown type leaves the buffer as it was.
    switch (resource->getType()) {
    case RESOURCE_MOB:
    case RESOURCE_MOBVA:
        return buffer.LoadFromBinary(*resource);
    case RESOURCE_MOX:
    case RESOURCE_MOXVA:
        return LoadFromText(*resource, buffer);
    case RESOURCE_VOBVA:
        return buffer.LoadFromCompact(*resource);
    default:
        logger().error("MOVertexBuffer::LoadFromResource() Unknown resource '%s' format\n",
                       nameOf(*resource));
        return false;
    }
}

// Reads in file order: name length, name, box, three counts, then the vertex, weight and face
// arrays. A failure before the arrays are assigned leaves the old arrays in place, though the name
// and box may already have changed.
bool MOGeometryBuffer::LoadFromBinary(ResourceData& resource) {
    std::int32_t length = 0;
    if (!resource.Read(length) ||
        !readName(resource, length, name,
                  "MOGeometryBuffer::LoadFromBinary() Buffer name in '%s' too long. Max size is "
                  "%d"))
        return false;
    std::int32_t counts[3] = {}; // vertices, weights, faces
    if (!resource.Read(boxMin) || !resource.Read(boxMax) || !resource.Read(counts))
        return false;
    // The file gives weights before faces. The sum is taken in 64 bits because a large 32-bit
    // count times 64 would overflow. For example, 100 vertices, 150 weights and 80 faces need 6400
    // + 3000 + 960 = 10360 bytes to be left.
    const auto [v, w, f] = counts;
    if (v < 0 || w < 0 || f < 0 ||
        std::int64_t(v) * 64 + std::int64_t(w) * 20 + std::int64_t(f) * 12 > left(resource))
        return false;
    // The size check has to come before this, since the counts set how much is allocated. It also
    // covers the array reads below, whose results are not looked at.
    vertices.assign(std::size_t(v), MOVertex{});
    weights.assign(std::size_t(w), MOWeight{});
    if (v > 0)
        resource.ReadBytes(vertices.data(), v * 64);
    if (w > 0)
        resource.ReadBytes(weights.data(), w * 20);
    // A face is three 32-bit indices in the file (12 bytes) but three 16-bit ones in MOFace, so it
    // cannot be read straight into the face array as vertices and weights are.
    std::vector<std::uint32_t> indices(std::size_t(f) * 3);
    if (f > 0)
        resource.ReadBytes(indices.data(), f * 12);
    faces.assign(std::size_t(f), MOFace{});
    // The flat list is split by division: entry 7 goes to face 2, corner 1.
    for (std::size_t i = 0; i < indices.size(); ++i)
        faces[i / 3].index[i % 3] = std::uint16_t(indices[i]); // the low 16 bits
    // Runs after the vertices are in place, because indices are judged against them. The face
    // count can therefore end up lower than the one in the file.
    dropBadFaces();
    return true;
}

bool MOVertexBuffer::LoadFromText(ResourceData& resource, MOGeometryBuffer& buffer) {
    const TiXmlElement* element = resource.getXmlRoot();
    if (!element) {
        logger().error("Loading XML data from resource '%s' failed\n", nameOf(resource));
        return false;
    }
    const std::int64_t documentSize = resource.getSize();
    const char* bufferName = attribute(element, "name");
    buffer.name = bufferName ? bufferName : "";
    // The box is optional, and without it the buffer keeps the box it had. A bad box returns
    // before the failure helper below exists, so the arrays are not emptied.
    if (const TiXmlElement* box = element->FirstChildElement("oobb")) {
        if (!StringToVector3f(attribute(box, "min"), buffer.boxMin)) {
            logger().error("MOVertexBuffer::LoadFromText() String to Vector3f (OBB min) "
                           "conversation error\n");
            return false;
        }
        if (!StringToVector3f(attribute(box, "max"), buffer.boxMax)) {
            logger().error("MOVertexBuffer::LoadFromText() String to Vector3f (OBB max) "
                           "conversation error\n");
            return false;
        }
    }

    // From here on a failure empties the buffer, but for a vertex whose weights do not match
    // their stated count: that leaves what was read.
    auto fail = [&buffer] {
        buffer.clear();
        return false;
    };
    const TiXmlElement* verts = element->FirstChildElement("verts");
    if (!verts) {
        logger().error("Can't load vertex buffer from file '%s'\n", nameOf(resource));
        return fail();
    }
    const int vertexCount = integer(verts, "vertsCount");
    const int weightCount = integer(verts, "weightsCount");
    // Zero vertices is an error, while a weight count of zero is accepted for a mesh without
    // skinning weights.
    if (vertexCount == 0) {
        logger().error("Vertex count can't be null\n");
        return fail();
    }
    // Both counts are held against the document's size before they are used to allocate.
    if (!countFits(vertexCount, documentSize) || !countFits(weightCount, documentSize)) {
        logger().error("MOVertexBuffer::LoadFromText() Vertex or weight count out of range "
                       "(%d/%d) in '%s'\n",
                       vertexCount, weightCount, nameOf(resource));
        return fail();
    }
    // The arrays get their full stated size at once and are filled by index. With 10 vertices
    // stated and 8 present, the last two stay default records and the load goes on. Faces are
    // appended later, so old ones must go first.
    buffer.vertices.assign(std::size_t(vertexCount), MOVertex{});
    buffer.weights.assign(std::size_t(weightCount), MOWeight{});
    buffer.faces.clear();

    // d is the current vertex; j runs on through the weights of the whole mesh and is not reset
    // per vertex. Vertices with 2, 1 and 3 weights get first weights 0, 2 and 3, and j ends at 6.
    int d = 0, j = 0;
    for (const TiXmlElement* vert = verts->FirstChildElement("vert"); vert;
         vert = vert->NextSiblingElement()) {
        // One vertex too many fails the load, unlike a surplus face, which is parsed but not
        // stored.
        if (d >= vertexCount) {
            logger().error("MOVertexBuffer::LoadFromText() Vertex buffer overflow (%d/%d)\n", d,
                           vertexCount);
            return fail();
        }
        MOVertex& v = buffer.vertices[std::size_t(d)];
        if (!StringToVector3f(attribute(vert, "coord"), v.position)) {
            logger().error("MOVertexBuffer::LoadFromText() String to Vector3f (Coordinates) "
                           "conversation error\n");
            return fail();
        }
        if (!StringToVector3f(attribute(vert, "normal"), v.normal)) {
            logger().error("MOVertexBuffer::LoadFromText() String to Vector3f (Normal) "
                           "conversation error\n");
            return fail();
        }
        if (!StringToVector2f(attribute(vert, "texCoord"), v.texCoord)) {
            logger().error("MOVertexBuffer::LoadFromText() String to Vector2f (TexCoord) "
                           "conversation error\n");
            return fail();
        }
        // This is the stated number; it is compared with the weights really read once the list is
        // done.
        v.weightCount = integer(vert, "weights");
        int read = 0;
        if (const TiXmlElement* list = vert->FirstChildElement("weights")) {
            // Without a weights list the first weight stays 0, and the vertex passes the count
            // check below only if it states 0 weights.
            v.firstWeight = j;
            for (const TiXmlElement* weight = list->FirstChildElement("weight"); weight;
                 weight = weight->NextSiblingElement()) {
                if (j >= weightCount) {
                    logger().error("MOVertexBuffer::LoadFromText() Weights buffer overflow "
                                   "(%d/%d) at vertex %d\n",
                                   j, weightCount, d);
                    return fail();
                }
                MOWeight& w = buffer.weights[std::size_t(j)];
                w.bone = integer(weight, "bone");
                const char* value = attribute(weight, "value");
                // A weight without a value attribute counts in full, which suits a vertex bound to
                // a single bone.
                w.bias = 1.0f;
                if (value)
                    StringToFoat(value, w.bias);
                if (!StringToVector3f(attribute(weight, "offset"), w.offset)) {
                    logger().error("MOVertexBuffer::LoadFromText() String to Vector3f (Weight "
                                   "offset) conversation error\n");
                    return fail();
                }
                ++j;
                ++read;
            }
        }
        // The numbers must agree exactly: 3 stated with 2 listed fails, and so does 2 stated with
        // 3 listed. A wrong count would make the vertex's range of weights run short or into its
        // neighbour's.
        if (read != v.weightCount) {
            logger().error("MOVertexBuffer::LoadFromText() %d weights stated, but %d loaded\n",
                           v.weightCount, read);
            return false;
        }
        ++d;
    }

    const TiXmlElement* faceList = element->FirstChildElement("faces");
    // A mesh with no faces element is accepted and has no faces, but a faces element that states a
    // count of 0 is an error.
    if (!faceList)
        return true;
    const int faceCount = integer(faceList, "count");
    if (faceCount == 0) {
        logger().error("Faces count can not be null\n");
        return fail();
    }
    if (!countFits(faceCount, documentSize)) {
        logger().error("MOVertexBuffer::LoadFromText() Face count %d out of range in '%s'\n",
                       faceCount, nameOf(resource));
        return fail();
    }
    buffer.faces.reserve(std::size_t(faceCount));
    int f = 0;
    for (const TiXmlElement* face = faceList->FirstChildElement("face"); face;
         face = face->NextSiblingElement()) {
        Vector3i indices;
        if (!StringToVector3i(attribute(face, "verts"), indices)) {
            logger().error("MOVertexBuffer::LoadFromText() Can't create face\n");
            return fail();
        }
        // f also counts faces beyond the stated number. With a count of 2 and three elements, the
        // third is parsed, so bad text in it still fails the load, but it is not stored.
        if (f++ < faceCount)
            buffer.faces.push_back(MOFace{
                {std::uint16_t(indices.x), std::uint16_t(indices.y), std::uint16_t(indices.z)}});
    }
    // Faces beyond the list stay zero, as the binary form has them.
    buffer.faces.resize(std::size_t(faceCount), MOFace{});
    // Zero faces added as padding survive this: they name vertex 0, which exists because an empty
    // vertex list was refused earlier.
    buffer.dropBadFaces();
    return true;
}

// ---- Skeletons -------------------------------------------------------------------------------

bool MOSkeleton::LoadFromBinary(ResourceData& resource) {
    // Emptying first means that a refused count leaves an empty skeleton instead of the previous
    // joints.
    reset(0);
    std::int32_t n = 0;
    if (!resource.Read(n) || n < 0 || std::int64_t(n) * 32 > left(resource))
        return false;
    reset(n);
    if (n > 0 && !resource.ReadBytes(joints.data(), n * 32))
        return false;
    // The joints were written straight into the array, not through addJoint, so the used count is
    // set by hand. Left at 0, it would make the next addJoint overwrite joint 0. After a failed
    // joint read it does stay 0.
    usedCount = n;
    return true;
}

bool MOSkeleton::LoadFromXML(const TiXmlElement* element, std::int64_t documentSize) {
    reset(0);
    if (!element)
        return true;
    const int n = integer(element, "joints");
    if (!countFits(n, documentSize)) {
        logger().error("MOSkeleton::LoadFromXML() Joint count %d out of range\n", n);
        return false;
    }
    // The joint count is the stated one even if fewer elements follow. With 4 stated and 3
    // present, the fourth keeps its defaults (parent -1) and the used count is 3.
    reset(n);
    int i = 0;
    // Joints beyond the count are not stored.
    for (const TiXmlElement* e = element->FirstChildElement("joint"); e && i < n;
         e = e->NextSiblingElement()) {
        MOJoint& joint = joints[std::size_t(i++)];
        joint.parent = integer(e, "parent");
        // The results of these two conversions are not checked, so bad text here does not fail the
        // skeleton.
        StringToVector3f(attribute(e, "pos"), joint.position);
        StringToQuaternionf(attribute(e, "orient"), joint.orientation);
        // W is derived from the other components, so this has to follow the parse. The binary form
        // instead takes all four as stored.
        Quaternionf::computeW(joint.orientation);
    }
    usedCount = i;
    return true;
}

// ---- Tags ------------------------------------------------------------------------------------

bool MOTag::fromBinary(ResourceData& resource) {
    if (!resource.ReadString(name))
        return false;
    // The reads happen while this array is built, and a braced list is evaluated from left to
    // right, so the entries must stay in file order. All six are attempted before the loop looks
    // at any result, and the first failure in the list is the one logged.
    struct Field {
        bool ok;
        const char* failure;
    } fields[] = {
        {resource.Read(position), "MOTag::fromXMLElement() Failed to read Tag position\n"},
        {resource.Read(rotation), "MOTag::fromXMLElement() Failed to read Tag rotation\n"},
        {resource.Read(scale), "MOTag::fromXMLElement() Failed to read Tag scale\n"},
        {resource.Read(parentBone), "MOTag::fromXMLElement() Failed to read parent bone\n"},
        {resource.Read(enabled), "MOTag::fromXMLElement() Failed to read enabled status\n"},
        {resource.Read(visibility), "MOTag::fromXMLElement() Failed to read visibility status\n"},
    };
    // Set before the results are checked, so that even a part-read tag has its cached matrix
    // rebuilt on next use.
    dirty = true;
    for (const Field& field : fields) {
        if (!field.ok) {
            logger().error("%s", field.failure);
            return false;
        }
    }
    return true;
}

bool MOTag::fromXMLElement(const TiXmlElement* element) {
    const char* tagName = attribute(element, "name");
    name = tagName ? tagName : "";
    dirty = true;
    // Fields are read in a fixed order and the first bad one ends the read, leaving the later ones
    // as they were. loadXML ignores the result and keeps such a tag.
    if (!StringToVector3f(attribute(element, "position"), position)) {
        logger().error("MOTag::fromXMLElement() Failed to read Tag position\n");
        return false;
    }
    if (!StringToQuaternionf(attribute(element, "rotation"), rotation)) {
        logger().error("MOTag::fromXMLElement() Failed to read Tag rotation\n");
        return false;
    }
    if (!StringToVector3f(attribute(element, "scale"), scale)) {
        logger().error("MOTag::fromXMLElement() Failed to read Tag scale\n");
        return false;
    }
    const char* bone = attribute(element, "parent_bone");
    if (!bone || !StringToUChar(bone, parentBone)) {
        logger().error("MOTag::fromXMLElement() Failed to read parent bone\n");
        return false;
    }
    bool on = false;
    if (!StringToBool(attribute(element, "enabled"), on)) {
        logger().error("MOTag::fromXMLElement() Failed to read enabled status\n");
        return false;
    }
    enabled = on ? 1 : 0;
    // The only optional field besides the name: when absent, visibility keeps its value, 1 for a
    // new tag.
    if (const char* value = attribute(element, "visibility"); value) {
        if (!StringToFoat(value, visibility)) {
            logger().error("MOTag::fromXMLElement() Failed to read visibility status\n");
            return false;
        }
    }
    return true;
}

// ---- Mesh entries ----------------------------------------------------------------------------

WrappedMesh* WrappedMesh::MOMesh(ResourceData& resource, bool* loaded) {
    // An entry is returned on failure too, so the caller must delete it or hand it to addMesh in
    // either case. If the names cannot be read, its mesh stays null.
    auto* entry = new WrappedMesh();
    bool ok = true;
    std::string materialFile;
    if (resource.getType() == RESOURCE_MOX) {
        const TiXmlElement* element = resource.getXmlRoot();
        if (!element) {
            logger().error("WrappedMesh::MOMesh() Mesh loading error\n");
            if (loaded)
                *loaded = false;
            return entry;
        }
        const char* material = attribute(element, "material");
        materialFile = material ? material : "";
    } else {
        std::uint16_t length = 0;
        std::string entryName;
        // The chain keeps the file's order and lets one length variable serve both names. The
        // entry name is read just to get past it and is then dropped; the material name is kept.
        ok = resource.ReadWord(length) &&
             readName(resource, length, entryName, "Mesh name in '%s' too long. Max size is %d") &&
             resource.ReadWord(length) &&
             readName(resource, length, materialFile,
                      "Material name in '%s' too long. Max size is %d");
    }
    if (ok) {
        // The mesh carries on from where the names ended. The ruvo:: prefix is needed because
        // inside this class MOMesh means this function. The result of setMaterial is not counted,
        // so a mesh loads even without a renderer.
        entry->mesh = new ruvo::MOMesh(resource);
        ok = entry->mesh->isLoaded();
        entry->setMaterial(materialFile);
    }
    if (loaded)
        *loaded = ok;
    return entry;
}

// ---- Models ----------------------------------------------------------------------------------

bool MOModel::loadFromResource(ResourceData& resource) {
    if (!resource.isValid()) {
        logger().error("MOModel::loadFromResource() Can't load model from file '%s'\n",
                       nameOf(resource));
        return false;
    }
    bool result = false;
    if (resource.getType() == RESOURCE_MOB) {
        result = loadBIN(resource);
    } else if (resource.getType() == RESOURCE_MOX) {
        result = loadXML(resource);
    } else {
        logger().error("MOModel::loadFromResource() Can't load model from file '%s'. Model have "
                       "unknown format\n",
                       nameOf(resource));
        return false;
    }
    // Done even when the load failed, since the model keeps what was read. The pose is a separate
    // copy so that animating it leaves the bind skeleton unchanged.
    if (bindSkeleton) {
        delete poseSkeleton;
        poseSkeleton = bindSkeleton->copy();
    }
    return result;
}

bool MOModel::loadBIN(ResourceData& resource) {
    resource.data(); // the whole file in memory: every count is checked against its size
    // Starts zeroed, so bytes that a short file does not fill match none of the five expected
    // values: the letters M, O, M, then 1 and 4.
    std::uint8_t header[5] = {};
    resource.Read(header);
    if (header[0] != 'M' || header[1] != 'O') {
        logger().error("MOModel::loadBIN() Wrong header\n");
        return false;
    }
    if (header[2] != 'M') {
        logger().error("MOModel::loadBIN() Wrong header. This is not model file\n");
        return false;
    }
    if (header[3] != 1 || header[4] != 4) {
        logger().error("MOModel::loadBIN() Wrong version\n");
        return false;
    }
    // Stored in the model before it is read, so a failed read leaves it owned by the model and not
    // leaked.
    bindSkeleton = new MOSkeleton();
    if (!bindSkeleton->LoadFromBinary(resource))
        return false;

    std::int32_t meshTotal = 0, tagTotal = 0;
    // Both lists are checked together at their smallest possible size: 2 meshes and 3 tags need at
    // least 2 * 44 + 3 * 50 = 238 bytes. This bounds the reserve below; each mesh then checks its
    // own counts.
    if (!resource.Read(meshTotal) || !resource.Read(tagTotal) || meshTotal < 0 || tagTotal < 0 ||
        std::int64_t(meshTotal) * kMinMeshEntryBytes +
                std::int64_t(tagTotal) * (4 + kTagRecordBytes) >
            left(resource))
        return false;
    // This counts tag records, duplicates included: 3 records with one repeated name give 3 here
    // but two entries in the table.
    tagCount = tagTotal;
    meshes.reserve(std::size_t(meshTotal));
    for (std::int32_t i = 0; i < meshTotal; ++i) {
        bool ok = false;
        WrappedMesh* entry = WrappedMesh::MOMesh(resource, &ok);
        if (!ok) {
            // A part-read entry is dropped, and the rest of the stream can no longer be told
            // apart.
            delete entry;
            return false;
        }
        addMesh(entry);
    }

    for (std::int32_t i = 0; i < tagTotal; ++i) {
        auto* tag = new MOTag();
        if (!resource.ReadString(tag->name)) {
            delete tag;
            return false;
        }
        // The first tag of a name wins. The name is read apart from the other fields so that it
        // can be tested here, and the rest of the record must still be skipped, or the next tag
        // would be read from the middle of this one.
        if (tags.count(tag->name)) {
            logger().error("MOModel::loadBIN() Duplicated tag name '%s'\n", tag->name.c_str());
            const bool skipped = skip(resource, kTagRecordBytes);
            delete tag;
            if (!skipped)
                return false;
            continue;
        }
        const bool ok = resource.Read(tag->position) && resource.Read(tag->rotation) &&
                        resource.Read(tag->scale) && resource.Read(tag->parentBone) &&
                        resource.Read(tag->enabled) && resource.Read(tag->visibility);
        if (!ok) {
            delete tag;
            return false;
        }
        // Each name gets two objects with equal values, one in the tag table and one in the bind
        // tags, so moving the first does not alter the second.
        auto* bound = new MOTag();
        bound->copyFrom(*tag);
        bindTags.emplace(tag->name, bound);
        if (!tags.emplace(tag->name, tag).second) {
            logger().error("MOModel::loadBIN() Add tag '%s' failed\n", tag->name.c_str());
            delete tag;
        }
    }
    return true;
}

bool MOModel::loadXML(ResourceData& resource) {
    // A global TinyXML setting, not one of this document, and it acts during parsing, so it has to
    // be set first.
    TiXmlBase::SetCondenseWhiteSpace(true);
    TiXmlDocument document;
    if (!parseXmlDocument(document, resource.data(), nameOf(resource)))
        return false;
    TiXmlElement* root = document.RootElement();
    if (document.Error() || !root) {
        logger().error("Can't parse model xml data from file %s", nameOf(resource));
        return false;
    }
    const std::int64_t documentSize = resource.getSize();
    bindSkeleton = new MOSkeleton();
    if (!bindSkeleton->LoadFromXML(root->FirstChildElement("skeleton"), documentSize))
        return false;

    // The meshes element may be missing, but when present it must carry a count.
    if (TiXmlElement* meshList = root->FirstChildElement("meshes")) {
        const char* count = attribute(meshList, "count");
        if (!count) {
            logger().error("MOModel::loadXML() Mesh count not set\n");
            return false;
        }
        const int declared = std::atoi(count);
        if (!countFits(declared, documentSize)) {
            logger().error("MOModel::loadXML() Mesh count %d out of range\n", declared);
            return false;
        }
        int index = 0;
        for (TiXmlElement* e = meshList->FirstChildElement("mesh"); e;
             e = e->NextSiblingElement("mesh"), ++index) {
            // With a count of 2 and three mesh elements, the first two are added and the third, at
            // index 2, fails the load; the two stay in the model.
            if (index >= declared) {
                logger().error("MOModel::loadXML() Wrong mesh count. Described %d but %d is "
                               "loaded\n",
                               declared, index);
                return false;
            }
            // The mesh entry and its vertex buffer both read the resource's current element, so it
            // is set for the call and taken off again afterwards. The elements belong to the local
            // document and must not stay on the resource after this function.
            resource.pushElement(e);
            // Unlike loadBIN, no success flag is asked for: an entry whose vertex data failed is
            // still added, as the next element can be found regardless.
            addMesh(WrappedMesh::MOMesh(resource));
            resource.popElement();
        }
        // A shorter list than declared: the model has the meshes that were there.
    }

    if (const TiXmlElement* tagList = root->FirstChildElement("tags")) {
        for (const TiXmlElement* e = tagList->FirstChildElement("tag"); e;
             e = e->NextSiblingElement("tag")) {
            auto* bound = new MOTag();
            bound->fromXMLElement(e);
            if (tags.count(bound->name)) {
                delete bound; // the first tag of a name wins
                continue;
            }
            auto* tag = new MOTag();
            tag->copyFrom(*bound);
            tags.emplace(tag->name, tag);
            bindTags.emplace(bound->name, bound);
        }
    }
    // Taken from the table, so repeated names are not counted.
    tagCount = std::int32_t(tags.size());
    return true;
}

bool MOModel::saveBIN(const std::string& fileName) {
    // The writer remembers a failure and drops later writes, so nothing is checked until finish at
    // the end.
    MOWriter out(fileName);
    const std::uint8_t header[5] = {'M', 'O', 'M', 1, 4};
    out.value(header);
    // A lone zero is a joint count that LoadFromBinary reads back as an empty skeleton.
    if (bindSkeleton)
        bindSkeleton->SaveToBinary(out);
    else
        out.int32(0);
    // Null entries are left out of both this count and the writing loop below; the two must agree,
    // or the reader would take tag data for a mesh.
    std::int32_t written = 0;
    for (WrappedMesh* entry : meshes)
        written += entry ? 1 : 0;
    out.int32(written);
    // The table's size and keys: what is written is what reads back.
    out.int32(std::int32_t(tags.size()));
    for (WrappedMesh* entry : meshes)
        if (entry)
            entry->SaveToBinary(out);
    for (const auto& [key, tag] : tags) {
        // The table key is written because a tag made by addTag has an empty name of its own. Keys
        // are unique, so reading the file back finds no duplicates.
        out.string(key);
        tag->writeRecord(out);
    }
    return out.finish();
}

} // namespace ruvo
