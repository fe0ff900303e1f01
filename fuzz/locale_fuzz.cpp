// Fuzz target of the localisation table reader: any bytes as "store/MTF_1.0", then a language
// chosen and texts looked up.
#include "fuzz_support.h"
#include "resource/locale_manager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "store/MTF_1.0");
    ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    locale.loadFromResource(*resource);
    locale.setLanguage("English");
    volatile std::size_t seen = locale.getString("window_name").size() + locale.getStringW("").size();
    locale.genderSuffix = "female";
    seen = seen + locale.getString("no_sound_note").size();
    locale.genderSuffix.clear();
    (void)seen;
    return 0;
}
