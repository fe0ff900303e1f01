// The process's command line, Windows style, and its splitter.
#include "system/process.h"
#include "system/system.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace win {

namespace {

// Only blanks and tabs separate arguments; a line break stays part of an argument's text.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// The quoting that the splitter below undoes.
std::string quoteArgument(const std::string& argument) {
    // An empty argument must be quoted, or it would vanish between its separators. Backslashes
    // alone need no quotes, because split takes them literally unless a quote follows.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == '\\') {
            ++backslashes;
            ++i;
        }
        // Trailing backslashes end up before the closing quote, so they are doubled. Otherwise
        // split would read that quote as a literal one and run on into the next argument.
        if (i == argument.size()) {
            out.append(backslashes * 2, '\\');
            break;
        }
        // One backslash before an inner quote becomes three: split halves them to one and, as the
        // count is odd, takes the quote literally.
        if (argument[i] == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        out += argument[i];
    }
    return out + "\"";
}

// The program name is read without escapes: it can hold no quote.
std::string quoteProgramName(std::string name) {
    std::erase(name, '"');
    // A blank would end an unquoted name early. An empty name becomes a pair of quotes, so the
    // line is not empty; CommandLineToArgvW answers an empty line with the executable's path.
    if (name.empty() || name.find_first_of(" \t") != std::string::npos)
        return "\"" + name + "\"";
    return name;
}

std::string buildCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < raw.size()) {
        // Each argument ends with a null byte. Two in a row mean an empty argument, which is kept
        // so that later arguments hold their positions.
        size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += i == 0 ? quoteProgramName(arguments[i]) : quoteArgument(arguments[i]);
    }
    return line;
}

// The bytes of a UTF-8 sequence by its lead byte; 0 for a byte that cannot lead one.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

std::u16string utf8ToUtf16(const std::string& text) {
    // Both tables are indexed by sequence length. The smallest value allowed for a length exposes
    // overlong forms: C0 80 decodes to 0, below 0x80, and is refused.
    static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::u16string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(bytes[i]);
        // The length is checked against the end of the text first, so the loop below reads no byte
        // past it.
        bool valid = length > 0 && i + length <= text.size();
        char32_t value = valid ? bytes[i] & kLeadBits[length] : 0;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
        valid = valid && value >= kLeast[length] && value <= 0x10FFFF &&
                (value < 0xD800 || value > 0xDFFF);
        // Only one byte is skipped, so decoding resumes at the very next one. E2 82 41 gives
        // U+FFFD twice, then "A".
        if (!valid) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper
        // bits give D83D and lower ten bits DE00.
        if (value >= 0x10000) {
            value -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (value >> 10));
            out += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            out += static_cast<char16_t>(value);
        }
        i += length;
    }
    return out;
}

const std::string& narrowCommandLine() {
    // Built on the first call and kept, so the pointer GetCommandLineA returns stays valid between
    // calls.
    static const std::string line = buildCommandLine();
    return line;
}

// Needs a non-null, null-terminated text. The program name is read apart from the rest:
// backslashes in it are ordinary characters.
std::vector<std::u16string> split(const char16_t* p) {
    std::vector<std::u16string> arguments;
    std::u16string name;
    if (*p == u'"') {
        for (++p; *p && *p != u'"'; ++p)
            name += *p;
        if (*p == u'"')
            ++p;
    } else {
        for (; *p && !isBlank(*p); ++p)
            name += *p;
    }
    // Text directly after the name's closing quote starts the next argument: "a"b gives a and b.
    arguments.push_back(name);
    for (;;) {
        while (isBlank(*p))
            ++p;
        if (!*p)
            break;
        std::u16string argument;
        bool quoted = false;
        // Blanks inside quotes belong to the argument; a quote left open runs to the end of the
        // line.
        while (*p && (quoted || !isBlank(*p))) {
            if (*p == u'\\') {
                size_t backslashes = 0;
                for (; *p == u'\\'; ++p)
                    ++backslashes;
                // With an even count the quote is left in place for the next round, which handles
                // it as a quoting mark; with an odd count it is consumed here.
                if (*p == u'"') {
                    argument.append(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        argument += u'"';
                        ++p;
                    }
                } else {
                    argument.append(backslashes, u'\\');
                }
            } else if (*p == u'"') {
                // A doubled quote leaves quoting on: "a""b" gives a"b as one argument.
                if (quoted && p[1] == u'"') {
                    argument += u'"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                argument += *p++;
            }
        }
        // Added even when empty, so a bare pair of quotes yields an empty argument.
        arguments.push_back(argument);
    }
    return arguments;
}

} // namespace

const char* GetCommandLineA() {
    return narrowCommandLine().c_str();
}

const char16_t* GetCommandLineW() {
    static const std::u16string line = utf8ToUtf16(narrowCommandLine());
    return line.c_str();
}

char16_t** CommandLineToArgvW(const char16_t* commandLine, int* count) {
    if (!commandLine || !count)
        return nullptr;
    std::vector<std::u16string> arguments;
    if (*commandLine)
        arguments = split(commandLine);
    else
        arguments.push_back(utf8ToUtf16(GetModuleFileName()));

    // One block: the pointer table (null-terminated), then the texts.
    size_t units = 0;
    for (const std::u16string& argument : arguments)
        units += argument.size() + 1;
    // The table comes first because its pointers need the stricter alignment. For "ab" and "c"
    // with 8-byte pointers: 24 bytes of table, then 5 units of text.
    const size_t tableBytes = (arguments.size() + 1) * sizeof(char16_t*);
    void* block = std::malloc(tableBytes + units * sizeof(char16_t));
    if (!block)
        return nullptr;
    auto** table = static_cast<char16_t**>(block);
    auto* text = reinterpret_cast<char16_t*>(static_cast<char*>(block) + tableBytes);
    for (size_t i = 0; i < arguments.size(); ++i) {
        table[i] = text;
        std::memcpy(text, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(char16_t));
        text += arguments[i].size() + 1;
    }
    // This closing null is not included in the count.
    table[arguments.size()] = nullptr;
    *count = static_cast<int>(arguments.size());
    return table;
}

// Frees the table and its texts together, so no argument pointer may be used afterwards.
void* LocalFree(void* memory) {
    std::free(memory);
    return nullptr;
}

} // namespace win
