// Soft clouds drifting over a sphere of radius 500 around the origin (the planet of the front
// end). A ruvo::Cloud is a cluster of round parts, each drawn as one textured quad from one
// batch, whose transparency follows its nearest part's distance from the camera; now and then
// it morphs into another shape of its owner's library. ruvo::Clouds owns the clouds and the
// shape library, loads shapes from ".cloud" XML files and draws the clouds back to front.
//
// The ".cloud" format: an XML document whose root element (any name) holds "part" elements
// with the decimal attributes "x", "y", "z" and "radius" (Y up; the planet is Z up, so y and z
// swap on loading). Anything else is ignored; a missing attribute reads as 0.
#pragma once

#include "core/vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ruvo {

class ResourceData;
class Texture;
class VertexBatch;

struct CloudPart {
    Vector3f position; // from the cloud's centre
    float constant10 = 10.0f;
    float size = 0.0f; // half size of the part's quad
    float constant01 = 0.1f;
    float constant2 = 2.0f; // the three constants are kept, and read by nothing
    float spin = 1.1f;      // 1.1 for parts read from a file, -0.01 for parts made by a morph
    float angle = 0.0f;     // grows on every drawn frame of a morph; nothing reads it
    float distance = 0.0f;  // from the camera, written when the part is drawn
};

using CloudShape = std::vector<CloudPart>;

// v turned by angle (radians) in the XY plane, keeping its length; z becomes 0.
Vector3f rotateXY(const Vector3f& v, float angle);

class Cloud {
public:
    static constexpr float kSphereRadius = 500.0f;
    static constexpr float kMorphDuration = 20.0f;

    // Loads "store/textures/atmosphere.png" and makes the batch through the current renderer.
    Cloud();
    // Deletes the batch; the texture stays with the content manager.
    ~Cloud();
    Cloud(const Cloud&) = delete;
    Cloud& operator=(const Cloud&) = delete;

    // Changes shape when due, drifts, and draws the parts; once per frame inside the frame.
    void draw();
    // Takes its own copy: shape may be one of the cloud's lists.
    void startMorph(CloudShape shape, float duration);
    void finishMorph();
    void advanceMorph();
    // Shows shape at once, without a morph.
    void setShape(const CloudShape& shape);
    // Every part breaks into four that shrink away.
    void dissolve(float duration);
    // Morphs into six rows of random parts.
    void makeRandomShape();

    // Set by the owner.
    float azimuth = 0.0f;                            // radians around the Z axis
    float polarAngle = 0.0f;                         // radians from +Z
    float radius = 0.0f;                             // set to the sphere's radius on every draw
    const std::vector<CloudShape>* shapes = nullptr; // the owner's library

    Texture* texture = nullptr;
    VertexBatch* batch = nullptr;
    CloudShape parts;   // what is drawn
    CloudShape from;    // the running morph's start
    CloudShape to;      // and end
    bool reset = false; // clear every list at the next shape change
    bool morphing = false;
    float duration = 0.0f; // in morph time units
    float elapsed = 0.0f;
    float countdown = 0.0f;       // until the next shape change
    std::int32_t targetCount = 0; // parts of the shape last morphed to; 0 = none yet

private:
    // The library index: the last of nine shapes is never picked, as the random range
    // falls short of its upper bound.
    std::size_t pickShape() const;
};

class Clouds {
public:
    Clouds() = default;
    // Deletes the clouds still listed.
    ~Clouds();
    Clouds(const Clouds&) = delete;
    Clouds& operator=(const Clouds&) = delete;

    void setViewSize(std::int32_t width, std::int32_t height) {
        viewWidth = width;
        viewHeight = height;
    }

    // The parts of a ".cloud" file, positions times positionScale and radii times sizeScale;
    // empty (logged) when the file is missing or broken. The caller adds it to the library.
    static CloudShape loadCloud(const std::string& path, float positionScale, float sizeScale);
    // The same from a resource already found; path names it in the log.
    static CloudShape readCloud(ResourceData& resource, const std::string& path,
                                float positionScale, float sizeScale);

    // The list owns the cloud.
    void add(Cloud* cloud) { clouds.push_back(cloud); }
    // Empties the list without deleting the clouds.
    void removeAll() { clouds.clear(); }
    // Deletes every cloud and empties the list.
    void clear();
    // Every cloud, far ones first; once per frame inside the frame.
    void draw();

    std::int32_t viewWidth = 0; // kept for the owner; the drawing does not use them
    std::int32_t viewHeight = 0;
    std::vector<Cloud*> clouds;
    std::vector<CloudShape> shapes;
};

} // namespace ruvo
