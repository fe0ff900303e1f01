// Fuzzes the profile file loader: any bytes are loaded as a profile file, and what deciphers is
// read as a stream of strings and numbers until the stream runs out.
#include "fuzz_support.h"
#include "profile/profile_archive.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::InputFile input(data, size);
    if (!input.ok())
        return 0;
    grv::ProfileArchive archive(grv::profilePassPhrase());
    if (archive.loadFromFile(input.path())) {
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
    return 0;
}
