// The engine's layer over the particle-effects kit (Codes/platform/particles): ruvo::MP_Manager,
// the singleton that loads effect files and owns every emitter, the atlases and the lead-in
// state copies; ruvo::MP_Emitter, one emitter with its run state; ruvo::MP_Copy, a lead-in
// cache shared by equal emitters; the atlases' base part ruvo::MP_Atlas; the base of the
// particle pass's device ruvo::MP_Device, one per process; and this layer's strings MP_String
// and MP_StringW. Main thread only, no lock. The Direct3D 9 forms of the device and the atlases,
// which draw the kit's quads, are in particle_device.h.
#pragma once

#include "core/quaternion.h"
#include "core/vector.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ptc {
struct AtlasChange;
struct ParticleQuad;
} // namespace ptc

namespace ruvo {

// Narrow text with the runtime library's comparisons and case rules.
class MP_String {
public:
    MP_String() = default;
    MP_String(const char* text);
    explicit MP_String(char character);
    MP_String& operator=(const char* text);

    bool operator==(const MP_String& other) const { return compare(other) == 0; }
    bool operator!=(const MP_String& other) const { return compare(other) != 0; }
    bool operator>(const MP_String& other) const { return compare(other) > 0; }
    bool operator<(const MP_String& other) const { return compare(other) < 0; }
    MP_String operator+(const MP_String& other) const;
    MP_String operator+(char character) const;
    MP_String& operator+=(const MP_String& other);
    MP_String& operator+=(char character);

    // Below 0: the first character; above the length: the last (the terminator at the length).
    char operator[](std::int32_t index) const;
    // Index of the first occurrence; -1 when there is none.
    std::int32_t find(char character) const;
    std::int32_t find(const char* text) const;
    std::int32_t find(const MP_String& text) const { return find(text.getText()); }
    void reverse();
    void toUpper();
    void toLower();
    // count characters from index; the first count; from index to the end (clamped).
    MP_String substring(std::int32_t index, std::int32_t count) const;
    MP_String left(std::int32_t count) const;
    MP_String from(std::int32_t index) const;

    std::int32_t length() const { return std::int32_t(text.size()); }
    bool isEmpty() const { return text.empty(); }
    const char* getText() const { return text.c_str(); }

    // A 16-bit character count (at most 32767: longer text is cut) and the characters.
    bool write(std::FILE* file) const;
    // Replaces the text; false (text unchanged) for a short or oversized record.
    bool read(std::FILE* file);
    bool writeCharacters(std::FILE* file) const;

private:
    int compare(const MP_String& other) const;
    std::string text;
};

// UTF-16 text; narrow text converts one byte per unit (as the core's toWString does), and the
// narrow copy back stops at the first unit above 255 (as toString does).
class MP_StringW {
public:
    MP_StringW() = default;
    MP_StringW(const char16_t* text);
    MP_StringW(const char* text);
    explicit MP_StringW(char character);
    MP_StringW(const MP_StringW& other) : text(other.text) {}
    MP_StringW& operator=(const MP_StringW& other);
    MP_StringW& operator=(const char16_t* text);
    MP_StringW& operator=(const char* text);

    bool operator==(const MP_StringW& other) const { return text == other.text; }
    bool operator!=(const MP_StringW& other) const { return text != other.text; }
    bool operator>(const MP_StringW& other) const { return text > other.text; }
    bool operator<(const MP_StringW& other) const { return text < other.text; }
    MP_StringW operator+(const MP_StringW& other) const;
    MP_StringW& operator+=(const MP_StringW& other);

    std::int32_t find(const char16_t* text) const;
    std::int32_t find(const MP_StringW& text) const { return find(text.getText()); }
    void reverse();
    void toUpper();
    void toLower();

    std::int32_t length() const { return std::int32_t(text.size()); }
    bool isEmpty() const { return text.empty(); }
    const char16_t* getText() const { return text.c_str(); }
    // Made anew at every call; valid until the next call or a change of the text.
    const char* getNarrowCopy() const;

    bool write(std::FILE* file) const;
    bool read(std::FILE* file);

private:
    std::u16string text;
    mutable std::string narrowCopy;
};

class MP_Manager;
class MP_Emitter;

// The lead-in state of a group of equal emitters, in a cache file of the temporary folder.
class MP_Copy {
public:
    // signature from the kit; then attach(emitter).
    MP_Copy(MP_Manager* manager, MP_Emitter* emitter);
    MP_Copy(const MP_Copy&) = delete;
    MP_Copy& operator=(const MP_Copy&) = delete;
    // The cache file stays (a later run removes files of the names it takes).
    ~MP_Copy();

    void attach(MP_Emitter* emitter);
    // Nothing while the manager's copyMode is set; at the last reference the copy leaves the
    // manager's list and is deleted.
    void detach();
    // The kit's lead-in, through the cache file (none when the name could not be taken).
    void restore(MP_Emitter* emitter);

    std::int32_t getReferenceCount() const { return referenceCount; }
    const MP_StringW& getFileName() const { return fileName; }
    std::int32_t getSignature() const { return signature; }

    // Test seam: the process-wide name counter back to 0 and the prefix back to "mp".
    static void resetNaming();

private:
    std::int32_t referenceCount = 0;
    MP_StringW fileName;
    std::int32_t signature = 0;
    MP_Manager* manager = nullptr;
};

class MP_Emitter {
public:
    enum State { STOPPED = 0, RUNNING = 1, FINISHING = 2 };

    MP_Emitter(MP_Manager* manager, std::int32_t handle);
    MP_Emitter(const MP_Emitter&) = delete;
    MP_Emitter& operator=(const MP_Emitter&) = delete;
    // Detaches the copy and unloads the kit's emitter.
    ~MP_Emitter();

    void setState(std::int32_t state);
    std::int32_t getState() const { return state; }
    // Running or finishing: updated and drawn.
    bool isActive() const { return state == RUNNING || state == FINISHING; }

    // The kit's moving-position (direction) flag is switched on for the move when it is off.
    void setPosition(const Vector3f& position);
    void movePosition(const Vector3f& offset);
    void setDirection(const Quaternionf& rotation);
    // (0, 0, 0) / the identity when the kit has no such emitter.
    Vector3f getPosition() const;
    Quaternionf getDirection() const;
    void setPositionXYZ(float x, float y, float z);
    // The direction becomes the inverse of the current one times the rotation.
    void rotateDirection(const Quaternionf& rotation);
    void setScale(float scale);
    float getScale() const;

    std::int32_t getHandle() const { return handle; }
    MP_Manager* getManager() const { return manager; }
    MP_Copy* getCopy() const { return copy; }
    bool isStartPending() const { return startPending; }
    bool isAtlasReady() const { return atlasReady; }
    const MP_StringW& getFileName() const { return fileName; }

private:
    friend class MP_Manager;
    friend class MP_Copy;

    std::int32_t state = RUNNING;
    MP_Manager* manager = nullptr;
    std::int32_t handle = 0;
    float scale = 0.0f;
    bool startPending = true;
    MP_Copy* copy = nullptr;
    bool atlasReady = false;
    MP_StringW fileName;
    bool atlasIndexLogged = false; // a group named an atlas the list does not hold
};

// An atlas as the kit describes it: its size and its picture's name (empty for an atlas the kit
// fills at run time). The base draws nothing; the device's form (MP_Atlas_WRAP) draws with a
// texture. The manager keeps base atlases while no device exists.
class MP_Atlas {
public:
    MP_Atlas(std::int32_t width, std::int32_t height, const char* imageName);
    MP_Atlas(const MP_Atlas&) = delete;
    MP_Atlas& operator=(const MP_Atlas&) = delete;
    virtual ~MP_Atlas() = default;

    // Gives back what the atlas holds of the device.
    virtual void release() {}
    // A picture loaded into a rectangle (kind 2); a rectangle cleared (kind 3).
    virtual void applyChange(const ptc::AtlasChange&) {}
    virtual void clearRectangle(const ptc::AtlasChange&) {}
    // One emitter's groups: beginDraw, then per group beginQuads, setAdditive, addQuad for each
    // quad and endQuads; then endDraw.
    virtual void beginDraw(MP_Emitter*) {}
    virtual void endDraw(MP_Emitter*) {}
    virtual void beginQuads() {}
    virtual void endQuads() {}
    virtual void addQuad(const ptc::ParticleQuad&) {}
    virtual void setAdditive(bool) {}

    std::int32_t getWidth() const { return width; }
    std::int32_t getHeight() const { return height; }
    const MP_String& getImageName() const { return imageName; }

protected:
    std::int32_t width = 0;
    std::int32_t height = 0;
    MP_String imageName;
};

class MP_Manager {
public:
    // Built on first use, kept until the process ends.
    static MP_Manager& instance();
    // The engine uses instance(); tests make managers of their own.
    MP_Manager();
    MP_Manager(const MP_Manager&) = delete;
    MP_Manager& operator=(const MP_Manager&) = delete;
    // Deletes every emitter, atlas and copy.
    ~MP_Manager();

    // kitScale goes to the kit's atlas building; atlasScaleStep is the atlas scale step.
    void init(float kitScale, float atlasScaleStep);
    // The whole content of a ".ptc" file; the kit's file handle, 0 when nothing was opened. The
    // file stays open.
    std::int32_t loadFile(const char* bytes, std::int32_t size);
    // The start-up's effects: the file found through the content manager and loaded, its
    // atlases built (twice: the second pass applies what the first one queued), every file of
    // the kit closed and every emitter stopped; users then copy the effects they need.
    void loadStartupEffects(const std::string& fileName);

    std::int32_t getFirstEmitterId();
    // The handle after handle in the order list; 0 at the end or for an unlisted handle.
    std::int32_t getNextEmitterId(std::int32_t handle);
    MP_Emitter* getEmitter(std::int32_t handle) const;
    // The first emitter in order whose name is name (exact); null when none is.
    MP_Emitter* findEmitter(const char* name) const;
    // The new handle, 0 when the source does not exist.
    std::int32_t duplicateEmitter(std::int32_t handle);
    // -1 when deleted, -2 when the handle is not in the order list.
    std::int32_t deleteEmitter(std::int32_t handle);
    void stopAll();
    // Builds atlases for new emitters and applies the kit's atlas changes.
    void refreshAtlases();
    // Advances every running emitter by the game time since the last update.
    void update();
    // The number of quads drawn.
    std::int32_t render();
    void closeFile(std::int32_t file);
    void closeFiles();
    void recreateAtlases();

    bool isInitialised() const { return initialised; }
    float getAtlasScaleStep() const { return atlasScaleStep; }
    std::int32_t getEmitterCount() const { return emitterCount; }
    std::int32_t getEmitterCapacity() const { return emitterCapacity; }
    std::int32_t getAtlasCount() const { return std::int32_t(atlases.size()); }
    MP_Atlas* getAtlas(std::int32_t index) const;
    std::int32_t getCopyCount() const { return std::int32_t(copies.size()); }
    bool getCopyMode() const { return copyMode; }
    void setCopyMode(bool on) { copyMode = on; }
    void setInterpolationMode(std::int32_t mode) { interpolationMode = mode; }
    void setMovingMode(std::int32_t mode) { movingMode = mode; }
    void setLoopMode(std::int32_t mode) { loopMode = mode; }

private:
    friend class MP_Copy;

    void walkFolder(std::int32_t file, const char* path);
    void loadEmitter(std::int32_t file, const char* name);
    void addEmitter(MP_Emitter* emitter);
    void prepareStart(MP_Emitter* emitter);
    void applyAtlasChange(const ptc::AtlasChange& change);
    std::int32_t drawEmitter(MP_Emitter* emitter);
    void removeCopy(MP_Copy* copy);

    std::int32_t emitterCount = 0;
    std::int32_t emitterCapacity = 10;
    std::vector<MP_Emitter*> emitters = std::vector<MP_Emitter*>(10, nullptr);
    std::vector<std::int32_t> order = std::vector<std::int32_t>(10, 0);
    std::vector<MP_Atlas*> atlases;
    std::vector<MP_Copy*> copies;
    std::int32_t interpolationMode = 1;
    std::int32_t loopMode = 1;
    std::int32_t movingMode = 2;
    std::int32_t atlasWidth = 1024;
    std::int32_t atlasHeight = 1024;
    std::int32_t atlasFrameStep = 1;
    float atlasScaleStep = 0.01f;
    bool copyMode = false;
    std::int32_t iterCurrent = 0;
    std::int32_t iterIndex = -1;
    bool atlasRefreshNeeded = false;
    // The game time of the last update that saw time pass.
    std::uint32_t lastUpdate = 0;
    bool initialised = false;
};

class MP_Device {
public:
    // Takes the window size; becomes the current particle device of the process.
    MP_Device(std::int32_t width, std::int32_t height);
    MP_Device(const MP_Device&) = delete;
    MP_Device& operator=(const MP_Device&) = delete;
    // Clears the current device when it is this one.
    virtual ~MP_Device();

    // Releases what the device held and makes its buffers; true when it can draw.
    virtual bool create() = 0;
    // release on every atlas of the manager.
    virtual void releaseAtlases();
    // Brackets the particle pass: saves and sets the pass's states, then restores them.
    virtual void beginScene() {}
    virtual void endScene() = 0;
    virtual bool isLost() = 0;
    // A fixed camera for stand-alone use (tools); the game draws with the renderer's camera.
    virtual void setDefaultCamera() = 0;
    // An atlas for this device (MP_Atlas_WRAP).
    virtual MP_Atlas* newAtlas(std::int32_t width, std::int32_t height, const char* imageName);

    static MP_Device* getCurrent();
    std::int32_t getWidth() const { return width; }
    std::int32_t getHeight() const { return height; }

protected:
    std::int32_t width = 0;
    std::int32_t height = 0;
};

} // namespace ruvo
