// ruvo::Logger: the HTML log "game.html" in the per-user folder, the program's only
// diagnostic channel. Entries go straight to the file, unbuffered, one list item each; the
// file is truncated when the logger is made and never closed. Whole entries are serialised, so
// entries from the main, preload and sound threads never interleave.
#pragma once

#include <mutex>
#include <string>

namespace ruvo {

class Logger {
public:
    enum Level { INFO, WARNING, FATAL_ERROR };

    static Logger& getInstance();

    // Opens (creating or truncating) the log at path and writes the page head.
    explicit Logger(const std::string& path);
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

    // When true every entry is also written to the standard output.
    bool echo = false;

private:
    void write(Level level, const char* text);
    void writeFormatted(Level level, const char* format, __builtin_va_list args);

    int file = -1;
    std::mutex mutex;
};

} // namespace ruvo
