// Test helpers for pictures of models: a material loaded from its text and a model built from
// its description with every mesh made ready to draw under that material.
#pragma once

#include "model_description.h"
#include "resource/data.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace drawnmodel {

// The resource takes the bytes as its own, as the content manager hands them over.
inline bool loadMaterial(ruvo::MOMaterial& material, const char* name, const char* text) {
    const std::size_t length = std::strlen(text);
    char* bytes = new char[length + 1];
    std::memcpy(bytes, text, length + 1);
    ruvo::ResourceData resource(name, bytes, static_cast<std::int32_t>(length), 0);
    return material.LoadFromResource(resource);
}

// The first model of the description, its meshes indexed, their vertices built and drawn with
// material, its pose a copy of the bind skeleton; null (with a failure) when it does not parse.
inline std::unique_ptr<ruvo::MOModel> build(const char* description, ruvo::MOMaterial& material) {
    std::vector<tools::ModelDescription> models;
    std::string error;
    EXPECT_TRUE(tools::parseModelDescription(description, models, error)) << error;
    if (models.empty())
        return nullptr;
    std::unique_ptr<ruvo::MOModel> model = tools::buildModel(models[0]);
    for (ruvo::WrappedMesh* entry : model->meshes) {
        entry->mesh->buildIndexList();
        entry->mesh->buildRenderVertices();
        entry->material = &material;
    }
    model->poseSkeleton = model->getBindSkeleton()->copy();
    return model;
}

} // namespace drawnmodel
