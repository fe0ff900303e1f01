// The model descriptions: the parser, the shape builders and the writer.
#include "model_description.h"

#include "resource/mo_mesh.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

namespace tools {

namespace {

constexpr int kMaxSteps = 64;
constexpr float kPi = 3.14159265358979f;

using ruvo::MOFace;
using ruvo::MOVertex;
using ruvo::MOWeight;
using ruvo::Vector2f;
using ruvo::Vector3f;

bool readFloats(std::istringstream& in, float* out, int count) {
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]) || !std::isfinite(out[i]))
            return false;
    return true;
}

bool readSteps(std::istringstream& in, int* out, int count, int least) {
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]) || out[i] < least || out[i] > kMaxSteps)
            return false;
    return true;
}

// Model-space vertices of one mesh, before they are made relative to their joints.
struct Builder {
    std::vector<MOVertex> vertices;
    std::vector<int> joints; // per vertex, -1 for none
    std::vector<MOFace> faces;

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

    void box(const ShapeDescription& s) {
        const Vector3f c{s.centre[0], s.centre[1], s.centre[2]};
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
            const Vector3f n = axis(side.n, side.ns);
            const Vector3f centre = c + axis(side.n, side.ns * h[side.n]);
            const Vector3f u = axis(side.u, side.us * h[side.u]);
            const Vector3f v = axis(side.v, side.vs * h[side.v]);
            const std::uint16_t a = add(centre - u - v, n, 0, 1, s.joint);
            const std::uint16_t b = add(centre + u - v, n, 1, 1, s.joint);
            const std::uint16_t d = add(centre + u + v, n, 1, 0, s.joint);
            const std::uint16_t e = add(centre - u + v, n, 0, 0, s.joint);
            triangle(a, b, d);
            triangle(a, d, e);
        }
    }

    void cylinder(const ShapeDescription& s) {
        const Vector3f base{s.centre[0], s.centre[1], s.centre[2]};
        const float r = s.size[0], height = s.size[1];
        const int segments = s.steps[0];
        const Vector3f up{0, height, 0};
        auto around = [&](int i) {
            const float a = 2 * kPi * float(i) / float(segments);
            return Vector3f{std::sin(a), 0, std::cos(a)};
        };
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
                if (top)
                    triangle(middle, a, b);
                else
                    triangle(middle, b, a);
            }
        }
    }

    void sphere(const ShapeDescription& s) {
        const Vector3f c{s.centre[0], s.centre[1], s.centre[2]};
        const float r = s.size[0];
        const int rings = s.steps[0], segments = s.steps[1];
        const std::uint16_t first = std::uint16_t(vertices.size());
        for (int i = 0; i <= rings; ++i) {
            const float theta = kPi * float(i) / float(rings);
            for (int j = 0; j <= segments; ++j) {
                const float phi = 2 * kPi * float(j) / float(segments);
                const Vector3f n{std::sin(theta) * std::sin(phi), std::cos(theta),
                                 std::sin(theta) * std::cos(phi)};
                add(c + n * r, n, float(j) / float(segments), float(i) / float(rings), s.joint);
            }
        }
        auto at = [&](int i, int j) { return std::uint16_t(first + i * (segments + 1) + j); };
        for (int i = 0; i < rings; ++i) {
            for (int j = 0; j < segments; ++j) {
                triangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
                triangle(at(i + 1, j), at(i, j + 1), at(i, j));
            }
        }
    }
};

int findJoint(const ModelDescription& model, const std::string& name) {
    for (std::size_t i = 0; i < model.joints.size(); ++i)
        if (model.joints[i].name == name)
            return int(i);
    return -1;
}

// An optional trailing joint name: -1 when there is none, -2 when it is not a joint.
int optionalJoint(std::istringstream& in, const ModelDescription& model) {
    std::string name;
    if (!(in >> name))
        return -1;
    const int joint = findJoint(model, name);
    return joint >= 0 ? joint : -2;
}

} // namespace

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
        ModelDescription& model = out.back();
        if (word == "joint") {
            JointDescription joint;
            std::string parent;
            if (!(in >> joint.name >> parent) || !readFloats(in, joint.position, 3))
                return fail("expected: joint NAME PARENT X Y Z");
            if (findJoint(model, joint.name) >= 0)
                return fail("a second joint '" + joint.name + "'");
            joint.parent = parent == "-" ? -1 : findJoint(model, parent);
            if (parent != "-" && joint.parent < 0)
                return fail("unknown parent joint '" + parent + "'");
            if (model.joints.size() >= 254)
                return fail("too many joints");
            model.joints.push_back(joint);
        } else if (word == "mesh") {
            MeshDescription mesh;
            if (!(in >> mesh.name >> mesh.material))
                return fail("expected: mesh NAME MATERIAL");
            if (mesh.material == "-")
                mesh.material.clear();
            model.meshes.push_back(mesh);
        } else if (word == "box" || word == "cylinder" || word == "sphere") {
            if (model.meshes.empty())
                return fail("a shape before any mesh");
            ShapeDescription shape;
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
        } else if (word == "tag") {
            TagDescription tag;
            if (!(in >> tag.name) || !readFloats(in, tag.position, 3))
                return fail("expected: tag NAME X Y Z [JOINT]");
            tag.joint = optionalJoint(in, model);
            if (tag.joint == -2)
                return fail("unknown joint");
            model.tags.push_back(tag);
        } else {
            return fail("unknown line '" + word + "'");
        }
        std::string extra;
        if (in >> extra)
            return fail("unexpected '" + extra + "'");
    }
    return true;
}

std::unique_ptr<ruvo::MOModel> buildModel(const ModelDescription& description) {
    auto model = std::make_unique<ruvo::MOModel>();
    auto* skeleton = new ruvo::MOSkeleton();
    skeleton->reset(std::int32_t(description.joints.size()));
    for (const JointDescription& joint : description.joints) {
        ruvo::MOJoint record;
        record.parent = joint.parent;
        record.position = Vector3f{joint.position[0], joint.position[1], joint.position[2]};
        skeleton->addJoint(record);
    }
    model->setBindSkeleton(skeleton);
    auto jointPosition = [&](int joint) {
        const float* p = description.joints[std::size_t(joint)].position;
        return Vector3f{p[0], p[1], p[2]};
    };

    for (const MeshDescription& mesh : description.meshes) {
        Builder builder;
        for (const ShapeDescription& shape : mesh.shapes) {
            if (shape.kind == ShapeDescription::Box)
                builder.box(shape);
            else if (shape.kind == ShapeDescription::Cylinder)
                builder.cylinder(shape);
            else
                builder.sphere(shape);
        }
        Vector3f boxMin, boxMax;
        std::vector<MOWeight> weights;
        for (std::size_t i = 0; i < builder.vertices.size(); ++i) {
            MOVertex& v = builder.vertices[i];
            const Vector3f& p = v.position;
            if (i == 0) {
                boxMin = boxMax = p;
            } else {
                boxMin = {std::min(boxMin.x, p.x), std::min(boxMin.y, p.y),
                          std::min(boxMin.z, p.z)};
                boxMax = {std::max(boxMax.x, p.x), std::max(boxMax.y, p.y),
                          std::max(boxMax.z, p.z)};
            }
            const int joint = builder.joints[i];
            if (joint < 0)
                continue;
            v.position = p - jointPosition(joint);
            v.weightCount = 1;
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
        if (model->tags.count(tag.name))
            continue;
        auto* record = new ruvo::MOTag();
        record->name = tag.name;
        record->position = Vector3f{tag.position[0], tag.position[1], tag.position[2]};
        if (tag.joint >= 0) {
            record->position = record->position - jointPosition(tag.joint);
            record->parentBone = std::uint8_t(tag.joint + 1);
        }
        record->scale = Vector3f{1, 1, 1};
        record->enabled = 1;
        auto* bound = new ruvo::MOTag();
        bound->copyFrom(*record);
        model->tags.emplace(tag.name, record);
        model->bindTags.emplace(tag.name, bound);
    }
    model->tagCount = std::int32_t(model->tags.size());
    return model;
}

bool writeModels(const std::vector<ModelDescription>& models, const std::string& root,
                 std::string& error) {
    for (const ModelDescription& description : models) {
        const std::filesystem::path path = std::filesystem::path(root) / description.path;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::unique_ptr<ruvo::MOModel> model = buildModel(description);
        for (const ruvo::WrappedMesh* entry : model->meshes) {
            if (entry->mesh->getVertexCount() > 0xFFFF) {
                error = description.path + ": mesh '" + entry->mesh->getName() +
                        "' has more vertices than 16-bit indices reach";
                return false;
            }
        }
        if (!model->saveBIN(path.string())) {
            error = "can't write " + path.string();
            return false;
        }
    }
    return true;
}

} // namespace tools
