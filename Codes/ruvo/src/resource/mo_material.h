// ruvo::MOMaterial: the render description of a surface: named texture slots, a block of
// engine render states with a colour, an optional shader program with named uniforms, and
// apply(), which sends all of it to the renderer before geometry is drawn. Materials are read
// from ".mom" XML files (shared through the content manager's LoadMaterial) or made directly by
// drawing code (the pooled geometry, GUI widgets, glyph atlases), which sets only a diffuse
// texture and edits the state block.
//
// A material drives the device manager's renderer unless it was made for a renderer of its
// own (the pool's chunks). Textures belong to the content manager, programs to the program
// cache: a material frees neither.
#pragma once

#include "resource/content.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace ruvo {

class ContentManager;
class Renderer;
class ResourceData;
class ShaderDirectX;
struct ShaderConstant;
class Texture;

// The block pushed and popped as a whole; drawing code edits it directly.
struct MaterialStates {
    std::int32_t alphaTest = 0;    // engine state 21
    std::int32_t alphaRef = 0;     // 22
    std::int32_t blend = 0;        // 10
    std::int32_t depthWrite = 1;   // 12
    std::int32_t depthTest = 1;    // 11
    std::int32_t lighting = 0;     // 14
    std::int32_t texturing = 1;    // 13
    std::int32_t fog = 0;          // 15
    std::int32_t litMaterial = 0;  // 20
    std::int32_t textureStage = 1; // 19
    float slopeScale = 0.0f;       // 18
    float depthBias = 0.0f;        // 17
    float highlight = 0.0f;
    std::uint32_t colour = 0xFFFFFFFF; // 0xAABBGGRR
};

struct MaterialSlot {
    Texture* texture = nullptr;
    std::uint16_t id = 0;
};

// The single-node allocations of T come from one free list for the whole process: materials
// made and dropped every frame (a chunk of the geometry pool sets a diffuse texture) then
// allocate nothing once the list holds as many nodes as a frame takes.
template <class T> class RecyclingAllocator {
public:
    using value_type = T;

    RecyclingAllocator() = default;
    template <class U> RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1)
            if (void* node = freeList().take())
                return static_cast<T*>(node);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* node, std::size_t n) noexcept {
        if (n != 1 || !freeList().keep(node))
            ::operator delete(node);
    }
    template <class U> bool operator==(const RecyclingAllocator<U>&) const noexcept { return true; }

private:
    static_assert(sizeof(T) >= sizeof(void*) && alignof(T) <= alignof(std::max_align_t));
    // Materials are made on the preload thread as well: the list takes a lock.
    struct FreeList {
        static constexpr std::size_t kMaxNodes = 8192;
        struct Node {
            Node* next;
        };
        std::mutex mutex;
        Node* head = nullptr;
        std::size_t count = 0;

        void* take() {
            std::lock_guard<std::mutex> lock(mutex);
            Node* node = head;
            if (node) {
                head = node->next;
                --count;
            }
            return node;
        }
        bool keep(void* memory) {
            std::lock_guard<std::mutex> lock(mutex);
            if (count == kMaxNodes)
                return false;
            head = new (memory) Node{head};
            ++count;
            return true;
        }
    };
    // Never destroyed: materials may outlive every other static object.
    static FreeList& freeList() {
        static FreeList* list = new FreeList;
        return *list;
    }
};

enum MaterialUniformKind : std::uint8_t {
    UNIFORM_INT = 0,
    UNIFORM_FLOAT = 1,
    UNIFORM_TEXTURE = 2,
    UNIFORM_TIME = 3,
    UNIFORM_EYE_POS = 4,
    UNIFORM_HIGHLIGHT = 5,
    UNIFORM_OTHER = 6,
};

struct MaterialUniform {
    std::uint8_t kind = UNIFORM_OTHER;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    Texture* texture = nullptr;
    ShaderConstant* constant = nullptr; // the program's constant of the name, found once
};

class MOMaterial : public IContent, public MaterialStates {
public:
    static constexpr std::int32_t kMaxTextures = 32;
    // The seed of the slot keys.
    static constexpr std::uint32_t kSlotSeed = 0;

    MOMaterial();
    explicit MOMaterial(Renderer* renderer);
    ~MOMaterial() override;

    // Fills the material from a ".mom" resource; false (with the defaults) when it cannot be
    // read. Textures come through the content manager given, or the singleton.
    bool LoadFromResource(ResourceData& resource, ContentManager* content = nullptr);
    void setDefaults();
    void apply();
    void unbindProgram();
    // Replaces the "diffuse" slot's texture, or adds the slot; null removes the slot.
    void setDiffuseTexture(Texture* texture);
    Texture* getTexture(const char* slotName) const;
    void pushState();
    void popState();

    // What apply binds to stage 0 on the fixed path: the "diffuse" slot's texture when
    // texturing is 1 and the material has textures; null otherwise.
    Texture* getFixedDiffuse() const;
    // Whether two materials without programs make apply send the same states, colour and
    // texture.
    bool drawsLike(const MOMaterial& other) const;

    const std::string& getMaterialName() const { return materialName; }
    ShaderDirectX* getProgram() const { return program; }
    std::int32_t getTextureCount() const { return textureCount; }
    using SlotMap = std::map<std::uint32_t, MaterialSlot, std::less<std::uint32_t>,
                             RecyclingAllocator<std::pair<const std::uint32_t, MaterialSlot>>>;
    const SlotMap& getSlots() const { return slots; }
    const std::map<std::string, MaterialUniform>& getUniforms() const { return uniforms; }
    std::size_t getStateDepth() const { return stateStack.size(); }
    float getTime() const { return time; }
    // The renderer the material drives now; null when there is none.
    Renderer* getRenderer() const;

    static std::uint32_t slotKey(const char* slotName);
    static std::uint32_t diffuseKey(); // slotKey("diffuse")

private:
    bool loadTexture(ContentManager& content, const void* element);
    void loadProgram(ContentManager& content, const void* element);
    void loadUniform(const void* element);
    void applyUniforms(Renderer& renderer);
    // Looks the uniforms' names up in the program once; again after the program or the
    // uniforms change.
    void findUniformConstants();

    std::string materialName = "default";
    SlotMap slots;
    std::int32_t textureCount = 0;
    ShaderDirectX* program = nullptr;
    std::map<std::string, MaterialUniform> uniforms;
    bool uniformConstantsFound = false;
    std::vector<MaterialStates> stateStack;
    float time = 0.0f;
    Renderer* ownRenderer = nullptr;
};

// Registers the material loader with the content manager (the singleton registers it itself).
void registerMaterialContent(ContentManager& content);

} // namespace ruvo
