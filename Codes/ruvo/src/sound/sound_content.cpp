// The content manager's sound loader over the sound manager.
#include "sound/sound_content.h"

#include "resource/content_loaders.h"
#include "resource/data.h"
#include "resource/resource_manager.h"
#include "sound/al/openAL_sound_manager.h"
#include "sound/sound_bank.h"

namespace ruvo {

namespace {

// A content resource seen through the sound manager's byte interface.
class ResourceSound : public SoundResource {
public:
    // Keeps only a reference, so the adapter must not outlive the resource. Reads and seeks move
    // the resource's own position.
    explicit ResourceSound(ResourceData& resource) : resource(resource) {}
    const char* getName() const override { return resource.getName(); }
    std::int32_t getType() const override { return resource.getType(); }
    bool isValid() const override { return resource.isValid(); }
    std::int32_t Read(void* destination, std::int32_t count) override {
        return resource.Read(destination, count);
    }
    std::int32_t Seek(std::int32_t offset, std::int32_t whence) override {
        return resource.Seek(offset, whence);
    }
    const void* data() override { return resource.data(); }
    std::int32_t getSize() const override { return resource.getSize(); }

private:
    ResourceData& resource;
};

class ContentSoundLoader : public SoundLoader {
public:
    OpenALSoundManager* manager = nullptr;

    std::int32_t getSoundManagerType() override { return manager->getType(); }
    // The adapter lives on the stack for this one call, so CreateSound2D has to take what it needs
    // from the bytes before returning and must not keep a reference to them.
    Sound* createSound(ResourceData& resource) override {
        ResourceSound sound(resource);
        return manager->CreateSound2D(sound);
    }
    void removeSound(Sound* sound) override { manager->removeSound(sound); }
};

// Has static storage because registerSoundContent hands its address to the content manager. Its
// methods use manager without a null test, so they may run only while a manager is registered.
ContentSoundLoader loader;

} // namespace

void registerSoundContent(OpenALSoundManager* manager) {
    ContentManager& content = ContentManager::getInstance();
    loader.manager = manager;
    content.setSoundLoader(manager ? &loader : nullptr);
    // The lambdas capture nothing and look the content manager up at each call. Registering a null
    // manager leaves loaders set earlier in place.
    if (manager)
        SoundBank::setLoaders(
            [](const char* path) { return ContentManager::getInstance().LoadSound(path); },
            [](const char* path) { return ContentManager::getInstance().LoadBankSound(path); });
}

} // namespace ruvo
