// The content tests' fixture: the Direct3D 9 renderer on the recording device (the device
// manager's), the content manager singleton with a scope of the test's own, popped at the end,
// and, unless a test asks for the build's sample store, a temporary current folder.
#pragma once

#include "renderer_fixture.h"
#include "resource/data.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace contenttest {

struct ResourceDeleter {
    void operator()(ruvo::ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ruvo::ResourceData, ResourceDeleter>;

// The bytes as a memory resource; its type comes from the name's extension.
inline Resource memory(const std::string& bytes, const std::string& name) {
    char* buffer = new char[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    return Resource(new ruvo::ResourceData(name.c_str(), buffer, std::int32_t(bytes.size()), 0));
}

class ContentTest : public renderertest::RendererTest {
protected:
    // With sampleStore the tests run in their working folder, beside the build's store.
    explicit ContentTest(bool sampleStore = false) : sampleStore(sampleStore) {}

    void SetUp() override {
        RendererTest::SetUp();
        if (!sampleStore) {
            folder = std::make_unique<testsupport::TempFolder>("grv-content-test");
            here = std::filesystem::current_path();
            std::filesystem::current_path(folder->path());
        }
        startOrFail();
        content().pushScope("content test");
    }
    void TearDown() override {
        content().popScope();
        if (folder)
            std::filesystem::current_path(here);
        RendererTest::TearDown();
    }
    static ruvo::ContentManager& content() { return ruvo::ContentManager::getInstance(); }

private:
    bool sampleStore;
    std::unique_ptr<testsupport::TempFolder> folder;
    std::filesystem::path here;
};

} // namespace contenttest
