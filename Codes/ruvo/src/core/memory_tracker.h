// Leak bookkeeping over the C allocator: blocks obtained through the tracked operations are
// recorded with the source file and line that asked for them, freeing removes the record, and
// the report lists every block still recorded and then ends the process. The list has no
// lock: the tracked operations belong to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ruvo {

struct AllocationRecord {
    void* block = nullptr;
    std::size_t size = 0;
    std::string file;
    std::int32_t line = 0;
};

// The process-wide list, in the order the blocks were obtained. It exists before main runs
// and is destroyed at process exit.
class AllocationList {
public:
    static AllocationList& getInstance();

    AllocationList();
    ~AllocationList();

    std::vector<AllocationRecord> records;
};

// Writes one "Unfreed memory" warning per recorded block, in list order, then ends the process
// with exit code 0.
[[noreturn]] void reportUnfreedMemory();

} // namespace ruvo

// A failed allocation returns null and leaves no record.
void* ruvo_malloc(std::size_t size, const char* file, std::int32_t line);
// Recorded with an empty file name.
void* ruvo_malloc(std::size_t size);
// Resizes a block and updates its record. A null block is a new tracked allocation and a size
// of 0 frees the block. An unrecorded block is logged, resized and recorded from then on. When
// the C library cannot resize, null is returned and the block keeps its record.
void* ruvo_realloc(void* block, std::size_t size, const char* file, std::int32_t line);
// A null block is ignored; an unrecorded one is logged and freed anyway.
void ruvo_free(void* block, const char* file, std::int32_t line);
// Tracked copies of a NUL-terminated text; a null text gives null.
char* ruvo_strdup(const char* text, const char* file, std::int32_t line);
char16_t* ruvo_wcsdup(const char16_t* text, const char* file, std::int32_t line);

#define RUVO_MALLOC(size) ruvo_malloc((size), __FILE__, __LINE__)
#define RUVO_REALLOC(block, size) ruvo_realloc((block), (size), __FILE__, __LINE__)
#define RUVO_FREE(block) ruvo_free((block), __FILE__, __LINE__)
#define RUVO_STRDUP(text) ruvo_strdup((text), __FILE__, __LINE__)
#define RUVO_WCSDUP(text) ruvo_wcsdup((text), __FILE__, __LINE__)
