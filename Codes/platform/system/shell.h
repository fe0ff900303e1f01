// The shell's "open" verb: hands a file or an address to the desktop's opener (xdg-open), which
// picks the program for it. The opener is started with an argument vector, never through a
// shell, and its process is reaped in the background, so the caller never waits for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace win {

// Above 32 on success, as the Windows call reports it; 2 (file not found) when the opener
// cannot be started; 31 (no association) for a verb other than "open" or a text the opener
// would take for an option (empty, or beginning with "-"). The window and the show command are
// accepted for the call's shape only; parameters and folder must be empty.
std::intptr_t ShellExecuteA(void* window, const char* verb, const char* file,
                            const char* parameters, const char* directory, int show);

// Tests replace the opener: the hook gets what would be opened and says whether it started.
void setShellOpenHook(std::function<bool(const std::string& file)> hook);

} // namespace win
