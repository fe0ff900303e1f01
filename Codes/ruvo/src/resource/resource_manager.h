// ruvo::ContentManager: the content singleton. It turns resource names under "store/" into
// byte sources (FindResource: the exact file, else the name completed by a wildcard in the
// current language's folder, else in its own folder) and into shared objects kept in one table
// per content type, each tagged with the content scope current when it was registered; popping
// a scope deletes what it holds. It caches the bytes of files parsed again and again (model
// copies, scripts) and runs a preload thread that loads queued models and animations ahead of
// need. Objects are built by the loader hooks of content_loaders.h.
//
// Every table, the scope stack, the byte cache and the preload queue and table are guarded by
// one recursive lock, held for the whole of each load, so the main thread and the preload
// thread never build the same object twice.
#pragma once

#include "core/worker.h"
#include "resource/content_loaders.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ruvo {

class IContent;
class MOAnimation;
class MOMaterial;
class MOModel;
class ResourceData;
class Script;
class Sound;
class Texture;
namespace GUI {
class Glyphs;
class SkinContainer;
} // namespace GUI

// The table index of each kind of content.
enum ContentType : std::int32_t {
    CONTENT_TEXTURE_2D = 0,
    CONTENT_TEXTURE_OTHER = 1, // volume textures and textures created with another kind
    CONTENT_TEXTURE_CUBE = 2,
    CONTENT_MODEL = 3,
    CONTENT_ANIMATION = 4,
    CONTENT_MATERIAL = 5,
    CONTENT_SOUND = 6,
    CONTENT_BANK_SOUND = 7,
    CONTENT_SKIN = 11,
    CONTENT_FONT = 12,
    CONTENT_TYPE_COUNT = 13,
};

// K: the name up to and including its last "." (a name without one gets one), so a name with a
// trailing dot, without it and with any extension share one key.
std::string stripExtension(const std::string& name);
// P: the part after the first "!", which tags a name without being part of the file name.
std::string stripPrefix(const std::string& name);
// D: a "." appended when the last path segment has none, so the wildcard completes it.
std::string ensureExtensionDot(const std::string& name);

class ContentManager : public Worker {
public:
    // Created on first use; starts the preload thread, which runs until the process ends.
    static ContentManager& getInstance();

    // Tests make their own managers; without the thread they drive preloadStep themselves.
    explicit ContentManager(bool startPreloadThread = true);
    ContentManager(const ContentManager&) = delete;
    ContentManager& operator=(const ContentManager&) = delete;
    // Stops the preload thread and deletes every object the manager owns.
    ~ContentManager() override;

    // Never null: a miss gives a name-only resource (logged once). The caller deletes it.
    ResourceData* FindResource(const std::string& name);
    // The file at path as a resource, or a name-only one (logged).
    ResourceData* LoadFromFile(const std::string& path);

    // Packages: a ZIP archive opened by file name joins the list; package mode resolves names
    // there instead of in the file system.
    bool addPackage(const std::string& fileName);
    void setLooseFiles(bool on);

    IContent* getObject(std::int32_t type, const std::string& key);
    bool hasObject(std::int32_t type, const std::string& key);
    // Registers object under key with the current scope; a taken key is refused (logged).
    bool setObject(const std::string& key, std::int32_t type, IContent* object);

    // Shared objects, owned by the manager until their scope is popped; null on failure.
    Texture* LoadTexture2D(const std::string& name, bool mipmaps = true);
    Texture* LoadTexture3D(const std::string& name, bool mipmaps = true);
    Texture* LoadTextureCubemap(const std::string& name);
    MOModel* LoadModel(const std::string& name);
    MOAnimation* LoadAnimation(const std::string& name);
    MOMaterial* LoadMaterial(const std::string& name);
    Sound* LoadSound(const std::string& name);
    Sound* LoadBankSound(const std::string& name);
    GUI::SkinContainer* LoadSkin(const std::string& name);
    // Keyed by name; a larger size asked for later rebuilds the glyphs in place.
    GUI::Glyphs* LoadFont(const std::string& name, std::int32_t pixelSize);
    // kind 1 goes to the 2-D table, any other kind to the other textures' table.
    Texture* CreateTexture(const std::string& name, std::int32_t kind);
    IContent* LoadShader();

    // A new object on every call, owned by the caller, made from bytes read once.
    MOModel* CreateModel(const std::string& name);
    // A new script with its own Lua state, text stored and not run; null (logged) when no state
    // can be made. The file's bytes are kept for later loads; the script is never kept.
    Script* LoadScript(const std::string& name);

    void pushScope(const std::string& name);
    void popScope();
    // The name of the scope new content is registered under.
    std::string getCurrentScope();
    // Deletes every skin, which no scope ever releases. For tests that make a new device for
    // each case: a skin kept from an earlier case would point at that case's freed atlases.
    void releaseSkins();
    // Deletes a shared model with the materials, textures and animations it brought in.
    void releaseModel(IContent* model);

    void releaseFontTextures();
    void restoreFontTextures();

    // Queues a model (".mob") or per-vertex animation (".mobva") file for the preload thread.
    void Preload(const std::string& name);
    // One pass of the preload thread: loads the first queued name and parks the object.
    void preloadStep();
    std::size_t getPreloadQueueSize();

    void setTextureLoader(TextureLoader* loader);
    void setModelLoader(ModelLoader* loader);
    void setAnimationLoader(AnimationLoader* loader);
    void setMaterialLoader(MaterialLoader* loader);
    void setSoundLoader(SoundLoader* loader);
    void setSkinLoader(SkinLoader* loader);
    void setFontLoader(FontLoader* loader);

    // Told of every request of the load operations above (LoadTexture2D to LoadScript) as it
    // arrives, with the operation's name and the name asked for; requests made while serving
    // another on the same thread (a model's materials) are not told. Empty: none. For tests
    // that follow what a caller loads, in order; the watch runs on the caller's thread.
    using RequestWatch = std::function<void(const char* operation, const std::string& name)>;
    void setRequestWatch(RequestWatch watch);

    void run() override;

private:
    struct Entry {
        std::int32_t type = 0;
        IContent* object = nullptr;
        std::string scope;
    };
    struct Package {
        std::string fileName;
        std::string path;        // absolute, for the entries' own handles
        void* archive = nullptr; // minizip's unzFile
        // Every entry's place in the central directory, by its name in lower case (entries
        // are found without regard to case); the first of equal names. Read once, when the
        // package is added.
        std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>> entries;
    };
    using Table = std::map<std::string, Entry>;
    using Maker = std::function<IContent*(ResourceData&)>;

    ResourceData* findInFiles(const std::string& name);
    ResourceData* findInPackages(const std::string& name);
    // Registers a freshly made object; when the key is taken the new object is deleted and the
    // registered one returned.
    IContent* keep(const std::string& key, std::int32_t type, IContent* object);
    // The common load: look up, resolve fileName, make, name and register. Keyed by K(name),
    // or with keyByFile by the resolved file name, which is then looked up on every call.
    IContent* loadShared(std::int32_t type, const std::string& name, const std::string& fileName,
                         bool keyByFile, const Maker& make);
    IContent* takePreloaded(std::int32_t type, const std::string& name);
    IContent* loadTexture(const char* operation, std::int32_t type, const std::string& name,
                          TextureShape shape, bool mipmaps);
    Sound* loadSound(std::int32_t type, const std::string& name, bool keyByFile);
    ResourceData* cachedResource(const std::string& key);
    // Deletes object unless the manager does not own it; sounds go to the sound loader.
    void destroy(std::int32_t type, IContent* object);
    void forgetPreloaded(IContent* object);
    // Removes the entry of table type that holds object, deleting the object; false if none.
    bool releaseRegistered(std::int32_t type, IContent* object);

    std::atomic<bool> looseFiles{true};
    Table tables[CONTENT_TYPE_COUNT];
    std::vector<Package> packages;
    std::vector<std::string> scopes;
    std::map<std::string, ResourceData*> resourceCache;
    CriticalSection lock;
    // Keyed by table (models and animations apart) and K(P(name)).
    std::map<std::pair<std::int32_t, std::string>, IContent*> preloaded;
    std::deque<std::string> preloadQueue; // taken from the front, in the order asked

    TextureLoader* textureLoader = nullptr;
    ModelLoader* modelLoader = nullptr;
    AnimationLoader* animationLoader = nullptr;
    MaterialLoader* materialLoader = nullptr;
    SoundLoader* soundLoader = nullptr;
    SkinLoader* skinLoader = nullptr;
    FontLoader* fontLoader = nullptr;
    RequestWatch requestWatch;

    // The preload thread's stop handshake, used only when a test's manager is destroyed.
    std::atomic<bool> stopping{false};
    bool threadRunning = false;
    std::mutex threadMutex;
    std::condition_variable threadStopped;
};

} // namespace ruvo
