// The kit's inner parts, shared by its sources (and by its fuzz targets): effect definitions as
// read from a ".ptc" file, emitter state, the atlas list and the lead-in cache codec.
#pragma once

#include "particles/particles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ptc::detail {

// ---- Small maths ------------------------------------------------------------------------------

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

constexpr double kPi = 3.14159265358979323846;

inline bool isPowerOfTwo(std::int32_t v) {
    return v > 0 && (v & (v - 1)) == 0;
}

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};
Quat multiply(Quat a, Quat b);
Quat conjugate(Quat q);
// q is of unit length.
Vec3 rotate(Quat q, Vec3 v);
// Normalised blend along the shorter way.
Quat blend(Quat a, Quat b, float t);

// ---- Definitions (read from a file, never changed afterwards) ---------------------------------

struct Range {
    float low = 0.0f;
    float high = 0.0f;
};

struct CurveKey {
    float t = 0.0f;
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
// Piecewise linear over t in 0..1; before the first key its value, after the last key its value.
struct Curve {
    std::vector<CurveKey> keys;
    void evaluate(float t, int channels, float* out) const;
};

struct PixelRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct LayerDefinition {
    std::string image; // run-time packing: the picture's file name
    PixelRect frame;   // own atlas: the frame; run-time: 0, 0 and the picture's size
    bool additive = false;
    double rate = 10.0;
    double delay = 0.0;
    double emit = 0.0; // set to the duration when not given
    std::int32_t max = 256;
    Range life{1000.0f, 1000.0f};
    Vec3 area;
    Range speed;
    float spread = 0.0f;
    Vec3 accel;
    Range spin;
    Range angle;
    Curve size;
    Curve colour;
};

struct AtlasDeclaration {
    std::string image;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct EmitterDefinition {
    std::string name;
    double duration = 1000.0;
    std::int32_t fps = 30;
    double intervalStart = 0.0; // percent
    double intervalEnd = 100.0;
    bool loop = false;
    bool movingPosition = true;
    bool movingDirection = true;
    bool interpolation = true;
    std::uint32_t seed = 0;
    bool runtimeTextures = false;
    AtlasDeclaration atlas; // own atlases: the one every layer draws from
    std::vector<LayerDefinition> layers;
    std::uint64_t hash = 0; // over everything that shapes the simulation

    double startPosition() const { return duration * intervalStart / 100.0; }
    // The emitter's own update step, ms.
    double stepLength() const { return 1000.0 / fps; }
    double endPosition() const { return duration * intervalEnd / 100.0; }
};

struct FolderItem {
    bool emitter = false;
    std::int32_t index = 0; // into EffectFile::emitters or EffectFile::folders
};
struct Folder {
    std::string name;
    std::int32_t parent = -1;
    std::vector<FolderItem> items;
};

struct EffectFile {
    std::vector<Folder> folders; // folders[0] is the root
    std::vector<std::shared_ptr<const EmitterDefinition>> emitters;
    bool ownAtlases = false;
    bool runtimeTextures = false;
    std::string path; // empty for a file opened from memory
    std::int32_t currentFolder = 0;
};

constexpr std::size_t kMaxFileBytes = 1 << 20;

// False with a reason (naming the line where there is one).
bool parseEffectFile(const char* bytes, std::size_t size, EffectFile& out, std::string& error);

// 64-bit FNV-1a, for definition hashes and the cache file's check sum.
struct Hasher {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void bytes(const void* data, std::size_t size);
    template <typename T> void add(const T& v) { bytes(&v, sizeof v); }
    void text(const std::string& s) {
        add(std::uint64_t(s.size()));
        bytes(s.data(), s.size());
    }
};

// ---- Atlases ----------------------------------------------------------------------------------

struct Placement {
    std::string image;
    PixelRect rect;
    float scale = 1.0f;
};

struct AtlasSlot {
    bool runtime = false;
    std::string image; // own atlases
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t users = 0; // emitters drawing from it
    // Run-time packing: shelves from the top left.
    std::int32_t penX = 0;
    std::int32_t penY = 0;
    std::int32_t shelfHeight = 0;
    std::vector<Placement> placed;
};

// The kit's atlas list (atlases.cpp). Indexes are positions in the list, as the engine keeps
// its own copy of it by applying the queued changes in order.
std::shared_ptr<AtlasSlot> acquireOwnAtlas(const AtlasDeclaration& declaration);
// One user fewer; the atlas is deleted (a queued change) when it has none left.
void releaseAtlas(std::shared_ptr<AtlasSlot>& slot);
std::int32_t atlasIndex(const AtlasSlot* slot);
void startBuilding();
bool setBuildScale(float scale);
void queueRefill();
std::int32_t popChange(AtlasChange* change);
void resetAtlases();

// ---- Emitter state ----------------------------------------------------------------------------

struct Particle {
    double birth = 0.0; // simulation time, ms
    float life = 0.0f;  // ms
    Vec3 position;      // at birth
    Vec3 velocity;      // units per second
    Vec3 accel;         // units per second squared
    float angle = 0.0f; // degrees
    float spin = 0.0f;  // degrees per second
    float scale = 1.0f;

    double death() const { return birth + life; }
    bool aliveAt(double time) const { return birth <= time && time < death(); }
};

struct LayerState {
    std::vector<Particle> particles; // in birth order
    double carry = 0.0;              // particles owed, below one
    double nextDeath = 0.0;          // the earliest death among particles (when any)
};

// What a lead-in restores: everything the simulation carries forward.
struct SimulationState {
    double playPosition = 0.0;
    double time = 0.0; // simulation time, ms
    std::uint64_t random = 0;
    std::vector<LayerState> layers;
};

struct Emitter {
    std::shared_ptr<const EmitterDefinition> definition;
    std::shared_ptr<AtlasSlot> atlas;  // null until the emitter's pictures are in an atlas
    std::vector<PixelRect> layerRects; // each layer's picture in the atlas

    Vec3 position;
    Vec3 lastPosition; // where the emitter stood at the last update
    Quat direction;
    Quat lastDirection;
    float scale = 1.0f;
    bool movingPosition = true;
    bool movingDirection = true;
    bool interpolation = true;
    bool interrupt = false;
    bool continuous = false;
    bool endFlag = false;
    std::int32_t loopMode = 1;
    std::vector<double> layerDelays;

    SimulationState state;
    std::int64_t pendingUnits = 0; // gathered time short of a whole step, in millionths

    bool looping() const;
};

// Packs the emitter's pictures into a run-time atlas of width x height (atlases.cpp); false
// when they do not fit even at the smallest scale.
bool packEmitter(Emitter& emitter, std::int32_t width, std::int32_t height, float scaleStep);

// The signature and full hash of an emitter's lead-in (definition, layer times, speed).
std::uint64_t leadInHash(const Emitter& emitter, double speed);
std::int32_t signatureOf(const Emitter& emitter);

// Simulation (simulation.cpp).
void restart(Emitter& emitter);
bool update(Emitter& emitter, double milliseconds);
// Runs whole steps of stepLength ms until the play position reaches target.
void simulateTo(Emitter& emitter, double target, double stepLength);
void removeDead(LayerState& layer, double time);
std::size_t liveCount(const LayerState& layer, double time);
// Moves every particle by the rigid motion p -> centre + turn (p - centre) + offset.
void moveParticles(Emitter& emitter, Vec3 centre, Quat turn, Vec3 offset);
// A state simulated in the emitter's own frame (origin, no turn, scale 1) placed at the
// emitter's position, direction and scale.
void placeState(Emitter& emitter, SimulationState state);
double drawTime(const Emitter& emitter);

// The cache codec (lead_in_cache.cpp): the file's whole content.
std::vector<std::uint8_t> encodeLeadIn(const SimulationState& state, std::int32_t signature,
                                       std::uint64_t hash);
// False with a reason when the bytes are not an intact state of this emitter.
bool decodeLeadIn(const std::uint8_t* bytes, std::size_t size, const EmitterDefinition& definition,
                  std::int32_t signature, std::uint64_t hash, SimulationState& out,
                  std::string& reason);

// Reads a cache file safely: 1 read, 0 no file there, -1 unusable (reason given; removable
// says whether it is a regular file of ours that may be replaced).
int readCacheFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& reason,
                  bool& removable);
// Creates the file exclusively (never through a link) and writes it whole.
bool writeCacheFile(const char* path, const std::vector<std::uint8_t>& bytes, std::string& reason);

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ptc::detail
