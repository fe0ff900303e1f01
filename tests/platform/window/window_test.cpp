// The window layer without windows: SDL's key and pointer events turned into messages, the key
// state and characters, keyboard layouts, cursors, images, message boxes and message names.
#include "platform/window/window_events.h"
#include "window/cursor_file.h"
#include "window/window.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace win;
using windowtest::keyMessage;
using windowtest::takeMessages;

namespace {

// Checks the parts of the window layer that work without a window. Tests push SDL events through
// the windowtest helpers and examine the resulting messages, or call the Windows-style functions
// directly and check results and log text. Key state, the active layout, the current cursor and
// the log hook outlive a single test, so SetUp drains and resets what it can, and tests release
// their keys and put the layout back. Log lines collect in one string of the fixture, which tests
// search to learn why a call failed.
class WindowLayer : public ::testing::Test {
protected:
    void SetUp() override {
        windowtest::startVideo();
        takeMessages(); // whatever SDL had queued
        for (int vk = 0; vk < 256; ++vk)
            GetAsyncKeyState(vk); // no key counts as pressed since an earlier test
        setLogHook([this](const char* line) { notes += line; });
    }
    // The hook holds a pointer to this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { setLogHook(nullptr); }

    // A key pressed and released again, so no test leaves a key down.
    MSG tap(SDL_Scancode scancode, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        // Only the message of the press is returned. The release still goes through the layer, so
        // the key ends up, but it counts as pressed since the last query.
        MSG down = keyMessage(true, scancode, key, mod);
        keyMessage(false, scancode, key, mod);
        return down;
    }

    // Grows with each log line; a test that needs the text of one call alone clears it first.
    std::string notes;
};

// Translates a key message into its first UTF-16 unit using the key state at the moment of the
// call, so Shift or Control must still be down when this runs.
char16_t characterOf(const MSG& m) {
    BYTE state[256];
    GetKeyboardState(state);
    // Filled with a marker so that an untouched buffer shows. Keys without a character are
    // expected to give 0, which means the call has to write that 0 itself.
    char16_t units[2] = {0xFFFF, 0xFFFF};
    // Bits 16 to 24 of lParam hold the scan code. The 9-bit mask keeps values up to 511 and drops
    // the state bits above, which are set in a release.
    ToUnicode(static_cast<UINT>(m.wParam), static_cast<UINT>(m.lParam >> 16) & 0x1FF, state, units,
              2, 0);
    return units[0];
}

} // namespace

TEST_F(WindowLayer, KeysGetVirtualKeyCodes) {
    // The scancode is the key's place on the keyboard, the keycode is what the layout puts there,
    // and vk is the expected virtual-key code.
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode key;
        Uint16 mod;
        int vk;
    };
    // A Latin letter from the layout decides the code; otherwise the place does, so the key at 1
    // stays '1' even where the layout gives '&'. Right Shift and right Control report the general
    // codes 16 and 17, and the keypad depends on the Num Lock bit in mod.
    const Case cases[] = {
        {SDL_SCANCODE_A, 'a', 0, 'A'},
        {SDL_SCANCODE_Q, 'a', 0, 'A'},   // a French layout's A sits where Q is
        {SDL_SCANCODE_A, 0x444, 0, 'A'}, // no Latin letter: the key's place
        {SDL_SCANCODE_1, '&', 0, '1'},
        {SDL_SCANCODE_0, '0', 0, '0'},
        {SDL_SCANCODE_F1, SDLK_F1, 0, 0x70},
        {SDL_SCANCODE_F12, SDLK_F12, 0, 0x7B},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 8},
        {SDL_SCANCODE_TAB, SDLK_TAB, 0, 9},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 13},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27},
        {SDL_SCANCODE_SPACE, ' ', 0, 32},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 33},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 34},
        {SDL_SCANCODE_END, SDLK_END, 0, 35},
        {SDL_SCANCODE_HOME, SDLK_HOME, 0, 36},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 37},
        {SDL_SCANCODE_UP, SDLK_UP, 0, 38},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 39},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 40},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 45},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 46},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, 16},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 17},
        {SDL_SCANCODE_MINUS, '-', 0, 0xBD},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, 0x61},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, 0, 35}, // Num Lock off: End
        {SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 0x0C},
    };
    // Each key is released before the next case, so no case sees a key that an earlier one left
    // down.
    for (const Case& c : cases)
        EXPECT_EQ(tap(c.scancode, c.key, c.mod).wParam, static_cast<WPARAM>(c.vk))
            << SDL_GetScancodeName(c.scancode);

    windowtest::pushKey(true, SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT);
    EXPECT_TRUE(takeMessages().empty()); // no virtual-key code, no message
}

TEST_F(WindowLayer, KeyMessagesCarryScanCodeAndTransitionBits) {
    // Two presses without a release between them stand for a key held until it repeats.
    MSG down = keyMessage(true, SDL_SCANCODE_A, 'a');
    MSG again = keyMessage(true, SDL_SCANCODE_A, 'a');
    MSG up = keyMessage(false, SDL_SCANCODE_A, 'a');
    EXPECT_EQ(down.message, WM_KEYDOWN);
    // The scan code is SDL's own number, 4 for A, and characterOf passes the same number back to
    // ToUnicode.
    EXPECT_EQ((down.lParam >> 16) & 0x1FF, SDL_SCANCODE_A);
    EXPECT_EQ(down.lParam & 0xFFFF, 1); // repeat count
    // The mask 7 << 29 covers three bits: 29 for Alt held, 30 for the key having been down before,
    // 31 for a release. A first press has none of them.
    EXPECT_EQ(down.lParam & (7L << 29), 0);
    EXPECT_EQ(again.lParam & (7L << 29), 1L << 30); // it was down before
    EXPECT_EQ(up.message, WM_KEYUP);
    // A release sets both upper bits, since the key was down and is now going up. Bit 29 stays
    // clear without Alt.
    EXPECT_EQ(up.lParam & (7L << 29), 3L << 30);
}

TEST_F(WindowLayer, AltMakesSystemKeysAndF10IsOneToo) {
    // Alt itself already arrives as a system key, in both directions.
    EXPECT_EQ(keyMessage(true, SDL_SCANCODE_LALT, SDLK_LALT).message, WM_SYSKEYDOWN);
    MSG f4 = keyMessage(true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    EXPECT_EQ(f4.message, WM_SYSKEYDOWN);
    // Bit 29 tells that Alt was down when F4 was pressed.
    EXPECT_EQ(f4.lParam & (1L << 29), 1L << 29);
    // F4 goes up while Alt is still held, so its release is a system message too.
    EXPECT_EQ(keyMessage(false, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT).message, WM_SYSKEYUP);
    EXPECT_EQ(keyMessage(false, SDL_SCANCODE_LALT, SDLK_LALT).message, WM_SYSKEYUP);
    // With Alt up again the same key gives an ordinary message, so no Alt state is left behind.
    EXPECT_EQ(tap(SDL_SCANCODE_F4, SDLK_F4).message, WM_KEYDOWN);
    // F10 is a system key even without Alt.
    EXPECT_EQ(tap(SDL_SCANCODE_F10, SDLK_F10).message, WM_SYSKEYDOWN);
}

TEST_F(WindowLayer, AsynchronousStateKeepsPressedSinceLastQuery) {
    keyMessage(true, SDL_SCANCODE_RALT, SDLK_RALT);
    // 0x8000 means down now and 1 means pressed since the last query. The result is a signed
    // 16-bit value that turns negative when the key is down, so the mask is needed to compare it
    // with 0x8001.
    EXPECT_EQ(GetAsyncKeyState(VK_RMENU) & 0xFFFF, 0x8001);
    EXPECT_EQ(GetAsyncKeyState(VK_RMENU) & 0xFFFF, 0x8000); // the query cleared the bit
    // VK_MENU still has its pressed bit although VK_RMENU was queried twice: the general code and
    // the sided one are cleared separately.
    EXPECT_EQ(GetAsyncKeyState(VK_MENU) & 0xFFFF, 0x8001);  // either Alt is Alt
    EXPECT_EQ(GetAsyncKeyState(VK_LMENU), 0);
    keyMessage(false, SDL_SCANCODE_RALT, SDLK_RALT);
    // Plain 0, because the earlier queries used up the pressed bit and the release does not set
    // it.
    EXPECT_EQ(GetAsyncKeyState(VK_RMENU), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_MENU) & 0xFFFF, 0);

    tap(SDL_SCANCODE_F4, SDLK_F4);
    EXPECT_EQ(GetAsyncKeyState(VK_F4), 1); // up again, but pressed since the last query
    EXPECT_EQ(GetAsyncKeyState(VK_F4), 0);
    // Codes outside 0 to 255 give 0.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
}

TEST_F(WindowLayer, CharactersFollowTheLayoutKeyAndShiftState) {
    // Shift and Control are pressed as real keys before the case's key, while mod carries the lock
    // states that SDL reports with each event.
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode key;
        Uint16 mod;
        bool shift, control;
        char16_t character;
    };
    // Caps Lock and Shift cancel each other for letters. Control turns a letter into its place in
    // the alphabet, so A gives 1. Capitals go beyond ASCII: 0xE9 becomes 0xC9 and 0x444 becomes
    // 0x424, each 0x20 lower.
    const Case cases[] = {
        {SDL_SCANCODE_A, 'a', 0, false, false, u'a'},
        {SDL_SCANCODE_A, 'a', 0, true, false, u'A'},
        {SDL_SCANCODE_A, 'a', KMOD_CAPS, false, false, u'A'},
        {SDL_SCANCODE_A, 'a', KMOD_CAPS, true, false, u'a'},
        {SDL_SCANCODE_Q, 'a', 0, false, false, u'a'}, // what the layout gives, not the place
        {SDL_SCANCODE_1, '1', 0, true, false, u'!'},
        {SDL_SCANCODE_SLASH, '/', 0, true, false, u'?'},
        {SDL_SCANCODE_A, 'a', 0, false, true, 1}, // Control-A
        {SDL_SCANCODE_2, 0xE9, 0, false, false, 0xE9},
        {SDL_SCANCODE_2, 0xE9, 0, true, false, 0xC9},
        {SDL_SCANCODE_A, 0x444, 0, true, false, 0x424},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, false, false, 13},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, false, false, 8},
        {SDL_SCANCODE_SPACE, ' ', 0, false, false, u' '},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, false, false, u'7'},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, 0, false, false, 0}, // Home
        {SDL_SCANCODE_F1, SDLK_F1, 0, false, false, 0},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, false, false, 0},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        // Shift goes down as a key event of its own because characterOf reads the key state. The
        // case's mod goes along, so the lock state stays the same through the whole sequence.
        if (c.shift)
            keyMessage(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, c.mod);
        if (c.control)
            keyMessage(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, c.mod);
        MSG down = keyMessage(true, c.scancode, c.key, c.mod);
        EXPECT_EQ(characterOf(down), c.character) << SDL_GetScancodeName(c.scancode);
        // The release is translated while the modifiers are still held, so it must give the same
        // character as the press.
        MSG up = keyMessage(false, c.scancode, c.key, c.mod);
        EXPECT_EQ(characterOf(up), c.character) << "released " << SDL_GetScancodeName(c.scancode);
        // Modifiers go up only after both checks, and in every case that pressed them, or the next
        // case would start with them down.
        if (c.control)
            keyMessage(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, c.mod);
        if (c.shift)
            keyMessage(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, c.mod);
    }
    // Nothing is written past the buffer, and an empty buffer gets nothing.
    BYTE state[256] = {};
    char16_t one[1] = {0xFFFF};
    // The result is the number of units written, so one unit of room is enough for a letter.
    EXPECT_EQ(ToUnicode('A', SDL_SCANCODE_A, state, one, 1, 0), 1);
    EXPECT_EQ(ToUnicode('A', SDL_SCANCODE_A, state, one, 0, 0), 0);
    // 600 is beyond SDL's 512 scancodes. The virtual key is valid, so it is the scan code that
    // makes this yield nothing.
    EXPECT_EQ(ToUnicode('A', 600, state, one, 1, 0), 0);
}

TEST_F(WindowLayer, PointerEventsBecomeMouseMessages) {
    // The button mask in the motion event has to come out as MK_LBUTTON in wParam.
    windowtest::pushMotion(10, 20, 0, SDL_BUTTON_LMASK);
    windowtest::pushButton(true, SDL_BUTTON_LEFT, 11, 21);
    windowtest::pushButton(false, SDL_BUTTON_LEFT, 11, 21);
    windowtest::pushButton(true, SDL_BUTTON_RIGHT, 1, 2);
    windowtest::pushButton(false, SDL_BUTTON_RIGHT, 1, 2);
    windowtest::pushButton(true, SDL_BUTTON_MIDDLE, 3, 4);
    windowtest::pushButton(false, SDL_BUTTON_MIDDLE, 3, 4);
    windowtest::pushButton(true, SDL_BUTTON_X1, 5, 6); // no message of its own
    windowtest::pushWheel(1, 30, 40);
    windowtest::pushWheel(-2, 30, 40);
    // The last argument reverses the wheel direction, so one step up is expected as -120 in m[9].
    windowtest::pushWheel(1, 30, 40, 0, true);
    windowtest::pushWheel(0, 30, 40); // sideways only
    std::vector<MSG> m = takeMessages();
    // Twelve events went in; the X1 button and the sideways wheel produce no message, which leaves
    // ten.
    ASSERT_EQ(m.size(), 10u);
    EXPECT_EQ(m[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(m[0].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(m[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(m[1].message, WM_LBUTTONDOWN);
    // A press already counts its own button as held.
    EXPECT_EQ(m[1].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(m[2].message, WM_LBUTTONUP);
    EXPECT_EQ(m[2].lParam, MAKELPARAM(11, 21));
    EXPECT_EQ(m[3].message, WM_RBUTTONDOWN);
    EXPECT_EQ(m[4].message, WM_RBUTTONUP);
    EXPECT_EQ(m[5].message, WM_MBUTTONDOWN);
    EXPECT_EQ(m[6].message, WM_MBUTTONUP);
    EXPECT_EQ(m[7].message, WM_MOUSEWHEEL);
    // One wheel step is 120 units, so the -2 pushed next becomes -240.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m[7].wParam), 120);
    // The events name no window, so there is no window origin to add and the position comes
    // through unchanged.
    EXPECT_EQ(m[7].lParam, MAKELPARAM(30, 40));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m[8].wParam), -240);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m[9].wParam), -120);
    // The cursor position follows the pointer events without asking for a real mouse.
    POINT at;
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
}

TEST_F(WindowLayer, KeyboardLayoutsAreRecorded) {
    // Expects the starting layout, US English. The active layout outlasts a test, so this one has
    // to end with the same layout.
    EXPECT_EQ(GetKeyboardLayout(0), 0x04090409u);
    // The name is read as hexadecimal and its low word is put in both halves: "00000408" gives
    // 0x0408 twice, hence 0x04080408.
    EXPECT_EQ(LoadKeyboardLayoutA("00000408", 0), 0x04080408u);
    EXPECT_EQ(GetKeyboardLayout(0), 0x04090409u); // loaded, not activated
    EXPECT_EQ(LoadKeyboardLayoutA("00000419", KLF_ACTIVATE), 0x04190419u);
    EXPECT_EQ(GetKeyboardLayout(0), 0x04190419u);
    // Returns the layout that was active before, and thereby puts US English back.
    EXPECT_EQ(ActivateKeyboardLayout(0x04090409, KLF_REORDER), 0x04190419u);
    // The names are empty, eight characters with one that is no hex digit, nine digits, and null.
    // Each gives 0.
    for (const char* bad : {"", "0000x409", "000004090", static_cast<const char*>(nullptr)})
        EXPECT_EQ(LoadKeyboardLayoutA(bad, KLF_ACTIVATE), 0u) << (bad ? bad : "null");
    // The rejected names were passed with KLF_ACTIVATE, yet the active layout has not changed.
    EXPECT_EQ(GetKeyboardLayout(0), 0x04090409u);
}

TEST_F(WindowLayer, MessageBoxesWithoutDisplayAreLogged) {
    // With nobody to press a button the call returns at once, as if OK had been chosen.
    EXPECT_EQ(MessageBoxA(nullptr, "Error", "", MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, u"Grüße", u"Über", MB_ICONEXCLAMATION), IDOK);
    // The title comes first in the log although it is the later argument, and the wide text
    // appears with its umlauts intact.
    EXPECT_EQ(notes, "Message box \"\": Error\nMessage box \"Über\": Grüße\n");
}

TEST_F(WindowLayer, BitmapsLoadFromFilesWithTheirChecks) {
    const testsupport::TempFolder temp("bitmap");
    const std::string& folder = temp.path();
    // Saved with 24 bits per pixel so that the check for 32 below shows a conversion on loading.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(SDL_SaveBMP(picture, (folder + "/picture.bmp").c_str()), 0);
    SDL_FreeSurface(picture);

    // Paths may be written with backslashes.
    HANDLE loaded = LoadImageA(nullptr, (folder + "\\picture.bmp").c_str(), IMAGE_BITMAP, 0, 0,
                               LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(loaded, nullptr);
    BITMAP info;
    // The result is the number of bytes filled in, here the whole structure.
    EXPECT_EQ(GetObjectA(static_cast<HBITMAP>(loaded), sizeof info, &info),
              static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_TRUE(DeleteObject(static_cast<HBITMAP>(loaded)));
    // The handle died with the first call, so deleting it again must report failure.
    EXPECT_FALSE(DeleteObject(static_cast<HBITMAP>(loaded)));

    // The 14-byte file header: the signature and twelve zero bytes.
    std::string huge = "BM" + std::string(12, '\0');
    // The 40-byte info header: its size 0x28, width 65535, height 16 and 28 zero bytes. Lengths
    // are given explicitly because a string built from a plain literal would end at the first zero
    // byte.
    huge += std::string("\x28\0\0\0", 4) + std::string("\xFF\xFF\0\0", 4) +
            std::string("\x10\0\0\0", 4) + std::string(28, '\0');
    testsupport::writeFile(folder + "/huge.bmp", huge);
    testsupport::writeFile(folder + "/text.bmp", "not a picture at all, only words");
    // Pixel data ends the file, so taking 8 bytes off leaves a sound header that promises more
    // than is there.
    std::string cut = testsupport::readFile(folder + "/picture.bmp");
    testsupport::writeFile(folder + "/cut.bmp", cut.substr(0, cut.size() - 8));
    // An 8192 x 8192 run-length splash of 1 KB, for which SDL would allocate 256 MB.
    auto le32 = [](std::uint32_t v) {
        // Lowest byte first, as BMP files store numbers: 1078 is 0x436 and gives 36 04 00 00. The
        // braces build the string from four separate characters, so zero bytes are kept.
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    // Pixel data starts at 1078 = 14 + 40 + 1024: file header, info header and a palette of 256
    // entries of 4 bytes. The two 16-bit fields say 1 plane and 8 bits per pixel, and the
    // compression value 1 after them means run-length coding.
    std::string rle = "BM" + le32(1078 + 1024) + le32(0) + le32(1078) + le32(40) + le32(8192) +
                      le32(8192) + std::string("\1\0\x08\0", 4) + le32(1) + le32(1024) + le32(0) +
                      le32(0) + le32(0) + le32(0);
    rle += std::string(1024, '\0');                          // palette
    // 1024 bytes are 512 pairs, and one run covers at most 255 pixels, so they could reach 130560
    // at best while the header claims 67108864.
    rle += std::string(1022, '\0') + std::string("\0\1", 2); // end of lines, end of bitmap
    testsupport::writeFile(folder + "/rle.bmp", rle);
    // A small run-length bitmap whose runs cover it loads.
    std::string small = "BM" + le32(1078 + 14) + le32(0) + le32(1078) + le32(40) + le32(4) +
                        le32(2) + std::string("\1\0\x08\0", 4) + le32(1) + le32(14) + le32(0) +
                        le32(0) + le32(0) + le32(0) + std::string(1024, '\x7F') +
                        std::string("\4\1\0\0\4\2\0\0\0\1", 10) + std::string(4, '\0');
    // The data draws 4 pixels of colour 1, ends the line, draws 4 of colour 2, ends the line and
    // ends the bitmap. That is 10 bytes, and 4 zero bytes fill up the 14 that the header states.
    testsupport::writeFile(folder + "/small_rle.bmp", small);
    HANDLE runs = LoadImageA(nullptr, (folder + "/small_rle.bmp").c_str(), IMAGE_BITMAP, 0, 0,
                             LR_LOADFROMFILE);
    // On failure the collected log is printed, since it holds the reason for the rejection.
    ASSERT_NE(runs, nullptr) << notes;
    EXPECT_TRUE(DeleteObject(static_cast<HBITMAP>(runs)));
    std::string jpeg = rle;
    // Byte 30 is the lowest one of the compression field: 14 bytes of file header plus 16 into the
    // info header.
    jpeg[30] = 4; // an embedded JPEG
    testsupport::writeFile(folder + "/jpeg.bmp", jpeg);
    // Pairs a file with the words its rejection must leave in the log. The last file is never
    // written.
    const char* expected[][2] = {{"huge.bmp", "bad size"},
                                 {"text.bmp", "not a BMP file"},
                                 {"cut.bmp", "pixel data cut short"},
                                 {"rle.bmp", "run-length data too short for its size"},
                                 {"jpeg.bmp", "unsupported compression"},
                                 {"missing.bmp", "cannot open it"}};
    for (auto& c : expected) {
        // Cleared for each file, so a reason logged for an earlier one cannot satisfy the check.
        notes.clear();
        EXPECT_EQ(
            LoadImageA(nullptr, (folder + "/" + c[0]).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
            nullptr)
            << c[0];
        EXPECT_NE(notes.find(c[1]), std::string::npos) << notes;
    }
    // Without LR_LOADFROMFILE the name means a resource, not a path, and the call gives null.
    EXPECT_EQ(LoadImageA(nullptr, "resource", IMAGE_BITMAP, 0, 0, 0), nullptr);
}

TEST_F(WindowLayer, CursorsFromFilesAndTheSystem) {
    const testsupport::TempFolder temp("cursor");
    const std::string& folder = temp.path();
    CursorImage image;
    image.width = image.height = 2;
    // Pixels are 32-bit with alpha on top: opaque black and opaque white in two opposite corners,
    // the other two fully transparent.
    image.pixels = {0xFF000000u, 0, 0, 0xFFFFFFFFu};
    // The input is made by the project's own encoder, so the test also shows that its output can
    // be loaded.
    std::vector<std::uint8_t> bytes = encodeCursorFile(image);
    testsupport::writeFile(folder + "/arrow.cur", std::string(bytes.begin(), bytes.end()));
    testsupport::writeFile(folder + "/broken.cur", "MZ");

    // Asks for 48 x 48 while the file holds 2 x 2; the difference must not make the load fail.
    HCURSOR game = static_cast<HCURSOR>(LoadImageA(nullptr, (folder + "/arrow.cur").c_str(),
                                                   IMAGE_CURSOR, 48, 48, LR_LOADFROMFILE));
    EXPECT_NE(game, nullptr);
    EXPECT_EQ(LoadImageA(nullptr, (folder + "/broken.cur").c_str(), IMAGE_CURSOR, 48, 48,
                         LR_LOADFROMFILE),
              nullptr);
    EXPECT_NE(notes.find("not a cursor file"), std::string::npos) << notes;

    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow); // shared
    EXPECT_NE(LoadCursorA(nullptr, IDC_HAND), arrow);
    // Every caller gets the same system cursor, so destroying it is refused and the handle stays
    // usable below.
    EXPECT_FALSE(DestroyCursor(arrow));

    SetCursor(arrow);
    // SetCursor returns the cursor that was current before.
    EXPECT_EQ(SetCursor(game), arrow);
    EXPECT_EQ(GetCursor(), game);
    // Destroyed on purpose while it is the current cursor.
    EXPECT_TRUE(DestroyCursor(game));
    EXPECT_EQ(GetCursor(), nullptr); // the destroyed cursor is no longer current
    // The null here is the previous cursor, of which there was none after the destruction.
    EXPECT_EQ(SetCursor(game), nullptr);
    EXPECT_EQ(GetCursor(), nullptr); // a dead handle counts as none

    // ShowCursor returns the new display count. Only the difference is compared, as the starting
    // count is not known here, and the two calls together leave the count as it was.
    int count = ShowCursor(true);
    EXPECT_EQ(ShowCursor(false), count - 1);
}

TEST_F(WindowLayer, MessageNamesCoverTheStandardMessages) {
    // Every message this layer defines has its own name.
    const std::pair<UINT, const char*> layer[] = {{WM_NULL, "WM_NULL"},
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
                                                  {WM_USER, "WM_USER"}};
    // The number is printed on failure, because a missing name alone would not tell which entry it
    // was.
    for (auto [message, name] : layer)
        EXPECT_STREQ(getMessageName(message), name) << message;
    // The standard numbers beyond the layer's, and nothing else: 203 names.
    EXPECT_STREQ(getMessageName(0x0111), "WM_COMMAND");
    EXPECT_STREQ(getMessageName(0x0113), "WM_TIMER");
    EXPECT_STREQ(getMessageName(0x0302), "WM_PASTE");
    EXPECT_STREQ(getMessageName(0x8000), "WM_APP");
    // Goes through all 65536 numbers, so a name added or lost anywhere changes the total, even for
    // numbers that are not listed above.
    int named = 0;
    for (UINT message = 0; message <= 0xFFFF; ++message)
        named += getMessageName(message) != nullptr;
    EXPECT_EQ(named, 203);
    // Two numbers without a name: a gap among the low messages and the one just below WM_APP. They
    // must give null, not an empty or made-up text.
    EXPECT_EQ(getMessageName(0x0004), nullptr);
    EXPECT_EQ(getMessageName(0x7FFF), nullptr);
}
