// The Linux entry: hands the command line to WinMain, as the C runtime of a windowed program
// would, without the program name.
#include "main/application.h"

namespace {

const char* afterProgramName(const char* line) {
    if (*line == '"') {
        for (++line; *line && *line != '"'; ++line) {
        }
        if (*line == '"')
            ++line;
    } else {
        while (*line && *line != ' ' && *line != '\t')
            ++line;
    }
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

} // namespace

int main() {
    std::string arguments = afterProgramName(win::GetCommandLineA());
    return WinMain(win::GetModuleHandleA(nullptr), nullptr, arguments.data(), win::SW_SHOWDEFAULT);
}
