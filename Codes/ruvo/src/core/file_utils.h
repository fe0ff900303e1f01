// Path and file-system helpers. Paths are joined with "/"; a path given with "\" still works,
// since the system layer converts it.
#pragma once

#include <string>

namespace ruvo {

// The part up to and including the last "\" or "/"; empty when there is none or for null.
std::string getDirectory(const char* path);
std::string getDirectory(const std::string& path);
// Every "/" becomes "\" (a string operation only: nothing opens a file through it).
std::string toBackslashes(const std::string& path);

// True for files and folders alike; false for an empty or null path.
bool fileExists(const char* path);
bool fileExists(const std::string& path);
bool removeFile(const std::string& path);

// The temporary folder, with its trailing separator.
std::string getTempPath();
// The executable's folder, without a trailing separator.
std::string getModuleDirectory();
std::string getModuleFileName();
std::string getCurrentDirectory();
bool setCurrentDirectory(const std::string& path);

// Open and save file dialogs. This platform offers none, so no file is ever chosen.
bool openFileDialog(void* owner, const char* filter, char* fileName, unsigned fileNameSize);
bool saveFileDialog(void* owner, const char* filter, char* fileName, unsigned fileNameSize);

// Sleep wrappers; 1 once the time has passed.
int sleepMilliseconds(unsigned milliseconds);

} // namespace ruvo
