// skin_writer write DESCRIPTION ROOT OUT.moss: a skin file from a description whose atlas files
// are relative to ROOT.
// skin_writer dump IN.moss FOLDER: the description of a skin file as FOLDER/skin.txt, with its
// atlases beside it.
#include "skin_writer.h"
#include "texture_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Converts a skin description to a binary skin file or back, as the first argument asks. Both
// directions read the input whole and convert it in memory before creating folders or writing, so
// malformed input leaves no output behind. Failures are reported on stderr with status 1, and a
// command line that fits neither form gets the usage text and status 2.
int write(const char* self, const char* description, const char* root, const char* output) {
    tools::Bytes text;
    if (!tools::readFileBytes(description, text)) {
        std::fprintf(stderr, "%s: can't read %s\n", self, description);
        return 1;
    }
    tools::SkinDescription skin;
    std::string error;
    if (!tools::parseSkinDescription(std::string(text.begin(), text.end()), root, skin, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", self, description, error.c_str());
        return 1;
    }
    const tools::Bytes moss = tools::writeSkin(skin);
    // A folder that cannot be made shows up as the failed write below, so this error is not
    // examined. Passing the error code also keeps a file system failure from throwing.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ignored);
    if (!tools::writeFileBytes(output, moss)) {
        std::fprintf(stderr, "%s: can't write %s\n", self, output);
        return 1;
    }
    return 0;
}

int dump(const char* self, const char* input, const char* folder) {
    tools::Bytes moss;
    if (!tools::readFileBytes(input, moss)) {
        std::fprintf(stderr, "%s: can't read %s\n", self, input);
        return 1;
    }
    std::string text;
    std::vector<tools::SkinAtlasDescription> atlases;
    std::string error;
    if (!tools::dumpSkin(moss, text, atlases, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", self, input, error.c_str());
        return 1;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    bool ok = tools::writeFileBytes(std::string(folder) + "/skin.txt",
                                    tools::Bytes(text.begin(), text.end()));
    // After one failed write the remaining atlases are skipped, but files already written stay in
    // the folder.
    for (const auto& atlas : atlases)
        ok = ok && tools::writeFileBytes(std::string(folder) + "/" + atlas.file, atlas.image);
    if (!ok) {
        std::fprintf(stderr, "%s: can't write into %s\n", self, folder);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] exists whenever it is compared. It includes the
    // program's name and the command word: 5 for "write" with its three paths, 4 for "dump" with
    // its two.
    if (argc == 5 && std::strcmp(argv[1], "write") == 0)
        return write(argv[0], argv[2], argv[3], argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "dump") == 0)
        return dump(argv[0], argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s write DESCRIPTION ROOT OUT.moss | dump IN.moss FOLDER\n",
                 argv[0]);
    return 2;
}
