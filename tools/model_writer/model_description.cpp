// The model descriptions: the parser, the shape builders and the writer.
#include "model_description.h"

#include "resource/mo_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tools {

namespace {

// Upper limit for a cylinder's segments and a sphere's rings and segments. At 64 by 64 a sphere
// has 65 * 65 = 4225 vertices, so one shape by itself stays well inside the 16-bit indices that
// Builder hands out.
constexpr int kMaxSteps = 64;
constexpr float kPi = 3.14159265358979f;

using ruvo::MOFace;
using ruvo::MOVertex;
using ruvo::MOWeight;
using ruvo::Vector2f;
using ruvo::Vector3f;

Vector3f vec3(const float (&v)[3]) {
    return Vector3f{v[0], v[1], v[2]};
}

// The box around the vertices' positions (zero for none).
void bounds(const std::vector<MOVertex>& vertices, Vector3f& boxMin, Vector3f& boxMax) {
    // Both corners start at the first vertex, not at zero; otherwise the box of a mesh that lies
    // away from the origin would be stretched to include it.
    boxMin = boxMax = vertices.empty() ? Vector3f{} : vertices[0].position;
    for (const MOVertex& v : vertices) {
        const Vector3f& p = v.position;
        boxMin = {std::min(boxMin.x, p.x), std::min(boxMin.y, p.y), std::min(boxMin.z, p.z)};
        boxMax = {std::max(boxMax.x, p.x), std::max(boxMax.y, p.y), std::max(boxMax.z, p.z)};
    }
}

// Reads exactly count numbers. On a missing, malformed or non-finite one it stops and returns
// false, with the earlier elements of out already overwritten, so callers drop the whole record on
// failure.
bool readFloats(std::istringstream& in, float* out, int count) {
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]) || !std::isfinite(out[i]))
            return false;
    return true;
}

// Like readFloats, for step counts, with both ends of the range least to kMaxSteps allowed. The
// builders divide by these counts, so the lower limit also keeps zero out of the divisions.
bool readSteps(std::istringstream& in, int* out, int count, int least) {
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]) || out[i] < least || out[i] > kMaxSteps)
            return false;
    return true;
}

// Model-space vertices of one mesh, before they are made relative to their joints.
struct Builder {
    // The shapes of a mesh are appended to the same three arrays. joints runs parallel to
    // vertices, so both must grow together, and faces refer to positions in vertices.
    std::vector<MOVertex> vertices;
    std::vector<int> joints; // per vertex, -1 for none
    std::vector<MOFace> faces;

    // Appends a vertex with its joint and returns its index for use in triangle(). The cast to 16
    // bits wraps past 65535; writeModels compares the vertex count with that limit after the
    // build, before it saves anything.
    std::uint16_t add(const Vector3f& p, const Vector3f& n, float u, float v, int joint) {
        MOVertex vertex;
        vertex.position = p;
        vertex.normal = n;
        vertex.texCoord = Vector2f{u, v};
        vertices.push_back(vertex);
        joints.push_back(joint);
        return std::uint16_t(vertices.size() - 1);
    }
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        faces.push_back(MOFace{{a, b, c}});
    }

    // Builds six separate sides of four vertices and two triangles each. Corners are not shared
    // between sides, because each side needs its own flat normal and its own 0 to 1 texture
    // square: 24 vertices and 12 triangles in all.
    void box(const ShapeDescription& s) {
        const Vector3f c = vec3(s.centre);
        // size holds full edge lengths, and the half lengths reach from the centre to each side. A
        // size of 2 4 6 gives h = {1, 2, 3}.
        const float h[3] = {s.size[0] / 2, s.size[1] / 2, s.size[2] / 2};
        // Normal, then the face's u and v axes (u x v = normal), as axis indices and signs.
        const struct {
            int n, u, v;
            float ns, us, vs;
        } sides[6] = {{0, 2, 1, 1, -1, 1}, {0, 2, 1, -1, 1, 1}, {1, 0, 2, 1, 1, -1},
                      {1, 0, 2, -1, 1, 1}, {2, 0, 1, 1, 1, 1},  {2, 0, 1, -1, -1, 1}};
        for (const auto& side : sides) {
            auto axis = [](int i, float length) {
                Vector3f a;
                (i == 0 ? a.x : i == 1 ? a.y : a.z) = length;
                return a;
            };
            // Traced for the first side of a box of size 2 4 6 at the origin: n = (1,0,0), centre
            // = (1,0,0), u = (0,0,-3), v = (0,2,0). The corners a, b, d, e are then (1,-2,3),
            // (1,-2,-3), (1,2,-3) and (1,2,3).
            const Vector3f n = axis(side.n, side.ns);
            const Vector3f centre = c + axis(side.n, side.ns * h[side.n]);
            const Vector3f u = axis(side.u, side.us * h[side.u]);
            const Vector3f v = axis(side.v, side.vs * h[side.v]);
            const std::uint16_t a = add(centre - u - v, n, 0, 1, s.joint);
            const std::uint16_t b = add(centre + u - v, n, 1, 1, s.joint);
            const std::uint16_t d = add(centre + u + v, n, 1, 0, s.joint);
            const std::uint16_t e = add(centre - u + v, n, 0, 0, s.joint);
            // The corners run counter-clockwise seen from outside, since u x v is the normal.
            // Changing a sign or an axis in the table without keeping that product turns the
            // side's triangles inward.
            triangle(a, b, d);
            triangle(a, d, e);
        }
    }

    // Here centre is the middle of the bottom cap, not of the body: the shape rises from it along
    // +y by size[1]. The wall takes 4 vertices per segment and each cap 1 + 2 per segment, so 8
    // segments give 32 + 2 * 17 = 66 vertices and 32 triangles.
    void cylinder(const ShapeDescription& s) {
        const Vector3f base = vec3(s.centre);
        const float r = s.size[0], height = s.size[1];
        const int segments = s.steps[0];
        const Vector3f up{0, height, 0};
        // Unit direction of step i, starting at +z and turning towards +x. With 4 segments, steps
        // 0 to 3 point along +z, +x, -z and -x, and step 4 comes back to +z up to rounding.
        auto around = [&](int i) {
            const float a = 2 * kPi * float(i) / float(segments);
            return Vector3f{std::sin(a), 0, std::cos(a)};
        };
        // Neighbouring wall segments repeat the vertices on their common edge but give them the
        // same radial normal, so the wall still shades smoothly. The repetition also lets the last
        // segment end at u = 1 where the first one starts at u = 0.
        for (int i = 0; i < segments; ++i) {
            const Vector3f d0 = around(i), d1 = around(i + 1);
            const float u0 = float(i) / float(segments), u1 = float(i + 1) / float(segments);
            const std::uint16_t a = add(base + d0 * r, d0, u0, 1, s.joint);
            const std::uint16_t b = add(base + d1 * r, d1, u1, 1, s.joint);
            const std::uint16_t c = add(base + d1 * r + up, d1, u1, 0, s.joint);
            const std::uint16_t d = add(base + d0 * r + up, d0, u0, 0, s.joint);
            triangle(a, b, c);
            triangle(a, c, d);
        }
        // The caps have vertices of their own, because their normals point along y while the
        // wall's point outward. Each is a fan around a middle vertex, textured with a disc cut out
        // of the unit square: +x is at u = 1 and +z at v = 0.
        for (bool top : {true, false}) {
            const Vector3f n{0, top ? 1.0f : -1.0f, 0};
            const Vector3f centre = top ? base + up : base;
            const std::uint16_t middle = add(centre, n, 0.5f, 0.5f, s.joint);
            for (int i = 0; i < segments; ++i) {
                const Vector3f d0 = around(i), d1 = around(i + 1);
                const std::uint16_t a =
                    add(centre + d0 * r, n, 0.5f + d0.x / 2, 0.5f - d0.z / 2, s.joint);
                const std::uint16_t b =
                    add(centre + d1 * r, n, 0.5f + d1.x / 2, 0.5f - d1.z / 2, s.joint);
                // Going from step i to i + 1 is counter-clockwise seen from above, so the bottom
                // cap swaps a and b to face downward.
                if (top)
                    triangle(middle, a, b);
                else
                    triangle(middle, b, a);
            }
        }
    }

    // Lays out a grid of rings + 1 rows and segments + 1 columns, from the +y pole down to the -y
    // pole. The extra column repeats the first one's positions with u = 1, so the texture does not
    // run backwards across the seam.
    void sphere(const ShapeDescription& s) {
        const Vector3f c = vec3(s.centre);
        const float r = s.size[0];
        const int rings = s.steps[0], segments = s.steps[1];
        // Index of this sphere's first vertex. Earlier shapes of the mesh may already have filled
        // part of the array, and at() adds this offset to each grid position.
        const std::uint16_t first = std::uint16_t(vertices.size());
        for (int i = 0; i <= rings; ++i) {
            const float theta = kPi * float(i) / float(rings);
            for (int j = 0; j <= segments; ++j) {
                const float phi = 2 * kPi * float(j) / float(segments);
                // The unit direction serves as the normal and, scaled by the radius, as the
                // position. theta runs from 0 to pi down from +y, and phi from 0 to 2 pi, starting
                // at +z like the cylinder's steps.
                const Vector3f n{std::sin(theta) * std::sin(phi), std::cos(theta),
                                 std::sin(theta) * std::cos(phi)};
                add(c + n * r, n, float(j) / float(segments), float(i) / float(rings), s.joint);
            }
        }
        // Grid row i and column j to a vertex index. With first = 10 and 3 segments a row holds 4
        // vertices, so row 1, column 2 is 10 + 1 * 4 + 2 = 16.
        auto at = [&](int i, int j) { return std::uint16_t(first + i * (segments + 1) + j); };
        for (int i = 0; i < rings; ++i) {
            for (int j = 0; j < segments; ++j) {
                // Two triangles per grid cell, wound counter-clockwise seen from outside. In the
                // top row the second one has two corners at the pole, and in the bottom row the
                // first one does, so these cover practically no area; they keep the loop regular.
                triangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
                triangle(at(i + 1, j), at(i, j + 1), at(i, j));
            }
        }
    }
};

// Returns the index of the first joint with that name, or -1. During parsing it sees just the
// joints read so far, so a joint has to be declared above the lines that name it.
int findJoint(const ModelDescription& model, const std::string& name) {
    for (std::size_t i = 0; i < model.joints.size(); ++i)
        if (model.joints[i].name == name)
            return int(i);
    return -1;
}

enum class AnimationForm { None, Skeletal, Pervertex, Compact, Xml };

// Chooses the file form by the end of the path, case-sensitively. The parser rejects None, so a
// parsed animation has one of the other four forms when writeAnimations asks again.
AnimationForm animationForm(const std::string& path) {
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        // The size test comes first, because path.size() - n would wrap around for a path shorter
        // than the suffix.
        return path.size() >= n && path.compare(path.size() - n, n, suffix) == 0;
    };
    if (endsWith(".mobsa"))
        return AnimationForm::Skeletal;
    if (endsWith(".mobva"))
        return AnimationForm::Pervertex;
    if (endsWith(".vobva"))
        return AnimationForm::Compact;
    if (endsWith(".moxva"))
        return AnimationForm::Xml;
    return AnimationForm::None;
}

// An optional trailing joint name: -1 when there is none, -2 when it is not a joint.
// The tag rotation whose z axis (the third row of its matrix) points from the model's origin
// through p: things standing on a ball stand upright on it.
ruvo::Quaternionf outwardRotation(const Vector3f& p) {
    const float length = p.length();
    // A point at the origin has no direction, and the division below would be by zero, so it gets
    // the default rotation.
    if (length <= 0.0f)
        return {};
    const Vector3f n = p * (1.0f / length);
    const float axisLength = std::sqrt(n.x * n.x + n.y * n.y);
    // On or very near the z axis the turning axis (n.y, -n.x) has almost no length and can't be
    // normalised. Upwards nothing has to turn; downwards a half turn about x does it.
    if (axisLength < 1e-6f)
        return n.z > 0.0f ? ruvo::Quaternionf{} : ruvo::Quaternionf{1.0f, 0.0f, 0.0f, 0.0f};
    // The quaternion needs half the angle between z and n. The clamp matters because rounding can
    // push n.z slightly beyond 1, where acos gives NaN. For p = (2,0,0): n = (1,0,0), half is 45
    // degrees, s = 0.7071, and the result is {0, -0.7071, 0, 0.7071}.
    const float half = std::acos(std::clamp(n.z, -1.0f, 1.0f)) * 0.5f;
    const float s = std::sin(half) / axisLength;
    return {n.y * s, -n.x * s, 0.0f, std::cos(half)};
}

// Keeping a missing name (-1) apart from an unknown one (-2) lets the parser accept the first and
// report the second; -2 is not stored in a finished description.
int optionalJoint(std::istringstream& in, const ModelDescription& model) {
    std::string name;
    if (!(in >> name))
        return -1;
    const int joint = findJoint(model, name);
    return joint >= 0 ? joint : -2;
}

} // namespace

// Reads the text line by line, with the first word choosing the kind of record. Shapes go to the
// latest mesh, keys and switches to the latest animation, and all of them to the latest model, so
// line order carries meaning. It stops at the first error with a 1-based line number, leaving in
// out what was read before it. Text without records succeeds with an empty list.
bool parseModelDescription(const std::string& text, std::vector<ModelDescription>& out,
                           std::string& error) {
    out.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& reason) {
        error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        // A # starts a comment wherever it stands, so names and paths can't contain one. Blank and
        // comment lines are skipped but still counted.
        const std::size_t hash = line.find('#');
        std::istringstream in(hash == std::string::npos ? line : line.substr(0, hash));
        std::string word;
        if (!(in >> word))
            continue;
        if (word == "model") {
            ModelDescription model;
            if (!(in >> model.path))
                return fail("expected: model PATH");
            out.push_back(model);
            continue;
        }
        if (out.empty())
            return fail("'" + word + "' before any model");
        // Appending a model can move the vector's elements, so this reference is taken afresh for
        // each line and not kept across them.
        ModelDescription& model = out.back();
        if (word == "joint") {
            JointDescription joint;
            std::string parent;
            if (!(in >> joint.name >> parent) || !readFloats(in, joint.position, 3))
                return fail("expected: joint NAME PARENT X Y Z");
            // Names must be unique, because findJoint would return the first match and the second
            // joint could not be reached by name.
            if (findJoint(model, joint.name) >= 0)
                return fail("a second joint '" + joint.name + "'");
            // The parent has to be declared already, and the joint itself is not yet in the list,
            // so a parent's index is smaller than its child's. poseAt relies on this when it looks
            // up the parent's finished pose.
            joint.parent = parent == "-" ? -1 : findJoint(model, parent);
            if (parent != "-" && joint.parent < 0)
                return fail("unknown parent joint '" + parent + "'");
            // At most 254 joints, with indices 0 to 253. buildModel stores a tag's joint as index
            // + 1 in a byte, so the largest stored value is 254.
            if (model.joints.size() >= 254)
                return fail("too many joints");
            model.joints.push_back(joint);
        } else if (word == "mesh") {
            MeshDescription mesh;
            if (!(in >> mesh.name >> mesh.material))
                return fail("expected: mesh NAME MATERIAL");
            // Words are split at spaces, so an empty material can't be written directly; a single
            // dash stands for it.
            if (mesh.material == "-")
                mesh.material.clear();
            model.meshes.push_back(mesh);
        } else if (word == "box" || word == "cylinder" || word == "sphere") {
            if (model.meshes.empty())
                return fail("a shape before any mesh");
            ShapeDescription shape;
            // The numbers are read in a fixed order: the centre, then edge lengths for a box,
            // radius, height and segments for a cylinder, radius, rings and segments for a sphere.
            // After a failure the ok && tests skip the remaining reads.
            bool ok = readFloats(in, shape.centre, 3);
            if (word == "box") {
                shape.kind = ShapeDescription::Box;
                ok = ok && readFloats(in, shape.size, 3);
            } else if (word == "cylinder") {
                shape.kind = ShapeDescription::Cylinder;
                ok = ok && readFloats(in, shape.size, 2) && readSteps(in, shape.steps, 1, 3);
            } else {
                shape.kind = ShapeDescription::Sphere;
                ok = ok && readFloats(in, shape.size, 1) && readSteps(in, shape.steps, 1, 2) &&
                     readSteps(in, shape.steps + 1, 1, 3);
            }
            if (!ok)
                return fail("bad " + word + " numbers");
            shape.joint = optionalJoint(in, model);
            if (shape.joint == -2)
                return fail("unknown joint");
            if (shape.joint < 0 && !model.joints.empty())
                return fail("a shape of a model with joints needs a joint");
            model.meshes.back().shapes.push_back(shape);
        } else if (word == "animation") {
            AnimationDescription animation;
            // Frames and rate must lie between 1 and 65535. The upper limit suits the 16-bit
            // fields of the compact form, and the lower one keeps setTiming from dividing by zero.
            if (!(in >> animation.path >> animation.name >> animation.frames >> animation.rate) ||
                animation.frames < 1 || animation.frames > 0xFFFF || animation.rate < 1 ||
                animation.rate > 0xFFFF)
                return fail("expected: animation PATH NAME FRAMES RATE");
            if (animationForm(animation.path) == AnimationForm::None)
                return fail("an animation file ends in .mobsa, .mobva, .vobva or .moxva");
            model.animations.push_back(animation);
        } else if (word == "key") {
            if (model.animations.empty())
                return fail("a key before any animation");
            KeyDescription key;
            std::string joint;
            if (!(in >> key.frame >> joint) || !readFloats(in, key.turn, 3))
                return fail("expected: key FRAME JOINT RX RY RZ [X Y Z]");
            key.joint = findJoint(model, joint);
            if (key.joint < 0)
                return fail("unknown joint '" + joint + "'");
            // A key may sit at frame == frames, one past the last frame that is built, to give the
            // final frames something to blend towards. With 10 frames and keys at 0 and 10, frame
            // 9 is nine tenths of the way.
            if (key.frame < 0 || key.frame > model.animations.back().frames)
                return fail("a key outside its animation's frames");
            std::vector<float> move;
            // Reads until a number fails. End of line is the normal reason; any other means there
            // is a word that is no number, which eof() tells apart. The test has to be here,
            // because the stream is now in a failed state and the check for extra words at the end
            // of the loop would find nothing.
            for (float value; in >> value;)
                move.push_back(value);
            if (!in.eof() || (move.size() != 0 && move.size() != 3))
                return fail("expected: key FRAME JOINT RX RY RZ [X Y Z]");
            // Copies three values or none; without a move the key keeps its default one.
            std::copy(move.begin(), move.end(), key.move);
            model.animations.back().keys.push_back(key);
        } else if (word == "switch") {
            if (model.animations.empty())
                return fail("a switch before any animation");
            AnimationDescription& animation = model.animations.back();
            SwitchDescription change;
            std::string state;
            if (!(in >> change.frame >> change.tag >> state) || (state != "on" && state != "off"))
                return fail("expected: switch FRAME TAG on|off");
            // buildSkeletalAnimation stores joints and no tags, so a switch in such an animation
            // would have no effect.
            if (animationForm(animation.path) == AnimationForm::Skeletal)
                return fail("a skeletal animation carries no tags to switch");
            if (std::none_of(model.tags.begin(), model.tags.end(),
                             [&](const TagDescription& t) { return t.name == change.tag; }))
                return fail("unknown tag '" + change.tag + "'");
            // Unlike a key, a switch must lie on a frame that is built: it is not blended, so one
            // at frame == frames would never show.
            if (change.frame < 0 || change.frame >= animation.frames)
                return fail("a switch outside its animation's frames");
            change.on = state == "on";
            animation.switches.push_back(change);
        } else if (word == "tag") {
            TagDescription tag;
            if (!(in >> tag.name) || !readFloats(in, tag.position, 3))
                return fail("expected: tag NAME X Y Z [JOINT] [outward]");
            std::string next;
            if (in >> next) {
                // The word is compared with outward before it is looked up as a joint, so it
                // always means the flag here, even if a joint has that name.
                if (next == "outward") {
                    tag.outward = true;
                } else {
                    tag.joint = findJoint(model, next);
                    if (tag.joint < 0)
                        return fail("unknown joint");
                    if (in >> next) {
                        if (next != "outward")
                            return fail("expected: tag NAME X Y Z [JOINT] [outward]");
                        tag.outward = true;
                    }
                }
            }
            model.tags.push_back(tag);
        } else {
            return fail("unknown line '" + word + "'");
        }
        // Anything left after a complete record is an error, which catches a surplus number or a
        // misplaced option instead of dropping it silently.
        std::string extra;
        if (in >> extra)
            return fail("unexpected '" + extra + "'");
    }
    return true;
}

// Turns a description into a model in its bind pose. The skeleton, meshes and tags are allocated
// here and handed to the model as raw pointers; this function deletes none of them.
// buildPervertexAnimation also starts from this result.
std::unique_ptr<ruvo::MOModel> buildModel(const ModelDescription& description) {
    auto model = std::make_unique<ruvo::MOModel>();
    auto* skeleton = new ruvo::MOSkeleton();
    skeleton->reset(std::int32_t(description.joints.size()));
    // Joints are added in description order, so the indices held by shapes, tags and weights stay
    // valid for the skeleton. Their positions are in model space, not relative to the parent, and
    // no orientation is set.
    for (const JointDescription& joint : description.joints) {
        ruvo::MOJoint record;
        record.parent = joint.parent;
        record.position = vec3(joint.position);
        skeleton->addJoint(record);
    }
    model->setBindSkeleton(skeleton);
    auto jointPosition = [&](int joint) {
        return vec3(description.joints[std::size_t(joint)].position);
    };

    for (const MeshDescription& mesh : description.meshes) {
        // A fresh builder per mesh makes its face indices start at 0 again.
        Builder builder;
        for (const ShapeDescription& shape : mesh.shapes) {
            if (shape.kind == ShapeDescription::Box)
                builder.box(shape);
            else if (shape.kind == ShapeDescription::Cylinder)
                builder.cylinder(shape);
            else
                builder.sphere(shape);
        }
        // The box is the model-space one, before vertices are made relative to their joints.
        Vector3f boxMin, boxMax;
        bounds(builder.vertices, boxMin, boxMax);
        std::vector<MOWeight> weights;
        for (std::size_t i = 0; i < builder.vertices.size(); ++i) {
            MOVertex& v = builder.vertices[i];
            const int joint = builder.joints[i];
            if (joint < 0)
                continue;
            // The bind joints get no rotation, so subtracting the joint's position is enough to
            // bring a vertex into its space. A vertex at (1,5,0) on a joint at (0,4,0) becomes
            // (1,1,0). Vertices without a joint are skipped and stay in model space.
            v.position = v.position - jointPosition(joint);
            v.weightCount = 1;
            // Taken before the push, so it is the index of the weight added next. Each bound
            // vertex has exactly one weight, of value 1, whose offset equals the position just
            // made relative.
            v.firstWeight = std::int32_t(weights.size());
            weights.push_back(MOWeight{joint, 1.0f, v.position});
        }
        auto* entry = new ruvo::WrappedMesh();
        entry->mesh = new ruvo::MOMesh();
        entry->mesh->assign(mesh.name, boxMin, boxMax, std::move(builder.vertices),
                            std::move(weights), std::move(builder.faces));
        entry->materialName = mesh.material;
        model->addMesh(entry);
    }

    for (const TagDescription& tag : description.tags) {
        // The first tag of a name is kept. Testing before the allocations means that a repeated
        // tag creates no records that would then have no place in the maps.
        if (model->tags.count(tag.name))
            continue;
        auto* record = new ruvo::MOTag();
        record->name = tag.name;
        record->position = vec3(tag.position);
        if (tag.joint >= 0) {
            record->position = record->position - jointPosition(tag.joint);
            // Stored one higher than the joint index, so joint 0 becomes 1. For a tag without a
            // joint the field keeps its default.
            record->parentBone = std::uint8_t(tag.joint + 1);
        }
        // Uses the description's model-space position on purpose: record->position may be relative
        // to the joint by now, and would then give the direction from the joint and not from the
        // model's origin.
        if (tag.outward)
            record->rotation = outwardRotation(vec3(tag.position));
        record->scale = Vector3f{1, 1, 1};
        record->enabled = 1;
        // The model keeps current and bind tags in separate maps, and each gets a record of its
        // own so that the two don't share a pointer.
        auto* bound = new ruvo::MOTag();
        bound->copyFrom(*record);
        model->tags.emplace(tag.name, record);
        model->bindTags.emplace(tag.name, bound);
    }
    model->tagCount = std::int32_t(model->tags.size());
    return model;
}

// Builds and saves the models in order and stops at the first failure; files written before it
// stay on disk.
bool writeModels(const std::vector<ModelDescription>& models, const std::string& root,
                 std::string& error) {
    for (const ModelDescription& description : models) {
        const std::filesystem::path path = std::filesystem::path(root) / description.path;
        // The result of creating the directories is not examined, because a missing directory
        // shows up as a failed save just below, with the path in the message.
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::unique_ptr<ruvo::MOModel> model = buildModel(description);
        for (const ruvo::WrappedMesh* entry : model->meshes) {
            // Faces hold 16-bit indices, and Builder's have already wrapped if a mesh grew too
            // large, so the model must not be saved. Fifteen spheres of 64 by 64 steps fit with
            // 63375 vertices; sixteen make 67600 and are refused.
            if (entry->mesh->getVertexCount() > 0xFFFF) {
                error = description.path + ": mesh '" + entry->mesh->getName() +
                        "' has more vertices than 16-bit indices reach";
                return false;
            }
        }
        // A path ending in .mox gets the text form; all other paths get the binary one.
        const bool xml = description.path.size() >= 4 &&
                         description.path.compare(description.path.size() - 4, 4, ".mox") == 0;
        if (xml) {
            if (!writeXmlModel(*model, path.string(), error))
                return false;
        } else if (!model->saveBIN(path.string())) {
            error = "can't write " + path.string();
            return false;
        }
    }
    return true;
}

// ---- Animations -----------------------------------------------------------------------------

namespace {

using ruvo::Quaternionf;

// A joint's model-space pose: its rotation (applied to vectors as Quaternionf::rotate does) and
// position.
struct JointPose {
    Quaternionf rotation;
    Vector3f position;
};

Quaternionf aboutAxis(int axis, float degrees) {
    // Degrees * pi / 360 is half the angle in radians, as a quaternion needs. For 90 degrees about
    // z, half is 0.785 and the result is {0, 0, 0.7071, 0.7071}.
    const float half = degrees * kPi / 360.0f;
    Quaternionf q{0, 0, 0, std::cos(half)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(half);
    return q;
}

// The joint's turn and move at a frame, blended between its keys.
KeyDescription keyAt(const AnimationDescription& animation, int joint, int frame) {
    const KeyDescription* before = nullptr;
    const KeyDescription* after = nullptr;
    for (const KeyDescription& key : animation.keys) {
        if (key.joint != joint)
            continue;
        // Of several keys at one frame, before takes the last listed and after the first listed.
        // Frames leading up to it therefore blend towards the first, while the frame itself and
        // those after it use the last, which makes a sudden jump possible.
        if (key.frame <= frame && (!before || key.frame >= before->frame))
            before = &key;
        if (key.frame >= frame && (!after || key.frame < after->frame))
            after = &key;
    }
    if (!before && !after)
        return KeyDescription{};
    if (!before || !after || before->frame == after->frame)
        return before ? *before : *after;
    KeyDescription out;
    // Keys at 10 and 20 give t = 0.5 at frame 15. The angles are blended as plain numbers, not by
    // the shortest way round: halfway from 350 to 10 degrees is 180.
    const float t = float(frame - before->frame) / float(after->frame - before->frame);
    for (int i = 0; i < 3; ++i) {
        out.turn[i] = before->turn[i] + (after->turn[i] - before->turn[i]) * t;
        out.move[i] = before->move[i] + (after->move[i] - before->move[i]) * t;
    }
    return out;
}

// Computes model-space poses from the roots outwards in a single pass. This works because a parent
// comes before its children in the list, so its pose is already there when poses[joint.parent] is
// read.
std::vector<JointPose> poseAt(const ModelDescription& model, const AnimationDescription& animation,
                              int frame) {
    std::vector<JointPose> poses;
    for (std::size_t j = 0; j < model.joints.size(); ++j) {
        const JointDescription& joint = model.joints[j];
        const KeyDescription key = keyAt(animation, int(j), frame);
        // x first, then y, then z.
        const Quaternionf turn =
            aboutAxis(2, key.turn[2]) * aboutAxis(1, key.turn[1]) * aboutAxis(0, key.turn[0]);
        const Vector3f bind = vec3(joint.position);
        const Vector3f move = vec3(key.move);
        JointPose pose;
        if (joint.parent < 0) {
            pose.rotation = turn;
            pose.position = bind + move;
        } else {
            const JointPose& parent = poses[std::size_t(joint.parent)];
            // Bind positions are in model space, so their difference is the child's offset from
            // its parent. The key's move is added before the rotation and so turns with the
            // parent; for a root it is a plain model-space shift. With all turns and moves zero,
            // the offsets add up to the bind positions again.
            Vector3f offset = bind - vec3(model.joints[std::size_t(joint.parent)].position) + move;
            Quaternionf::rotate(parent.rotation, offset);
            // Normalised at each step, so that rounding errors don't build up along a long chain
            // of joints.
            pose.rotation = (parent.rotation * turn).normalized();
            pose.position = parent.position + offset;
        }
        poses.push_back(pose);
    }
    return poses;
}

// The tag's enabled flag at a frame: its latest switch at or before the frame, on before any.
bool enabledAt(const AnimationDescription& animation, const std::string& tag, int frame) {
    const SwitchDescription* latest = nullptr;
    for (const SwitchDescription& change : animation.switches)
        if (change.tag == tag && change.frame <= frame &&
            (!latest || change.frame >= latest->frame))
            latest = &change;
    return !latest || latest->on;
}

// Derives the times from frames and rate, which must not be zero; the parser guarantees at least
// 1. For 30 frames at rate 15, frameTime is 1/15 and totalTime is 2.
void setTiming(ruvo::MOAnimation& out, const AnimationDescription& animation) {
    out.animationName = animation.name;
    out.frameCount = animation.frames;
    out.frameRate = animation.rate;
    out.frameTime = 1.0f / float(animation.rate);
    out.totalTime = float(animation.frames) * out.frameTime;
}

// Takes the vector by value because Quaternionf::rotate changes its argument in place; callers
// keep their original.
Vector3f rotated(const Quaternionf& q, Vector3f v) {
    Quaternionf::rotate(q, v);
    return v;
}

// Appends each value as two bytes of half precision, in the byte order of the machine that runs
// the tool. Precision drops with size: between 2048 and 4096 neighbouring values are 2 apart.
void putHalves(std::string& out, std::initializer_list<float> values) {
    for (float v : values) {
        const std::uint16_t half = floatToHalf(v);
        out.append(reinterpret_cast<const char*>(&half), 2);
    }
}

// Keeps the low 16 bits and drops the rest without notice, so writeCompactAnimation checks counts
// and name lengths with tooBig before it passes them here.
void put16(std::string& out, std::uint32_t value) {
    const auto v = std::uint16_t(value);
    out.append(reinterpret_cast<const char*>(&v), 2);
}

} // namespace

// Converts by working on the bits: it splits the float, moves the exponent to the smaller bias,
// shifts the significand and rounds. Example for 1.0: exponent 127 becomes 15, the significand
// 0x800000 >> 13 is 0x400, and the result is 0x3C00.
std::uint16_t floatToHalf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint16_t sign = std::uint16_t((bits >> 16) & 0x8000);
    const int exponent = int((bits >> 23) & 0xFF);
    const std::uint32_t mantissa = bits & 0x7FFFFF;
    // Shifting a NaN's mantissa down could leave zero, which would read as infinity; setting 0x200
    // keeps it a NaN.
    if (exponent == 255) // infinity, or a NaN kept a NaN
        return std::uint16_t(sign | 0x7C00 | (mantissa ? 0x200 | (mantissa >> 13) : 0));
    const int halfExponent = exponent - 127 + 15;
    if (halfExponent >= 31)
        return std::uint16_t(sign | 0x7C00);
    // Shift the full significand into place and round half to even.
    const std::uint32_t significand = mantissa | (exponent ? 0x800000u : 0);
    // Normal results drop 13 bits, from 23 to 10. With halfExponent at 0 or less the result is
    // subnormal and loses one more bit for each step down: 2^-24 has halfExponent -9, so the shift
    // is 23 and the result is 1.
    int shift = halfExponent > 0 ? 13 : 14 - halfExponent;
    // Past 24 the value is less than half of the smallest subnormal and rounds to a signed zero.
    // Float zeros and float subnormals leave here too.
    if (shift > 24)
        return sign;
    std::uint32_t result = significand >> shift;
    const std::uint32_t remainder = significand & ((1u << shift) - 1);
    const std::uint32_t halfway = 1u << (shift - 1);
    // An exact tie rounds up only if the result is odd, which leaves it even.
    if (remainder > halfway || (remainder == halfway && (result & 1)))
        ++result;
    // A normal result still contains the implicit leading bit 0x400, which must not be stored, so
    // it is taken off before the exponent is added. For 65520 the 0x7FF rounds up to 0x800, and
    // (30 << 10) + 0x400 is 0x7C00, infinity.
    if (halfExponent > 0)
        result = (std::uint32_t(halfExponent) << 10) + (result - 0x400);
    return std::uint16_t(sign | result); // a carry moves into the exponent, up to infinity
}

// Makes one complete skeleton per frame, holding model-space poses and not turns relative to the
// parent. The orientation is the conjugate of the pose's rotation, so it is the inverse of the
// turn that poseAt applies to vectors; tag rotations in buildPervertexAnimation follow the same
// rule.
std::unique_ptr<ruvo::MOSkeletalAnimation>
buildSkeletalAnimation(const ModelDescription& model, const AnimationDescription& animation) {
    auto out = std::make_unique<ruvo::MOSkeletalAnimation>();
    setTiming(*out, animation);
    for (int f = 0; f < animation.frames; ++f) {
        auto* skeleton = new ruvo::MOSkeleton();
        skeleton->reset(std::int32_t(model.joints.size()));
        const std::vector<JointPose> poses = poseAt(model, animation, f);
        for (std::size_t j = 0; j < poses.size(); ++j)
            skeleton->addJoint(ruvo::MOJoint{model.joints[j].parent, poses[j].position,
                                             poses[j].rotation.conjugate()});
        out->frames.push_back(skeleton);
    }
    return out;
}

// Bakes the joint movement into the vertices: each frame gets its own full copy of the meshes and
// tags in model space, so playing it needs no skeleton. Memory and file size therefore grow with
// frames times vertices.
std::unique_ptr<ruvo::MOPervertexAnimation>
buildPervertexAnimation(const ModelDescription& model, const AnimationDescription& animation) {
    auto out = std::make_unique<ruvo::MOPervertexAnimation>();
    setTiming(*out, animation);
    const std::unique_ptr<ruvo::MOModel> built = buildModel(model);
    out->frames.resize(std::size_t(animation.frames));
    for (int f = 0; f < animation.frames; ++f) {
        const std::vector<JointPose> poses = poseAt(model, animation, f);
        ruvo::MOPervertexFrame& frame = out->frames[std::size_t(f)];
        for (const ruvo::WrappedMesh* entry : built->meshes) {
            const ruvo::MOMesh& mesh = *entry->mesh;
            // A copy, because the built model must stay in its bind pose for the next frame.
            std::vector<MOVertex> vertices = mesh.getVertices();
            for (MOVertex& v : vertices) {
                if (v.weightCount > 0) {
                    const JointPose& pose =
                        poses[std::size_t(mesh.getWeights()[std::size_t(v.firstWeight)].bone)];
                    // buildModel made the vertex relative to its joint, so rotating it and adding
                    // the joint's posed position puts it back into model space. One weight of
                    // value 1 means that one joint decides the result. The normal is a direction
                    // and is rotated but not moved.
                    v.position = rotated(pose.rotation, v.position) + pose.position;
                    v.normal = rotated(pose.rotation, v.normal);
                }
                // The buffer gets an empty weight list, so the references are cleared, and this
                // must come after the weight was looked up above.
                v.weightCount = v.firstWeight = 0;
            }
            Vector3f boxMin, boxMax;
            // Measured on the posed vertices, so the box follows the movement from frame to frame.
            bounds(vertices, boxMin, boxMax);
            auto* buffer = new ruvo::MOGeometryBuffer();
            buffer->assign(mesh.getName(), boxMin, boxMax, std::move(vertices), {},
                           mesh.getFaces());
            frame.buffers.push_back(buffer);
        }
        for (const TagDescription& tag : model.tags) {
            ruvo::MOTag record;
            record.name = tag.name;
            record.position = vec3(tag.position);
            if (tag.joint >= 0) {
                const JointPose& pose = poses[std::size_t(tag.joint)];
                // The description holds the tag in model space, so the joint's bind position is
                // taken off before it is turned and placed with the pose. The result is in model
                // space again, which is why parentBone is left at its default here.
                record.position =
                    rotated(pose.rotation,
                            record.position - vec3(model.joints[std::size_t(tag.joint)].position)) +
                    pose.position;
                record.rotation = pose.rotation.conjugate();
            }
            record.scale = Vector3f{1, 1, 1};
            record.enabled = enabledAt(animation, tag.name, f) ? 1 : 0;
            frame.tags.push_back(record);
        }
    }
    return out;
}

namespace {

// The whole file at once; false, with the reason, when it cannot be written.
bool writeBytes(const std::string& path, const std::string& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close is tested before written, so an opened file is closed even after a short write.
    // Its own result counts too, because buffered data may fail to reach the disk only at that
    // moment.
    if (!file || std::fclose(file) != 0 || !written) {
        error = "can't write " + path;
        return false;
    }
    return true;
}

} // namespace

// Assembles the whole file in memory and writes it in one go at the end, so a count that doesn't
// fit returns before the file is opened. Records follow one another without padding, and readers
// find their way only by the counts that precede them.
bool writeCompactAnimation(const ruvo::MOPervertexAnimation& animation, const std::string& path,
                           std::string& error) {
    auto tooBig = [&](std::size_t n) {
        if (n <= 0xFFFF)
            return false;
        error = path + ": a count or name does not fit 16 bits";
        return true;
    };
    // The length is given explicitly because the text contains zero bytes, and without it the
    // string would end at the first one.
    std::string out("RVA\x03\0\0\0\0", 8);
    // A name is its 16-bit length followed by the bare bytes, with no terminator.
    auto name = [&](const std::string& text) {
        put16(out, std::uint32_t(text.size()));
        out += text;
    };
    if (tooBig(animation.animationName.size()) || animation.animationName.size() > 0x7FFF ||
        tooBig(std::size_t(animation.frameRate)) || tooBig(animation.frames.size()))
        return false;
    name(animation.animationName);
    put16(out, std::uint32_t(animation.frameRate));
    put16(out, std::uint32_t(animation.frames.size()));
    for (const ruvo::MOPervertexFrame& frame : animation.frames) {
        if (tooBig(frame.buffers.size()) || tooBig(frame.tags.size()))
            return false;
        put16(out, std::uint32_t(frame.buffers.size()));
        put16(out, std::uint32_t(frame.tags.size()));
        for (const ruvo::MOGeometryBuffer* buffer : frame.buffers) {
            const std::string bufferName = buffer->getName();
            if (tooBig(bufferName.size()) || tooBig(buffer->getVertexCount()) ||
                tooBig(buffer->getWeightCount()) || tooBig(buffer->getFaceCount()))
                return false;
            name(bufferName);
            Vector3f box[2];
            buffer->getBoundingBox(box);
            putHalves(out, {box[0].x, box[0].y, box[0].z, box[1].x, box[1].y, box[1].z});
            put16(out, buffer->getVertexCount());
            put16(out, buffer->getWeightCount());
            put16(out, buffer->getFaceCount());
            // Each vertex takes 20 bytes: eight halves and two 16-bit numbers. The 66 vertices of
            // an 8-segment cylinder come to 1320 bytes per frame, and its 32 faces of three
            // indices to 192.
            for (const MOVertex& v : buffer->getVertices()) {
                putHalves(out, {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                v.normal.z, v.texCoord.x, v.texCoord.y});
                put16(out, std::uint32_t(v.weightCount));
                put16(out, std::uint32_t(v.firstWeight));
            }
            for (const MOWeight& w : buffer->getWeights()) {
                put16(out, std::uint32_t(w.bone));
                putHalves(out, {w.bias, w.offset.x, w.offset.y, w.offset.z});
            }
            for (const MOFace& face : buffer->getFaces())
                for (std::uint16_t index : face.index)
                    put16(out, index);
        }
        for (const ruvo::MOTag& tag : frame.tags) {
            if (tooBig(tag.name.size()))
                return false;
            name(tag.name);
            putHalves(out, {tag.position.x, tag.position.y, tag.position.z, tag.rotation.x,
                            tag.rotation.y, tag.rotation.z, tag.rotation.w, tag.scale.x,
                            tag.scale.y, tag.scale.z});
            put16(out, tag.parentBone);
            // The flag is a single byte between 16-bit values, so what follows may start at an odd
            // offset.
            out.push_back(char(tag.enabled));
            putHalves(out, {tag.visibility});
        }
    }
    return writeBytes(path, out, error);
}

namespace {

// Six significant digits, so 0.1 stays 0.1 while 1234567 becomes 1.23457e+06. The longest result
// fits easily into the 32 characters.
std::string xmlNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", double(value));
    return text;
}

// Joins the numbers with semicolons inside parentheses, such as (1;0.5;0). A size above 1 means
// that a number already follows the opening parenthesis, so a separator is due.
std::string xmlVector(std::initializer_list<float> values) {
    std::string text = "(";
    for (float value : values)
        text += (text.size() > 1 ? ";" : "") + xmlNumber(value);
    return text + ")";
}

} // namespace

// Writes the frames as text. Vertices are always given zero weights, which matches what
// buildPervertexAnimation produces, and faces, bounding boxes and tag visibility are not part of
// this form.
bool writeXmlAnimation(const ruvo::MOPervertexAnimation& animation, const std::string& path,
                       std::string& error) {
    std::string out = "<?xml version=\"1.0\" ?>\n<moxva>\n";
    out += "<animation name=\"" + animation.animationName + "\" frames=\"" +
           std::to_string(animation.frames.size()) + "\" frameRate=\"" +
           std::to_string(animation.frameRate) + "\">\n";
    for (const ruvo::MOPervertexFrame& frame : animation.frames) {
        out += "<frame>\n<meshes count=\"" + std::to_string(frame.buffers.size()) + "\">\n";
        for (const ruvo::MOGeometryBuffer* buffer : frame.buffers) {
            out += "<mesh name=\"" + buffer->getName() + "\"><verts vertsCount=\"" +
                   std::to_string(buffer->getVertexCount()) + "\" weightsCount=\"0\">\n";
            for (const MOVertex& v : buffer->getVertices())
                out += "<vert coord=\"" + xmlVector({v.position.x, v.position.y, v.position.z}) +
                       "\" normal=\"" + xmlVector({v.normal.x, v.normal.y, v.normal.z}) +
                       "\" texCoord=\"" + xmlVector({v.texCoord.x, v.texCoord.y}) +
                       "\" weights=\"0\"/>\n";
            out += "</verts></mesh>\n";
        }
        out += "</meshes>\n<tags count=\"" + std::to_string(frame.tags.size()) + "\">\n";
        for (const ruvo::MOTag& tag : frame.tags)
            out += "<tag name=\"" + tag.name + "\" position=\"" +
                   xmlVector({tag.position.x, tag.position.y, tag.position.z}) + "\" rotation=\"" +
                   xmlVector({tag.rotation.x, tag.rotation.y, tag.rotation.z, tag.rotation.w}) +
                   "\" scale=\"" + xmlVector({tag.scale.x, tag.scale.y, tag.scale.z}) +
                   "\" parent_bone=\"" + std::to_string(tag.parentBone) + "\" enabled=\"" +
                   std::to_string(int(tag.enabled)) + "\"/>\n";
        out += "</tags>\n</frame>\n";
    }
    out += "</animation>\n</moxva>\n";
    return writeBytes(path, out, error);
}

bool writeXmlModel(const ruvo::MOModel& model, const std::string& path, std::string& error) {
    std::string out = "<?xml version=\"1.0\" ?>\n<model>\n";
    const ruvo::MOSkeleton* skeleton = model.getBindSkeleton();
    // A model without a bind skeleton is written with an empty skeleton element, and the loop
    // below then never touches the null pointer.
    const std::int32_t joints = skeleton ? skeleton->usedCount : 0;
    out += "<skeleton joints=\"" + std::to_string(joints) + "\">\n";
    for (std::int32_t i = 0; i < joints; ++i) {
        const ruvo::MOJoint& joint = skeleton->joints[std::size_t(i)];
        // The reader recomputes w as -sqrt(1 - x^2 - y^2 - z^2): the same turn with w <= 0.
        ruvo::Quaternionf q = joint.orientation;
        // A quaternion and its negative describe the same turn, so all four components change sign
        // together. (0,0,0,1) goes out as (-0;-0;-0;-1).
        if (q.w > 0.0f)
            q = ruvo::Quaternionf{-q.x, -q.y, -q.z, -q.w};
        out += "<joint parent=\"" + std::to_string(joint.parent) + "\" pos=\"" +
               xmlVector({joint.position.x, joint.position.y, joint.position.z}) + "\" orient=\"" +
               xmlVector({q.x, q.y, q.z, q.w}) + "\"/>\n";
    }
    out += "</skeleton>\n<meshes count=\"" + std::to_string(model.meshes.size()) + "\">\n";
    for (const ruvo::WrappedMesh* entry : model.meshes) {
        const ruvo::MOMesh& mesh = *entry->mesh;
        Vector3f box[2];
        mesh.getBoundingBox(box);
        out += "<mesh name=\"" + mesh.getName() + "\" material=\"" + entry->materialName +
               "\">\n<oobb min=\"" + xmlVector({box[0].x, box[0].y, box[0].z}) + "\" max=\"" +
               xmlVector({box[1].x, box[1].y, box[1].z}) + "\"/>\n<verts vertsCount=\"" +
               std::to_string(mesh.getVertexCount()) + "\" weightsCount=\"" +
               std::to_string(mesh.getWeightCount()) + "\">\n";
        const std::vector<MOWeight>& weights = mesh.getWeights();
        for (const MOVertex& v : mesh.getVertices()) {
            out += "<vert coord=\"" + xmlVector({v.position.x, v.position.y, v.position.z}) +
                   "\" normal=\"" + xmlVector({v.normal.x, v.normal.y, v.normal.z}) +
                   "\" texCoord=\"" + xmlVector({v.texCoord.x, v.texCoord.y}) + "\" weights=\"" +
                   std::to_string(v.weightCount) + "\">";
            if (v.weightCount > 0) {
                out += "<weights>";
                // The vertex's weights are the weightCount entries from firstWeight on in the
                // mesh's shared list. Models from buildModel have one each, but the loop takes any
                // number.
                for (std::int32_t w = 0; w < v.weightCount; ++w) {
                    const MOWeight& weight = weights[std::size_t(v.firstWeight + w)];
                    out += "<weight bone=\"" + std::to_string(weight.bone) + "\" value=\"" +
                           xmlNumber(weight.bias) + "\" offset=\"" +
                           xmlVector({weight.offset.x, weight.offset.y, weight.offset.z}) + "\"/>";
                }
                out += "</weights>";
            }
            out += "</vert>\n";
        }
        out += "</verts>\n";
        // A mesh without faces gets no faces element at all, not one with a count of 0.
        if (mesh.getFaceCount() > 0) {
            out += "<faces count=\"" + std::to_string(mesh.getFaceCount()) + "\">\n";
            for (const MOFace& face : mesh.getFaces())
                out += "<face verts=\"(" + std::to_string(face.index[0]) + ";" +
                       std::to_string(face.index[1]) + ";" + std::to_string(face.index[2]) +
                       ")\"/>\n";
            out += "</faces>\n";
        }
        out += "</mesh>\n";
    }
    out += "</meshes>\n<tags>\n";
    for (const auto& [name, tag] : model.getTags())
        out += "<tag name=\"" + name + "\" position=\"" +
               xmlVector({tag->position.x, tag->position.y, tag->position.z}) + "\" rotation=\"" +
               xmlVector({tag->rotation.x, tag->rotation.y, tag->rotation.z, tag->rotation.w}) +
               "\" scale=\"" + xmlVector({tag->scale.x, tag->scale.y, tag->scale.z}) +
               "\" parent_bone=\"" + std::to_string(tag->parentBone) + "\" enabled=\"" +
               std::to_string(int(tag->enabled)) + "\" visibility=\"" + xmlNumber(tag->visibility) +
               "\"/>\n";
    out += "</tags>\n</model>\n";
    return writeBytes(path, out, error);
}

// Builds and writes the animations of all models in order, and stops at the first failure with the
// earlier files left in place.
bool writeAnimations(const std::vector<ModelDescription>& models, const std::string& root,
                     std::string& error) {
    for (const ModelDescription& model : models) {
        for (const AnimationDescription& animation : model.animations) {
            const std::filesystem::path path = std::filesystem::path(root) / animation.path;
            std::error_code ignored;
            std::filesystem::create_directories(path.parent_path(), ignored);
            bool written = false;
            switch (animationForm(animation.path)) {
            case AnimationForm::Skeletal:
                // SaveToFile reports just success or failure, so the message is made after the
                // switch. The compact and XML writers fill in error themselves and return
                // directly, as going on to that point would replace their more precise reason.
                written = buildSkeletalAnimation(model, animation)->SaveToFile(path.string());
                break;
            case AnimationForm::Pervertex:
                written = buildPervertexAnimation(model, animation)->SaveToFile(path.string());
                break;
            case AnimationForm::Compact:
                if (!writeCompactAnimation(*buildPervertexAnimation(model, animation),
                                           path.string(), error))
                    return false;
                written = true;
                break;
            case AnimationForm::Xml:
                if (!writeXmlAnimation(*buildPervertexAnimation(model, animation), path.string(),
                                       error))
                    return false;
                written = true;
                break;
            case AnimationForm::None:
                break;
            }
            if (!written) {
                error = "can't write " + path.string();
                return false;
            }
        }
    }
    return true;
}

// Shared main routine of the command-line tools: it parses the description and passes the models
// to the given writer. It returns 2 for wrong usage, 1 for a failure and 0 for success.
int runDescriptionWriter(int argc, char** argv, DescriptionWriter write) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DESCRIPTION ROOT STAMP\n", argv[0]);
        return 2;
    }
    // In binary mode a carriage return stays at the end of a line, but the parser's word reading
    // treats it as white space.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: can't read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ModelDescription> models;
    std::string error;
    if (!parseModelDescription(text.str(), models, error) || !write(models, argv[2], error)) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    // The stamp file is written last, so it is created or renewed only when parsing and writing
    // have both succeeded.
    if (!(std::ofstream(argv[3]) << "ok\n")) {
        std::fprintf(stderr, "%s: can't write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}

} // namespace tools
