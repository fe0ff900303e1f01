// The HTML log: page head, one list item per entry, unbuffered writes.
#include "core/logger.h"

#include "core/user_folder.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ruvo {

namespace {

// Formats entries and appends them to an HTML list in a file, with an optional echo to standard
// output. A logger is in one of three states: held, where entries collect in memory; open, where
// they go to the file; or without a file, where only the echo remains. openHeldFile and
// dropHeldFile end the held state for good. The mutex covers these changes and each entry, so an
// entry sees one state from start to end.
constexpr size_t kEntryBuffer = 2048;
// What a held file keeps at most; start-up decides long before this fills.
constexpr size_t kHeldLimit = 1 << 20;

// Read once, when getInstance makes the singleton; setting it later has no effect.
std::atomic<bool> g_holdFile{false};
// Lets findInstance look for the singleton without creating it.
std::atomic<Logger*> g_instance{nullptr};

const char* const kPageHead = "<html>\n"
                              "<head>\n"
                              "\t<title>Ruvo Log</title>\n"
                              "\t<style>\n"
                              "body { background-color: #888; font }\n"
                              ".info { color: #00F; font-family: Tahoma; }\n"
                              ".warning { color: #8F0; }\n"
                              ".error { color: #F00; }\n"
                              "\t</style>\n"
                              "</head>\n"
                              "<body>\n"
                              "\t<ul>\n";

const char* openTag(Logger::Level level) {
    switch (level) {
    case Logger::INFO:
        return "\t\t<li class=\"info\">";
    case Logger::WARNING:
        return "\t\t<li class=\"warning\">";
    default:
        return "\t\t<li class=\"error\">";
    }
}

const char* echoPrefix(Logger::Level level) {
    switch (level) {
    case Logger::INFO:
        return "[INFO] ";
    case Logger::WARNING:
        return "[WARNING] ";
    default:
        return "[FATAL_ERROR] ";
    }
}

void writeAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        // A signal can interrupt the write before anything is written; trying again keeps the
        // entry whole.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a failed write is ignored
        // write may accept only part of the text, so the loop goes on from the first unwritten
        // byte.
        text += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace

void Logger::holdFile() {
    g_holdFile = true;
}

Logger& Logger::getInstance() {
    // Never destroyed: threads may still log while the process exits.
    static Logger* instance = [] {
        // This initialiser runs once even when threads race to it. Nothing it calls may log
        // through getInstance, which would re-enter the unfinished initialisation.
        auto* made = new Logger(getUserFolderPath() + "/game.html", g_holdFile);
        g_instance = made;
        return made;
    }();
    return *instance;
}

Logger* Logger::findInstance() {
    return g_instance;
}

Logger::Logger(const std::string& path, bool held) : path(path), held(held) {
    if (!held)
        openFile();
}

void Logger::openFile() {
    // O_TRUNC empties an existing log at this point, which is why a held logger must not get here
    // early. O_CLOEXEC keeps programs started later from inheriting the descriptor.
    file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        std::printf("Can't open log file error #%d\n", errno);
        std::fflush(stdout);
        return;
    }
    writeAll(file, kPageHead);
}

void Logger::openHeldFile() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!held)
        return;
    // Cleared even if opening then fails, in which case the kept entries are discarded too. The
    // lock is held until they are written, so no newer entry can get ahead of them.
    held = false;
    openFile();
    if (file >= 0)
        writeAll(file, heldEntries.c_str());
    heldEntries.clear();
    heldEntries.shrink_to_fit();
}

bool Logger::isHeld() {
    std::lock_guard<std::mutex> lock(mutex);
    return held;
}

void Logger::dropHeldFile() {
    std::lock_guard<std::mutex> lock(mutex);
    // With file still -1 and held false, write skips both of its storing branches.
    held = false;
    heldEntries.clear();
    heldEntries.shrink_to_fit();
}

Logger::~Logger() {
    if (file >= 0)
        ::close(file);
}

void Logger::write(Level level, const char* text) {
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (file >= 0) {
        writeAll(file, openTag(level));
        writeAll(file, text);
        writeAll(file, "</li>\n");
    } else if (held && heldEntries.size() < kHeldLimit) {
        heldEntries.append(openTag(level)).append(text).append("</li>\n");
    }
    if (echo) {
        std::fputs(echoPrefix(level), stdout);
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
}

void Logger::writeFormatted(Level level, const char* format, va_list args) {
    if (!format || !*format)
        return;
    // The buffer belongs to the call, so threads format side by side and wait only in write.
    char buffer[kEntryBuffer];
    std::vsnprintf(buffer, sizeof buffer, format, args); // cuts at 2047 characters
    write(level, buffer);
}

// Text with percent signs of its own belongs in writeInfo, since here it would be read as a
// format.
void Logger::info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(INFO, format, args);
    va_end(args);
}

void Logger::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(WARNING, format, args);
    va_end(args);
}

void Logger::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(FATAL_ERROR, format, args);
    va_end(args);
}

} // namespace ruvo
