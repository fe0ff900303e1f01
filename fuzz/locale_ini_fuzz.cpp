// Fuzz target of the language choice at start-up (grv::startup::selectLanguage): any bytes as
// "store/locale.ini" beside a locale table of three languages; the language chosen is always
// one of the table's, and the start-up's texts are looked up in it.
#include "fuzz_support.h"
#include "locale_table.h"
#include "main/application.h"
#include "resource/locale_manager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The store folder with its locale table, made once.
const fuzzsupport::StoreFolder& store() {
    static const fuzzsupport::StoreFolder folder;
    static const bool written = [] {
        tools::LocaleTable table;
        std::string error;
        if (!tools::parseLocaleSource("[English]\nwindow_name = Grovia\n"
                                      "[German]\nwindow_name = Grovia (de)\n"
                                      "[Japanese]\nwindow_name = \xe3\x82\xb0\n",
                                      table, error) ||
            !tools::writeLocaleTable(table, folder.path("MTF_1.0"), error))
            std::abort();
        return true;
    }();
    (void)written;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    store().put("locale.ini", data, size);
    grv::startup::selectLanguage();
    ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    const std::string chosen = locale.getLanguageName();
    if (chosen != "english" && chosen != "german" && chosen != "japanese")
        std::abort();
    volatile std::size_t seen =
        locale.getString("window_name").size() + locale.getStringW("window_name").size();
    (void)seen;
    return 0;
}
