// File look-ups for the content manager on a case-sensitive file system. Store names were
// written for one that ignores letter case, so a path whose exact spelling is missing matches
// a file or folder that differs only in case; among several candidates the exact spelling comes
// first, then the others in byte order, so the choice never depends on the directory order.
#pragma once

#include <string>

namespace ruvo {

// "\" separators become "/".
std::string toForwardSlashes(std::string path);

// The real path of the regular file that path names; empty when there is none.
std::string findFile(const std::string& path);

// The first regular file of the pattern's folder whose name begins with prefix, as the real
// path of that file. error is 0 on success, 18 ("no more files") when nothing matches or the
// folder is missing, otherwise the system error that stopped the search.
std::string findFirstMatch(const std::string& folder, const std::string& prefix, int& error);

// True for an absolute path or one with a ".." segment: such names would leave the store.
bool leavesStore(const std::string& name);

} // namespace ruvo
