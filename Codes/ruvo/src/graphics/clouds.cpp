// The clouds: shape files, morphs between shapes, drift over the sphere and drawing.
#include "graphics/clouds.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/matrix.h"
#include "core/random.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/vertex_format.h"
#include "resource/data.h"
#include "resource/resource_manager.h"
#include "resource/xml_document.h"
#include "system/system.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ruvo {

namespace {

constexpr float kMaxStep = 1.0f / 30.0f; // frame time cap of the drift and the morph

Renderer* currentRenderer() {
    return DeviceManager::getInstance().getRenderer();
}

// The parts a morph makes carry their own spin.
CloudPart morphTemplate(float spin) {
    CloudPart part;
    part.spin = spin;
    return part;
}

// entry with the position, size and angle of source.
CloudPart placedLike(CloudPart entry, const CloudPart& source) {
    entry.position = source.position;
    entry.size = source.size;
    entry.angle = source.angle;
    return entry;
}

float attribute(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text ? float(std::atof(text)) : 0.0f;
}

// distance / 10 within 0 to 255, truncated; a NaN distance (from a broken file) counts as 0.
std::int32_t distanceAlpha(float distance) {
    const float value = distance * 0.1f;
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return std::int32_t(value);
}

} // namespace

Vector3f rotateXY(const Vector3f& v, float angle) {
    const float length = v.length();
    const Vector3f n = v.normalized();
    const float c = std::cos(angle), s = std::sin(angle);
    return {length * (c * n.x - s * n.y), length * (s * n.x + c * n.y), 0.0f};
}

// --- Cloud ------------------------------------------------------------------------------------

Cloud::Cloud() {
    texture = dynamic_cast<Texture*>(
        ContentManager::getInstance().LoadTexture2D("store/textures/atmosphere.png", true));
    if (Renderer* renderer = currentRenderer())
        batch = renderer->newVertexBatch();
}

Cloud::~Cloud() {
    delete batch;
}

std::size_t Cloud::pickShape() const {
    const std::int32_t n = std::int32_t(shapes->size());
    return std::size_t(randomInt(0, (n - 1) * 100) / 100);
}

void Cloud::setShape(const CloudShape& shape) {
    parts = shape;
    morphing = false;
    radius = 10.0f;
    targetCount = std::int32_t(shape.size());
}

void Cloud::startMorph(CloudShape shape, float length) {
    const std::size_t n = shape.size();
    std::size_t o = targetCount != 0 ? std::size_t(targetCount) : parts.size();
    // After a dissolve the reset has emptied the parts the count still remembers: those
    // entries grow out of nothing, like the ones past the old count.
    o = std::min(o, parts.size());
    const CloudPart base = morphTemplate(-0.01f);
    from.clear();
    to.clear();
    for (std::size_t i = 0; i < std::max(n, o); ++i) {
        CloudPart start = base;
        if (o > 0 && i < o)
            start = placedLike(base, parts[i]);
        else
            start.position = shape[i].position; // a new part grows out of nothing
        CloudPart end = base;
        if (n > 0 && i < n) {
            end = placedLike(base, shape[i]);
        } else {
            end = placedLike(base, parts[i]); // a surplus part shrinks away where it is
            end.size = 0.0f;
        }
        from.push_back(start);
        to.push_back(end);
    }
    parts = from;
    duration = length;
    targetCount = std::int32_t(n);
    morphing = true;
    elapsed = 0.0f;
}

void Cloud::advanceMorph() {
    elapsed += std::clamp(getFrameSeconds(), 0.0f, kMaxStep) * 3.0f;
}

void Cloud::finishMorph() {
    morphing = false;
    parts = to;
    countdown = randomFloat(10.0f, 0.0f);
}

void Cloud::dissolve(float length) {
    static const Vector3f kMoves[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const CloudPart base = morphTemplate(-0.0001f);
    from.clear();
    to.clear();
    for (const CloudPart& part : parts) {
        for (const Vector3f& move : kMoves) {
            from.push_back(part);
            CloudPart end = base;
            end.position = part.position + move;
            to.push_back(end);
        }
    }
    targetCount = std::int32_t(parts.size());
    parts = from;
    duration = length;
    reset = true;
    morphing = true;
    elapsed = 0.0f;
}

void Cloud::makeRandomShape() {
    CloudShape shape;
    for (int row = 0; row < 6; ++row) {
        const int count = std::max(4, randomInt(0, 8));
        float size = 0.0f;
        for (int j = 1; j <= count; ++j) {
            CloudPart part;
            part.position.x = randomUnit() * 0.1f;
            part.position.y = float(j) * 0.1f + float(row);
            part.spin = randomUnit() * 0.1f;
            if (j == 1)
                size = randomUnit() * 0.4f;
            else if (j < count)
                size += randomUnit() * 0.1f;
            else
                size -= randomUnit() * 0.1f;
            part.size = size;
            shape.push_back(part);
        }
    }
    startMorph(shape, kMorphDuration);
}

void Cloud::draw() {
    Renderer* renderer = currentRenderer();
    if (!renderer || !batch)
        return;
    if (!morphing) {
        countdown -= 0.1f; // per drawn frame, whatever the frame rate
        if (countdown <= 0.0f) {
            countdown = randomFloat(10.0f, 0.0f);
            if (reset) {
                parts.clear();
                from.clear();
                to.clear();
                reset = false;
            }
            if (shapes && !shapes->empty())
                startMorph((*shapes)[pickShape()], kMorphDuration);
        }
    }
    // A morph of no length is over at once (0 / 0 would spread NaN through the parts).
    const float t = duration > 0.0f ? elapsed / duration : 1.0f;

    renderer->pushMatrix();
    const float drift = std::clamp(getFrameSeconds(), 0.0f, kMaxStep) * 700.0f;
    radius = kSphereRadius;
    renderer->translate2(radius * std::sin(polarAngle) * std::cos(azimuth),
                         radius * std::sin(polarAngle) * std::sin(azimuth),
                         radius * std::cos(polarAngle));
    azimuth += (float(win::rand() % 15) + drift) / 35000.0f;
    polarAngle += (float(win::rand() % 15) + drift) / 35000.0f;

    Matrix4f world;
    renderer->getMatrix(MATRIX_WORLD, world.m);
    const Vector3f camera =
        renderer->currentCamera ? renderer->currentCamera->getPosition() : Vector3f();

    // Only a running morph ends: a resting cloud keeps its countdown.
    if (morphing && t >= 1.0f)
        finishMorph();

    std::int32_t alpha = 255;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        CloudPart& part = parts[i];
        if (morphing && i < from.size() && i < to.size()) {
            part.position = Vector3f::lerp(from[i].position, to[i].position, t);
            part.size = lerpClamped(t, from[i].size, to[i].size);
            part.angle += std::fabs(part.spin * 0.5f);
        }
        part.distance = (world.transformPoint(part.position) - camera).length();
        alpha = std::min(alpha, distanceAlpha(part.distance));
        appendBillboardQuad(part.position, *batch, world.m, part.size);
    }
    // The nearest part decides how transparent the whole cloud is.
    renderer->setMaterialColor(std::uint32_t(alpha) << 24 | 0x00FFFFFF);

    if (texture)
        texture->bindDefault();
    batch->flush();
    if (texture)
        texture->unbind();
    if (morphing)
        advanceMorph();
    renderer->popMatrix();
}

// --- Clouds -----------------------------------------------------------------------------------

Clouds::~Clouds() {
    clear();
}

void Clouds::clear() {
    for (Cloud* cloud : clouds)
        delete cloud;
    clouds.clear();
}

CloudShape Clouds::loadCloud(const std::string& path, float positionScale, float sizeScale) {
    ResourceData* resource = ContentManager::getInstance().FindResource(path);
    // A cloud file that was not found still goes on, to be reported as empty by the parser.
    if (!resource->isValid() && resource->getType() != RESOURCE_CLOUD) {
        Logger::getInstance().error("Failed to load cloud from file: %s\n", path.c_str());
        deleteResourceData(resource);
        return {};
    }
    CloudShape shape = readCloud(*resource, path, positionScale, sizeScale);
    deleteResourceData(resource);
    return shape;
}

CloudShape Clouds::readCloud(ResourceData& resource, const std::string& path, float positionScale,
                             float sizeScale) {
    TiXmlDocument document;
    if (!parseXmlDocument(document, resource.data(), path.c_str()))
        return {};
    if (document.Error()) {
        Logger::getInstance().error("Clouds structure parsing error. %s:%i %s\n", path.c_str(),
                                    document.ErrorRow(), document.ErrorDesc());
        return {};
    }
    CloudShape shape;
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return shape;
    for (const TiXmlElement* element = root->FirstChildElement("part"); element;
         element = element->NextSiblingElement("part")) {
        CloudPart part;
        const float x = attribute(*element, "x");
        const float y = attribute(*element, "y");
        const float z = attribute(*element, "z");
        part.position = {x * positionScale, z * positionScale, y * positionScale};
        part.size = attribute(*element, "radius") * sizeScale;
        shape.push_back(part);
    }
    return shape;
}

void Clouds::draw() {
    Renderer* renderer = currentRenderer();
    if (!renderer)
        return;
    renderer->setRenderState(STATE_DEPTH_TEST, 1);
    renderer->setRenderState(STATE_DEPTH_WRITE, 0);
    renderer->setRenderState(STATE_LIGHTING, 0);
    renderer->setRenderState(STATE_ALPHA_BLEND, 1);
    renderer->setRenderState(STATE_ALPHA_TEST, 1);
    renderer->setRenderState(STATE_ALPHA_REFERENCE, 20);
    renderer->setRenderState(STATE_LIT_MATERIAL_COLORS, 1);

    // Far clouds first, by their first parts' distances of the last frame. Clouds without
    // parts compare with none, so this is no strict weak ordering: a plain insertion sort
    // keeps it stable and well defined.
    const auto before = [](const Cloud* a, const Cloud* b) {
        return !a->parts.empty() && !b->parts.empty() &&
               a->parts[0].distance > b->parts[0].distance;
    };
    for (std::size_t i = 1; i < clouds.size(); ++i)
        for (std::size_t j = i; j > 0 && before(clouds[j], clouds[j - 1]); --j)
            std::swap(clouds[j], clouds[j - 1]);

    for (Cloud* cloud : clouds)
        cloud->draw();

    renderer->setRenderState(STATE_ALPHA_TEST, 0);
    renderer->setRenderState(STATE_LIT_MATERIAL_COLORS, 0);
    renderer->setRenderState(STATE_DEPTH_WRITE, 1);
}

} // namespace ruvo
