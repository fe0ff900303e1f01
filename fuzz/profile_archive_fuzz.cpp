// Fuzzes the profile file loader: any bytes are written as a profile file, loaded, and what
// deciphers is read as a stream of strings and numbers until the stream runs out.
#include "profile/profile_archive.h"

#include "core/logger.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/grv-profile-fuzz-" + std::to_string(::getpid()) + ".sav";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    grv::ProfileArchive archive(grv::profilePassPhrase());
    if (archive.loadFromFile(path)) {
        grv::ProfileBuffer& buffer = archive.getBuffer();
        std::u16string name;
        std::string text;
        std::int32_t number = 0;
        buffer.readWideString(name);
        while (buffer.getPosition() < buffer.getEnd()) {
            std::int32_t before = buffer.getPosition();
            buffer.readString(text);
            buffer.readItem(number);
            if (buffer.getPosition() == before)
                break;
        }
    }
    std::remove(path.c_str());
    return 0;
}
