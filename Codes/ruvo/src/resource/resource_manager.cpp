// ruvo::ContentManager: name resolution in loose files and ZIP packages, the per-type tables
// with their scopes, the byte cache and the preload thread.
#include "resource/resource_manager.h"

#include "core/logger.h"
#include "graphics/texture.h"
#include "gui/font.h"
#include "gui/skin.h"
#include "resource/content.h"
#include "resource/data.h"
#include "resource/file_search.h"
#include "resource/locale_manager.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "script/script.h"
#include "sound/sound.h"

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <vector>

namespace ruvo {

namespace {

constexpr int kNoMoreFiles = 18;
constexpr std::int32_t kDirect3D9 = 2;
const char kMainScope[] = "main";
// The hint arrow outlives every scope: its entry goes, its texture stays.
const char kArrowRedKey[] = "store/textures/ui/hints/arrow_red.";

Logger& logger() {
    return Logger::getInstance();
}

// Only the texture loader fills the texture tables.
Texture* asTexture(IContent* object) {
    return static_cast<Texture*>(object);
}

void missingLoader(const char* operation) {
    logger().error("ContentManager::%s() No loader registered for this content\n", operation);
}

// How deep this thread is in requests of the load operations: only the outermost is watched.
thread_local int t_requestDepth = 0;

class RequestDepth {
public:
    RequestDepth() { ++t_requestDepth; }
    ~RequestDepth() { --t_requestDepth; }
    RequestDepth(const RequestDepth&) = delete;
    RequestDepth& operator=(const RequestDepth&) = delete;
};

// The base is constructed first, so the outermost request sees a depth of 1, while a load made
// from inside another sees 2 or more and is not reported. The watch is told before the load
// begins, whether or not the object is already held.
class WatchedRequest : RequestDepth {
public:
    WatchedRequest(const ContentManager::RequestWatch& watch, const char* operation,
                   const std::string& name) {
        if (t_requestDepth == 1 && watch)
            watch(operation, name);
    }
};

// A maker that builds through the loader's operation, or logs that no loader is registered.
template <class Loader, class Made>
std::function<IContent*(ResourceData&)> viaLoader(Loader* loader, const char* operation,
                                                  Made* (Loader::*build)(ResourceData&)) {
    return [=](ResourceData& resource) -> IContent* {
        if (!loader) {
            missingLoader(operation);
            return nullptr;
        }
        return (loader->*build)(resource);
    };
}

// Where the dot of the last path segment's extension stands; npos when there is none.
size_t extensionDot(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has its dot at 1 and its slash at
    // 3, so the name has no extension.
    return slash != std::string::npos && dot != std::string::npos && dot < slash ? std::string::npos
                                                                                 : dot;
}

std::string extensionOf(const std::string& name) {
    size_t dot = extensionDot(name);
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The per-vertex twin of an animation file name: the first letter of the extension becomes
// "v" ("mobva" gives "vobva"); empty when the name has no extension to change.
std::string twinName(const std::string& name) {
    size_t dot = extensionDot(name);
    if (dot == std::string::npos || dot + 1 >= name.size())
        return {};
    std::string twin = name;
    twin[dot + 1] = 'v';
    return twin;
}

// A language name read from data becomes a folder name: it must stay one folder.
bool isFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// The first file matching pattern (a path ending in a prefix, searched as prefix + "*").
std::string searchPattern(const std::string& pattern, int& error) {
    // "store/ui/arrow." splits into the folder "store/ui/" and the prefix "arrow.", so files with
    // that name and any extension match. A pattern with no slash is searched with an empty folder.
    size_t slash = pattern.rfind('/');
    std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    return findFirstMatch(folder, pattern.substr(folder.size()), error);
}

// The archive library refuses to look up a name of this many characters or more.
constexpr std::size_t kMaxEntryName = 256;

// Letter case as the archive library ignores it: ASCII letters only.
std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The central directory read once: every entry's place by its lower-case name, the first of
// equal names kept, as a lookup of the name would find it.
void indexEntries(
    void* archive,
    std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>>& entries) {
    std::vector<char> name;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK;
         status = unzGoToNextFile(archive)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // The first call gives the length of the name alone, so the second can pass a buffer that
        // holds it whole with the closing zero.
        name.resize(std::size_t(info.size_filename) + 1);
        unz64_file_pos pos;
        if (unzGetCurrentFileInfo64(archive, &info, name.data(), uLong(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(archive, &pos) != UNZ_OK)
            break;
        entries.try_emplace(asciiLower(std::string(name.data(), info.size_filename)),
                            pos.pos_in_zip_directory, pos.num_of_file);
    }
}

// The entry at pos of the package as a package-entry resource with an archive handle of its
// own: a handle has one current entry and is not safe across threads, so resources never share
// one. Null when the entry cannot be opened or its stated size is refused.
ResourceData* openEntry(const std::string& path, const unz64_file_pos& pos,
                        const std::string& name) {
    // The handle belongs to this function until ResourceData takes it over: a failure before that
    // closes it with unzClose(), a failure after it goes through deleteResourceData().
    unzFile own = unzOpen64(path.c_str());
    if (!own)
        return nullptr;
    unz64_file_pos at = pos;
    if (unzGoToFilePos64(own, &at) != UNZ_OK) {
        unzClose(own);
        return nullptr;
    }
    auto* entry = new ResourceData(name.c_str(), own, true);
    if (!entry->isValid()) {
        deleteResourceData(entry);
        return nullptr;
    }
    return entry;
}

} // namespace

// Makes the form of a name used as a table key: "store/a.mob" and "store/a" both give "store/a.",
// so a request finds the object with or without its extension. Names that differ in the extension
// alone share one key.
std::string stripExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
}

// Drops everything up to and including the first '!', so "x!store/a.mob" gives "store/a.mob". Keys
// that loadShared() makes from a name keep the prefix, while the preload list and the byte cache
// are keyed without it.
std::string stripPrefix(const std::string& name) {
    size_t bang = name.find('!');
    return bang == std::string::npos ? name : name.substr(bang + 1);
}

// Closes a name that has no extension with a dot, "store/a" to "store/a.", which findInFiles() can
// then match by prefix with whatever extension the file has. A name with a dot in its last segment
// is returned as it is.
std::string ensureExtensionDot(const std::string& name) {
    size_t slash = name.rfind('/');
    size_t from = slash == std::string::npos ? 0 : slash + 1;
    return name.find('.', from) == std::string::npos ? name + "." : name;
}

// Built on the first call and not deleted here. The material and model content is registered
// before the instance is handed out, so the first caller gets a manager already set up with both.
ContentManager& ContentManager::getInstance() {
    static ContentManager* instance = [] {
        auto* manager = new ContentManager(true);
        registerMaterialContent(*manager);
        registerModelContent(*manager);
        return manager;
    }();
    return *instance;
}

ContentManager::ContentManager(bool startPreloadThread) {
    scopes.push_back(kMainScope);
    looseFiles = true;
    // The lock has to let one thread enter it again: loadShared() holds it while getObject() and
    // setObject() take it, and preloadStep() while it calls LoadModel(). It must be ready before
    // start(), since run() takes it on its first pass.
    win::InitializeCriticalSection(&lock);
    if (startPreloadThread) {
        // Set before start(), so a thread that ends early cannot have its false overwritten. It is
        // cleared again when the start fails, or the destructor would wait for a thread that does
        // not exist.
        threadRunning = true;
        if (!start()) {
            threadRunning = false;
            logger().error("ContentManager::ContentManager() Can't start the preload thread\n");
        }
    }
}

ContentManager::~ContentManager() {
    // The thread has to be out of run() before anything is freed, because preloadStep() works on
    // the same tables and queue.
    stopping = true;
    {
        std::unique_lock<std::mutex> guard(threadMutex);
        threadStopped.wait(guard, [this] { return !threadRunning; });
    }
    // One object may stand under several keys, so each pointer is destroyed once.
    std::set<IContent*> done;
    for (std::int32_t type = 0; type < CONTENT_TYPE_COUNT; ++type) {
        for (auto& [key, entry] : tables[type]) {
            bool instance =
                type == CONTENT_MODEL && modelLoader && modelLoader->isInstance(entry.object);
            if (done.insert(entry.object).second && !instance)
                destroy(type, entry.object);
        }
    }
    for (auto& [key, resource] : resourceCache)
        deleteResourceData(resource);
    for (Package& package : packages)
        unzClose(package.archive);
    win::DeleteCriticalSection(&lock);
}

// One name a pass, with a pause of 3 ms taken outside the lock so that other threads can get in.
// The flag is read once a pass, so a load under way is finished before the thread ends.
void ContentManager::run() {
    while (!stopping) {
        preloadStep();
        win::Sleep(3);
    }
    // Notified with the mutex held, so the destructor cannot pass its wait and free the condition
    // variable before the call has returned.
    std::lock_guard<std::mutex> guard(threadMutex);
    threadRunning = false;
    threadStopped.notify_all();
}

// ---- Resolution -----------------------------------------------------------------------------

ResourceData* ContentManager::FindResource(const std::string& name) {
    // The result is never null: a name that is refused or not found comes back as a ResourceData
    // that carries just the name, so callers test isValid() and not the pointer. The caller owns
    // the result and frees it with deleteResourceData(). Refused names are turned away before
    // either search starts.
    if (leavesStore(name)) {
        logger().warning("ContentManager::FindResource() Can't locate resource '%s'. Resource not "
                         "exists\n",
                         name.c_str());
        return new ResourceData(name.c_str());
    }
    // One source or the other: a miss among the loose files does not fall back to the packages,
    // nor the other way round.
    return looseFiles ? findInFiles(name) : findInPackages(name);
}

ResourceData* ContentManager::findInFiles(const std::string& name) {
    std::string file = findFile(name);
    if (!file.empty())
        return LoadFromFile(file);

    std::string pattern = toForwardSlashes(name);
    std::string found;
    int error = kNoMoreFiles;
    size_t store = pattern.find("store/");
    std::string language = LocaleManager::getInstance().getLanguageName();
    if (store != std::string::npos && isFolderName(language)) {
        std::string localised = pattern;
        // "store/" is 6 characters long, so the language lands right behind it: "store/ui/a." with
        // the language "en" is searched as "store/en/ui/a.". This search comes before the plain
        // one, so a translated file hides the plain one.
        localised.insert(store + 6, language + "/");
        found = searchPattern(localised, error);
    }
    if (found.empty())
        found = searchPattern(pattern, error);
    if (!found.empty())
        return LoadFromFile(found);

    if (error == kNoMoreFiles)
        logger().warning("ContentManager::FindResource() Can't locate resource '%s'. Resource not "
                         "exists\n",
                         name.c_str());
    else
        logger().warning("ContentManager::FindResource() Can't locate resource '%s' error #%d\n",
                         name.c_str(), error);
    return new ResourceData(name.c_str());
}

// Packages are asked in the order they were added and the first that has the name wins. A package
// without it is only logged and the search goes on; an entry that is listed but cannot be opened
// ends the search.
ResourceData* ContentManager::findInPackages(const std::string& name) {
    ScopedLock guard(lock);
    // As the archive library looks names up: without regard to case, and no name as long as
    // its limit.
    const std::string key = name.size() < kMaxEntryName ? asciiLower(name) : std::string();
    for (Package& package : packages) {
        auto found = key.empty() ? package.entries.end() : package.entries.find(key);
        if (found == package.entries.end()) {
            logger().warning("Element '%s' not found in resource package\n", name.c_str());
            continue;
        }
        unz64_file_pos pos;
        pos.pos_in_zip_directory = found->second.first;
        pos.num_of_file = found->second.second;
        if (ResourceData* entry = openEntry(package.path, pos, name))
            return entry;
        logger().error("Can't open file '%s' for reading\n", name.c_str());
        break;
    }
    return new ResourceData(name.c_str());
}

ResourceData* ContentManager::LoadFromFile(const std::string& path) {
    int file = ::open(toForwardSlashes(path).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    // open() also succeeds on a folder, so everything but a regular file is turned down here.
    if (file >= 0 && (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(file);
        file = -1;
    }
    if (file < 0) {
        logger().error("ContentManager::LoadFromFile() Can't open file '%s'\n", path.c_str());
        return new ResourceData(path.c_str());
    }
    return new ResourceData(path.c_str(), file);
}

// Opens the archive and reads its directory before taking the lock, so other threads are not held
// up and a lookup never sees a half-built index. The handle stays open until the destructor closes
// it.
bool ContentManager::addPackage(const std::string& fileName) {
    unzFile archive = unzOpen64(toForwardSlashes(fileName).c_str());
    if (!archive) {
        logger().error("Can't open resource file '%s'\n", fileName.c_str());
        return false;
    }
    // Each entry resource opens the file again, so the working folder may change meanwhile.
    std::error_code error;
    std::string path = std::filesystem::absolute(toForwardSlashes(fileName), error).string();
    Package package{fileName, error ? toForwardSlashes(fileName) : path, archive, {}};
    indexEntries(archive, package.entries);
    ScopedLock guard(lock);
    packages.push_back(std::move(package));
    return true;
}

void ContentManager::setLooseFiles(bool on) {
    looseFiles = on;
}

// ---- Tables ---------------------------------------------------------------------------------

IContent* ContentManager::getObject(std::int32_t type, const std::string& key) {
    // Null for a type out of range as well as for a key not held, so the tables are not indexed
    // outside their bounds. The object stays the table's; the caller only borrows it.
    if (type < 0 || type >= CONTENT_TYPE_COUNT)
        return nullptr;
    ScopedLock guard(lock);
    auto found = tables[type].find(key);
    return found == tables[type].end() ? nullptr : found->second.object;
}

bool ContentManager::hasObject(std::int32_t type, const std::string& key) {
    return getObject(type, key) != nullptr;
}

// Stores the object under the current scope, which later decides the popScope() that removes it. A
// key already taken keeps its first object; on false the caller still has to deal with the one it
// passed, as keep() does.
bool ContentManager::setObject(const std::string& key, std::int32_t type, IContent* object) {
    if (!object || type < 0 || type >= CONTENT_TYPE_COUNT)
        return false;
    ScopedLock guard(lock);
    Table& table = tables[type];
    if (table.count(key)) {
        logger().warning("ContentManager::setObject() Object '%s' rewrite attempt\n", key.c_str());
        return false;
    }
    table[key] = Entry{type, object, scopes.back()};
    return true;
}

// Stores a fresh object, or settles for the one already there. A load nested in the maker may have
// filled the key meanwhile; then the new object is destroyed and the held one returned. Callers
// must go on with the result, since the pointer they passed may be gone.
IContent* ContentManager::keep(const std::string& key, std::int32_t type, IContent* object) {
    if (setObject(key, type, object))
        return object;
    IContent* kept = getObject(type, key);
    if (kept != object)
        destroy(type, object);
    return kept;
}

// An object not owned by the manager is left alone. Sounds go back through the sound loader while
// there is one; without it, and for other types, the object is deleted.
void ContentManager::destroy(std::int32_t type, IContent* object) {
    if (!object || !object->ownedByManager)
        return;
    if ((type == CONTENT_SOUND || type == CONTENT_BANK_SOUND) && soundLoader) {
        soundLoader->removeSound(static_cast<Sound*>(object));
        return;
    }
    delete object;
}

// ---- Shared loads ---------------------------------------------------------------------------

IContent* ContentManager::loadShared(std::int32_t type, const std::string& name,
                                     const std::string& fileName, bool keyByFile,
                                     const Maker& make) {
    // Held through the load itself, so when two threads ask for one name the second waits and gets
    // the object the first has made.
    ScopedLock guard(lock);
    ResourceData* resource = nullptr;
    std::string key;
    // A key by file needs the resource found first, since the key is the name the resource
    // carries; two spellings that end at one file can share an object. A key by name is known at
    // once, so a hit costs no file access.
    if (keyByFile) {
        resource = FindResource(fileName);
        key = resource->getName() ? resource->getName() : "";
    } else {
        key = stripExtension(name);
    }
    IContent* object = getObject(type, key);
    if (!object) {
        if (!resource)
            resource = FindResource(fileName);
        object = make(*resource);
        // Objects keyed by their name carry it, sounds excepted; those keyed by file do not.
        if (object && !keyByFile && type != CONTENT_SOUND)
            object->setName(key.c_str());
        if (object)
            object = keep(key, type, object);
    }
    deleteResourceData(resource);
    return object;
}

IContent* ContentManager::loadTexture(const char* operation, std::int32_t type,
                                      const std::string& name, TextureShape shape, bool mipmaps) {
    // 2D textures are keyed by name and may leave out the extension; the other shapes are keyed by
    // the file found, and their name is searched as written, less its prefix.
    bool byFile = type != CONTENT_TEXTURE_2D;
    std::string fileName = byFile ? stripPrefix(name) : stripPrefix(ensureExtensionDot(name));
    return loadShared(type, name, fileName, byFile, [&](ResourceData& resource) -> IContent* {
        // Tested inside the maker, so a texture already held is returned even without a loader.
        if (!textureLoader || textureLoader->getRendererType() != kDirect3D9) {
            logger().error("ContentManager::%s() Unknown renderer type. Can not load texture\n",
                           operation);
            return nullptr;
        }
        return textureLoader->loadTexture(resource, shape, mipmaps);
    });
}

Texture* ContentManager::LoadTexture2D(const std::string& name, bool mipmaps) {
    // The key does not hold the mipmap choice: the first load decides it, and a later request with
    // the other value gets the same texture.
    WatchedRequest watched(requestWatch, "LoadTexture2D", name);
    return asTexture(
        loadTexture("LoadTexture2D", CONTENT_TEXTURE_2D, name, TEXTURE_SHAPE_2D, mipmaps));
}

Texture* ContentManager::LoadTexture3D(const std::string& name, bool mipmaps) {
    WatchedRequest watched(requestWatch, "LoadTexture3D", name);
    return asTexture(
        loadTexture("LoadTexture3D", CONTENT_TEXTURE_OTHER, name, TEXTURE_SHAPE_VOLUME, mipmaps));
}

Texture* ContentManager::LoadTextureCubemap(const std::string& name) {
    WatchedRequest watched(requestWatch, "LoadTextureCubemap", name);
    return asTexture(
        loadTexture("LoadTextureCubemap", CONTENT_TEXTURE_CUBE, name, TEXTURE_SHAPE_CUBE, false));
}

IContent* ContentManager::takePreloaded(std::int32_t type, const std::string& name) {
    ScopedLock guard(lock);
    if (preloaded.empty())
        return nullptr;
    // The key is made as in preloadStep(), without prefix and extension: "x!store/a.mob" is looked
    // up as "store/a.". The entry is handed out once; the object is still in its table, where a
    // later request by the same name finds it.
    auto found = preloaded.find({type, stripExtension(stripPrefix(name))});
    if (found == preloaded.end())
        return nullptr;
    logger().warning("Get resource from preload list:%s \n", name.c_str());
    IContent* object = found->second;
    preloaded.erase(found);
    return object;
}

// Takes no lock; the release functions that lead here hold it. An object left in the list after
// its release would be handed out dead by the next load of its name.
void ContentManager::forgetPreloaded(IContent* object) {
    for (auto it = preloaded.begin(); it != preloaded.end();)
        it = it->second == object ? preloaded.erase(it) : std::next(it);
}

MOModel* ContentManager::LoadModel(const std::string& name) {
    WatchedRequest watched(requestWatch, "LoadModel", name);
    ScopedLock guard(lock);
    if (IContent* parked = takePreloaded(CONTENT_MODEL, name))
        return static_cast<MOModel*>(parked);
    return static_cast<MOModel*>(
        loadShared(CONTENT_MODEL, name, stripPrefix(ensureExtensionDot(name)), false,
                   viaLoader(modelLoader, "LoadModel", &ModelLoader::loadModel)));
}

MOAnimation* ContentManager::LoadAnimation(const std::string& name) {
    // Follows the steps of loadShared() by hand, because a missing file gets a second try under
    // its twin name and a failed load may still yield an object to keep.
    WatchedRequest watched(requestWatch, "LoadAnimation", name);
    ScopedLock guard(lock);
    if (IContent* parked = takePreloaded(CONTENT_ANIMATION, name))
        return static_cast<MOAnimation*>(parked);
    std::string key = stripExtension(name);
    if (IContent* found = getObject(CONTENT_ANIMATION, key))
        return static_cast<MOAnimation*>(found);

    ResourceData* resource = FindResource(stripPrefix(ensureExtensionDot(name)));
    if (!resource->isValid()) {
        std::string twin = twinName(resource->getName() ? resource->getName() : "");
        if (!twin.empty()) {
            deleteResourceData(resource);
            resource = FindResource(stripPrefix(twin));
        }
    }
    // Read after the possible swap above, so it does not point at the deleted resource; it is used
    // only until the deletion below.
    const char* resourceName = resource->getName() ? resource->getName() : "";
    MOAnimation* animation = nullptr;
    if (!resource->isValid() || !resource->isAnimation()) {
        logger().error("ContentManager::LoadAnimation() Can't load animation from resource '%s'\n",
                       resourceName);
    } else if (!animationLoader) {
        missingLoader("LoadAnimation");
    } else {
        bool loaded = false;
        animation = animationLoader->loadAnimation(*resource, loaded);
        if (animation && !loaded) {
            logger().error("ContentManager::LoadAnimation() Animation '%s' loading failed\n",
                           resourceName);
            // A per-vertex animation that failed is kept, empty; a skeletal one is not.
            if (resource->getType() == RESOURCE_MOBSA || resource->getType() == RESOURCE_MOXSA) {
                delete animation;
                animation = nullptr;
            }
        }
        if (animation) {
            animation->setName(key.c_str());
            animation = static_cast<MOAnimation*>(keep(key, CONTENT_ANIMATION, animation));
        }
    }
    deleteResourceData(resource);
    return animation;
}

MOMaterial* ContentManager::LoadMaterial(const std::string& name) {
    WatchedRequest watched(requestWatch, "LoadMaterial", name);
    ScopedLock guard(lock);
    return static_cast<MOMaterial*>(
        loadShared(CONTENT_MATERIAL, name, stripPrefix(name), false,
                   viaLoader(materialLoader, "LoadMaterial", &MaterialLoader::loadMaterial)));
}

Sound* ContentManager::loadSound(std::int32_t type, const std::string& name, bool keyByFile) {
    IContent* sound =
        loadShared(type, name, name, keyByFile, [this](ResourceData& resource) -> IContent* {
            // No loader counts as manager type 0, which the test below refuses, so soundLoader is
            // not null when createSound() is reached. MP3 resources and missing ones give null
            // too, and nothing is stored.
            std::int32_t managerType = soundLoader ? soundLoader->getSoundManagerType() : 0;
            if (!resource.isValid() || resource.getType() == RESOURCE_MP3 ||
                (managerType != 1 && managerType != 2))
                return nullptr;
            return soundLoader->createSound(resource);
        });
    return static_cast<Sound*>(sound);
}

Sound* ContentManager::LoadSound(const std::string& name) {
    WatchedRequest watched(requestWatch, "LoadSound", name);
    return loadSound(CONTENT_SOUND, name, false);
}

Sound* ContentManager::LoadBankSound(const std::string& name) {
    WatchedRequest watched(requestWatch, "LoadBankSound", name);
    return loadSound(CONTENT_BANK_SOUND, name, true);
}

GUI::SkinContainer* ContentManager::LoadSkin(const std::string& name) {
    WatchedRequest watched(requestWatch, "LoadSkin", name);
    ScopedLock guard(lock);
    // The skin loader makes nothing but skin containers.
    return static_cast<GUI::SkinContainer*>(
        loadShared(CONTENT_SKIN, name, stripPrefix(name), false,
                   viaLoader(skinLoader, "LoadSkin", &SkinLoader::loadSkin)));
}

GUI::Glyphs* ContentManager::LoadFont(const std::string& name, std::int32_t pixelSize) {
    WatchedRequest watched(requestWatch, "LoadFont", name);
    ScopedLock guard(lock);
    if (!fontLoader) {
        missingLoader("LoadFont");
        return nullptr;
    }
    // The font loader makes nothing but glyphs.
    auto* font = static_cast<GUI::Glyphs*>(getObject(CONTENT_FONT, name));
    // A font held at size 16 serves a request for 12; a request for 24 builds a new one. If that
    // build fails the result is null, and the smaller font stays in the table.
    if (font && fontLoader->getPixelSize(font) >= pixelSize)
        return font;
    ResourceData* resource = FindResource(name);
    GUI::Glyphs* built = resource->isValid() ? fontLoader->loadFont(*resource, pixelSize) : nullptr;
    deleteResourceData(resource);
    if (!built)
        return nullptr;
    if (!font)
        return static_cast<GUI::Glyphs*>(keep(name, CONTENT_FONT, built));
    // Rebuilt in place, so every holder of the smaller font now draws the larger one.
    fontLoader->copyFont(font, built);
    delete built;
    return font;
}

// Returns the texture already held under the name, or makes and keeps a new one. The key is the
// name as given, while the texture itself carries the name in its stripped form, so the two may
// differ.
Texture* ContentManager::CreateTexture(const std::string& name, std::int32_t kind) {
    ScopedLock guard(lock);
    std::int32_t type = kind == 1 ? CONTENT_TEXTURE_2D : CONTENT_TEXTURE_OTHER;
    if (IContent* found = getObject(type, name))
        return asTexture(found);
    if (!textureLoader)
        return nullptr;
    if (textureLoader->getRendererType() != kDirect3D9) {
        logger().error("ContentManager::CreateTexture() Unknown renderer type. Can not create "
                       "texture\n");
        return nullptr;
    }
    IContent* texture = textureLoader->createTexture(kind);
    if (!texture)
        return nullptr;
    texture->setName(stripExtension(name).c_str());
    return asTexture(keep(name, type, texture));
}

IContent* ContentManager::LoadShader() {
    logger().warning(
        "ContentManager::LoadShader() This function must be update due multirenderer cobception\n");
    return nullptr;
}

// ---- Caller-owned loads ---------------------------------------------------------------------

ResourceData* ContentManager::cachedResource(const std::string& key) {
    // The caller must hold the lock and must not delete the result: the cache owns it until the
    // destructor. A resource used before is wound back, as its last reader may have left the
    // position anywhere. A name that was not found is cached as well and is not searched again.
    auto found = resourceCache.find(key);
    if (found != resourceCache.end()) {
        found->second->Seek(0, 0);
        return found->second;
    }
    ResourceData* resource = FindResource(key);
    resource->data();
    resourceCache[key] = resource;
    return resource;
}

// Builds a new model on each call and puts it in no table, so the caller owns it; the cached
// resource spares the search from the second call on.
MOModel* ContentManager::CreateModel(const std::string& name) {
    WatchedRequest watched(requestWatch, "CreateModel", name);
    ScopedLock guard(lock);
    ResourceData* resource = cachedResource(stripExtension(stripPrefix(name)));
    if (!modelLoader) {
        missingLoader("CreateModel");
        return nullptr;
    }
    return modelLoader->loadModel(*resource);
}

Script* ContentManager::LoadScript(const std::string& name) {
    WatchedRequest watched(requestWatch, "LoadScript", name);
    ScopedLock guard(lock);
    ResourceData* resource = cachedResource(stripExtension(stripPrefix(name)));
    ScriptRegistry::getInstance();
    return Script::CreateFromResource(*resource);
}

// ---- Scopes and release ---------------------------------------------------------------------

void ContentManager::pushScope(const std::string& name) {
    ScopedLock guard(lock);
    // Objects stored from now on carry this name. popScope() matches entries by name, so two open
    // scopes with one name would be emptied together.
    scopes.push_back(name);
}

std::string ContentManager::getCurrentScope() {
    ScopedLock guard(lock);
    return scopes.empty() ? std::string() : scopes.back();
}

void ContentManager::popScope() {
    ScopedLock guard(lock);
    // The bottom scope stays, since setObject() needs a name to store under.
    if (scopes.size() <= 1) {
        logger().warning("ContentManager::popScope() The scope '%s' is never popped\n", kMainScope);
        return;
    }
    // Parked objects belong to their table entries, which the walk below settles.
    preloaded.clear();
    const std::string scope = scopes.back();
    // Deleted after the walk, once each, so a destructor never sees a table being changed.
    std::vector<std::pair<std::int32_t, IContent*>> doomed;
    std::set<IContent*> seen;
    for (std::int32_t type = 0; type < CONTENT_TYPE_COUNT; ++type) {
        if (type == 10 || type == CONTENT_SKIN)
            continue; // skins stay for the life of the process
        Table& table = tables[type];
        for (auto it = table.begin(); it != table.end();) {
            IContent* object = it->second.object;
            bool mine = it->second.scope == scope;
            // Entries leave when they belong to the scope being closed, or when the manager does
            // not own their object, whatever their scope.
            if (object->ownedByManager && !mine) {
                ++it;
                continue;
            }
            bool kept = !object->ownedByManager || it->first == kArrowRedKey;
            it = table.erase(it);
            if (!kept && type == CONTENT_MODEL && modelLoader && modelLoader->isInstance(object)) {
                logger().error("Instance deletion attemption\n");
                kept = true;
            }
            // An object under two keys is listed once, or it would be deleted twice.
            if (!kept && seen.insert(object).second)
                doomed.emplace_back(type, object);
        }
    }
    scopes.pop_back();
    for (auto& [type, object] : doomed)
        destroy(type, object);
}

// The counterpart of popScope(), which passes over these two tables. They are emptied under the
// lock, and the objects are destroyed after it is let go.
void ContentManager::releaseSkins() {
    std::vector<IContent*> doomed;
    {
        ScopedLock guard(lock);
        for (std::int32_t type : {10, std::int32_t(CONTENT_SKIN)}) {
            for (auto& [key, entry] : tables[type])
                doomed.push_back(entry.object);
            tables[type].clear();
        }
    }
    for (IContent* object : doomed)
        destroy(CONTENT_SKIN, object);
}

// Searches by pointer, because the key may differ from the object's name, as with CreateTexture().
// The entry and any parked pointer go before the object, and the function returns at once since
// the erase ended the iterator. The caller holds the lock.
bool ContentManager::releaseRegistered(std::int32_t type, IContent* object) {
    Table& table = tables[type];
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->second.object == object) {
            table.erase(it);
            forgetPreloaded(object);
            destroy(type, object);
            return true;
        }
    }
    return false;
}

void ContentManager::releaseModel(IContent* model) {
    if (!model || !model->getName())
        return;
    ScopedLock guard(lock);
    // Only the model registered under its own name is released. One made by CreateModel() is in no
    // table, so it falls out here and stays with its caller.
    auto found = tables[CONTENT_MODEL].find(model->getName());
    if (found == tables[CONTENT_MODEL].end() || found->second.object != model)
        return;
    tables[CONTENT_MODEL].erase(found);
    forgetPreloaded(model);

    // Names first: meshes may share a material, and what is deleted is not read again.
    std::vector<std::string> materials;
    std::vector<std::string> animations;
    if (modelLoader) {
        for (IContent* material : modelLoader->getMaterials(model))
            materials.push_back(material && material->getName() ? material->getName() : "");
        for (IContent* animation : modelLoader->getAnimations(model))
            animations.push_back(animation && animation->getName() ? animation->getName() : "");
    }
    for (const std::string& materialName : materials) {
        // Looked up afresh each time: a material shared by two meshes may be listed twice, and
        // then the second lookup finds nothing and moves on.
        IContent* material = getObject(CONTENT_MATERIAL, materialName);
        if (!material)
            continue;
        // Asked for before the material is released, since the list is read from it.
        std::vector<IContent*> textures;
        if (materialLoader)
            textures = materialLoader->getTextures(material);
        releaseRegistered(CONTENT_MATERIAL, material);
        for (IContent* texture : textures) {
            if (texture)
                releaseRegistered(CONTENT_TEXTURE_2D, texture);
        }
        for (const std::string& animationName : animations) {
            if (IContent* animation = getObject(CONTENT_ANIMATION, animationName))
                releaseRegistered(CONTENT_ANIMATION, animation);
        }
    }
    destroy(CONTENT_MODEL, model);
}

void ContentManager::releaseFontTextures() {
    ScopedLock guard(lock);
    if (!fontLoader)
        return;
    // The glyphs stay in the table; restoreFontTextures() is the other half.
    for (auto& [key, entry] : tables[CONTENT_FONT])
        fontLoader->releaseTexture(entry.object);
}

void ContentManager::restoreFontTextures() {
    ScopedLock guard(lock);
    if (!fontLoader)
        return;
    for (auto& [key, entry] : tables[CONTENT_FONT])
        fontLoader->restoreTexture(entry.object);
}

// ---- Preload --------------------------------------------------------------------------------

void ContentManager::Preload(const std::string& name) {
    // Only queues the name; the preload thread takes it later, one a pass. The object is stored
    // under the scope current at that moment, not the one in force at this call.
    ScopedLock guard(lock);
    logger().warning("To preload:%s \n", name.c_str());
    preloadQueue.push_back(name);
}

std::size_t ContentManager::getPreloadQueueSize() {
    ScopedLock guard(lock);
    return preloadQueue.size();
}

void ContentManager::preloadStep() {
    // One hold for the load and the parking, so a scope popped meanwhile cannot leave a
    // deleted object parked.
    ScopedLock guard(lock);
    if (preloadQueue.empty())
        return;
    const std::string name = preloadQueue.front();
    // The preload thread's loads are nobody's request (and never read the watch).
    const RequestDepth unwatched;
    const std::string file = stripPrefix(name);
    const std::string extension = extensionOf(name);
    // Just these two extensions are loaded, matched in exactly this letter case; a name with
    // another one leaves the queue without a message.
    std::int32_t type = extension == "mobva" ? CONTENT_ANIMATION
                        : extension == "mob" ? CONTENT_MODEL
                                             : -1;
    IContent* loaded = nullptr;
    // Names that findFile() does not find are skipped, so the loads below do not log an error for
    // each.
    if (type >= 0 && !leavesStore(file) && !findFile(file).empty())
        loaded = type == CONTENT_ANIMATION ? static_cast<IContent*>(LoadAnimation(name))
                                           : static_cast<IContent*>(LoadModel(name));
    preloadQueue.pop_front();
    // Parked under the form takePreloaded() looks up. When a name is queued twice, the second load
    // takes the parked object back out and it is parked here again.
    if (loaded)
        preloaded[{type, stripExtension(file)}] = loaded;
}

// ---- Loaders --------------------------------------------------------------------------------

#define RUVO_LOADER_SETTER(Setter, Type, field)                                                    \
    void ContentManager::Setter(Type* loader) {                                                    \
        ScopedLock guard(lock);                                                                    \
        field = loader;                                                                            \
    }
// Each setter takes the lock, so a loader is not exchanged in the middle of another thread's load.
// The loader set before is not deleted.
RUVO_LOADER_SETTER(setTextureLoader, TextureLoader, textureLoader)
RUVO_LOADER_SETTER(setModelLoader, ModelLoader, modelLoader)
RUVO_LOADER_SETTER(setAnimationLoader, AnimationLoader, animationLoader)
RUVO_LOADER_SETTER(setMaterialLoader, MaterialLoader, materialLoader)
RUVO_LOADER_SETTER(setSoundLoader, SoundLoader, soundLoader)
RUVO_LOADER_SETTER(setSkinLoader, SkinLoader, skinLoader)
RUVO_LOADER_SETTER(setFontLoader, FontLoader, fontLoader)
#undef RUVO_LOADER_SETTER

void ContentManager::setRequestWatch(RequestWatch watch) {
    // An empty watch turns the reporting off, as WatchedRequest tests it before calling.
    ScopedLock guard(lock);
    requestWatch = std::move(watch);
}

} // namespace ruvo
