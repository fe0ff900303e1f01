// The particle-effects kit: opens ".ptc" effect files from memory (or by path), loads,
// duplicates, steps and unloads emitters, keeps the list of texture atlases the effects draw
// from (handing out every change of it as a record), and hands out the particles of an emitter
// as groups of camera-facing, textured, coloured quads. It never calls the engine: it reads
// bytes and hands out numbers and quads. Main thread only; no lock.
//
// Handles are int32 (0 means none; emitter handles are small positive integers, freed handles
// are used again). Results: -1 success, -2 failure. A handle that is 0, closed or unknown gives
// -2 (false, 0 or null where the call returns something else) and changes nothing.
//
// ---- Effect files (".ptc") -----------------------------------------------------------------
// Readable XML (TinyXML), UTF-8. Element and attribute names are exact; an unknown element or
// attribute, text between elements, a value out of range or a count above its limit fails the
// whole file (-2 and a log line naming the line).
//
//   <particles version="1">
//     <atlas image="sparks.png" width="128" height="128">
//       <frame name="spark" x="0" y="0" width="32" height="32"/>
//     </atlas>
//     <folder name="farm">
//       <emitter name="item_death" duration="1000">
//         <layer texture="spark" additive="1" rate="300" emit="150" life="400 700"
//                speed="30 60" spread="70" accel="0 -60 0" size="0:6 1:2"
//                colour="0:FFF0A0FF 1:FF602000"/>
//       </emitter>
//     </folder>
//   </particles>
//
// particles  root; version="1". Children, in any order: atlas, texture, folder, emitter.
//            A file either declares its atlases (atlas: it "has own atlases") or lists loose
//            textures that the kit packs into atlases at run time (texture), not both.
// atlas      image (the atlas picture's file name, which the engine looks for under
//            "store/textures/particles/"), width, height (powers of two, 1 to 4096); one to
//            256 frame children.
// frame      name (unique among the file's frames and textures), x, y, width, height: a
//            rectangle (at least 1 x 1) inside its atlas, in pixels.
// texture    name (unique), image (file name), width, height (1 to 4096): a picture packed at
//            run time.
// folder     name (not empty, no "/", not ".."; unique among the folders of its folder);
//            children folder and emitter. Folders nest at most 16 deep.
// emitter    name (not empty, no "/"; unique among the emitters of its folder).
//            duration   ms, 1 to 600000 (1000): the play position runs from 0 to it.
//            fps        1 to 240 (30): simulation steps per second; the emitter's own update
//                       step is 1000 / fps ms.
//            interval   "start end", percent of the duration, 0 <= start < end <= 100
//                       ("0 100"): the working (visible) interval. A start above 0 is the
//                       lead-in: the emitter must be simulated up to it before it is shown.
//                       At least 1 ms must lie between the start and the duration.
//            loop       0 or 1 (0): at the duration the play position goes back to the
//                       interval's start and emission goes on.
//            moving-position, moving-direction   0 or 1 (1): the moving flags' first values.
//            interpolation   0 or 1 (1): the interpolation flag's first value.
//            seed       0 to 4294967295 (a hash of the name): the generator's seed.
//            One to 8 layer children (the sub-emitters).
// layer      texture    a frame (own atlases) or texture (run-time atlases); every layer of an
//                       emitter takes its frames from the same atlas.
//            additive   0 or 1 (0): drawn with additive blending.
//            rate       particles per second, 0 to 10000 (10).
//            delay      ms, 0 to the duration (0): emission starts at this play position.
//            emit       ms above 0 (the duration): emission lasts this long after the delay,
//                       never past the duration.
//            max        live particles at most, 1 to 4096 (256); emission waits for room.
//            life       "min max" ms, 1 to 60000 (1000).
//            area       "x y z" half extents of the emission box in emitter space, 0 to
//                       100000 ("0 0 0").
//            speed      "min max" units per second, 0 to 100000 (0).
//            spread     degrees, 0 to 180 (0): the emission cone around the emitter's +Y axis.
//            accel      "x y z" units per second squared in world axes (gravity, wind),
//                       -100000 to 100000 ("0 0 0").
//            spin       "min max" degrees per second, -36000 to 36000 (0).
//            angle      "min max" starting angle in degrees, -36000 to 36000 (0).
//            size       "t:value ...": the quad's width in units over the particle's life
//                       (t from 0 to 1, ascending, 1 to 16 keys, values 0 to 100000;
//                       "0:1"); the height follows the frame's aspect.
//            colour     "t:RRGGBBAA ..." (or RRGGBB, opaque) over the life, 1 to 16 keys
//                       ("0:FFFFFFFF").
//            "min max" values may be given as one number.
// Limits: 1 MiB, 1024 emitters, 256 folders, 16 atlases, 256 textures per file.
//
// ---- Simulation ------------------------------------------------------------------------------
// Each emitter has its own generator (never the C runtime's rand), seeded at every restart.
// Steps of any length are gathered and simulated in whole steps of the emitter's own update
// step, so one step of 100 ms and ten of 10 ms give the same particles. Particles move in world
// space: position = birth position + velocity * age + acceleration * age^2 / 2. With the
// interpolation flag on, quads show the particles at the gathered time (between two steps);
// with it off, at the last whole step. Moving flags on: a new position or direction moves only
// the emitter, and particles born during the next update are spread along the way; off: the
// whole effect (every live particle) moves or turns with the emitter.
//
// The lead-in cache file holds the emitter's state at its lead-in end, in the emitter's own
// frame, so emitters of one signature at any place share it. It is read only from a regular
// file of this user, never through a symbolic link, and checked whole (magic, signature, the
// emitter's full hash, sizes, values, check sum); a damaged or foreign file is removed and
// written anew, a new one is created exclusively (mode 0600).
#pragma once

#include <cstdint>
#include <functional>

namespace ptc {

constexpr std::int32_t kSuccess = -1;
constexpr std::int32_t kFailure = -2;

// ---- Records ----------------------------------------------------------------------------------

// One entry of a folder walk. The kit keeps its place in the record, so walks of nested
// folders each use a record of their own.
struct FolderEntry {
    const char* name = nullptr; // valid while the file is open
    std::int32_t kind = 0;      // non-zero: an emitter; zero: a folder
    std::int32_t file = 0;      // the kit's own place
    std::int32_t folder = -1;
    std::int32_t next = 0;
};

// A change of the atlas list; apply them in the order given. Kinds: 0 create (width and height
// are the atlas size; fileName the atlas picture, or null for an atlas filled at run time),
// 1 delete (later atlases move down one index), 2 load the picture fileName into the rectangle,
// 3 clear the rectangle to transparent black.
enum AtlasChangeKind : std::int32_t {
    ATLAS_CREATE = 0,
    ATLAS_DELETE = 1,
    ATLAS_LOAD_IMAGE = 2,
    ATLAS_CLEAR_RECTANGLE = 3
};
struct AtlasChange {
    std::int32_t kind = 0;
    std::int32_t atlas = 0;    // index in the atlas list
    std::int32_t reserved = 0; // always 0
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    const char* fileName = nullptr; // valid until the next call of nextAtlasChange
    float scale = 1.0f;             // kind 2: the picture's scale in the atlas
};

// The particles of one layer of an emitter. count 0 ends the emitter. The atlas is the same for
// every group of an emitter.
struct ParticleGroup {
    std::int32_t count = 0;
    std::int32_t atlas = 0;
    bool additive = false;
};

// One quad: corners 0 to 3 go round the quad (top left, top right, bottom right, bottom left as
// the camera sees it), so the triangles (0, 1, 2) and (3, 0, 2) cover it; colour is ARGB.
struct QuadCorner {
    float x, y, z, u, v;
};
struct ParticleQuad {
    QuadCorner corners[4];
    std::uint32_t colour;
};
static_assert(sizeof(ParticleQuad) == 84, "the quad record is 84 bytes");

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// ---- Files -------------------------------------------------------------------------------------

// The whole ".ptc" file; the file handle, 0 when it is refused (logged).
std::int32_t openFileFromMemory(const char* bytes, std::int32_t size);
// Reads the file at path and opens it; the file remembers its path.
std::int32_t openFile(const char* path);
// Emitters loaded from a file outlive it.
std::int32_t closeFile(std::int32_t file);
void closeAllFiles();

// "" is the root, ".." the parent (the root stays the root); otherwise folder names separated
// by "/", from the current folder.
std::int32_t setCurrentFolder(std::int32_t file, const char* path);
// The entries of the current folder in file order: the name, null after the last one.
const char* firstEntry(std::int32_t file, FolderEntry* entry);
const char* nextEntry(std::int32_t file, FolderEntry* entry);

// The path the file was opened from; null for a file opened from memory.
const char* getFilePath(std::int32_t file);
bool filePacksTexturesAtRunTime(std::int32_t file);
bool fileHasOwnAtlases(std::int32_t file);

// ---- Emitters ----------------------------------------------------------------------------------

// The emitter of that name in the file's current folder; 0 when there is none.
std::int32_t loadEmitter(std::int32_t file, const char* name);
// A copy with every setting and the whole state; 0 when the source does not exist.
std::int32_t duplicateEmitter(std::int32_t emitter);
std::int32_t unloadEmitter(std::int32_t emitter);

// Advances by milliseconds (negative or not a number counts as 0; at most 600000 per call).
// False when the emitter has finished: no particle left and nothing more to emit (not looping
// and past its duration, or interrupted); the end flag is then set.
bool updateEmitter(std::int32_t emitter, double milliseconds);
// Removes every particle; the play position stays.
std::int32_t stopEmitter(std::int32_t emitter);
// Back to play position 0 with no particles, the generator reseeded, interrupt and end flags
// cleared.
std::int32_t restartEmitter(std::int32_t emitter);
// While set, no new particles are made.
bool getInterrupt(std::int32_t emitter);
std::int32_t setInterrupt(std::int32_t emitter, bool interrupt);
// 1000 / fps milliseconds; 0 for an unknown emitter.
double getUpdateStep(std::int32_t emitter);
// 0 plays once, 1 loops as the file says, 2 always loops; the first value is 1.
std::int32_t setLoopMode(std::int32_t emitter, std::int32_t mode);

std::int32_t getPosition(std::int32_t emitter, Vector3* position);
std::int32_t setPosition(std::int32_t emitter, const Vector3* position);
// Any non-zero quaternion (normalised by the kit); the emitter's +Y axis is its direction.
std::int32_t getDirection(std::int32_t emitter, Quaternion* direction);
std::int32_t setDirection(std::int32_t emitter, const Quaternion* direction);
bool getMovingPosition(std::int32_t emitter);
std::int32_t setMovingPosition(std::int32_t emitter, bool moving);
bool getMovingDirection(std::int32_t emitter);
std::int32_t setMovingDirection(std::int32_t emitter, bool moving);
bool getInterpolation(std::int32_t emitter);
std::int32_t setInterpolation(std::int32_t emitter, bool interpolation);

// Scale of new particles (offsets, speeds, acceleration and size); values not above 0 (or not
// a number) are refused. The first value is 1.
std::int32_t setScale(std::int32_t emitter, float scale);
// 1.0 for an unknown emitter.
float getScale(std::int32_t emitter);

// The continuous (mode) flag: while set, the emitter loops whatever its loop mode.
std::int32_t setContinuous(std::int32_t emitter, bool continuous);
bool getContinuous(std::int32_t emitter);
// Sets every layer's emission start (delay, ms from 0 to the duration) to the same time.
std::int32_t setLayerTime(std::int32_t emitter, double milliseconds);

// Play position, the interval's end and the duration, all in ms of play position (the file
// gives the interval as percent of the duration). 0 for an unknown emitter.
double getPlayPosition(std::int32_t emitter);
double getIntervalEnd(std::int32_t emitter);
double getDuration(std::int32_t emitter);
// Between the interval's start and end; beyond the end too when the interval ends at 100 %.
bool isInsideInterval(std::int32_t emitter);
// Set when the emitter finishes; cleared by the restart and the lead-in.
bool getEndFlag(std::int32_t emitter);

const char* getEmitterName(std::int32_t emitter);
bool hasLeadIn(std::int32_t emitter);
// Restarts the emitter and simulates it up to its interval's start, in steps of speed times
// its update step (speed above 0). With a cache path, the state is read from that file when it
// is intact and belongs to this emitter's signature, and written to it when there is none
// (a damaged one is replaced). Without a lead-in it only restarts.
std::int32_t toLeadInEnd(std::int32_t emitter, double speed, const char* cachePath);
// Equal for emitters that can share a lead-in state (the same definition and layer times).
std::int32_t getSignature(std::int32_t emitter);

// ---- Atlases -----------------------------------------------------------------------------------

// Starts a new packing: the next build opens a new run-time atlas.
void startAtlasBuilding();
// The scale (above 0, at most 1) at which pictures are first packed; 1 at first.
std::int32_t setAtlasScale(float scale);
// Packs the textures of the listed emitters (those packed at run time and not yet in an atlas;
// others are passed over) into run-time atlases of width x height (powers of two), all
// textures of one emitter in one atlas, shrinking them by scaleStep until they fit; queues the
// changes. frameStep (at least 1) is accepted for animated pictures, which this format does not
// have.
std::int32_t buildAtlases(std::int32_t frameStep, const std::int32_t* emitters, std::int32_t width,
                          std::int32_t height, std::int32_t count, float scaleStep);
// Queues the changes that fill every run-time atlas again (a clear, then every picture), as
// after the loss of their textures; the settings are checked and kept for later atlases.
std::int32_t rebuildAtlases(std::int32_t frameStep, std::int32_t height, std::int32_t width,
                            float scaleStep);
// -1 and the next queued change, or -2 when none is left.
std::int32_t nextAtlasChange(AtlasChange* change);

// ---- Drawing -----------------------------------------------------------------------------------

// The camera's view matrix (16 floats, row vectors): quads face the camera.
void setViewMatrix(const float* matrix);
// -1 and the first group of the emitter's particles, or -2 (count 0) when it has nothing to
// draw (no particles, or no atlas yet).
std::int32_t firstParticleGroup(std::int32_t emitter, ParticleGroup* group);
// The quads of the current group in order: -1 and a quad, -2 after the last one.
std::int32_t nextParticleQuad(ParticleQuad* quad);
// -1 and the next group, or -2 with count 0 when none is left.
std::int32_t nextParticleGroup(ParticleGroup* group);

// ---- Text --------------------------------------------------------------------------------------

// One unit per byte and back (bytes 0 to 255); the narrow text stops at the first unit above
// 255. The result is the kit's, valid until the next call of the same conversion.
const char* narrowFromWide(const char16_t* text);
const char16_t* wideFromNarrow(const char* text);

// ---- The kit itself ----------------------------------------------------------------------------

// Where the kit's log lines go (one line each, ending in a line break); the default writes
// them to the standard error.
void setLogHook(std::function<void(const char* line)> hook);
// Back to the first state: every emitter unloaded, every file closed, no atlas and no queued
// change, settings as at first (for tests and tools).
void reset();

} // namespace ptc
