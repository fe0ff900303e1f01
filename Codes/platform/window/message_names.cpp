// The names of the window messages this layer defines, for diagnostics.
#include "window/window.h"

namespace win {

namespace {

// Looks up the printable name of a window message in a fixed table that getMessageName searches
// from the top.
struct MessageName {
    UINT message;
    const char* name;
};

// The order does not matter for distinct values; should two entries share a value, the first one
// names it. A message added to the layer needs a row here to be named.
const MessageName kNames[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_INPUTLANGCHANGE, "WM_INPUTLANGCHANGE"},
    {WM_SETICON, "WM_SETICON"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
    {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
    {WM_MBUTTONUP, "WM_MBUTTONUP"},
    {WM_MBUTTONDBLCLK, "WM_MBUTTONDBLCLK"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    {WM_SIZING, "WM_SIZING"},
    {WM_POWERBROADCAST, "WM_POWERBROADCAST"},
    {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
    {WM_WTSSESSION_CHANGE, "WM_WTSSESSION_CHANGE"},
    {WM_USER, "WM_USER"},
};

} // namespace

// Only exact values match, so WM_USER is found but WM_USER + 1 is not. An unknown message gives
// null, which the caller must test before printing. The text is a literal, so the pointer stays
// valid and must not be freed.
const char* getMessageName(UINT message) {
    for (const MessageName& entry : kNames)
        if (entry.message == message)
            return entry.name;
    return nullptr;
}

} // namespace win
