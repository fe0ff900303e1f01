// The game executable. Until the application start-up exists it starts the engine core in the
// executable's folder, writes its log and opens the game's (empty) window; closing the window
// ends the process.
#include "core/device_manager.h"
#include "core/logger.h"
#include "core/timer.h"
#include "resource/locale_manager.h"
#include "system/system.h"

#include <string>

int main(int argc, char** argv) {
    std::string exe = win::GetModuleFileName();
    std::string folder = exe.substr(0, exe.find_last_of('/'));
    win::SetCurrentDirectory(folder);

    ruvo::Logger& log = ruvo::Logger::getInstance();
    log.echo = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-log")
            log.echo = false;
    }
    ruvo::Timer::getInstance();
    log.warning("Grovia started in %s\n", folder.c_str());

    // The window's title and notices are localised.
    ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    locale.Load();
    locale.setLanguage("English");

    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    device.setWidth(1280);
    device.setHeight(720);
    device.Init();
    return 0;
}
