// Animation files: per-vertex animations in binary ".mobva" (versions 0, 1 and 3 behind an
// "RVA" or "OVA" header, or no header at all), compact ".vobva" (half floats) and XML
// ".moxva"; skeletal animations in binary ".mobsa" and XML ".moxsa"; the two binary writers.
//
// Counts are checked against the bytes (or, in XML, the document) that remain; a name over 128
// bytes is cut to 127 and the rest skipped. A frame rate of 0 or less gives frame and total
// times of 0 (logged), which playback does not play.
#include "core/converters.h"
#include "core/logger.h"
#include "resource/data.h"
#include "resource/mo_mesh.h"
#include "resource/mo_reading.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ruvo {

namespace {

using moreading::attribute;
using moreading::countFits;
using moreading::integer;
using moreading::left;
using moreading::nameOf;

// The least a record can take: a binary or compact buffer, a binary or compact tag.
constexpr std::int64_t kMinBinaryBuffer = 4 + 24 + 12;
// Adds up what LoadFromCompact reads before any vertex: a 2-byte name length, six half floats of
// bounding box (12 bytes) and three 16-bit counts (6 bytes), 20 bytes in all.
constexpr std::int64_t kMinCompactBuffer = 2 + 12 + 6;
constexpr std::int64_t kMinBinaryTag = 4 + 46;
// The fixed part of what readCompactTag takes: a 2-byte name length, then ten half floats (20),
// the parent word (2), the enabled byte (1) and the visibility half (2). It must follow that
// function if the record changes.
constexpr std::int64_t kMinCompactTag = 2 + 25;

Logger& logger() {
    return Logger::getInstance();
}

// A name of length bytes; over 128 it is cut to 127 and the rest skipped.
bool readName(ResourceData& resource, std::int64_t length, std::string& out) {
    return moreading::readName(resource, length, out,
                               "Animation name in '%s' too long. Max size is %d");
}

// A 16-bit name length, taken as signed.
bool readShortName(ResourceData& resource, std::string& out) {
    std::uint16_t length = 0;
    // The cast makes a stored length of 0x8000 or more negative, for example 0xFFFF becomes -1.
    return resource.ReadWord(length) && readName(resource, std::int16_t(length), out);
}

// Reads count half floats in one go and widens them. The count must not exceed 16, the size of the
// local array; the largest request in these loaders is 10. When the read fails, out is left
// untouched.
bool readHalves(ResourceData& resource, float* out, int count) {
    std::uint16_t halves[16] = {};
    if (!resource.ReadBytes(halves, count * 2))
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = halfToFloat(halves[i]);
    return true;
}

// Frame and total time from the rate and count; without a rate there is no time to play (a
// rate of 0 would give an infinite frame time).
void setTimes(MOAnimation& animation, const char* resourceName) {
    if (animation.frameRate <= 0) {
        if (animation.frameCount > 0)
            logger().error("Animation '%s' has a frame rate of %d: it is not played\n",
                           resourceName, animation.frameRate);
        animation.frameTime = 0.0f;
        animation.totalTime = 0.0f;
        return;
    }
    // A rate of 25 gives a frame time of 0.04, and 50 frames then give a total time of 2.0.
    animation.frameTime = 1.0f / float(animation.frameRate);
    animation.totalTime = float(animation.frameCount) * animation.frameTime;
}

} // namespace

// Splits the half into 1 sign bit, 5 exponent bits and 10 fraction bits, and treats zero and
// subnormals, infinity and NaN, and normal numbers separately. For example 0xC100 has the sign
// set, exponent 16 and fraction 256, so it becomes -(256 + 1024) * 2^(16 - 25) = -2.5.
float halfToFloat(std::uint16_t half) {
    const float sign = (half & 0x8000) ? -1.0f : 1.0f;
    const int exponent = (half >> 10) & 0x1F;
    const int fraction = half & 0x3FF;
    // Zero and subnormals have no implied leading bit and share one fixed scale, so 0x0001 is
    // 2^-24. 0x8000 comes out as negative zero because the sign is multiplied in.
    if (exponent == 0)
        return sign * std::ldexp(float(fraction), -24);
    if (exponent == 31) {
        if (fraction == 0)
            return sign * INFINITY;
        // A NaN is assembled bit by bit: the sign moves from bit 15 to bit 31, the exponent is all
        // ones, and the fraction moves up by 13, the difference between 23 and 10 fraction bits.
        // The fraction is not zero here, so the result cannot turn into an infinity.
        const std::uint32_t bits =
            (half & 0x8000u) << 16 | 0x7F800000u | std::uint32_t(fraction) << 13;
        float nan;
        // Copying the bytes reinterprets the pattern without breaking the aliasing rules; an
        // ordinary conversion would turn the integer into a large number instead.
        std::memcpy(&nan, &bits, sizeof nan);
        return nan;
    }
    // Adding 1024 restores the implied leading bit above the 10 fraction bits. The 25 is the
    // exponent bias of 15 plus those 10 bits, so 0x3C00 (exponent 15, fraction 0) gives 1024 *
    // 2^-10 = 1.
    return sign * std::ldexp(float(fraction + 1024), exponent - 25);
}

// ---- Compact records -------------------------------------------------------------------------

bool MOGeometryBuffer::LoadFromCompact(ResourceData& resource) {
    float box[6] = {};
    std::uint16_t counts[3] = {}; // vertices, weights, faces
    if (!readShortName(resource, name) || !readHalves(resource, box, 6) ||
        !resource.ReadBytes(counts, 6))
        return false;
    boxMin = Vector3f{box[0], box[1], box[2]};
    boxMax = Vector3f{box[3], box[4], box[5]};
    const auto [v, w, f] = counts;
    // A vertex takes 20 bytes (eight halves and two words), a weight 10 (one word and four halves)
    // and a face 6. With 100 vertices, 150 weights and 80 faces, 2000 + 1500 + 480 = 3980 bytes
    // must remain. This one test covers all three arrays, which is why the reads below do not
    // check their results; a change to a record's layout has to change its factor here too.
    if (std::int64_t(v) * 20 + std::int64_t(w) * 10 + std::int64_t(f) * 6 > left(resource))
        return false;
    vertices.assign(v, MOVertex{});
    weights.assign(w, MOWeight{});
    for (MOVertex& vertex : vertices) {
        float values[8] = {};
        std::uint16_t words[2] = {};
        readHalves(resource, values, 8);
        resource.ReadBytes(words, 4);
        vertex.position = Vector3f{values[0], values[1], values[2]};
        vertex.normal = Vector3f{values[3], values[4], values[5]};
        vertex.texCoord = Vector2f{values[6], values[7]};
        // The file stores the number of weights first and the index of the first weight second.
        vertex.weightCount = words[0];
        vertex.firstWeight = words[1];
    }
    for (MOWeight& weight : weights) {
        std::uint16_t bone = 0;
        float values[4] = {};
        resource.ReadWord(bone);
        readHalves(resource, values, 4);
        weight.bone = bone;
        weight.bias = values[0];
        weight.offset = Vector3f{values[1], values[2], values[3]};
    }
    faces.assign(f, MOFace{});
    // The bytes go straight into the array, so this depends on a MOFace being exactly six bytes in
    // memory, without padding.
    if (f > 0)
        resource.ReadBytes(faces.data(), f * 6);
    // This comes last, when both the faces and the vertices have been filled.
    dropBadFaces();
    return true;
}

namespace {

bool readCompactTag(ResourceData& resource, MOTag& tag) {
    float values[10];
    std::uint16_t parent = 0;
    float visibility = 0.0f;
    // The order of the conditions is the order of the fields in the file, and the first failed
    // read ends the record. The tag's name may already have been replaced by then, while the
    // transform is assigned only after every read has succeeded.
    if (!readShortName(resource, tag.name) || !readHalves(resource, values, 10) ||
        !resource.ReadWord(parent) || !resource.Read(tag.enabled) ||
        !readHalves(resource, &visibility, 1))
        return false;
    tag.position = Vector3f{values[0], values[1], values[2]};
    tag.rotation = Quaternionf{values[3], values[4], values[5], values[6]};
    tag.scale = Vector3f{values[7], values[8], values[9]};
    // A stored parent of 0x0105 therefore becomes bone 5.
    tag.parentBone = std::uint8_t(parent & 0xFF); // the high byte is not kept
    tag.visibility = visibility;
    tag.setDirty();
    return true;
}

} // namespace

// ---- Per-vertex animations -------------------------------------------------------------------

bool MOPervertexAnimation::LoadFromResource(ResourceData& resource) {
    if (!resource.isValid()) {
        logger().error("Can't load animation from file '%s'", nameOf(resource));
        return false;
    }
    // Both binary types share one loader. The type only chooses the smallest buffer size there,
    // while the header chooses the layout of the counts and tags.
    switch (resource.getType()) {
    case RESOURCE_VOBVA:
    case RESOURCE_MOBVA:
        return LoadFromBinary(resource);
    case RESOURCE_MOXVA:
        return LoadFromXML(resource);
    default:
        logger().error("Can't load animation from file '%s'. Animation have unknown format",
                       nameOf(resource));
        return false;
    }
}

// Works out the version, reads name, rate and frame count in that version's layout, then fills
// each frame with its buffers followed by its tags. A failure before the frames leaves the
// animation empty. A failure inside a frame returns false but keeps what was read so far, still
// owned by this object.
bool MOPervertexAnimation::LoadFromBinary(ResourceData& resource) {
    // The buffers of an earlier load are deleted before anything is read, so loading into the same
    // object again does not leak them.
    clearFrames();
    resource.data();
    char header[8] = {};
    const std::int32_t got = resource.Read(header, 8);
    int version = 0;
    // The fourth byte of a recognised header is the version, and the last four bytes are not
    // looked at. Without a header the file counts as version 0 and is rewound, because the eight
    // bytes just read already belong to its name length and name.
    if (got == 8 && (std::memcmp(header, "RVA", 3) == 0 || std::memcmp(header, "OVA", 3) == 0))
        version = std::uint8_t(header[3]);
    else
        resource.Seek(0, 0);

    const bool compact = resource.getType() == RESOURCE_VOBVA;
    const std::int64_t minBuffer = compact ? kMinCompactBuffer : kMinBinaryBuffer;
    bool ok = true;
    std::int32_t declared = 0;
    if (version == 3) {
        std::uint16_t rate = 0, count = 0;
        // Version 3 keeps the rate and the count in 16 bits. Each frame starts with two 16-bit
        // counts, hence at least 4 bytes for every declared frame.
        ok = readShortName(resource, animationName) && resource.ReadWord(rate) &&
             resource.ReadWord(count) && std::int64_t(count) * 4 <= left(resource);
        frameRate = rate;
        declared = count;
    } else if (version == 1) {
        // A version 1 frame opens with two 32-bit counts, so each declared frame needs at least 8
        // bytes: with 80 bytes left, at most 10 frames are accepted.
        ok = resource.ReadString(animationName) && resource.Read(frameRate) &&
             resource.Read(declared) && declared >= 0 &&
             std::int64_t(declared) * 8 <= left(resource);
    } else if (version == 0) {
        std::int32_t length = 0;
        // A version 0 frame has only a buffer count, so 4 bytes are enough here.
        ok = resource.Read(length) && readName(resource, length, animationName) &&
             resource.Read(frameRate) && resource.Read(declared) && declared >= 0 &&
             std::int64_t(declared) * 4 <= left(resource);
    } else {
        declared = 0; // another version: nothing more is read
    }
    // No frame exists yet at this point, so the count is set back to zero to agree with the empty
    // list and the times with it.
    if (!ok) {
        frameCount = 0;
        frameTime = totalTime = 0.0f;
        return false;
    }
    frameCount = declared;
    frames.resize(std::size_t(frameCount));
    for (MOPervertexFrame& frame : frames) {
        std::int64_t buffers = 0, tagTotal = 0;
        if (version == 3) {
            std::uint16_t b = 0, t = 0;
            ok = resource.ReadWord(b) && resource.ReadWord(t);
            buffers = b;
            tagTotal = t;
        } else {
            std::int32_t b = 0, t = 0;
            // Version 0 has no tag count; the short circuit skips that read and the tag total
            // stays 0.
            ok = resource.Read(b) && (version == 0 || resource.Read(t));
            buffers = b;
            tagTotal = t;
        }
        const std::int64_t minTag = version == 3 ? kMinCompactTag : kMinBinaryTag;
        // Both products are formed in 64 bits, so 32-bit counts from a damaged file cannot
        // overflow them. The test comes before any buffer is created or any tag list is sized.
        ok = ok && buffers >= 0 && tagTotal >= 0 &&
             buffers * minBuffer + tagTotal * minTag <= left(resource);
        for (std::int64_t i = 0; ok && i < buffers; ++i) {
            auto* buffer = new MOGeometryBuffer();
            // The frame takes ownership before the buffer is read, so a buffer whose load fails is
            // still released by clearFrames.
            frame.buffers.push_back(buffer);
            ok = MOVertexBuffer::LoadFromResource(&resource, *buffer);
        }
        // Tags follow all the buffers of their frame. If a buffer failed, the reading position
        // means nothing for tags, so none are made.
        frame.tags.resize(ok ? std::size_t(tagTotal) : 0);
        for (MOTag& tag : frame.tags) {
            if (!ok)
                break;
            ok = version == 3 ? readCompactTag(resource, tag) : tag.fromBinary(resource);
        }
        if (!ok)
            break;
    }
    setTimes(*this, nameOf(resource));
    return ok;
}

// Walks from the animation element through its frames to their meshes and tags. Counts given as
// attributes are upper limits: a surplus element drops all frames and fails the load, while
// missing elements leave empty entries. A document without an animation element succeeds with no
// frames.
bool MOPervertexAnimation::LoadFromXML(ResourceData& resource) {
    clearFrames();
    const TiXmlElement* root = resource.getXmlRoot();
    if (!root) {
        logger().error("MOPervertexAnimation::LoadFromXML() Can't get XML data\n");
        return false;
    }
    const std::int64_t documentSize = resource.getSize();
    if (const TiXmlElement* animation = root->FirstChildElement("animation")) {
        const char* animationTitle = attribute(animation, "name");
        animationName = animationTitle ? animationTitle : "";
        frameRate = integer(animation, "frameRate");
        const int declared = integer(animation, "frames");
        // The check precedes the resize, so an absurd attribute is refused instead of being
        // allocated.
        if (!countFits(declared, documentSize)) {
            logger().error("MOPervertexAnimation::LoadFromXML() Frame count %d out of range\n",
                           declared);
            return false;
        }
        frameCount = declared;
        frames.resize(std::size_t(frameCount));
        std::size_t index = 0;
        // Only the first element is looked up by name. After it, every sibling element counts as a
        // frame whatever it is called, and uses up one of the declared places.
        for (const TiXmlElement* e = animation->FirstChildElement("frame"); e;
             e = e->NextSiblingElement(), ++index) {
            if (index >= frames.size()) {
                logger().error("MOPervertexAnimation::LoadFromXML() Frames buffer overflow\n");
                clearFrames();
                return false;
            }
            MOPervertexFrame& frame = frames[index];
            if (const TiXmlElement* meshes = e->FirstChildElement("meshes")) {
                // This count sizes nothing, since buffers are added one at a time, so it needs no
                // check against the document. With a count of 2, a third mesh element ends the
                // load.
                const int count = integer(meshes, "count");
                int m = 0;
                for (const TiXmlElement* mesh = meshes->FirstChildElement("mesh"); mesh;
                     mesh = mesh->NextSiblingElement(), ++m) {
                    if (m >= count) {
                        logger().error("MOPervertexAnimation::LoadFromXML() Frames vertex buffer "
                                       "overflow\n");
                        clearFrames();
                        return false;
                    }
                    // The buffer loader gets only the resource, so the mesh is made its current
                    // element for the length of the call. Push and pop must stay paired, or later
                    // meshes would be read from the wrong place; the early return above happens
                    // before the push.
                    resource.pushElement(const_cast<TiXmlElement*>(mesh));
                    auto* buffer = new MOGeometryBuffer();
                    // The buffer is kept whatever its load returns, so the meshes after it keep
                    // their positions in the frame.
                    frame.buffers.push_back(buffer);
                    MOVertexBuffer::LoadFromResource(&resource, *buffer);
                    resource.popElement();
                }
            }
            if (const TiXmlElement* tagList = e->FirstChildElement("tags")) {
                const int count = integer(tagList, "count");
                if (!countFits(count, documentSize)) {
                    logger().error("MOPervertexAnimation::LoadFromXML() Tag count %d out of "
                                   "range\n",
                                   count);
                    clearFrames();
                    return false;
                }
                frame.tags.resize(std::size_t(count));
                std::size_t t = 0;
                // With a count of 0 the loop does not start, so tag elements under such a list are
                // ignored rather than reported as an overflow.
                for (const TiXmlElement* tag = count ? tagList->FirstChildElement("tag") : nullptr;
                     tag; tag = tag->NextSiblingElement(), ++t) {
                    if (t >= frame.tags.size()) {
                        logger().error("MOPervertexAnimation::LoadFromXML() Frames tag buffer "
                                       "overflow\n");
                        clearFrames();
                        return false;
                    }
                    // A tag that cannot be read is logged and keeps its place, and the load goes
                    // on, unlike in the binary loader, where it ends the load.
                    if (!frame.tags[t].fromXMLElement(tag))
                        logger().error("MOPervertexAnimation::LoadFromXML() Load tag from XML "
                                       "failed\n");
                }
            }
        }
    }
    setTimes(*this, nameOf(resource));
    return true;
}

// Writes the version 1 layout that LoadFromBinary reads back: header, name, rate and frame count,
// then for each frame both counts, the buffers and the tags. The two functions must change
// together.
bool MOPervertexAnimation::SaveToFile(const std::string& fileName) {
    MOWriter out(fileName);
    // The length is passed explicitly because the header contains zero bytes; measured as a C
    // string it would end after four.
    out.bytes("RVA\x01\0\0\0\0", 8);
    out.string(animationName);
    out.int32(frameRate);
    out.int32(std::int32_t(frames.size())); // the frames written
    for (const MOPervertexFrame& frame : frames) {
        // Empty slots are skipped when the buffers are written, so they must not be counted
        // either: three slots with one null are stored as a count of 2. Otherwise a reader would
        // take the tags for a buffer.
        std::int32_t buffers = 0;
        for (const MOGeometryBuffer* buffer : frame.buffers)
            buffers += buffer ? 1 : 0;
        out.int32(buffers);
        out.int32(std::int32_t(frame.tags.size()));
        for (const MOGeometryBuffer* buffer : frame.buffers)
            if (buffer)
                buffer->SaveToBinary(out);
        for (const MOTag& tag : frame.tags) {
            out.string(tag.name);
            tag.writeRecord(out);
        }
    }
    return out.finish();
}

// ---- Skeletal animations ---------------------------------------------------------------------

bool MOSkeletalAnimation::LoadFromResource(ResourceData& resource) {
    if (!resource.isValid()) {
        logger().error("Can't load skeletal animation from file '%s'", nameOf(resource));
        return false;
    }
    switch (resource.getType()) {
    case RESOURCE_MOBSA:
        return LoadFromBinary(resource);
    case RESOURCE_MOXSA:
        return LoadFromXML(resource);
    default:
        logger().error("Can't load animation from file '%s'. Animation have unknown format",
                       nameOf(resource));
        return false;
    }
}

// This format has no header or version. Frame time and total time are stored in the file and taken
// as they are, not worked out from the rate by setTimes.
bool MOSkeletalAnimation::LoadFromBinary(ResourceData& resource) {
    resource.data();
    std::int32_t length = 0, joints = 0, stored = 0;
    // A joint takes 32 bytes: a 4-byte parent, a 16-byte orientation and a 12-byte position.
    // Dividing what is left avoids a product that could overflow even 64 bits. With 6400 bytes
    // left and 20 joints, 6400 / 32 / 20 allows 10 frames. The test for joints above 0 also keeps
    // the division from dividing by zero.
    if (!resource.Read(length) || !readName(resource, length, animationName) ||
        !resource.Read(frameRate) || !resource.Read(frameCount) || !resource.Read(joints) ||
        !resource.Read(stored) || !resource.Read(frameTime) || !resource.Read(totalTime) ||
        joints < 0 || stored < 0 ||
        (joints > 0 && std::int64_t(stored) > left(resource) / 32 / joints))
        return false;
    // Frames without joints hold nothing and take no bytes: none is kept.
    if (joints == 0)
        stored = 0;
    frames.reserve(std::size_t(stored));
    // The number of skeletons comes from the stored count, which is a separate field from
    // frameCount.
    for (std::int32_t s = 0; s < stored; ++s) {
        auto* skeleton = new MOSkeleton();
        skeleton->reset(joints);
        for (std::int32_t j = 0; j < joints; ++j) {
            MOJoint joint;
            // The size test above covers every joint, so these reads are not checked one by one.
            // Their order is the one SaveToFile writes.
            resource.Read(joint.parent);
            resource.Read(joint.orientation);
            resource.Read(joint.position);
            skeleton->addJoint(joint);
        }
        frames.push_back(skeleton);
    }
    return true;
}

namespace {

// A joint of the base pose, shared by all frames. Bits 0 to 2 of flags say that a frame supplies
// position x, y and z, bits 3 to 5 orientation x, y and z, and bit 6 orientation w. A joint the
// document does not describe stays a root with no flags.
struct BaseJoint {
    std::int32_t parent = -1;
    Vector3f position;
    Quaternionf orientation;
    std::uint16_t flags = 0;
};

// One "moxsa" frame in model space. A flag whose number the list lacks keeps the base
// joint's value; numbers beyond what the flags take are not read.
MOSkeleton* buildFrame(const std::vector<BaseJoint>& base, const std::vector<float>& numbers) {
    auto* skeleton = new MOSkeleton();
    const auto joints = std::int32_t(base.size());
    skeleton->reset(joints);
    // One cursor runs through the whole frame and is not reset for each joint, because the numbers
    // of all joints follow one another in a single list.
    std::size_t cursor = 0;
    for (std::int32_t i = 0; i < joints; ++i) {
        const BaseJoint& b = base[std::size_t(i)];
        // Working on copies leaves the base pose unchanged for the next frame.
        Vector3f position = b.position;
        Quaternionf orientation = b.orientation;
        float* components[7] = {&position.x,    &position.y,    &position.z,   &orientation.x,
                                &orientation.y, &orientation.z, &orientation.w};
        // The bit number is the index into components, so values are taken in ascending bit order.
        // Flags of 41 (bits 0, 3 and 5) take three numbers: position x, orientation x and
        // orientation z.
        for (int bit = 0; bit < 7; ++bit) {
            if (!(b.flags & (1u << bit)))
                continue;
            if (cursor < numbers.size())
                *components[bit] = numbers[cursor];
            ++cursor;
        }
        // Without its own number, w is recomputed from x, y and z, which the loop may have just
        // replaced. It must therefore run after the loop, and the base joint's w is not used.
        if (!(b.flags & 64))
            Quaternionf::computeW(orientation);
        MOJoint joint;
        joint.parent = b.parent;
        // A parent outside the joints is no joint at all: the joint is built as a root.
        if (b.parent < 0 || b.parent >= joints) {
            joint.position = position;
            joint.orientation = orientation.normalized();
        } else {
            // Joints are built in list order, so a parent has to be listed before its children for
            // its model-space pose to be ready here.
            const MOJoint& parent = skeleton->joints[std::size_t(b.parent)];
            Vector3f offset = position;
            Quaternionf::rotate(parent.orientation, offset);
            // The offset is turned by the parent's orientation before it is added. With a parent
            // at (0, 1, 0) turned half a circle about z, an offset of (1, 0, 0) becomes (-1, 0, 0)
            // and the joint lands at (-1, 1, 0).
            joint.position = parent.position + offset;
            joint.orientation = (parent.orientation * orientation).normalized();
        }
        skeleton->addJoint(joint);
    }
    return skeleton;
}

} // namespace

bool MOSkeletalAnimation::LoadFromXML(ResourceData& resource) {
    const TiXmlElement* root = resource.getXmlRoot();
    if (!root) {
        logger().error("Can't load Skeletal animation from XML resource '%s'\n", nameOf(resource));
        return false;
    }
    const TiXmlElement* animation = root->FirstChildElement("animation");
    // No animation element counts as an empty but successful load, whereas an animation without a
    // base frame fails, since its frames could not be built.
    if (!animation) {
        setTimes(*this, nameOf(resource));
        return true;
    }
    const char* animationTitle = attribute(animation, "name");
    animationName = animationTitle ? animationTitle : "";
    frameCount = integer(animation, "frames");
    frameRate = integer(animation, "frameRate");
    const TiXmlElement* baseFrame = animation->FirstChildElement("baseframe");
    if (!baseFrame)
        return false;
    const int joints = integer(baseFrame, "joints");
    if (!countFits(joints, resource.getSize())) {
        logger().error("MOSkeletalAnimation::LoadFromXML() Joint count %d out of range\n", joints);
        return false;
    }
    std::vector<BaseJoint> base(static_cast<std::size_t>(joints));
    std::size_t i = 0;
    // The declared count decides the size: surplus joint elements are ignored, and missing ones
    // leave default joints.
    for (const TiXmlElement* e = baseFrame->FirstChildElement("joint"); e && i < base.size();
         e = e->NextSiblingElement("joint"), ++i) {
        BaseJoint& joint = base[i];
        joint.parent = integer(e, "parent");
        joint.flags = std::uint16_t(integer(e, "transFlag"));
        StringToVector3f(attribute(e, "ipos"), joint.position);
        StringToQuaternionf(attribute(e, "iorient"), joint.orientation);
    }
    for (const TiXmlElement* e = animation->FirstChildElement("frame"); e;
         e = e->NextSiblingElement()) {
        const TiXmlNode* first = e->FirstChild();
        // Only an element whose first child is text gives a frame; others are passed over without
        // an error, so the list can be shorter than the declared frame count.
        if (!first || !first->ToText())
            continue;
        // The list takes ownership of the new skeleton, and the destructor deletes it.
        frames.push_back(buildFrame(base, StringToFloatList(first->Value())));
    }
    // The total time follows the frames attribute, not the number of skeletons actually built.
    setTimes(*this, nameOf(resource));
    return true;
}

bool MOSkeletalAnimation::SaveToFile(const std::string& fileName) {
    MOWriter out(fileName);
    out.string(animationName);
    out.int32(frameRate);
    out.int32(frameCount);
    // The first frame sets the joint count for the whole file, so a later frame with more joints
    // is written only up to that number.
    const std::int32_t joints = frames.empty() ? 0 : frames[0]->jointCount;
    out.int32(joints);
    out.int32(std::int32_t(frames.size()));
    out.value(frameTime);
    out.value(totalTime);
    for (const MOSkeleton* frame : frames) {
        for (std::int32_t j = 0; j < joints; ++j) {
            // A frame with fewer joints than the first is filled with default joints, so the
            // file stays as long as its counts say.
            const MOJoint* stored = frame->getJoint(j);
            const MOJoint joint = stored ? *stored : MOJoint{};
            out.value(joint.parent);
            out.value(joint.orientation);
            out.value(joint.position);
        }
    }
    // The single writes are not checked here; the outcome of the save is what finish returns.
    return out.finish();
}

} // namespace ruvo
