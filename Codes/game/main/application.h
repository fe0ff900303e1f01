// The process entry WinMain and the application main runApplication: the working folder, the
// crash filter, the command line, the seven device callbacks that forward device events to the
// front end, the full-screen setting, the language, the window size, the single-instance rule,
// the GUI menu manager and the game's control types, then the device's main loop. The steps of
// runApplication are offered one by one in grv::startup for tests.
#pragma once

#include "core/device_manager.h"
#include "system/process.h"
#include "window/window.h"

#include <cstdint>
#include <string>
#include <vector>

// Returns only when another copy was running; otherwise the process ends inside runApplication.
int WinMain(win::HINSTANCE instance, win::HINSTANCE previous, char* commandLine, int showMode);
// Ends the process once the device's main loop is over (exit code 0), or at once with exit code
// 1 when the device could not start.
void runApplication();
// The unhandled-exception filter: the "Error" box over the game window, then 1 (the process
// ends).
win::LONG crashFilter(win::EXCEPTION_POINTERS* information);

// The device callbacks. Each does nothing until the front end exists (event 4).
void onInitCallback();
void onDrawCallback();
void onResizeCallback(std::int32_t width, std::int32_t height);
void onKeyCallback(ruvo::KeyEvent event);
void onPointerMoveCallback(std::int32_t x, std::int32_t y);
void onPointerDownCallback(std::int32_t x, std::int32_t y, std::int32_t button);
void onPointerUpCallback(std::int32_t x, std::int32_t y, std::int32_t button);

namespace grv {

class UserMenuManager;

namespace startup {

// The window size asked for before the choice among the display modes.
constexpr std::int32_t kDefaultWidth = 1280;
constexpr std::int32_t kDefaultHeight = 720;
// The single-instance mutex and the class of the window that a second copy brings forward.
inline constexpr const char* kInstanceMutex = "Global\\GRV";
inline constexpr const char16_t* kWindowClass = u"RuvoWnd";

// The command line split into wide arguments, the program name first.
std::vector<std::u16string> readCommandLine();
// First pass: "--no-log" switches the log's console copy off.
void readLogOptions(const std::vector<std::u16string>& arguments);
// Second pass: "--resolution" followed by WIDTHxHEIGHT replaces the size. A "--resolution"
// without a size after it, or a size with a side of 0 or less, is ignored (logged).
void readSizeOptions(const std::vector<std::u16string>& arguments, std::int32_t& width,
                     std::int32_t& height);
// The size text as the options read it: every "x" becomes a blank; the width is the number at
// the start, the height the number after the first blank (from the start when there is none),
// each read as atoi would (leading digits, none gives 0), kept within int32.
void parseSize(const std::u16string& text, std::int32_t& width, std::int32_t& height);

// The seven callbacks in their order: released, pressed, moved, key, resize at the front (each
// before the one registered earlier), initialised and draw at the back.
void registerCallbacks(ruvo::DeviceManager& device);
// Loads the localisation table and selects the language that "store/locale.ini" names, or
// "English".
void selectLanguage();
// The single-instance test: true when another copy holds the mutex, after that copy's window
// (found by its class and title) was asked to come forward. Otherwise this process keeps the
// mutex until it ends.
bool isAnotherCopyRunning(const std::u16string& windowTitle);
// The mutex this copy holds; null until the test found no other copy.
win::HANDLE getInstanceMutex();
// For a process that ends before the single-instance test (no display mode fits, a crash): the
// log entries held back so far go to the log file when no other copy holds the mutex, and are
// dropped otherwise. Nothing happens once the test has decided.
void writeHeldLog();
// "GRVPopup", "GRVGoals" and "GRVCombometer" in the control factory.
void registerControlTypes();

// The front end the callbacks forward to; null before event 4. Tests put their own in place.
UserMenuManager* getFrontEnd();
void setFrontEnd(UserMenuManager* frontEnd);
std::int32_t getRequestedWidth();
std::int32_t getRequestedHeight();

} // namespace startup
} // namespace grv
