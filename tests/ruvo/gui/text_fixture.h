// Text fixtures: a locale table made from a key/text source for the test, and the sample
// store's font (DejaVu Sans, copied into the build's store) as a resource.
#pragma once

#include "locale_table.h"
#include "resource/locale_manager.h"
#include "skin_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace guitest {

constexpr const char* kSampleFont = "store/fonts/DejaVuSans.ttf";

// The locale manager reads a table made from source and selects language.
inline void useLocale(const std::string& source, const std::string& language) {
    tools::LocaleTable table;
    std::string error;
    std::string bytes;
    ASSERT_TRUE(tools::parseLocaleSource(source, table, error)) << error;
    ASSERT_TRUE(tools::encodeLocaleTable(table, bytes, error)) << error;
    Resource resource = memoryResource(tools::Bytes(bytes.begin(), bytes.end()), "MTF_1.0");
    ruvo::LocaleManager::getInstance().loadFromResource(*resource);
    ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage(language));
}

// Three languages with a few keys each, the one asked for selected.
inline void useTestLanguages(const std::string& language = "English") {
    useLocale("[English]\n"
              "hello = Hello\n"
              "nested = $hello there\n"
              "loop = again $loop\n"
              "cheer = well$bang done\n"
              "bang = !\n"
              "percent = 50\\%\n"
              "[Japanese]\n"
              "hello = Konnichiwa\n"
              "[Korean]\n"
              "hello = Annyeong\n",
              language);
}

// The sample font's bytes as a memory resource named like the font file.
inline Resource sampleFont() {
    const std::string file = testsupport::readFile(kSampleFont);
    return memoryResource(tools::Bytes(file.begin(), file.end()), kSampleFont);
}

} // namespace guitest
