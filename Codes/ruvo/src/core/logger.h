// ruvo::Logger: the HTML log "game.html" in the per-user folder, the program's only
// diagnostic channel. Entries go straight to the file, unbuffered, one list item each; the
// file is truncated when the logger is made and never closed. Whole entries are serialised, so
// entries from the main, preload and sound threads never interleave.
//
// Start-up may hold the file back: until it decides, entries are kept in memory (and echoed), so
// a second copy of the program never empties the log of the copy that runs.
#pragma once

#include <mutex>
#include <string>

namespace ruvo {

class Logger {
public:
    enum Level { INFO, WARNING, FATAL_ERROR };

    static Logger& getInstance();
    // The singleton when it has been made, else null (made by nothing here).
    static Logger* findInstance();

    // Before the first getInstance: the singleton is then made with its file held back.
    static void holdFile();

    // Opens (creating or truncating) the log at path and writes the page head; held, it only
    // remembers the path.
    explicit Logger(const std::string& path, bool held = false);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    ~Logger();

    // printf-style; an empty format writes nothing; output is cut to 2047 characters.
    void info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void writeInfo(const char* text) { write(INFO, text); }
    void writeWarning(const char* text) { write(WARNING, text); }
    void writeError(const char* text) { write(FATAL_ERROR, text); }

    bool hasFile() const { return file >= 0; }
    // Where the log is (or would be, while held) written.
    const std::string& getPath() const { return path; }
    // The file is held back and not yet decided on.
    bool isHeld();

    // A held file is opened now, as the constructor would have, and the entries kept so far
    // are written to it in order. Nothing happens when the file is not held.
    void openHeldFile();
    // A held file is never opened: the kept entries are dropped and later entries go to the
    // echo only.
    void dropHeldFile();

    // When true every entry is also written to the standard output.
    bool echo = false;

private:
    void write(Level level, const char* text);
    void writeFormatted(Level level, const char* format, __builtin_va_list args);

    void openFile();

    int file = -1;
    std::mutex mutex;
    std::string path;
    bool held = false;
    std::string heldEntries;
};

} // namespace ruvo
