// The game executable. Until the application frame exists it starts the engine core in the
// executable's folder, writes its log and ends.
#include "core/logger.h"
#include "core/timer.h"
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
    return 0;
}
