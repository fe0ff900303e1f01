// Finding windows by class and title, across programs, and bringing another program's window to
// the front. Each window listens on a local socket in the abstract namespace named after the
// user, the temporary folder, its class and its title; another program finds the window by
// connecting to that name and asks it to come forward by sending one byte. Only the same user's
// programs are served.
#include "window/window_internal.h"

#include "system/system.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace win {

namespace {

constexpr char kRaiseRequest = 'R';
// Other programs ask seldom: the message pump looks at the sockets at most this often.
constexpr DWORD kServePeriod = 100;
// Connections that have not spoken yet; the oldest goes when more arrive.
constexpr size_t kMaxPending = 8;

// Windows of other programs, by socket name; kept for the process, like window handles.
std::map<std::string, WindowObject*>& remoteWindows() {
    static auto* windows = new std::map<std::string, WindowObject*>;
    return *windows;
}

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::string socketName(const std::string& className, const std::string& title) {
    char name[64];
    std::snprintf(
        name, sizeof name, "ruvo-window:%u:%016llx", static_cast<unsigned>(::geteuid()),
        static_cast<unsigned long long>(fnv1a(GetTempPath() + '\n' + className + '\n' + title)));
    return name;
}

// The abstract address: a leading NUL, then the name (no terminator, no file).
socklen_t makeAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

int connectTo(const std::string& name) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address;
    socklen_t length = makeAddress(name, address);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::geteuid();
}

void bringForward(WindowObject* window) {
    const Uint32 flags = SDL_GetWindowFlags(window->sdl);
    if (flags & SDL_WINDOW_MINIMIZED)
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    detail::note("Window layer: '%s' brought to the front at another program's request\n",
                 window->title.c_str());
}

// True when a raise request came; connections that spoke or closed are dropped.
bool takeRequests(WindowObject* window) {
    for (;;) {
        int fd = ::accept4(window->listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        if (!sameUser(fd)) {
            ::close(fd);
            continue;
        }
        if (window->pending.size() >= kMaxPending) {
            ::close(window->pending.front());
            window->pending.erase(window->pending.begin());
        }
        window->pending.push_back(fd);
    }
    bool raise = false;
    std::erase_if(window->pending, [&raise](int fd) {
        char bytes[16];
        ssize_t n = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return false; // not yet
        if (n > 0 && std::memchr(bytes, kRaiseRequest, static_cast<size_t>(n)))
            raise = true;
        ::close(fd);
        return true;
    });
    return raise;
}

} // namespace

namespace detail {

void unpublishWindow(WindowObject* window) {
    if (window->listener >= 0)
        ::close(window->listener);
    window->listener = -1;
    for (int fd : window->pending)
        ::close(fd);
    window->pending.clear();
}

void publishWindow(WindowObject* window) {
    unpublishWindow(window);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_un address;
    socklen_t length = makeAddress(socketName(window->className, window->title), address);
    // A name already taken belongs to an equal window found first; this one stays unlisted.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    window->listener = fd;
}

void serveFindRequests() {
    static bool served = false;
    static DWORD lastServed = 0;
    const DWORD now = GetTickCount();
    if (served && now - lastServed < kServePeriod)
        return;
    served = true;
    lastServed = now;
    for (WindowObject* window : windowList())
        if (window->listener >= 0 && takeRequests(window))
            bringForward(window);
}

bool raiseRemoteWindow(HWND window) {
    for (const auto& [name, remote] : remoteWindows()) {
        if (remote != window)
            continue;
        int fd = connectTo(name);
        if (fd < 0)
            return false;
        bool sent = ::send(fd, &kRaiseRequest, 1, MSG_NOSIGNAL) == 1;
        ::close(fd);
        return sent;
    }
    return false;
}

} // namespace detail

HWND FindWindowA(const char* className, const char* title) {
    for (WindowObject* window : detail::windowList()) {
        if ((!className || window->className == className) && (!title || window->title == title))
            return window;
    }
    if (!className || !title)
        return nullptr;
    // Connecting is enough to know the window is there; its program is asked nothing yet.
    const std::string name = socketName(className, title);
    int fd = connectTo(name);
    if (fd < 0)
        return nullptr;
    ::close(fd);
    WindowObject*& remote = remoteWindows()[name];
    if (!remote) {
        remote = new WindowObject;
        remote->className = className;
        remote->title = title;
    }
    return remote;
}

HWND FindWindowW(const char16_t* className, const char16_t* title) {
    const std::string narrowClass = detail::utf16ToUtf8(className);
    const std::string narrowTitle = detail::utf16ToUtf8(title);
    return FindWindowA(className ? narrowClass.c_str() : nullptr,
                       title ? narrowTitle.c_str() : nullptr);
}

} // namespace win
