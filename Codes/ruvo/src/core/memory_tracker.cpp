// The allocation list, the tracked operations and the unfreed-memory report.
#include "core/memory_tracker.h"

#include "core/logger.h"
#include "core/string_utils.h"

#include <cstdlib>
#include <cstring>

namespace ruvo {

namespace {

// Made during static initialisation, and safe for a tracked call from an earlier initialiser.
[[maybe_unused]] AllocationList& staticList = AllocationList::getInstance();

// Goes through getInstance rather than the reference above, so the list is constructed on first
// use whatever the order in which static initialisers run.
std::vector<AllocationRecord>& records() {
    return AllocationList::getInstance().records;
}

// A linear scan from the oldest record. The pointer leads into the vector, so it holds only until
// the next push_back or erase; ruvo_realloc finishes with it before either can happen.
AllocationRecord* findRecord(void* block) {
    for (AllocationRecord& record : records()) {
        if (record.block == block)
            return &record;
    }
    return nullptr;
}

// Neither std::string nor a %s argument may be given a null pointer, so a null name becomes empty
// text.
const char* fileName(const char* file) {
    return file ? file : "";
}

// The caller counts the terminator in bytes. The copy is skipped when the allocation fails, and
// the null goes back to the caller.
void* copyTracked(const void* source, std::size_t bytes, const char* file, std::int32_t line) {
    void* block = ruvo_malloc(bytes, file, line);
    if (block)
        std::memcpy(block, source, bytes);
    return block;
}

} // namespace

AllocationList& AllocationList::getInstance() {
    static AllocationList instance;
    return instance;
}

AllocationList::AllocationList() = default;
AllocationList::~AllocationList() = default;

void reportUnfreedMemory() {
    for (const AllocationRecord& record : records())
        Logger::getInstance().warning("Unfreed memory: %zu bytes at address %p from '%s'(%d)\n",
                                      record.size, record.block, record.file.c_str(), record.line);
    // exit runs the static destructors, the list's included, so the reporting loop has to come
    // first.
    std::exit(0);
}

} // namespace ruvo

using ruvo::AllocationRecord;

void* ruvo_malloc(std::size_t size, const char* file, std::int32_t line) {
    void* block = std::malloc(size);
    // malloc(0) may return a non-null pointer; such a block is recorded with size 0 and still has
    // to be freed.
    if (block)
        ruvo::records().push_back(AllocationRecord{block, size, ruvo::fileName(file), line});
    return block;
}

void* ruvo_malloc(std::size_t size) {
    return ruvo_malloc(size, "", 0);
}

void* ruvo_realloc(void* block, std::size_t size, const char* file, std::int32_t line) {
    if (!block)
        return ruvo_malloc(size, file, line);
    if (size == 0) {
        // What realloc does with 0 varies between C libraries; freeing is the one safe meaning.
        ruvo_free(block, file, line);
        return nullptr;
    }
    AllocationRecord* record = ruvo::findRecord(block);
    if (!record)
        ruvo::Logger::getInstance().error(
            "ruvo_realloc:: Block %p not allocated by RUVO_MALLOC() '%s'(%d)\n", block,
            ruvo::fileName(file), line);
    // On failure realloc leaves the old block valid. The record is changed only after this check,
    // so it still describes that block.
    void* moved = std::realloc(block, size);
    if (!moved)
        return nullptr;
    // File and line become those of the resize call, not of the first allocation. Assigning over
    // the found record keeps its place in the list.
    AllocationRecord updated{moved, size, ruvo::fileName(file), line};
    if (record)
        *record = updated;
    else
        ruvo::records().push_back(updated);
    return moved;
}

void ruvo_free(void* block, const char* file, std::int32_t line) {
    if (!block)
        return;
    std::vector<AllocationRecord>& list = ruvo::records();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->block == block) {
            // The erase invalidates the iterator, so the function must return here instead of
            // continuing the loop.
            list.erase(it);
            std::free(block);
            return;
        }
    }
    ruvo::Logger::getInstance().error(
        "ruvo_free:: Block %p not allocated by RUVO_MALLOC() '%s'(%d)\n", block,
        ruvo::fileName(file), line);
    std::free(block);
}

char* ruvo_strdup(const char* text, const char* file, std::int32_t line) {
    if (!text)
        return nullptr;
    // The added 1 copies the terminator too: "abc" takes 4 bytes.
    return static_cast<char*>(ruvo::copyTracked(text, std::strlen(text) + 1, file, line));
}

char16_t* ruvo_wcsdup(const char16_t* text, const char* file, std::int32_t line) {
    if (!text)
        return nullptr;
    // The length is in 16-bit units, so it is scaled to bytes after the terminator is added: 3
    // units give 8 bytes.
    std::size_t bytes = (ruvo::wcsLength(text) + 1) * sizeof(char16_t);
    return static_cast<char16_t*>(ruvo::copyTracked(text, bytes, file, line));
}
