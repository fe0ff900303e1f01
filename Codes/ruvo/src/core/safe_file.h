// Replacing a file without ever losing its previous copy: the bytes go to a temporary file
// beside it, which is flushed to disk and renamed over the target only when every step worked.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace ruvo {

enum class SaveStep { CREATE, WRITE, FLUSH, RENAME };

// Writes size bytes as the file at path. On any failure the temporary file is removed, the old
// file stays as it was, and the result is false. The folder must exist.
bool saveFileReplacing(const std::string& path, const void* data, std::size_t size);

// The temporary file's name for a target.
std::string temporaryPathFor(const std::string& path);

// Tests make a step fail: the hook is asked before each step and a true answer fails it. An
// empty hook restores normal work.
void setSaveFaultHook(std::function<bool(SaveStep)> hook);

} // namespace ruvo
