// What the particle kit's tests share: a fixture that starts every test from the kit's first
// state with its log captured, and helpers that open small effect files and read quads back.
#pragma once

#include "particles/particles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kittest {

// An atlas change with its own copy of the name (the kit's lasts until its next call only).
struct Change {
    ptc::AtlasChange record;
    std::string name;
    bool named = false;
};

class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        ptc::reset();
        ptc::setLogHook([this](const char* line) { log += line; });
    }
    void TearDown() override {
        ptc::setLogHook(nullptr);
        ptc::reset();
    }

    static std::int32_t open(const std::string& xml) {
        return ptc::openFileFromMemory(xml.data(), std::int32_t(xml.size()));
    }
    // Opens the file and loads the emitter of that name from its root folder.
    static std::int32_t openAndLoad(const std::string& xml, const char* name) {
        const std::int32_t file = open(xml);
        return file ? ptc::loadEmitter(file, name) : 0;
    }
    static std::vector<Change> drainChanges() {
        std::vector<Change> changes;
        ptc::AtlasChange change;
        while (ptc::nextAtlasChange(&change) == ptc::kSuccess)
            changes.push_back(
                {change, change.fileName ? change.fileName : "", change.fileName != nullptr});
        return changes;
    }

    std::string log;
};

// The atlas most fixtures draw from: a 64 x 32 picture with a square and a wide frame.
inline const std::string kAtlas = R"(
  <atlas image="a.png" width="64" height="32">
    <frame name="dot" x="0" y="0" width="16" height="16"/>
    <frame name="wide" x="16" y="0" width="32" height="16"/>
  </atlas>)";

inline ptc::Vector3 centre(const ptc::ParticleQuad& q) {
    ptc::Vector3 c;
    for (const ptc::QuadCorner& corner : q.corners) {
        c.x += corner.x / 4;
        c.y += corner.y / 4;
        c.z += corner.z / 4;
    }
    return c;
}

struct Drawn {
    std::vector<ptc::ParticleGroup> groups;
    std::vector<ptc::ParticleQuad> quads;
};

// Every group and quad of the emitter, as the engine pulls them.
inline Drawn draw(std::int32_t emitter) {
    Drawn out;
    ptc::ParticleGroup group;
    for (std::int32_t r = ptc::firstParticleGroup(emitter, &group); r == ptc::kSuccess;
         r = ptc::nextParticleGroup(&group)) {
        out.groups.push_back(group);
        ptc::ParticleQuad quad;
        for (std::int32_t i = 0; i < group.count; ++i) {
            EXPECT_EQ(ptc::nextParticleQuad(&quad), ptc::kSuccess);
            out.quads.push_back(quad);
        }
        EXPECT_EQ(ptc::nextParticleQuad(&quad), ptc::kFailure) << "more quads than counted";
    }
    return out;
}

inline std::string text(const Drawn& drawn) {
    std::string out;
    char line[256];
    std::size_t q = 0;
    for (const ptc::ParticleGroup& g : drawn.groups) {
        std::snprintf(line, sizeof line, "group %d atlas %d additive %d\n", g.count, g.atlas,
                      int(g.additive));
        out += line;
        for (std::int32_t i = 0; i < g.count; ++i, ++q) {
            const ptc::ParticleQuad& quad = drawn.quads[q];
            for (const ptc::QuadCorner& c : quad.corners) {
                std::snprintf(line, sizeof line, " (%.4f %.4f %.4f | %.4f %.4f)", c.x, c.y, c.z,
                              c.u, c.v);
                out += line;
            }
            std::snprintf(line, sizeof line, " %08X\n", quad.colour);
            out += line;
        }
    }
    return out;
}

} // namespace kittest
