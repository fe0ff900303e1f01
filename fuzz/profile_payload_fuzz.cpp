// Fuzz target of the profile payload reader: any bytes as a deciphered profile payload, read
// by a profile manager over an empty per-user folder and a store without files. What it reads
// is written out again, so the writer meets every state the reader can leave.
#include "fuzz_support.h"
#include "profile/profile_buffer.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    if (size > (1u << 20))
        return 0;
    static ruvo::ContentManager content(false);
    static grv::ProfileManager manager(content);
    grv::ProfileBuffer buffer;
    buffer.write(data, static_cast<std::int32_t>(size));
    buffer.rewind();
    manager.readPayload(buffer);
    grv::ProfileBuffer again;
    manager.writePayload(again);
    return 0;
}
