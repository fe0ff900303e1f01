// The kit's functions: handle tables for files and emitters, the folder walk, emitter settings,
// the lead-in with its cache file, atlas building and the quad stream.
#include "particles/kit_internal.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace ptc {

namespace detail {

namespace {

// Counts the slots of the handle table, slot 0 included, so the highest handle is one less:
// 16777215.
constexpr std::int32_t kMaxEmitterHandles = 1 << 24;

// The place in the current drawing pass, shared by the group and quad functions. There is one for
// the whole kit, so starting a pass for another emitter abandons the one under way.
struct DrawCursor {
    std::int32_t emitter = 0;
    std::size_t layer = 0;
    std::size_t index = 0;
    double time = 0.0;
};

struct Kit {
    std::map<std::int32_t, std::unique_ptr<EffectFile>> files;
    std::vector<std::unique_ptr<Emitter>> emitters{1}; // by handle; slot 0 is never used
    std::set<std::int32_t> freeHandles;
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    DrawCursor cursor;
    std::string narrow;
    std::u16string wide;
    std::function<void(const char*)> hook;
};

Kit& kit() {
    static Kit state;
    return state;
}

EffectFile* findFile(std::int32_t handle) {
    auto it = kit().files.find(handle);
    return it == kit().files.end() ? nullptr : it->second.get();
}

// Gives the lowest free handle. The map is walked in key order, so the first gap shows as a key
// that differs from the counter: with 1, 2 and 4 open, the new file gets 3.
std::int32_t addFile(std::unique_ptr<EffectFile> file) {
    std::int32_t handle = 1;
    for (const auto& [used, open] : kit().files) {
        if (used != handle)
            break;
        ++handle;
    }
    kit().files[handle] = std::move(file);
    return handle;
}

// Reuses the lowest freed handle before growing the table. On failure it gives 0 and the emitter
// is destroyed without its atlas being released, so callers keep their own pointer to the atlas
// and release it themselves.
std::int32_t addEmitter(std::unique_ptr<Emitter> emitter) {
    Kit& k = kit();
    if (!k.freeHandles.empty()) {
        const std::int32_t handle = *k.freeHandles.begin();
        k.freeHandles.erase(k.freeHandles.begin());
        k.emitters[std::size_t(handle)] = std::move(emitter);
        return handle;
    }
    if (k.emitters.size() >= std::size_t(kMaxEmitterHandles)) {
        log("ptc::loadEmitter() More than %d emitters\n", kMaxEmitterHandles - 1);
        return 0;
    }
    k.emitters.push_back(std::move(emitter));
    return std::int32_t(k.emitters.size()) - 1;
}

// Common end of both open functions. path is null for a file from memory, which then has no stored
// path and is logged without one.
std::int32_t openParsed(const char* bytes, std::size_t size, const char* path, const char* caller) {
    auto file = std::make_unique<EffectFile>();
    std::string error;
    if (!parseEffectFile(bytes, size, *file, error)) {
        log("ptc::%s() Effect file %s%s%srefused: %s\n", caller, path ? "'" : "", path ? path : "",
            path ? "' " : "", error.c_str());
        return 0;
    }
    if (path)
        file->path = path;
    return addFile(std::move(file));
}

Emitter* findEmitter(std::int32_t handle) {
    Kit& k = kit();
    if (handle <= 0 || std::size_t(handle) >= k.emitters.size())
        return nullptr;
    // A freed slot holds null, so a stale handle gives null just like one outside the table, until
    // the handle is given out again.
    return k.emitters[std::size_t(handle)].get();
}

// The emitter's on-off settings, read and set alike.
bool flagOf(std::int32_t handle, bool Emitter::*flag) {
    const Emitter* e = findEmitter(handle);
    return e && e->*flag;
}

std::int32_t setFlag(std::int32_t handle, bool Emitter::*flag, bool value) {
    Emitter* e = findEmitter(handle);
    if (!e)
        return kFailure;
    e->*flag = value;
    return kSuccess;
}

} // namespace

void log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // Lines longer than 1023 characters are cut, never written past the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (kit().hook)
        kit().hook(line);
    else
        std::fputs(line, stderr);
}

} // namespace detail

using namespace detail;

// ---- Files -------------------------------------------------------------------------------------

std::int32_t openFileFromMemory(const char* bytes, std::int32_t size) {
    if (!bytes || size <= 0) {
        log("ptc::openFileFromMemory() No effect file given\n");
        return 0;
    }
    return openParsed(bytes, std::size_t(size), nullptr, "openFileFromMemory");
}

std::int32_t openFile(const char* path) {
    if (!path || !*path)
        return 0;
    std::FILE* in = std::fopen(path, "rb");
    if (!in) {
        log("ptc::openFile() Can't open '%s'\n", path);
        return 0;
    }
    std::string bytes;
    char block[16384];
    std::size_t got = 0;
    // Reading stops once the limit is passed, so a huge file is not loaded whole; the parser gets
    // at most one block more than kMaxFileBytes.
    while ((got = std::fread(block, 1, sizeof block, in)) > 0 && bytes.size() <= kMaxFileBytes)
        bytes.append(block, got);
    // The error state must be asked for before fclose, which ends the stream's life.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        log("ptc::openFile() Can't read '%s'\n", path);
        return 0;
    }
    return openParsed(bytes.data(), bytes.size(), path, "openFile");
}

std::int32_t closeFile(std::int32_t file) {
    // Frees the handle for the next file opened. Names and paths handed out as pointers into this
    // file's data end with it.
    return kit().files.erase(file) ? kSuccess : kFailure;
}

void closeAllFiles() {
    kit().files.clear();
}

std::int32_t setCurrentFolder(std::int32_t file, const char* path) {
    EffectFile* f = findFile(file);
    if (!f || !path)
        return kFailure;
    // The walk works on a local folder number that is stored only at the end, so a path with an
    // unknown part leaves the current folder as it was. An empty path goes to the root.
    std::int32_t folder = f->currentFolder;
    if (!*path)
        folder = 0;
    const std::string text(path);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t slash = std::min(text.find('/', at), text.size());
        const std::string part = text.substr(at, slash - at);
        at = slash + 1;
        // Empty parts are skipped, so "a//b" equals "a/b", and a leading slash does not restart at
        // the root.
        if (part.empty())
            continue;
        if (part == "..") {
            // A negative parent is raised to 0, so ".." at the root stays there.
            folder = std::max(0, f->folders[std::size_t(folder)].parent);
            continue;
        }
        std::int32_t found = -1;
        for (const FolderItem& item : f->folders[std::size_t(folder)].items)
            if (!item.emitter && f->folders[std::size_t(item.index)].name == part) {
                found = item.index;
                break;
            }
        if (found < 0)
            return kFailure;
        folder = found;
    }
    f->currentFolder = folder;
    return kSuccess;
}

const char* firstEntry(std::int32_t file, FolderEntry* entry) {
    EffectFile* f = findFile(file);
    if (!entry)
        return nullptr;
    entry->file = file;
    // The folder is noted in the entry, so a later setCurrentFolder does not disturb a walk under
    // way. An unknown file gets -1, which nextEntry turns into null.
    entry->folder = f ? f->currentFolder : -1;
    entry->next = 0;
    return nextEntry(file, entry);
}

const char* nextEntry(std::int32_t file, FolderEntry* entry) {
    if (!entry)
        return nullptr;
    // Cleared before any check, so an entry whose walk has ended holds no name from the step
    // before.
    entry->name = nullptr;
    entry->kind = 0;
    EffectFile* f = findFile(file);
    // The entry belongs to the caller and may be stale or altered, so its file, folder and
    // position are all checked before use.
    if (!f || entry->file != file || entry->folder < 0 ||
        std::size_t(entry->folder) >= f->folders.size())
        return nullptr;
    const Folder& folder = f->folders[std::size_t(entry->folder)];
    if (entry->next < 0 || std::size_t(entry->next) >= folder.items.size())
        return nullptr;
    // next moves on as the item is taken and so always points at the item to give on the following
    // call. Kind 1 marks an emitter, 0 a folder.
    const FolderItem& item = folder.items[std::size_t(entry->next++)];
    if (item.emitter) {
        entry->name = f->emitters[std::size_t(item.index)]->name.c_str();
        entry->kind = 1;
    } else {
        entry->name = f->folders[std::size_t(item.index)].name.c_str();
    }
    return entry->name;
}

const char* getFilePath(std::int32_t file) {
    EffectFile* f = findFile(file);
    return f && !f->path.empty() ? f->path.c_str() : nullptr;
}

bool filePacksTexturesAtRunTime(std::int32_t file) {
    EffectFile* f = findFile(file);
    return f && f->runtimeTextures;
}

bool fileHasOwnAtlases(std::int32_t file) {
    EffectFile* f = findFile(file);
    return f && f->ownAtlases;
}

// ---- Emitters ----------------------------------------------------------------------------------

std::int32_t loadEmitter(std::int32_t file, const char* name) {
    EffectFile* f = findFile(file);
    if (!f || !name)
        return 0;
    // Only the file's current folder is searched, not the folders below it, and the first emitter
    // of that name is taken.
    for (const FolderItem& item : f->folders[std::size_t(f->currentFolder)].items) {
        if (!item.emitter || f->emitters[std::size_t(item.index)]->name != name)
            continue;
        auto e = std::make_unique<Emitter>();
        e->definition = f->emitters[std::size_t(item.index)];
        const EmitterDefinition& def = *e->definition;
        e->movingPosition = def.movingPosition;
        e->movingDirection = def.movingDirection;
        e->interpolation = def.interpolation;
        // The delays are copied per emitter, so setLayerTime can change them without touching the
        // shared definition.
        for (const LayerDefinition& layer : def.layers)
            e->layerDelays.push_back(layer.delay);
        // An emitter with its own atlas can be drawn from now on. One with run-time textures has
        // no atlas, and gives no particle groups, until buildAtlases packs it.
        if (!def.runtimeTextures) {
            e->atlas = acquireOwnAtlas(def.atlas);
            for (const LayerDefinition& layer : def.layers)
                e->layerRects.push_back(layer.frame);
        }
        restart(*e);
        // e is moved away by the next call, so this second pointer is what allows the user count
        // to be taken back when no handle is left.
        std::shared_ptr<AtlasSlot> atlas = e->atlas;
        const std::int32_t handle = addEmitter(std::move(e));
        if (!handle)
            releaseAtlas(atlas);
        return handle;
    }
    return 0;
}

std::int32_t duplicateEmitter(std::int32_t emitter) {
    Emitter* source = findEmitter(emitter);
    if (!source)
        return 0;
    // Copies settings, running state and live particles alike, so the duplicate goes on from the
    // same moment.
    auto copy = std::make_unique<Emitter>(*source);
    // Copying the pointer does not count as a use; without this step, unloading one of the two
    // would delete the atlas under the other.
    if (copy->atlas)
        ++copy->atlas->users;
    std::shared_ptr<AtlasSlot> atlas = copy->atlas;
    const std::int32_t handle = addEmitter(std::move(copy));
    if (!handle)
        releaseAtlas(atlas);
    return handle;
}

std::int32_t unloadEmitter(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    if (!e)
        return kFailure;
    // The atlas is released while the emitter still exists; e dangles after the reset on the next
    // line.
    releaseAtlas(e->atlas);
    kit().emitters[std::size_t(emitter)].reset();
    kit().freeHandles.insert(emitter);
    // Trailing free slots are given back, so the table shrinks when emitters go.
    while (kit().emitters.size() > 1 && !kit().emitters.back()) {
        // The handle must leave the free set together with its slot, or addEmitter would later
        // write past the end of the table. With 2 already free among 1 to 3, unloading 3 drops
        // both and leaves handle 1.
        kit().freeHandles.erase(std::int32_t(kit().emitters.size()) - 1);
        kit().emitters.pop_back();
    }
    // Otherwise a new emitter given the same handle would be drawn from the old one's cursor.
    if (kit().cursor.emitter == emitter)
        kit().cursor = DrawCursor{};
    return kSuccess;
}

bool updateEmitter(std::int32_t emitter, double milliseconds) {
    Emitter* e = findEmitter(emitter);
    return e && update(*e, milliseconds);
}

std::int32_t stopEmitter(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    if (!e)
        return kFailure;
    // Only the live particles go; the play position and the layers' other state stay, unlike with
    // restartEmitter.
    for (LayerState& layer : e->state.layers)
        layer.particles.clear();
    return kSuccess;
}

std::int32_t restartEmitter(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    if (!e)
        return kFailure;
    restart(*e);
    return kSuccess;
}

bool getInterrupt(std::int32_t emitter) {
    return flagOf(emitter, &Emitter::interrupt);
}

std::int32_t setInterrupt(std::int32_t emitter, bool interrupt) {
    return setFlag(emitter, &Emitter::interrupt, interrupt);
}

double getUpdateStep(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    return e ? e->definition->stepLength() : 0.0;
}

std::int32_t setLoopMode(std::int32_t emitter, std::int32_t mode) {
    Emitter* e = findEmitter(emitter);
    if (!e || mode < 0 || mode > 2)
        return kFailure;
    e->loopMode = mode;
    return kSuccess;
}

std::int32_t getPosition(std::int32_t emitter, Vector3* position) {
    Emitter* e = findEmitter(emitter);
    if (!e || !position)
        return kFailure;
    *position = {e->position.x, e->position.y, e->position.z};
    return kSuccess;
}

std::int32_t setPosition(std::int32_t emitter, const Vector3* position) {
    Emitter* e = findEmitter(emitter);
    if (!e || !position)
        return kFailure;
    const Vec3 to{position->x, position->y, position->z};
    if (!finite(to))
        return kFailure;
    // Without movingPosition the live particles are carried along: a move from x 1 to x 4 shifts
    // each by 3, and lastPosition jumps too. With it, the particles and lastPosition stay, and
    // only the emitter moves.
    if (!e->movingPosition) {
        moveParticles(*e, e->position, Quat{}, to - e->position);
        e->lastPosition = to;
    }
    e->position = to;
    return kSuccess;
}

std::int32_t getDirection(std::int32_t emitter, Quaternion* direction) {
    Emitter* e = findEmitter(emitter);
    if (!e || !direction)
        return kFailure;
    *direction = {e->direction.x, e->direction.y, e->direction.z, e->direction.w};
    return kSuccess;
}

std::int32_t setDirection(std::int32_t emitter, const Quaternion* direction) {
    Emitter* e = findEmitter(emitter);
    if (!e || !direction)
        return kFailure;
    const Quaternion& q = *direction;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Refuses a zero quaternion as well as infinite or NaN parts before anything changes. Other
    // lengths are normalised, so (0, 0, 0, 2) is stored as (0, 0, 0, 1).
    if (!std::isfinite(length) || !(length > 0.0f))
        return kFailure;
    const Quat to{q.x / length, q.y / length, q.z / length, q.w / length};
    if (!e->movingDirection) {
        // For unit quaternions the conjugate is the inverse, so the product is the turn from the
        // old direction to the new one. The particles are turned by it about the emitter's
        // position, without a shift.
        moveParticles(*e, e->position, multiply(to, conjugate(e->direction)), Vec3{});
        e->lastDirection = to;
    }
    e->direction = to;
    return kSuccess;
}

bool getMovingPosition(std::int32_t emitter) {
    return flagOf(emitter, &Emitter::movingPosition);
}

std::int32_t setMovingPosition(std::int32_t emitter, bool moving) {
    return setFlag(emitter, &Emitter::movingPosition, moving);
}

bool getMovingDirection(std::int32_t emitter) {
    return flagOf(emitter, &Emitter::movingDirection);
}

std::int32_t setMovingDirection(std::int32_t emitter, bool moving) {
    return setFlag(emitter, &Emitter::movingDirection, moving);
}

bool getInterpolation(std::int32_t emitter) {
    return flagOf(emitter, &Emitter::interpolation);
}

std::int32_t setInterpolation(std::int32_t emitter, bool interpolation) {
    return setFlag(emitter, &Emitter::interpolation, interpolation);
}

std::int32_t setScale(std::int32_t emitter, float scale) {
    Emitter* e = findEmitter(emitter);
    if (!e || !(scale > 0.0f) || !std::isfinite(scale))
        return kFailure;
    e->scale = scale;
    return kSuccess;
}

float getScale(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    return e ? e->scale : 1.0f;
}

std::int32_t setContinuous(std::int32_t emitter, bool continuous) {
    return setFlag(emitter, &Emitter::continuous, continuous);
}

bool getContinuous(std::int32_t emitter) {
    return flagOf(emitter, &Emitter::continuous);
}

std::int32_t setLayerTime(std::int32_t emitter, double milliseconds) {
    Emitter* e = findEmitter(emitter);
    // The accepted range runs from 0 to the duration, both included; the negated test also refuses
    // NaN.
    if (!e || !(milliseconds >= 0.0) || milliseconds > e->definition->duration)
        return kFailure;
    // Every layer gets the same delay, replacing the separate ones taken from the definition.
    std::fill(e->layerDelays.begin(), e->layerDelays.end(), milliseconds);
    return kSuccess;
}

double getPlayPosition(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    return e ? e->state.playPosition : 0.0;
}

double getIntervalEnd(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    return e ? e->definition->endPosition() : 0.0;
}

double getDuration(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    return e ? e->definition->duration : 0.0;
}

bool isInsideInterval(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    if (!e)
        return false;
    const EmitterDefinition& def = *e->definition;
    const double p = e->state.playPosition;
    // Both ends belong to the interval. With intervalEnd at 100 or more there is no upper limit,
    // so a play position past endPosition still counts as inside.
    return p >= def.startPosition() && (p <= def.endPosition() || def.intervalEnd >= 100.0);
}

bool getEndFlag(std::int32_t emitter) {
    return flagOf(emitter, &Emitter::endFlag);
}

const char* getEmitterName(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    return e ? e->definition->name.c_str() : nullptr;
}

bool hasLeadIn(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    return e && e->definition->intervalStart > 0.0;
}

std::int32_t toLeadInEnd(std::int32_t emitter, double speed, const char* cachePath) {
    Emitter* e = findEmitter(emitter);
    // Speeds above 0 and up to 100 are accepted; NaN fails the first comparison.
    if (!e || !(speed > 0.0) || speed > 100.0)
        return kFailure;
    // With no lead-in to simulate, a plain restart reaches its end, and the cache file is neither
    // read nor written.
    if (!(e->definition->intervalStart > 0.0)) {
        restart(*e);
        return kSuccess;
    }
    // Both values go into the cache file and are handed to the decoder with its bytes. The hash
    // takes in the speed, because another speed means other simulation steps.
    const std::int32_t signature = signatureOf(*e);
    const std::uint64_t hash = leadInHash(*e, speed);
    // Stays false unless the path turns out to be free, so a file that could not be used and may
    // not be removed is never overwritten.
    bool writable = false;
    if (cachePath && *cachePath) {
        std::vector<std::uint8_t> bytes;
        std::string reason;
        bool removable = false;
        const int read = readCacheFile(cachePath, bytes, reason, removable);
        if (read == 1) {
            SimulationState state;
            // A usable cache ends the call here, without simulating. On a refusal the decoder's
            // reason goes into the log line below.
            if (decodeLeadIn(bytes.data(), bytes.size(), *e->definition, signature, hash, state,
                             reason)) {
                placeState(*e, std::move(state));
                return kSuccess;
            }
        }
        if (read == 0) {
            writable = true;
        } else if (removable) {
            // Writing is allowed only once the old file is really gone; if unlink fails, the state
            // is simulated but not stored.
            writable = ::unlink(cachePath) == 0;
            log("ptc::toLeadInEnd() Cache file '%s' ignored (%s)%s\n", cachePath, reason.c_str(),
                writable ? "; written anew" : "");
        } else {
            log("ptc::toLeadInEnd() Cache file '%s' not used (%s)\n", cachePath, reason.c_str());
        }
    }

    // Simulated in the emitter's own frame, so the state suits any place.
    const Vec3 position = e->position;
    const Quat direction = e->direction;
    const float scale = e->scale;
    e->position = Vec3{};
    e->direction = Quat{};
    e->scale = 1.0f;
    restart(*e);
    // The step grows with the speed: a step length of 20 at speed 2 advances by 40 each time,
    // giving fewer and coarser steps to the same start position.
    simulateTo(*e, e->definition->startPosition(), e->definition->stepLength() * speed);
    SimulationState state = e->state;
    // The real place must be back before placeState runs, since that call puts the neutral state
    // where the emitter stands. A cached state takes the same path.
    e->position = position;
    e->direction = direction;
    e->scale = scale;
    if (writable) {
        std::string reason;
        // A failed write is only logged: the simulated state is in hand, and the call still
        // succeeds.
        if (!writeCacheFile(cachePath, encodeLeadIn(state, signature, hash), reason))
            log("ptc::toLeadInEnd() Can't write cache file '%s' (%s)\n", cachePath, reason.c_str());
    }
    placeState(*e, std::move(state));
    return kSuccess;
}

std::int32_t getSignature(std::int32_t emitter) {
    Emitter* e = findEmitter(emitter);
    return e ? signatureOf(*e) : 0;
}

// ---- Atlases -----------------------------------------------------------------------------------

namespace {

bool validAtlasSize(std::int32_t v) {
    // 8192 itself is accepted, while 1000 is refused as no power of two.
    return isPowerOfTwo(v) && v <= 8192;
}

bool validBuildSettings(std::int32_t frameStep, std::int32_t width, std::int32_t height,
                        float scaleStep) {
    return frameStep >= 1 && validAtlasSize(width) && validAtlasSize(height) && scaleStep > 0.0f &&
           scaleStep <= 1.0f;
}

} // namespace

void startAtlasBuilding() {
    startBuilding();
}

std::int32_t setAtlasScale(float scale) {
    return setBuildScale(scale) ? kSuccess : kFailure;
}

std::int32_t buildAtlases(std::int32_t frameStep, const std::int32_t* emitters, std::int32_t width,
                          std::int32_t height, std::int32_t count, float scaleStep) {
    // An empty request may come with a null list; any other null list is refused before an emitter
    // is touched.
    if (!validBuildSettings(frameStep, width, height, scaleStep) || count < 0 ||
        (count > 0 && !emitters))
        return kFailure;
    for (std::int32_t i = 0; i < count; ++i) {
        Emitter* e = findEmitter(emitters[i]);
        // Skips unknown handles, emitters with atlases of their own and those packed before, so
        // naming an emitter twice packs it once.
        if (!e || e->atlas || !e->definition->runtimeTextures)
            continue;
        // One emitter that does not fit is logged and left without an atlas; the rest are still
        // packed, and the call succeeds.
        if (!packEmitter(*e, width, height, scaleStep))
            log("ptc::buildAtlases() The pictures of emitter '%s' do not fit a %dx%d atlas\n",
                e->definition->name.c_str(), width, height);
    }
    return kSuccess;
}

// Takes height before width, the other way round from buildAtlases. Atlases are refilled at their
// existing sizes and placements; the arguments only have to be valid.
std::int32_t rebuildAtlases(std::int32_t frameStep, std::int32_t height, std::int32_t width,
                            float scaleStep) {
    if (!validBuildSettings(frameStep, width, height, scaleStep))
        return kFailure;
    queueRefill();
    return kSuccess;
}

std::int32_t nextAtlasChange(AtlasChange* change) {
    return popChange(change);
}

// ---- Drawing -----------------------------------------------------------------------------------

namespace {

std::uint32_t packColour(const float rgba[4]) {
    auto byte = [](float v) {
        return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // Packs alpha in the top byte, then red, green and blue. Opaque orange (1, 0.5, 0, 1) gives
    // bytes 255, 255, 128 and 0, which is 0xFFFF8000.
    return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

// The first layer from cursor.layer on with something to draw, into a group the caller
// has cleared.
std::int32_t seekGroup(Emitter& e, ParticleGroup& group) {
    DrawCursor& c = kit().cursor;
    if (!e.atlas)
        return kFailure;
    // The cursor stops on the layer it found, which is where nextParticleQuad reads. Layers with
    // nothing alive at the cursor's time are passed over, so a group is never empty.
    for (; c.layer < e.state.layers.size(); ++c.layer) {
        const std::size_t count = liveCount(e.state.layers[c.layer], c.time);
        if (count == 0)
            continue;
        c.index = 0;
        group.count = std::int32_t(count);
        // Looked up for each group, because an atlas's index falls when an earlier one is deleted.
        group.atlas = atlasIndex(e.atlas.get());
        group.additive = e.definition->layers[c.layer].additive;
        return kSuccess;
    }
    return kFailure;
}

} // namespace

void setViewMatrix(const float* matrix) {
    if (matrix)
        std::copy(matrix, matrix + 16, kit().view);
}

std::int32_t firstParticleGroup(std::int32_t emitter, ParticleGroup* group) {
    Emitter* e = findEmitter(emitter);
    // Reset before the checks, so even a failed call ends the previous pass and later group or
    // quad calls fail too.
    kit().cursor = DrawCursor{};
    if (group)
        *group = ParticleGroup{};
    if (!e || !group)
        return kFailure;
    kit().cursor.emitter = emitter;
    // The time is fixed once per pass, so all groups and quads show the same moment and the counts
    // match the particles drawn.
    kit().cursor.time = drawTime(*e);
    return seekGroup(*e, *group);
}

std::int32_t nextParticleGroup(ParticleGroup* group) {
    DrawCursor& c = kit().cursor;
    if (group)
        *group = ParticleGroup{};
    Emitter* e = findEmitter(c.emitter);
    if (!e || !group)
        return kFailure;
    // Moves on whether or not the caller took all quads of the current group.
    ++c.layer;
    return seekGroup(*e, *group);
}

std::int32_t nextParticleQuad(ParticleQuad* quad) {
    DrawCursor& c = kit().cursor;
    Emitter* e = findEmitter(c.emitter);
    if (!e || !e->atlas || !quad || c.layer >= e->state.layers.size())
        return kFailure;
    const std::vector<Particle>& particles = e->state.layers[c.layer].particles;
    // Dead particles may still sit in the list, so they are stepped over here.
    while (c.index < particles.size() && !particles[c.index].aliveAt(c.time))
        ++c.index;
    if (c.index >= particles.size())
        return kFailure;
    const Particle& p = particles[c.index++];
    const LayerDefinition& def = e->definition->layers[c.layer];

    // Times are in milliseconds but motion is reckoned in seconds. A particle 500 ms old with a
    // life of 2000 ms has age 0.5 and life 0.25; its acceleration then counts with the factor
    // 0.125.
    const double ageMs = c.time - p.birth;
    const float age = float(ageMs / 1000.0);
    const float life = float(ageMs / p.life);
    const Vec3 at = p.position + p.velocity * age + p.accel * (0.5f * age * age);
    float size = 0.0f;
    def.size.evaluate(life, 1, &size);
    float rgba[4];
    def.colour.evaluate(life, 4, rgba);
    const float halfWidth = 0.5f * size * p.scale;
    // The shape comes from the layer's own frame, not the packed rectangle, so a scaled-down
    // picture is drawn at full size. A 64x32 frame with size 10 and scale 1 gives half sizes of 5
    // and 2.5.
    const float halfHeight = halfWidth * float(def.frame.height) / float(def.frame.width);
    const double angle = double(p.angle + p.spin * age) * kPi / 180.0;
    const float cosA = float(std::cos(angle));
    const float sinA = float(std::sin(angle));
    // The camera's right and up axes are the view matrix's first two columns.
    const float* m = kit().view;
    const Vec3 right{m[0], m[4], m[8]};
    const Vec3 up{m[1], m[5], m[9]};
    // Turns the camera axes by the particle's angle within the view plane. At 90 degrees r points
    // along up and u along minus right, so the quad turns anticlockwise and keeps facing the
    // camera.
    const Vec3 r = (right * cosA + up * sinA) * halfWidth;
    const Vec3 u = (up * cosA - right * sinA) * halfHeight;

    const PixelRect& rect = e->layerRects[c.layer];
    const float w = float(e->atlas->width);
    const float h = float(e->atlas->height);
    // Pixels become fractions of the atlas: a rectangle at x 64, 64 wide, in an atlas 256 wide
    // spans 0.25 to 0.5.
    const float u0 = float(rect.x) / w;
    const float v0 = float(rect.y) / h;
    const float u1 = float(rect.x + rect.width) / w;
    const float v1 = float(rect.y + rect.height) / h;
    // The order is top left, top right, bottom right, bottom left; v0 belongs to the upper
    // corners, and the us and vs lists below must keep this order.
    const Vec3 corners[4] = {at - r + u, at + r + u, at + r - u, at - r - u};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i)
        quad->corners[i] = {corners[i].x, corners[i].y, corners[i].z, us[i], vs[i]};
    quad->colour = packColour(rgba);
    return kSuccess;
}

// ---- Text --------------------------------------------------------------------------------------

const char* narrowFromWide(const char16_t* text) {
    std::string& out = kit().narrow;
    out.clear();
    // Stops at the first character above 0xFF, so the rest of the text is dropped. The result lies
    // in a buffer of the kit and holds until the next call.
    for (; text && *text && *text <= 0xFF; ++text)
        out.push_back(char(*text));
    return out.c_str();
}

const char16_t* wideFromNarrow(const char* text) {
    std::u16string& out = kit().wide;
    out.clear();
    // Without the unsigned step, a byte such as 0xE9 could be sign-extended to 0xFFE9 instead of
    // 0x00E9.
    for (; text && *text; ++text)
        out.push_back(char16_t(static_cast<unsigned char>(*text)));
    return out.c_str();
}

// ---- The kit itself ----------------------------------------------------------------------------

void setLogHook(std::function<void(const char* line)> hook) {
    kit().hook = std::move(hook);
}

void reset() {
    Kit& k = kit();
    // The log hook is the caller's, not a setting of the kit: it stays.
    std::function<void(const char*)> hook = std::move(k.hook);
    // Closes all files, destroys all emitters and restores the identity view. The emitters do not
    // release their atlases one by one, so the atlas list is emptied as a whole below, with no
    // delete changes queued.
    k = Kit{};
    k.hook = std::move(hook);
    resetAtlases();
}

} // namespace ptc
