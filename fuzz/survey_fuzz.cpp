// Fuzz target of the survey page (ruvo::DeviceManager::openSurveyPage): any bytes as
// "store/survey.xml". The desktop's opener is replaced: whatever would be opened must be a plain
// web address, one word starting "http://" or "https://".
#include "core/device_manager.h"
#include "fuzz_support.h"
#include "system/shell.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>

namespace {

std::optional<std::string> opened;

bool isPlainWebAddress(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    auto starts = [&text](const char* scheme) {
        const std::size_t length = std::strlen(scheme);
        return text.size() > length && strncasecmp(text.c_str(), scheme, length) == 0;
    };
    return starts("http://") || starts("https://");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    static const fuzzsupport::StoreFolder store;
    static const bool hooked = [] {
        win::setShellOpenHook([](const std::string& file) {
            opened = file;
            return true;
        });
        return true;
    }();
    (void)hooked;
    store.put("survey.xml", data, size);
    opened.reset();
    ruvo::DeviceManager::getInstance().openSurveyPage();
    if (opened && !isPlainWebAddress(*opened))
        std::abort();
    return 0;
}
