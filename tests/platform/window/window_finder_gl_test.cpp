// Finding windows by class and title, in this program and from another one, and another
// program bringing a window to the front (served by the message pump at most every 100 ms of
// the tick count, which the tests drive).
#include "system/system.h"
#include "window/window.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace win;

namespace {

LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowFinderGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initVideo());
        // Other programs are found through the temporary folder they share.
        tempVariable.emplace("TMPDIR", temp.emplace("finder").path());
        WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.lpszClassName = "FinderWnd";
        RegisterClassExA(&windowClass);
        setLogHook([this](const char* line) { notes += line; });
        setTickSource([] { return tick.load(); });
    }
    void TearDown() override {
        setTickSource(nullptr);
        setLogHook(nullptr);
        for (HWND window : windows)
            DestroyWindow(window);
        tempVariable.reset();
    }

    HWND make(const char* title) {
        HWND window = CreateWindowExA(0, "FinderWnd", title, WS_CAPTION, 0, 0, 32, 32, nullptr,
                                      nullptr, nullptr, nullptr);
        windows.push_back(window);
        ShowWindow(window, SW_SHOW);
        return window;
    }

    // The messages after a serving period of the clock.
    void pump(DWORD elapsed = 100) {
        tick += elapsed;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }

    // Runs what another program would in a child process that has none of these windows (it
    // is forked before they exist and told when to start); its result is the exit code.
    void startOther(std::function<int()> body) {
        int toChild[2];
        ASSERT_EQ(::pipe(toChild), 0);
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char go;
            ::close(toChild[1]);
            int code = ::read(toChild[0], &go, 1) == 1 ? body() : 99;
            ::_exit(code);
        }
        ::close(toChild[0]);
        startPipe = toChild[1];
    }
    int finishOther() {
        char go = 1;
        EXPECT_EQ(::write(startPipe, &go, 1), 1);
        ::close(startPipe);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<HWND> windows;
    std::string notes;
    // Shared by every case and only ever going forward, as the real tick count does: the pump
    // remembers when it last served, and a clock that started again would seem too soon.
    inline static std::atomic<DWORD> tick{1000};
    std::optional<testsupport::TempFolder> temp;
    std::optional<testsupport::ScopedEnvironment> tempVariable;
    pid_t child = -1;
    int startPipe = -1;
};

} // namespace

TEST_F(WindowFinderGl, FindsThisProgramsWindowsByClassAndTitle) {
    HWND barn = make("barn");
    HWND shed = make("shed");
    EXPECT_EQ(FindWindowA("FinderWnd", "barn"), barn);
    EXPECT_EQ(FindWindowW(u"FinderWnd", u"shed"), shed);
    EXPECT_EQ(FindWindowA(nullptr, "shed"), shed);
    EXPECT_EQ(FindWindowA("FinderWnd", nullptr), barn); // the first made
    EXPECT_EQ(FindWindowA("OtherWnd", "barn"), nullptr);
    EXPECT_EQ(FindWindowA("FinderWnd", "Barn"), nullptr);
    // A new title is found, the old one no longer, here or from elsewhere.
    SetWindowTextW(barn, u"Grovia");
    EXPECT_EQ(FindWindowW(u"FinderWnd", u"Grovia"), barn);
    EXPECT_EQ(FindWindowA("FinderWnd", "barn"), nullptr);
    DestroyWindow(shed);
    windows.pop_back();
    EXPECT_EQ(FindWindowA("FinderWnd", "shed"), nullptr);
}

TEST_F(WindowFinderGl, AnotherProgramFindsTheWindowAndBringsItForward) {
    startOther([] {
        if (FindWindowA("FinderWnd", "nobody's") != nullptr)
            return 1;
        HWND found = FindWindowA("FinderWnd", "barn");
        if (!found || FindWindowW(u"FinderWnd", u"barn") != found)
            return 2;
        // Finding alone asks nothing; only this does.
        return SetForegroundWindow(found) ? 0 : 3;
    });
    HWND barn = make("barn");
    HWND shed = make("shed"); // shown last: the foreground window without a display
    ASSERT_EQ(GetForegroundWindow(), shed);
    EXPECT_EQ(finishOther(), 0);

    pump();
    EXPECT_EQ(GetForegroundWindow(), barn);
    EXPECT_NE(notes.find("Window layer: 'barn' brought to the front at another program's "
                         "request"),
              std::string::npos)
        << notes;
}

TEST_F(WindowFinderGl, RequestsAreTakenAtMostEveryHundredMilliseconds) {
    startOther([] {
        HWND found = FindWindowA("FinderWnd", "barn");
        return found && SetForegroundWindow(found) ? 0 : 1;
    });
    HWND barn = make("barn");
    HWND shed = make("shed");
    pump(); // served now: nothing has asked yet
    EXPECT_EQ(finishOther(), 0);
    pump(99); // too soon to look again
    EXPECT_EQ(GetForegroundWindow(), shed);
    pump(1);
    EXPECT_EQ(GetForegroundWindow(), barn);
}

TEST_F(WindowFinderGl, FindingAloneBringsNothingForward) {
    startOther([] { return FindWindowA("FinderWnd", "barn") ? 0 : 1; });
    make("barn");
    HWND shed = make("shed");
    EXPECT_EQ(finishOther(), 0);
    pump();
    EXPECT_EQ(GetForegroundWindow(), shed);
    EXPECT_EQ(notes.find("brought to the front"), std::string::npos);
}
