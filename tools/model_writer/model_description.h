// The model writer's readable descriptions: models made of boxes, cylinders and spheres with
// texture coordinates, a skeleton, named tags and per-mesh material names, built into the
// engine's own model objects and written with its ".mob" writer.
//
// A description is a list of lines; "#" starts a comment:
//   model PATH                         a model, written to PATH (relative to the store's parent;
//                                      ".mox" as XML, anything else binary)
//   joint NAME PARENT X Y Z            a joint at its bind position in model space; PARENT is a
//                                      joint named before it, or "-" for a root
//   mesh NAME MATERIAL                 a mesh and its material file under
//                                      "store/models/materials/" ("-": the default material)
//   box CX CY CZ SX SY SZ [JOINT]      a box by centre and size
//   cylinder CX CY CZ R H SEGMENTS [JOINT]   upright, by the centre of its base
//   sphere CX CY CZ R RINGS SEGMENTS [JOINT]
//   tag NAME X Y Z [JOINT] [outward]   a tag at a model-space point; "outward" turns its z axis
//                                      away from the model's origin (things on a ball)
//   animation PATH NAME FRAMES RATE    an animation of the model above, written to PATH, whose
//                                      extension picks its file: ".mobsa" skeletal, ".mobva"
//                                      per-vertex, ".vobva" per-vertex with half floats,
//                                      ".moxva" per-vertex as XML
//   key FRAME JOINT RX RY RZ [X Y Z]   at FRAME (0 to FRAMES) the joint turned by RX, RY, RZ
//                                      degrees about x, then y, then z, around its bind
//                                      position, and moved by X Y Z
//   switch FRAME TAG on|off            from FRAME (0 to FRAMES - 1) on, the tag's enabled flag
//                                      in a per-vertex animation's frames, until the tag's
//                                      next switch; a tag is on before its first. TAG is a tag
//                                      named before the line; skeletal animations carry no
//                                      tags, so they take no switches
// Shapes belong to the mesh above them. A shape or tag given a joint follows it: each of its
// vertices gets that joint as its one weight. A model with joints must give every shape one.
// Joints hold model-space poses, so the writer stores a weighted vertex (and a tag's offset)
// relative to its joint's bind position, which skinning and tag placement add back.
// Faces wind counter-clockwise seen from outside; every face of a box, the side of a cylinder
// and the whole of a sphere span the texture once.
//
// A joint's keys are blended linearly between their frames (the nearest key holds before the
// first and after the last; a joint without keys keeps its bind pose), and children turn and
// move with their parents. A skeletal frame holds every joint's model-space pose; a per-vertex
// frame holds each mesh's vertices and the tags so posed. Orientations are stored in the
// engine's row-vector form: a vertex is its rest position times the orientation's matrix, plus
// the joint's position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo {
class MOModel;
class MOPervertexAnimation;
class MOSkeletalAnimation;
} // namespace ruvo

namespace tools {

struct ShapeDescription {
    enum Kind { Box, Cylinder, Sphere } kind = Box;
    float centre[3] = {};
    float size[3] = {}; // box: sizes; cylinder: radius, height; sphere: radius
    int steps[2] = {};  // cylinder: segments; sphere: rings, segments
    int joint = -1;
};

struct MeshDescription {
    std::string name;
    std::string material; // empty: the default material
    std::vector<ShapeDescription> shapes;
};

struct JointDescription {
    std::string name;
    int parent = -1;
    float position[3] = {};
};

struct TagDescription {
    std::string name;
    float position[3] = {};
    int joint = -1;
    bool outward = false;
};

struct KeyDescription {
    int frame = 0;
    int joint = 0;
    float turn[3] = {}; // degrees about x, y, z
    float move[3] = {};
};

struct SwitchDescription {
    int frame = 0;
    std::string tag;
    bool on = true;
};

struct AnimationDescription {
    std::string path;
    std::string name;
    int frames = 0;
    int rate = 0;
    std::vector<KeyDescription> keys;
    std::vector<SwitchDescription> switches; // in the order written
};

struct ModelDescription {
    std::string path;
    std::vector<JointDescription> joints;
    std::vector<MeshDescription> meshes;
    std::vector<TagDescription> tags;
    std::vector<AnimationDescription> animations;
};

// False with a reason (naming the line) for a malformed description.
bool parseModelDescription(const std::string& text, std::vector<ModelDescription>& out,
                           std::string& error);

// The model in memory, without a renderer (no materials are bound).
std::unique_ptr<ruvo::MOModel> buildModel(const ModelDescription& description);

// The XML model file (".mox"): skeleton, meshes with their weights and faces, and tags, as the
// engine's XML reader takes them; false when it cannot be written.
bool writeXmlModel(const ruvo::MOModel& model, const std::string& path, std::string& error);

// Writes every model under root (root + "/" + path), making its folders: ".mox" paths as XML,
// the others with the engine's ".mob" writer.
bool writeModels(const std::vector<ModelDescription>& models, const std::string& root,
                 std::string& error);

// An animation of a model in memory, in either form.
std::unique_ptr<ruvo::MOSkeletalAnimation>
buildSkeletalAnimation(const ModelDescription& model, const AnimationDescription& animation);
std::unique_ptr<ruvo::MOPervertexAnimation>
buildPervertexAnimation(const ModelDescription& model, const AnimationDescription& animation);

// The compact per-vertex file (an "RVA" header of version 3, half floats), which the engine
// reads and does not write; false when it cannot be written or a count exceeds 16 bits.
bool writeCompactAnimation(const ruvo::MOPervertexAnimation& animation, const std::string& path,
                           std::string& error);

// The XML per-vertex file (".moxva"): every frame's vertices and tags as the engine's XML
// reader takes them (no weights, no faces: the model keeps its own); false when it cannot be
// written.
bool writeXmlAnimation(const ruvo::MOPervertexAnimation& animation, const std::string& path,
                       std::string& error);

// Writes every animation of the models under root, each in the form its extension names.
bool writeAnimations(const std::vector<ModelDescription>& models, const std::string& root,
                     std::string& error);

// The two programs' body: "PROGRAM DESCRIPTION ROOT STAMP" writes with write (writeModels or
// writeAnimations) under ROOT, then touches STAMP (the build's record that it ran).
using DescriptionWriter = bool (*)(const std::vector<ModelDescription>&, const std::string&,
                                   std::string&);
int runDescriptionWriter(int argc, char** argv, DescriptionWriter write);

// The nearest half-precision value (ties to even; beyond its range, infinity).
std::uint16_t floatToHalf(float value);

} // namespace tools
