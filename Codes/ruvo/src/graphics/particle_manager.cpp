// The particle manager over the kit: loading with the folder walk, the emitter table and its
// iteration, duplicates, the run states, per-frame updates on game time, lead-in copies with
// their cache names, and the atlas list kept in step with the kit's changes.
#include "graphics/particle_manager.h"

#include "graphics/particle_device.h"

#include "core/file_utils.h"
#include "core/logger.h"
#include "core/timer.h"
#include "particles/particles.h"
#include "resource/data.h"
#include "resource/resource_manager.h"
#include "system/system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace ruvo {

namespace {

// The device constructed last, not owned here. While it is null, new atlases are plain MP_Atlas
// objects and render draws nothing.
MP_Device* g_currentDevice = nullptr;
MP_Manager* g_manager = nullptr;

// Cache names: the temporary folder, the prefix and a counter, process-wide.
MP_StringW& copyPrefix() {
    static MP_StringW prefix("mp");
    return prefix;
}
// Counts the copies that looked for a name, not the names tried.
std::int32_t g_copyCounter = 0;
// Names tried before a copy goes without a cache file.
constexpr int kNameAttempts = 16;

// A step longer than this (a stall, a paused window, the first frame after loading) or no time
// at all advances effects by a hundredth of a millisecond, so they never jump.
constexpr double kLongestStep = 500.0;
constexpr double kIdleStep = 0.01;

Logger& logger() {
    return Logger::getInstance();
}

} // namespace

// ---- MP_Copy ---------------------------------------------------------------------------------

MP_Copy::MP_Copy(MP_Manager* manager, MP_Emitter* emitter) : manager(manager) {
    // Read once and kept, so that prepareStart can match this copy with other emitters of equal
    // signature.
    signature = ptc::getSignature(emitter->handle);
    attach(emitter);
}

MP_Copy::~MP_Copy() {
    fileName = u"";
    referenceCount = 0;
}

// The next copy tries "mp0" again. Files left under earlier names do no harm, as attach removes
// them or moves on to another name.
void MP_Copy::resetNaming() {
    g_copyCounter = 0;
    copyPrefix() = "mp";
}

// The first user settles the cache name and runs the lead-in. Later users are only linked to the
// copy; whoever attaches them calls restore if the emitter has to be moved there.
void MP_Copy::attach(MP_Emitter* emitter) {
    emitter->copy = this;
    if (referenceCount > 0) {
        // In copy mode the count stays at 1, matching detach, which then does nothing.
        if (!manager->copyMode)
            ++referenceCount;
        return;
    }
    win::srand(Timer::getInstance().channels[Timer::GAME_TIME].time);
    // The kit reads an existing file and writes only where there is none, so the name must end
    // up free: taken when its file was removed or never was; a file that stays (another running
    // copy of the game holds it) grows the prefix by a random digit.
    fileName = u"";
    const std::string folder = getTempPath();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // With prefix "mp" and counter 3 the first try is "mp3". If that file stays and the digit
        // drawn is 7, the next is "mp73", and "mp7" remains the prefix for later copies.
        const MP_StringW name = MP_StringW(folder.c_str()) + copyPrefix() +
                                MP_StringW(std::to_string(g_copyCounter).c_str());
        // Cleared first, because an ENOENT left by an earlier call would make a failed removal
        // look like a free name.
        errno = 0;
        if (removeFile(name.getNarrowCopy()) || errno == ENOENT) {
            fileName = name;
            break;
        }
        copyPrefix() += MP_StringW(char('0' + win::rand() % 10));
    }
    if (fileName.isEmpty())
        logger().warning("MP_Copy::attach() No free lead-in cache name in '%s'\n", folder.c_str());
    // Moves on even when no name was free, so the next copy starts from another number.
    ++g_copyCounter;
    // Has to follow the search for a name: this first restore is the one that finds no file and
    // has it written, for later restores to read.
    restore(emitter);
    referenceCount = 1;
}

// In copy mode a copy outlives its emitters, so the next start with the same signature can reuse
// it. Otherwise the last user's detach deletes this very object, and nothing may touch its members
// after removeCopy.
void MP_Copy::detach() {
    if (manager->copyMode)
        return;
    if (--referenceCount <= 0)
        manager->removeCopy(this);
}

void MP_Copy::restore(MP_Emitter* emitter) {
    // An empty name, left when attach found none free, goes to the kit as null instead of an empty
    // path.
    const char* path = fileName.isEmpty() ? nullptr : ptc::narrowFromWide(fileName.getText());
    ptc::toLeadInEnd(emitter->handle, 1.0, path);
}

// ---- MP_Emitter ------------------------------------------------------------------------------

MP_Emitter::MP_Emitter(MP_Manager* manager, std::int32_t handle)
    : manager(manager), handle(handle) {}

// Does not clear the manager's table; deleteEmitter and the manager's destructor do that for the
// emitters they delete.
MP_Emitter::~MP_Emitter() {
    if (copy) {
        // The link is cut before detach, which may delete the copy.
        MP_Copy* shared = copy;
        copy = nullptr;
        shared->detach();
    }
    ptc::unloadEmitter(handle);
}

// Setting the current state again does nothing, so repeated RUNNING calls do not restart an
// effect. States other than STOPPED, RUNNING and FINISHING are stored without telling the kit.
void MP_Emitter::setState(std::int32_t s) {
    if (s == state)
        return;
    if (s == STOPPED) {
        // A finishing emitter keeps its last particles to live out their time.
        if (state != FINISHING)
            ptc::stopEmitter(handle);
        state = STOPPED;
        return;
    }
    if (s != RUNNING && s != FINISHING) {
        state = s;
        return;
    }
    // An emitter called back while finishing still has its interrupt set, which has to be lifted
    // before it runs on.
    if (s == RUNNING && ptc::getInterrupt(handle))
        ptc::setInterrupt(handle, false);
    // A start from STOPPED, or from outside the effect's interval, goes back to the end of the
    // lead-in. While startPending is set this is left to prepareStart, which update runs before
    // the first step.
    if (!startPending && (state == STOPPED || !ptc::isInsideInterval(handle)) && copy)
        copy->restore(this);
    if (s == FINISHING)
        ptc::setInterrupt(handle, true);
    state = s;
}

void MP_Emitter::setPosition(const Vector3f& position) {
    // The moving mode is on for the length of the call and then put back, so the caller's setting
    // survives.
    const bool moving = ptc::getMovingPosition(handle);
    if (!moving)
        ptc::setMovingPosition(handle, true);
    const ptc::Vector3 to{position.x, position.y, position.z};
    ptc::setPosition(handle, &to);
    if (!moving)
        ptc::setMovingPosition(handle, false);
}

// Unlike setPosition, this leaves the moving mode alone, so the emitter's own setting applies to
// the step.
void MP_Emitter::movePosition(const Vector3f& offset) {
    const Vector3f at = getPosition() + offset;
    const ptc::Vector3 to{at.x, at.y, at.z};
    ptc::setPosition(handle, &to);
}

void MP_Emitter::setDirection(const Quaternionf& rotation) {
    // The same bracket as in setPosition, with the separate mode for directions.
    const bool moving = ptc::getMovingDirection(handle);
    if (!moving)
        ptc::setMovingDirection(handle, true);
    const ptc::Quaternion to{rotation.x, rotation.y, rotation.z, rotation.w};
    ptc::setDirection(handle, &to);
    if (!moving)
        ptc::setMovingDirection(handle, false);
}

Vector3f MP_Emitter::getPosition() const {
    ptc::Vector3 at;
    if (ptc::getPosition(handle, &at) != ptc::kSuccess)
        return {};
    return {at.x, at.y, at.z};
}

// A failed read gives the identity, which a caller cannot tell from an emitter that is not
// rotated.
Quaternionf MP_Emitter::getDirection() const {
    ptc::Quaternion q;
    if (ptc::getDirection(handle, &q) != ptc::kSuccess)
        return Quaternionf::identity();
    return {q.x, q.y, q.z, q.w};
}

void MP_Emitter::setPositionXYZ(float x, float y, float z) {
    setPosition(Vector3f(x, y, z));
}

void MP_Emitter::rotateDirection(const Quaternionf& rotation) {
    const Quaternionf current = getDirection();
    // Squared length. Dividing the conjugate by it gives the inverse even when the quaternion is
    // not of unit length: (0, 0, 0, 2) has 4 here and the inverse (0, 0, 0, 0.5).
    const float norm = current.x * current.x + current.y * current.y + current.z * current.z +
                       current.w * current.w;
    // Written as a negated comparison so that NaN is turned away together with zero.
    if (!(norm > 0.0f))
        return;
    const Quaternionf inverse = current.conjugate() * (1.0f / norm);
    const Quaternionf to = inverse * rotation;
    const ptc::Quaternion q{to.x, to.y, to.z, to.w};
    ptc::setDirection(handle, &q);
}

void MP_Emitter::setScale(float s) {
    ptc::setScale(handle, s);
}

float MP_Emitter::getScale() const {
    return ptc::getScale(handle);
}

// ---- MP_Atlas --------------------------------------------------------------------------------

MP_Atlas::MP_Atlas(std::int32_t width, std::int32_t height, const char* imageName)
    : width(width), height(height), imageName(imageName) {}

// ---- MP_Manager ------------------------------------------------------------------------------

MP_Manager& MP_Manager::instance() {
    // Created on first use and without a lock, so calls belong on one thread. After the manager is
    // deleted, the next call makes a new one.
    if (!g_manager)
        g_manager = new MP_Manager;
    return *g_manager;
}

MP_Manager::MP_Manager() {
    // The hook captures nothing and finds the logger by itself, so it does not depend on this
    // manager staying alive.
    ptc::setLogHook([](const char* line) { logger().writeError(line); });
}

// Emitters go first, because their destructors call detach on copies that must still exist.
// Outside copy mode that call removes unused copies from the list itself, so the last loop deletes
// only those still in it.
MP_Manager::~MP_Manager() {
    for (std::int32_t i = 0; i < emitterCount; ++i) {
        const std::int32_t handle = order[std::size_t(i)];
        delete emitters[std::size_t(handle)];
        emitters[std::size_t(handle)] = nullptr;
    }
    emitterCount = 0;
    for (MP_Atlas* atlas : atlases) {
        atlas->release();
        delete atlas;
    }
    atlases.clear();
    for (MP_Copy* copy : copies)
        delete copy;
    copies.clear();
    if (g_manager == this)
        g_manager = nullptr;
}

// Belongs before loading: loadEmitter reads these modes once for each emitter, and changing them
// later does not reach emitters already loaded.
void MP_Manager::init(float kitScale, float scaleStep) {
    ptc::startAtlasBuilding();
    ptc::setAtlasScale(kitScale);
    interpolationMode = 1;
    loopMode = 1;
    // Neither 0 nor 1, so loadEmitter leaves the moving modes as the effect has them.
    movingMode = 2;
    atlasWidth = 1024;
    atlasHeight = 1024;
    atlasFrameStep = 1;
    atlasScaleStep = scaleStep;
    copyMode = true;
    initialised = true;
}

// Returns the kit's file handle, or 0 on failure. The file stays open, and the caller closes it
// with closeFile or closeFiles.
std::int32_t MP_Manager::loadFile(const char* bytes, std::int32_t size) {
    const std::int32_t file = ptc::openFileFromMemory(bytes, size);
    if (!file)
        return 0;
    walkFolder(file, "");
    return file;
}

void MP_Manager::loadStartupEffects(const std::string& fileName) {
    ResourceData* effects = ContentManager::getInstance().FindResource(fileName);
    const char* bytes = effects->data();
    loadFile(bytes, bytes ? effects->getSize() : 0);
    refreshAtlases();
    refreshAtlases();
    // The atlases are built while the files are still open. The resource is deleted only after
    // this, since the kit was given a pointer to its bytes.
    ptc::closeAllFiles();
    stopAll();
    deleteResourceData(effects);
}

// Goes depth first. The current folder is state kept with the file, and loadEmitter gives the kit
// bare names, so each folder entered has to be left again before the caller looks up its next
// entry.
void MP_Manager::walkFolder(std::int32_t file, const char* path) {
    // Returns without the closing "..", which would otherwise climb out of the caller's folder.
    if (ptc::setCurrentFolder(file, path) != ptc::kSuccess)
        return;
    ptc::FolderEntry entry;
    for (const char* name = ptc::firstEntry(file, &entry); name;
         name = ptc::nextEntry(file, &entry)) {
        // The walk below changes the current folder; the entry keeps this folder's place.
        const std::string entryName = name;
        // A nonzero kind is an emitter, zero a folder.
        if (entry.kind)
            loadEmitter(file, entryName.c_str());
        else
            walkFolder(file, entryName.c_str());
    }
    ptc::setCurrentFolder(file, "..");
}

void MP_Manager::loadEmitter(std::int32_t file, const char* name) {
    const std::int32_t handle = ptc::loadEmitter(file, name);
    if (!handle)
        return;
    auto* emitter = new MP_Emitter(this, handle);
    // Kept only for files whose textures are packed at run time, as recreateAtlases opens those
    // again to refill the atlases.
    if (const char* path = ptc::getFilePath(file); path && ptc::filePacksTexturesAtRunTime(file))
        emitter->fileName = path;
    addEmitter(emitter);
    // Mode 0 leaves the effect's own setting, 1 turns interpolation on and other values turn it
    // off.
    if (interpolationMode == 1)
        ptc::setInterpolation(handle, true);
    else if (interpolationMode != 0)
        ptc::setInterpolation(handle, false);
    ptc::setLoopMode(handle, loopMode);
    if (movingMode == 0 || movingMode == 1) {
        ptc::setMovingPosition(handle, movingMode == 1);
        ptc::setMovingDirection(handle, movingMode == 1);
    }
    // Emitters without ready atlases are only marked here; the next refreshAtlases packs all of
    // them in one build.
    if (ptc::fileHasOwnAtlases(file))
        emitter->atlasReady = true;
    else
        atlasRefreshNeeded = true;
}

// The emitters table is indexed by handle and may have holes. The order table lists the handles in
// the order they were added, of which the first emitterCount entries count.
void MP_Manager::addEmitter(MP_Emitter* emitter) {
    iterCurrent = 0;
    iterIndex = -1;
    // Grows by tens until the handle fits: handle 23 with room for 20 raises it to 30. The order
    // table gets the same size, which is enough because each handle takes one slot.
    while (emitter->handle >= emitterCapacity) {
        emitterCapacity += 10;
        emitters.resize(std::size_t(emitterCapacity), nullptr);
        order.resize(std::size_t(emitterCapacity), 0);
    }
    emitters[std::size_t(emitter->handle)] = emitter;
    order[std::size_t(emitterCount++)] = emitter->handle;
}

// Zero stands for no emitter, so a loop runs from here through getNextEmitterId until it gets 0.
std::int32_t MP_Manager::getFirstEmitterId() {
    if (emitterCount == 0) {
        iterCurrent = 0;
        iterIndex = -1;
        return 0;
    }
    iterIndex = 0;
    iterCurrent = order[0];
    return iterCurrent;
}

std::int32_t MP_Manager::getNextEmitterId(std::int32_t handle) {
    // The remembered place spares the search in a plain loop; another handle is looked up. With
    // the order 5, 8, 9, the call for 8 gives 9 and the call for 9 gives 0. A deleted handle gives
    // 0 too, so fetch the next one before deleting.
    if (iterIndex < 0 || iterCurrent != handle) {
        iterIndex = -1;
        for (std::int32_t i = 0; i < emitterCount; ++i)
            if (order[std::size_t(i)] == handle) {
                iterIndex = i;
                break;
            }
    }
    if (iterIndex < 0 || iterIndex + 1 >= emitterCount) {
        iterCurrent = 0;
        iterIndex = -1;
        return 0;
    }
    ++iterIndex;
    iterCurrent = order[std::size_t(iterIndex)];
    return iterCurrent;
}

// Null covers both a handle out of range and an empty slot.
MP_Emitter* MP_Manager::getEmitter(std::int32_t handle) const {
    if (handle < 0 || handle >= emitterCapacity)
        return nullptr;
    return emitters[std::size_t(handle)];
}

// The comparison is exact, including case, and the emitter added first wins when names repeat.
MP_Emitter* MP_Manager::findEmitter(const char* name) const {
    if (!name)
        return nullptr;
    for (std::int32_t i = 0; i < emitterCount; ++i) {
        MP_Emitter* emitter = emitters[std::size_t(order[std::size_t(i)])];
        const char* own = ptc::getEmitterName(emitter->handle);
        if (own && std::strcmp(own, name) == 0)
            return emitter;
    }
    return nullptr;
}

std::int32_t MP_Manager::duplicateEmitter(std::int32_t handle) {
    MP_Emitter* source = getEmitter(handle);
    if (!source)
        return 0;
    // A source with a lead-in but no copy gets one first, so the duplicate can share it. This also
    // moves the source to the end of its lead-in.
    if (ptc::hasLeadIn(source->handle) && !source->copy)
        prepareStart(source);
    const std::int32_t copyHandle = ptc::duplicateEmitter(source->handle);
    if (!copyHandle)
        return 0;
    auto* emitter = new MP_Emitter(this, copyHandle);
    emitter->state = source->state;
    emitter->atlasReady = source->atlasReady;
    emitter->scale = source->scale;
    if (source->copy)
        source->copy->attach(emitter);
    emitter->fileName = source->fileName;
    addEmitter(emitter);
    return copyHandle;
}

// Ends an iteration in progress even when the handle is unknown.
std::int32_t MP_Manager::deleteEmitter(std::int32_t handle) {
    iterCurrent = 0;
    iterIndex = -1;
    for (std::int32_t i = 0; i < emitterCount; ++i) {
        if (order[std::size_t(i)] != handle)
            continue;
        // Closes the gap and keeps the order: 4, 7, 9 without 7 becomes 4, 9, and the freed last
        // entry is set to 0.
        std::copy(order.begin() + i + 1, order.begin() + emitterCount, order.begin() + i);
        order[std::size_t(--emitterCount)] = 0;
        delete emitters[std::size_t(handle)];
        emitters[std::size_t(handle)] = nullptr;
        return ptc::kSuccess;
    }
    return ptc::kFailure;
}

void MP_Manager::stopAll() {
    for (std::int32_t i = 0; i < emitterCount; ++i)
        emitters[std::size_t(order[std::size_t(i)])]->setState(MP_Emitter::STOPPED);
}

void MP_Manager::prepareStart(MP_Emitter* emitter) {
    if (ptc::hasLeadIn(emitter->handle)) {
        if (!emitter->copy) {
            const std::int32_t signature = ptc::getSignature(emitter->handle);
            // Outside copy mode no match is looked for, and a copy is then shared only by an
            // emitter and its duplicates.
            if (copyMode)
                for (MP_Copy* copy : copies)
                    if (copy->getSignature() == signature) {
                        copy->attach(emitter);
                        break;
                    }
            if (!emitter->copy)
                copies.push_back(new MP_Copy(this, emitter));
        }
        // An emitter that joined an existing copy was only linked by attach, so it still has to be
        // moved to the end of the lead-in.
        emitter->copy->restore(emitter);
    } else {
        ptc::restartEmitter(emitter->handle);
    }
    emitter->startPending = false;
}

void MP_Manager::removeCopy(MP_Copy* copy) {
    copies.erase(std::remove(copies.begin(), copies.end(), copy), copies.end());
    delete copy;
}

// Packs the emitters still waiting, then applies the kit's list of changes. The second half runs
// even with none waiting, since rebuildAtlases leaves changes to apply too.
void MP_Manager::refreshAtlases() {
    if (atlasRefreshNeeded) {
        // The flag and the ready marks are set before the build, so a build that fails is not
        // tried again on each frame.
        atlasRefreshNeeded = false;
        std::vector<std::int32_t> handles;
        for (std::int32_t i = 0; i < emitterCount; ++i) {
            MP_Emitter* emitter = emitters[std::size_t(order[std::size_t(i)])];
            if (!emitter->atlasReady) {
                handles.push_back(emitter->handle);
                emitter->atlasReady = true;
            }
        }
        if (!handles.empty())
            ptc::buildAtlases(atlasFrameStep, handles.data(), atlasWidth, atlasHeight,
                              std::int32_t(handles.size()), atlasScaleStep);
    }
    ptc::AtlasChange change;
    // The changes have to be applied in the order given, as each one counts atlases in the list
    // left by those before it.
    while (ptc::nextAtlasChange(&change) == ptc::kSuccess)
        applyAtlasChange(change);
}

void MP_Manager::applyAtlasChange(const ptc::AtlasChange& change) {
    if (change.kind == ptc::ATLAS_CREATE) {
        // A new atlas goes to the end, so its number is the old size of the list. Without a device
        // a plain atlas still takes the place and keeps the numbers in step.
        MP_Device* device = MP_Device::getCurrent();
        atlases.push_back(device ? device->newAtlas(change.width, change.height, change.fileName)
                                 : new MP_Atlas(change.width, change.height, change.fileName));
        return;
    }
    if (change.atlas < 0 || change.atlas >= std::int32_t(atlases.size())) {
        logger().error("MP_Manager::refreshAtlases() Atlas change of kind %d for atlas %d of %d "
                       "skipped\n",
                       change.kind, change.atlas, std::int32_t(atlases.size()));
        return;
    }
    MP_Atlas* atlas = atlases[std::size_t(change.atlas)];
    switch (change.kind) {
    case ptc::ATLAS_DELETE:
        atlas->release();
        delete atlas;
        // Later atlases move down by one: with four atlases, deleting 1 turns 2 and 3 into 1 and
        // 2.
        atlases.erase(atlases.begin() + change.atlas);
        break;
    case ptc::ATLAS_LOAD_IMAGE:
        atlas->applyChange(change);
        break;
    case ptc::ATLAS_CLEAR_RECTANGLE:
        atlas->clearRectangle(change);
        break;
    default:
        break;
    }
}

MP_Atlas* MP_Manager::getAtlas(std::int32_t index) const {
    if (index < 0 || index >= std::int32_t(atlases.size()))
        return nullptr;
    return atlases[std::size_t(index)];
}

void MP_Manager::update() {
    const std::uint32_t now = Timer::getInstance().channels[Timer::GAME_TIME].time;
    double step = kIdleStep;
    // When game time stands still or has been set back, effects take idle steps until it passes
    // lastUpdate again.
    if (now > lastUpdate) {
        step = double(now - lastUpdate);
        // Moved on before the limit is checked, so a stall is dropped and not made up later: 16 ms
        // steps 16, 500 ms steps 500, and 501 ms steps 0.01.
        lastUpdate = now;
        if (step > kLongestStep)
            step = kIdleStep;
    }
    for (std::int32_t i = 0; i < emitterCount; ++i) {
        MP_Emitter* emitter = emitters[std::size_t(order[std::size_t(i)])];
        if (!emitter->isActive())
            continue;
        // A start put off until now has to happen before the first step of the emitter.
        if (emitter->startPending)
            prepareStart(emitter);
        // Without interpolation an emitter takes its own fixed step on each call, however much
        // time has passed.
        const double own =
            ptc::getInterpolation(emitter->handle) ? step : ptc::getUpdateStep(emitter->handle);
        if (!ptc::updateEmitter(emitter->handle, own))
            emitter->setState(MP_Emitter::STOPPED);
    }
}

std::int32_t MP_Manager::render() {
    // Comes before the device check, so the kit's changes are applied even with nothing to draw
    // on, and before beginScene, so new atlases are ready for this frame.
    refreshAtlases();
    MP_Device* device = MP_Device::getCurrent();
    if (!device)
        return 0;
    device->beginScene();
    std::int32_t quads = 0;
    for (std::int32_t i = 0; i < emitterCount; ++i)
        quads += drawEmitter(emitters[std::size_t(order[std::size_t(i)])]);
    device->endScene();
    return quads;
}

std::int32_t MP_Manager::drawEmitter(MP_Emitter* emitter) {
    if (!emitter->isActive())
        return 0;
    if (!ptc::isInsideInterval(emitter->handle))
        return 0;
    ptc::ParticleGroup group;
    // The group and quad calls that follow take no handle: the kit walks one emitter at a time,
    // and another walk must not start before this one ends.
    if (ptc::firstParticleGroup(emitter->handle, &group) != ptc::kSuccess || group.count <= 0)
        return 0;
    // Every group of an emitter draws from the first group's atlas.
    MP_Atlas* atlas = getAtlas(group.atlas);
    if (!atlas) {
        // Logged once for each emitter instead of on each frame.
        if (!emitter->atlasIndexLogged) {
            const char* name = ptc::getEmitterName(emitter->handle);
            logger().error("MP_Manager::render() Emitter '%s' names atlas %d of %d; not drawn\n",
                           name ? name : "", group.atlas, getAtlasCount());
            emitter->atlasIndexLogged = true;
        }
        return 0;
    }
    std::int32_t quads = 0;
    atlas->beginDraw(emitter);
    ptc::ParticleQuad quad;
    // The result of nextParticleGroup is not looked at, so the loop relies on a count of zero
    // after the last group.
    while (group.count > 0) {
        atlas->beginQuads();
        // Has to precede the quads, because addQuad already draws when a segment fills up.
        atlas->setAdditive(group.additive);
        for (std::int32_t q = 0; q < group.count && ptc::nextParticleQuad(&quad) == ptc::kSuccess;
             ++q)
            atlas->addQuad(quad);
        atlas->endQuads();
        quads += group.count;
        ptc::nextParticleGroup(&group);
    }
    atlas->endDraw(emitter);
    return quads;
}

void MP_Manager::closeFile(std::int32_t file) {
    // Emitters still waiting for an atlas are packed while their file is open.
    refreshAtlases();
    ptc::closeFile(file);
}

void MP_Manager::closeFiles() {
    refreshAtlases();
    ptc::closeAllFiles();
}

void MP_Manager::recreateAtlases() {
    if (emitterCount == 0)
        return;
    MP_Device* device = MP_Device::getCurrent();
    // Each picture atlas is replaced in its own slot, so the atlas numbers held by the kit stay
    // valid. Atlases without a name stay, and the rebuild below refills them.
    for (MP_Atlas*& atlas : atlases) {
        if (atlas->getImageName().isEmpty())
            continue;
        // Size and name are copied first, as they go away with the old atlas.
        const std::int32_t width = atlas->getWidth();
        const std::int32_t height = atlas->getHeight();
        const std::string name = atlas->getImageName().getText();
        atlas->release();
        delete atlas;
        atlas = device ? device->newAtlas(width, height, name.c_str())
                       : new MP_Atlas(width, height, name.c_str());
    }
    std::vector<MP_StringW> names;
    for (std::int32_t i = 0; i < emitterCount; ++i) {
        const MP_StringW& name = emitters[std::size_t(order[std::size_t(i)])]->fileName;
        // Several emitters can come from one file, which is opened only once.
        if (!name.isEmpty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    std::vector<std::int32_t> opened;
    for (const MP_StringW& name : names)
        if (const std::int32_t file = ptc::openFile(ptc::narrowFromWide(name.getText())))
            opened.push_back(file);
    // The kit refills every run-time atlas at once, whichever file it came from.
    ptc::rebuildAtlases(atlasFrameStep, atlasHeight, atlasWidth, atlasScaleStep);
    // The rebuild only lists its changes; they are applied while the files are still open.
    refreshAtlases();
    for (std::int32_t file : opened)
        ptc::closeFile(file);
}

// ---- MP_Device -------------------------------------------------------------------------------

MP_Device::MP_Device(std::int32_t width, std::int32_t height) : width(width), height(height) {
    // The latest device becomes current, even while an older one exists.
    g_currentDevice = this;
}

MP_Device::~MP_Device() {
    // Destroying an older device after a new one was made leaves the new one current.
    if (g_currentDevice == this)
        g_currentDevice = nullptr;
}

MP_Device* MP_Device::getCurrent() {
    return g_currentDevice;
}

MP_Atlas* MP_Device::newAtlas(std::int32_t width, std::int32_t height, const char* imageName) {
    // A device of another class turns into null here, and the atlas then keeps its size and name
    // but draws nothing.
    return new MP_Atlas_WRAP(dynamic_cast<MP_Device_WRAP*>(this), width, height, imageName);
}

// Only the textures go. The atlas objects keep their places in the list, so the kit's numbers
// still fit.
void MP_Device::releaseAtlases() {
    MP_Manager& manager = MP_Manager::instance();
    for (std::int32_t i = 0; i < manager.getAtlasCount(); ++i)
        manager.getAtlas(i)->release();
}

} // namespace ruvo
