// The MO family: the engine's model and animation data. A model (ruvo::MOModel) is a bind
// skeleton, mesh entries (ruvo::WrappedMesh: a ruvo::MOMesh and its material), named
// attachment points (ruvo::MOTag) and a table of animations (ruvo::MOSkeletalAnimation or
// ruvo::MOPervertexAnimation). Models and animations are content: the content manager loads
// and keeps them per scope; the game makes instances of a loaded model and animates and draws
// them.
//
// Files: binary ".mob" and XML ".mox" models; records that the binary files store byte for byte
// are the structs below, little-endian. Every count, length and index read from a file is
// checked against what the file holds: a count the remaining bytes cannot hold fails the load
// (the model keeps what was read), a face with an index outside its vertices is dropped.
//
// Ownership: a model read from a file owns its skeletons, mesh entries and tags; an instance
// shares its prototype's bind skeleton, mesh entries and tag objects and owns its pose
// skeleton and its own tags. Animations and materials belong to the content manager.
// Instances must be deleted before their prototype.
//
// Mesh entries without a mesh do not occur in loaded models (a short ".mox" mesh list lowers
// the mesh count); every walk over meshes still skips an entry without one.
#pragma once

#include "core/matrix.h"
#include "core/quaternion.h"
#include "core/vector.h"
#include "resource/content.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

class TiXmlElement;

namespace ruvo {

class ContentManager;
class MOMaterial;
class MOMesh;
class ResourceData;
class StaticGeometry;
class VertexFormat;

// ---- Records ---------------------------------------------------------------------------------

struct MOVertex {
    Vector3f position;
    Vector3f normal;
    Vector2f texCoord;
    std::uint8_t reserved[24] = {}; // carried through binary files, read by nothing
    std::int32_t weightCount = 0;
    std::int32_t firstWeight = 0;
};
static_assert(sizeof(MOVertex) == 64);

struct MOWeight {
    std::int32_t bone = 0;
    float bias = 0.0f;
    Vector3f offset; // stored and written, not used by skinning
};
static_assert(sizeof(MOWeight) == 20);

struct MOFace {
    std::uint16_t index[3] = {};
};

struct MOJoint {
    std::int32_t parent = -1;
    Vector3f position;
    Quaternionf orientation;
};
static_assert(sizeof(MOJoint) == 32);

// Position, normal, texture coordinate: the mesh's rest pose and its upload.
struct MORenderVertex {
    Vector3f position;
    Vector3f normal;
    Vector2f texCoord;
};
static_assert(sizeof(MORenderVertex) == 32);

// Checked little-endian output to a file; every write after a failed one is dropped and the
// failure kept.
class MOWriter {
public:
    explicit MOWriter(const std::string& path);
    ~MOWriter();
    MOWriter(const MOWriter&) = delete;
    MOWriter& operator=(const MOWriter&) = delete;

    void bytes(const void* data, std::size_t size);
    template <class T> void value(const T& v) { bytes(&v, sizeof v); }
    void int32(std::int32_t v) { value(v); }
    void uint16(std::uint16_t v) { value(v); }
    // Its 32-bit length, then its bytes, as ResourceData::ReadString reads them back.
    void string(const std::string& text) {
        int32(std::int32_t(text.size()));
        bytes(text.data(), text.size());
    }
    // Flushes and closes; false when opening or any write failed.
    bool finish();
    bool ok() const { return file && good; }

private:
    std::FILE* file = nullptr;
    bool good = true;
};

// ---- Vertex buffers --------------------------------------------------------------------------

class MOGeometryBuffer {
public:
    MOGeometryBuffer() = default;
    MOGeometryBuffer(const MOGeometryBuffer&) = delete;
    MOGeometryBuffer& operator=(const MOGeometryBuffer&) = delete;
    virtual ~MOGeometryBuffer() = default;
    // Record i, or null when i is not below its count.
    virtual MOVertex* getVertex(std::uint32_t i);
    virtual MOFace* getFace(std::uint32_t i);
    virtual MOWeight* getWeight(std::uint32_t i);

    void getBoundingBox(Vector3f out[2]) const;
    std::string getName() const { return name; }
    std::uint32_t getVertexCount() const { return std::uint32_t(vertices.size()); }
    std::uint32_t getFaceCount() const { return std::uint32_t(faces.size()); }
    std::uint32_t getWeightCount() const { return std::uint32_t(weights.size()); }
    const std::vector<MOVertex>& getVertices() const { return vertices; }
    const std::vector<MOFace>& getFaces() const { return faces; }
    const std::vector<MOWeight>& getWeights() const { return weights; }

    // Frees the three arrays (name and box stay).
    void clear();
    void flipTextureV();
    // The whole buffer at once, for writers and tests; faces with an index outside the
    // vertices are dropped.
    void assign(const std::string& bufferName, const Vector3f& boxMin, const Vector3f& boxMax,
                std::vector<MOVertex> vertexRecords, std::vector<MOWeight> weightRecords,
                std::vector<MOFace> faceRecords);

    // The binary vertex buffer; false for counts the resource cannot hold (what was read
    // before stays).
    bool LoadFromBinary(ResourceData& resource);
    // The compact ("vobva") vertex buffer of half floats.
    bool LoadFromCompact(ResourceData& resource);
    void SaveToBinary(MOWriter& out) const;

protected:
    friend struct MOVertexBuffer;
    // Drops faces that name a vertex outside the buffer.
    void dropBadFaces();

    std::string name;
    Vector3f boxMin;
    Vector3f boxMax;
    std::vector<MOVertex> vertices;
    std::vector<MOFace> faces;
    std::vector<MOWeight> weights;
};

// Reading vertex buffers by the resource's type.
struct MOVertexBuffer {
    // Types 1 and 13 binary, 2 and 14 XML (the resource's current element), 12 compact.
    static bool LoadFromResource(ResourceData* resource, MOGeometryBuffer& buffer);
    static bool LoadFromText(ResourceData& resource, MOGeometryBuffer& buffer);
};

// ---- Skeletons and tags ----------------------------------------------------------------------

struct MOSkeleton {
    std::int32_t jointCount = 0;
    std::int32_t usedCount = 0;
    std::vector<MOJoint> joints;

    // n default joints (none for 0 or less); the used count becomes 0.
    void reset(std::int32_t n);
    // Into the slot numbered by the used count; ignored when every slot is used.
    void addJoint(const MOJoint& joint);
    MOSkeleton* copy() const;
    void clear();
    MOJoint* getJoint(std::int32_t i);
    const MOJoint* getJoint(std::int32_t i) const;

    // False for a count the resource cannot hold.
    bool LoadFromBinary(ResourceData& resource);
    // From a "skeleton" element (null: an empty skeleton); false for a bad "joints" count.
    bool LoadFromXML(const TiXmlElement* element, std::int64_t documentSize);
    void SaveToBinary(MOWriter& out) const;
    // Lines from each joint's parent to the joint (positions times 4) in the current world
    // matrix; joints whose parent is not one of the skeleton's are left out.
    static void drawDebug(const MOSkeleton* skeleton);
};

class MOTag {
public:
    MOTag() = default;
    ~MOTag() = default;

    // False, with the fields read so far, when a read fell short.
    bool fromBinary(ResourceData& resource);
    bool fromXMLElement(const TiXmlElement* element);
    // The 46 bytes after the name, as the binary record stores them.
    void writeRecord(MOWriter& out) const;
    void setDirty() { dirty = true; }
    // Everything but the matrix cache.
    void copyFrom(const MOTag& other);
    // Rotation (scaled per row), then the position; rebuilt only when dirty.
    void getMatrix(Matrix4f& out);

    Vector3f position;
    Quaternionf rotation;
    Vector3f scale{0.0f, 0.0f, 0.0f};
    std::string name;
    std::uint8_t parentBone = 255;
    std::uint8_t enabled = 0;
    float visibility = 1.0f;
    bool dirty = true;
    Matrix4f matrix;
};

// ---- Animations ------------------------------------------------------------------------------

enum MOAnimationKind : std::int32_t {
    ANIMATION_NONE = 0,
    ANIMATION_SKELETAL = 1,
    ANIMATION_PERVERTEX = 2,
};

class MOAnimation : public IContent {
public:
    virtual bool LoadFromResource(ResourceData& resource) = 0;
    virtual bool SaveToFile(const std::string& fileName) = 0;
    virtual void flipTextureV() = 0;

    std::int32_t getType() const { return kind; }
    std::int32_t getFrameCount() const { return frameCount; }
    float getFrameTime() const { return frameTime; }
    float getTotalTime() const { return totalTime; }
    const std::string& getAnimationName() const { return animationName; }

    std::string animationName; // the animation's own name, read from its file
    std::int32_t kind = ANIMATION_NONE;
    std::uint8_t interpolate = 1;
    std::int32_t frameCount = 0;
    std::int32_t frameRate = 0;
    float frameTime = 0.0f;
    float totalTime = 0.0f;
};

struct MOPervertexFrame {
    std::vector<MOGeometryBuffer*> buffers; // owned
    std::vector<MOTag> tags;
};

class MOPervertexAnimation : public MOAnimation {
public:
    MOPervertexAnimation() { kind = ANIMATION_PERVERTEX; }
    ~MOPervertexAnimation() override { clearFrames(); }

    bool LoadFromResource(ResourceData& resource) override;
    bool SaveToFile(const std::string& fileName) override;
    void flipTextureV() override;
    void clearFrames();
    bool LoadFromBinary(ResourceData& resource);
    bool LoadFromXML(ResourceData& resource);

    // The mesh's vertices between frames a and b into the mesh's render vertices and output
    // (32-byte vertices; may be null); false, changing nothing, for frames or buffers that are
    // not stored.
    bool Transform(void* output, MOMesh* mesh, std::int32_t a, std::int32_t b, float x);
    // The tag of the same own name in frames a and b.
    void transformTag(MOTag* tag, std::int32_t a, std::int32_t b, float x);

    std::vector<MOPervertexFrame> frames;
};

class MOSkeletalAnimation : public MOAnimation {
public:
    MOSkeletalAnimation() { kind = ANIMATION_SKELETAL; }
    ~MOSkeletalAnimation() override;

    bool LoadFromResource(ResourceData& resource) override;
    bool SaveToFile(const std::string& fileName) override;
    void flipTextureV() override {}
    bool LoadFromBinary(ResourceData& resource);
    bool LoadFromXML(ResourceData& resource);
    // Stored frame i, or null.
    MOSkeleton* getFrame(std::int32_t i) const;
    // The pose between stored frames a and b; nothing when either is not stored.
    void interpolate(std::int32_t a, std::int32_t b, float x, MOSkeleton& pose) const;

    std::vector<MOSkeleton*> frames; // owned, joints in model space
};

// ---- Meshes ----------------------------------------------------------------------------------

class MOMesh : public MOGeometryBuffer {
public:
    static constexpr int kMaxPaletteJoints = 30;

    // An empty mesh; with a renderer it gets its geometry and plain vertex format.
    MOMesh();
    // Built from the resource's current position (binary) or current element (XML).
    explicit MOMesh(ResourceData& resource);
    ~MOMesh() override;

    void buildIndexList();
    void buildRenderVertices();
    void setDirty() { dirty = 1; }

    // Draws the mesh with material (nothing without geometry, or when not visible).
    void render(MOMaterial* material);
    // Poses the mesh from a model-space skeleton: by the material's vertex program (up to 30
    // joints, with shader support) or on the processor.
    void skin(const MOSkeleton* skeleton);
    // True when it replaced the vertex format (52-byte skinned or 32-byte plain vertices).
    bool chooseVertexFormat(std::int32_t jointCount);
    void renderDebug();
    bool isHardwareSkinned() const { return skinningSkeleton != nullptr; }
    std::int32_t getVertexStride() const { return vertexStride; }
    // False when the resource's vertex buffer could not be read.
    bool isLoaded() const { return loaded; }

    const Vector3f& getRenderPosition(std::uint32_t i) const { return renderVertices[i].position; }
    const Vector3f& getRenderNormal(std::uint32_t i) const { return renderVertices[i].normal; }
    const Vector2f& getRenderTexCoord(std::uint32_t i) const { return renderVertices[i].texCoord; }
    const std::vector<MORenderVertex>& getRenderVertices() const { return renderVertices; }
    const std::vector<std::uint16_t>& getIndexList() const { return indexList; }
    VertexFormat* getVertexFormat() const { return vertexFormat; }
    StaticGeometry* getGeometry() const { return geometry; }

    std::vector<MORenderVertex> renderVertices;
    std::vector<std::uint16_t> indexList;
    VertexFormat* vertexFormat = nullptr; // owned; null without a renderer
    StaticGeometry* geometry = nullptr;   // owned; null without a renderer
    const MOSkeleton* skinningSkeleton = nullptr;
    float bonePalette[kMaxPaletteJoints * 7] = {};
    // The palette entries the skinned vertices name (the highest joint named, plus one): a
    // draw uploads only their registers.
    std::int32_t paletteJoints = kMaxPaletteJoints;
    std::uint8_t debugColour[3] = {};
    std::uint8_t debugColourSet = 0;
    std::uint8_t visible = 1;
    std::uint8_t dirty = 1;

private:
    void prepareRenderer();
    void makeVertexFormat(std::span<const std::int32_t> kinds, std::int32_t stride);
    bool loaded = true;
    std::int32_t vertexStride = 32;
    // The processor wrote the posed vertices: a draw must not put the rest pose back.
    bool processorSkinned = false;
};

class WrappedMesh {
public:
    WrappedMesh() = default;
    ~WrappedMesh();
    WrappedMesh(const WrappedMesh&) = delete;
    WrappedMesh& operator=(const WrappedMesh&) = delete;

    // One mesh entry (binary) or "mesh" element (XML: the resource's current element), its
    // mesh built and its material bound; loaded tells whether its data could be read.
    static WrappedMesh* MOMesh(ResourceData& resource, bool* loaded = nullptr);
    // The material of "store/models/materials/" + name ("default.mom" for an empty name);
    // false without a renderer or when none came back.
    bool setMaterial(const std::string& materialFile);
    void SaveToBinary(MOWriter& out) const;

    ruvo::MOMesh* mesh = nullptr; // owned
    MOMaterial* material = nullptr;
    std::string materialName;
};

// ---- Models ----------------------------------------------------------------------------------

class MOModel : public IContent {
public:
    MOModel();
    // The instance constructor: shares the prototype's meshes, tags and bind skeleton.
    explicit MOModel(MOModel* prototype);
    ~MOModel() override;

    static MOModel* createInstance(MOModel* prototype);

    bool loadFromResource(ResourceData& resource);
    bool loadBIN(ResourceData& resource);
    bool loadXML(ResourceData& resource);
    // False when the file cannot be written.
    bool saveBIN(const std::string& fileName);
    void flipTextureV();

    // A new tag under name in the own tags and the tag table (a map that holds the name keeps
    // its entry); the tag's own name stays empty.
    MOTag* addTag(const std::string& tagName);
    MOTag* getTag(const std::string& tagName) const;
    // Every tag whose own name begins with prefix, in name order.
    std::vector<MOTag*> getTagsByPrefix(const std::string& prefix) const;

    // Playback.
    bool AddAnimation(MOAnimation* animation);
    bool hasAnimation(const std::string& animation) const;
    // The n-th animation in name order, or null.
    MOAnimation* getAnimation(std::int32_t n) const;
    std::int32_t getAnimationCount() const { return std::int32_t(animations.size()); }
    bool SetAnimation(const std::string& animation);
    void playAnimation(const std::string& animation);
    void goToLastFrame();
    bool setFrame(std::int32_t n);
    // dt in seconds.
    void update(double dt);

    // Look-ups and sizes.
    MOMesh* getMesh(const std::string& meshName) const;
    WrappedMesh* getWrappedMesh(const std::string& meshName) const;
    MOMesh* getFirstMesh() const;
    std::uint32_t getVertexCount() const;
    std::uint32_t getFaceCount() const;
    std::uint32_t getWeightCount() const;
    float getMaxSize() const;
    float getMaxSizeXY() const;
    float getSizeY() const;
    float getSizeZ() const;

    // Drawing, inside the renderer's frame.
    void render();
    void renderDebug();

    // For writers and tests: the model takes ownership.
    void addMesh(WrappedMesh* entry);
    void setBindSkeleton(MOSkeleton* skeleton);

    std::int32_t getMeshCount() const { return meshCount; }
    WrappedMesh* getWrappedMeshByIndex(std::int32_t i) const;
    MOSkeleton* getBindSkeleton() const { return bindSkeleton; }
    MOSkeleton* getPoseSkeleton() const { return poseSkeleton; }
    bool isInstance() const { return instance != 0; }
    const std::map<std::string, MOTag*>& getTags() const { return tags; }
    const std::map<std::string, MOTag*>& getBindTags() const { return bindTags; }
    const std::map<std::string, MOAnimation*>& getAnimations() const { return animations; }

    std::uint8_t instance = 0;
    Matrix4f transform;
    Vector3f scale{1.0f, 1.0f, 1.0f};
    MOModel* prototype = nullptr;
    std::int32_t meshCount = 0;
    std::int32_t tagCount = 0;
    std::uint8_t reverse = 0;
    std::vector<WrappedMesh*> meshes;
    std::map<std::string, MOTag*> tags;
    std::map<std::string, MOTag*> ownTags;
    std::vector<MOTag*> orphanTags; // made by addTag under a name the own tags already held
    std::map<std::string, MOTag*> bindTags;
    std::map<std::string, MOAnimation*> animations;
    MOAnimation* currentAnimation = nullptr;
    MOAnimation* previousAnimation = nullptr;
    std::int32_t lastFrame = 0;
    float blend = 0.0f;
    float time = 0.0f;
    std::int32_t frameA = 0;
    std::int32_t frameB = 0;
    std::uint8_t playing = 0;
    std::int32_t looping = 0;
    std::uint8_t showSkeleton = 0;
    std::uint8_t hold = 0; // 1: update does not advance time
    MOSkeleton* bindSkeleton = nullptr;
    MOSkeleton* poseSkeleton = nullptr;
    std::uint8_t sharedData = 0;

private:
    // The time moved on; true when a play-once reached its end (its last frame, stopped).
    bool stepForward(float step, const MOAnimation& animation);
    // The time moved back; a play-once stops at frame 0.
    void stepBackward(float step, const MOAnimation& animation);
    void placeTagsOnJoints();
};

// Registers the model and animation loaders with the content manager (the singleton registers
// them itself).
void registerModelContent(ContentManager& content);

// Half-precision to single, exactly.
float halfToFloat(std::uint16_t half);

} // namespace ruvo

// The model services the entities call by these names: the animation cursor to its start (its
// end with the reverse flag), and a copy of an animation's own name.
void restartModelAnimation(ruvo::MOModel* model);
std::string stringFromNamePointer(const ruvo::MOAnimation* animation);
