// locale_table_writer SOURCE TABLE [LOCALE_INI]: builds the localisation table from its
// key/text source and, when asked, the "locale.ini" naming the source's first language.
#include "locale_table.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE TABLE [LOCALE_INI]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: can't read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();

    tools::LocaleTable table;
    std::string error;
    if (!tools::parseLocaleSource(source.str(), table, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    if (!tools::writeLocaleTable(table, argv[2], error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (argc == 4) {
        // The game reads the whole file as the name, so no line break follows it.
        std::ofstream ini(argv[3], std::ios::binary | std::ios::trunc);
        ini << table.languages.front().name;
        ini.close();
        if (!ini) {
            std::fprintf(stderr, "%s: can't write %s\n", argv[0], argv[3]);
            return 1;
        }
    }
    return 0;
}
