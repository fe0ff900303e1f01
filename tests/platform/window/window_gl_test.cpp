// The window layer with real (offscreen) windows: creation, the window procedure and its user
// data, window events as messages, painting through the paint handler, destruction and focus.
#include "platform/window/window_events.h"
#include "window/window.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using windowtest::takeMessages;

namespace {

// Runs the window layer against real SDL windows. The fixture registers a class whose procedure
// records what it receives, creates one window for the test, then empties the queue and the record
// so that counts start at zero. Tests push SDL events or call window functions and compare either
// the queued messages or the record. The record and the creation parameter are globals because a
// window procedure is a plain function with no room for a context. A test that destroys its window
// must set the handle to null, or TearDown destroys it a second time.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen> seen;
void* createParameter = nullptr;

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // During WM_CREATE lParam points to the creation data, so the caller's parameter is copied out
    // here.
    if (message == WM_CREATE)
        createParameter = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams;
    // Recorded before the default handling, which may send further messages from inside the call.
    // A close is therefore listed ahead of the WM_DESTROY it causes.
    seen.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowGl : public ::testing::Test {
protected:
    void SetUp() override {
        windowtest::startVideo();
        WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = &recordingProcedure;
        windowClass.lpszClassName = "TestWnd";
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        window = CreateWindowExA(0, "TestWnd", "test", WS_CAPTION, 10, 20, 64, 48, nullptr, nullptr,
                                 nullptr, &parameter);
        ASSERT_NE(window, nullptr);
        id = SDL_GetWindowID(getSDLWindow(window));
        takeMessages();
        seen.clear();
    }
    void TearDown() override {
        if (window)
            DestroyWindow(window);
    }

    // Dispatches every queued message and gives back what the procedure saw.
    std::vector<Seen> pump() {
        // Starts a fresh record, so the result holds only what this round of dispatching caused,
        // including messages sent from within the procedure.
        seen.clear();
        for (const MSG& m : takeMessages())
            DispatchMessageA(&m);
        return seen;
    }

    // Only its address matters: it is the creation parameter that the procedure has to receive.
    int parameter = 0;
    HWND window = nullptr;
    Uint32 id = 0;
};

} // namespace

TEST_F(WindowGl, CreationSendsTheParameterAndKeepsUserData) {
    // Set during SetUp, which clears the record of messages but not this pointer.
    EXPECT_EQ(createParameter, &parameter);
    // The call returns the previous value, so 0 shows that a new window starts without user data.
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 42);
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE), static_cast<LONG_PTR>(WS_CAPTION));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // Left and top of a client rectangle are 0, so right and bottom are its size. It equals the
    // size asked for, with nothing taken off for the caption.
    EXPECT_EQ(client.right, 64);
    EXPECT_EQ(client.bottom, 48);

    std::string notes;
    setLogHook([&](const char* line) { notes += line; });
    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchWnd", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    // The hook refers to the local string, so it has to go before the test returns.
    setLogHook(nullptr);
    EXPECT_NE(notes.find("'NoSuchWnd' is not registered"), std::string::npos);
}

TEST_F(WindowGl, WindowEventsBecomeMessages) {
    windowtest::pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, id, 300, 200);
    windowtest::pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED, id);
    windowtest::pushWindowEvent(SDL_WINDOWEVENT_ENTER, id);
    windowtest::pushWindowEvent(SDL_WINDOWEVENT_LEAVE, id);
    windowtest::pushWindowEvent(SDL_WINDOWEVENT_CLOSE, id);
    windowtest::pushWindowEvent(SDL_WINDOWEVENT_CLOSE, id + 100); // not ours
    std::vector<Seen> got = pump();
    ASSERT_EQ(got.size(), 6u); // the close destroys the window: WM_DESTROY follows
    EXPECT_EQ(got[0].message, WM_SIZE);
    EXPECT_EQ(got[0].wParam, SIZE_RESTORED);
    // Width is in the low word and height in the high one: 200 * 65536 + 300 = 13107500.
    EXPECT_EQ(got[0].lParam, MAKELPARAM(300, 200));
    EXPECT_EQ(got[1].message, WM_SIZE);
    EXPECT_EQ(got[1].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(got[2].message, WM_SETCURSOR);
    EXPECT_EQ(got[3].message, WM_MOUSELEAVE);
    EXPECT_EQ(got[4].message, WM_CLOSE);
    EXPECT_EQ(got[5].message, WM_DESTROY);
    window = nullptr;
}

TEST_F(WindowGl, DestroyingDropsQueuedMessages) {
    windowtest::pushMotion(1, 2, id);
    PostMessageA(window, WM_USER, 0, 0); // takes the motion into the queue first
    seen.clear();
    EXPECT_TRUE(DestroyWindow(window));
    // Neither the motion nor the WM_USER reached the procedure.
    EXPECT_EQ(seen.size(), 1u); // WM_DESTROY
    EXPECT_TRUE(takeMessages().empty());
    // A handle whose window is gone makes the calls fail, for destroying as well as for posting.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    window = nullptr;
}

TEST_F(WindowGl, PaintingComesLastAndReachesThePaintHandler) {
    std::vector<std::uint32_t> painted;
    // The position starts at -1 so that a handler that never ran cannot pass for one that painted
    // at 0.
    int paintedWidth = 0, paintedHeight = 0, atX = -1, atY = -1;
    setPaintHandler(window,
                    [&](const std::uint32_t* pixels, int pitch, int w, int h, int x, int y) {
                        paintedWidth = w;
                        paintedHeight = h;
                        atX = x;
                        atY = y;
                        // The pitch is in bytes and a pixel takes 4, so with a pitch of 16 the
                        // pixel at row 1, column 2 is number 16 / 4 + 2 = 6. Going row by row
                        // leaves out padding at the row ends.
                        for (int row = 0; row < h; ++row)
                            for (int col = 0; col < w; ++col)
                                painted.push_back(pixels[row * pitch / 4 + col]);
                    });
    const testsupport::TempFolder temp("splash");
    const std::string& folder = temp.path();
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(picture, nullptr, 0xFF336699u);
    ASSERT_EQ(SDL_SaveBMP(picture, (folder + "/splash.bmp").c_str()), 0);
    SDL_FreeSurface(picture);
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, (folder + "/splash.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr);

    // Invalidated before the post, yet the paint message is expected after the posted one.
    InvalidateRect(window, nullptr, false);
    PostMessageA(window, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER); // queued messages first
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT); // until the window is painted

    PAINTSTRUCT paint;
    HDC target = BeginPaint(window, &paint);
    HDC memory = CreateCompatibleDC(target);
    SelectObject(memory, bitmap);
    // The picture is 4 x 2 and the copy starts at its column 1, which leaves 3 columns and 2 rows.
    // The target position stays 5, 6.
    EXPECT_TRUE(BitBlt(target, 5, 6, 100, 100, memory, 1, 0, SRCCOPY)); // clipped to 3 x 2
    EXPECT_TRUE(BitBlt(target, 0, 0, 4, 2, memory, 9, 9, SRCCOPY));     // nothing there
    DeleteDC(memory);
    EndPaint(window, &paint);
    // EndPaint has settled the invalid area, so WM_PAINT stops coming.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(paintedWidth, 3);
    EXPECT_EQ(paintedHeight, 2);
    EXPECT_EQ(atX, 5);
    EXPECT_EQ(atY, 6);
    // Six pixels are 3 x 2 from the first copy; the second, whose source lies outside the picture,
    // added none.
    EXPECT_EQ(painted, std::vector<std::uint32_t>(6, 0xFF336699u));
    DeleteObject(bitmap);
}

TEST_F(WindowGl, HeadlessForegroundIsTheWindowShownLast) {
    EXPECT_EQ(GetForegroundWindow(), nullptr); // created hidden
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), window);
    ShowWindow(window, SW_HIDE);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(WindowGl, WheelPositionIsOnTheDesktopAndBackInTheClient) {
    SetWindowPos(window, HWND_NOTOPMOST, 100, 50, 64, 48, SWP_SHOWWINDOW);
    windowtest::pushWheel(1, 7, 8, id);
    std::vector<MSG> m = takeMessages();
    ASSERT_EQ(m.size(), 1u);
    int x, y;
    // The position is read back, not assumed to be 100, 50, since the desktop may place the window
    // elsewhere. At 100, 50 the message would carry 107, 58.
    SDL_GetWindowPosition(getSDLWindow(window), &x, &y);
    EXPECT_EQ(m[0].lParam, MAKELPARAM(x + 7, y + 8));
    POINT at;
    GetCursorPos(&at);
    // Takes the window's origin off again, which must give back the 7, 8 that was pushed.
    ScreenToClient(window, &at);
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 8);
}
