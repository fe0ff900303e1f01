// Scripts made as the content manager makes them, in a temporary working folder, with the log
// entries they write read back as (class, text) pairs.
#pragma once

#include "resource/data.h"
#include "script/script.h"
#include "support/test_support.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scripttest {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The entries of a stretch of the HTML log: "info", "warning" or "error" and the text.
inline Entries entriesOf(const std::string& log) {
    Entries entries;
    const std::string open = "<li class=\"";
    for (size_t at = log.find(open); at != std::string::npos; at = log.find(open, at)) {
        size_t classEnd = log.find('"', at + open.size());
        size_t textEnd = log.find("</li>", classEnd);
        entries.emplace_back(log.substr(at + open.size(), classEnd - at - open.size()),
                             log.substr(classEnd + 2, textEnd - classEnd - 2));
        at = textEnd;
    }
    return entries;
}

// The error a wrapped native function raises, and the kit's type mismatch text.
inline std::string failure(const std::string& name, const std::string& text) {
    return "Error found when calling '" + name + "': " + text;
}

inline std::string mismatch(const std::string& expected, const std::string& found) {
    return "Type mismatch: '" + expected + "' was expected but '" + found + "' was found.";
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    static void file(const std::string& path, const std::string& bytes) {
        std::filesystem::path target(path);
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path());
        testsupport::writeFile(path, bytes);
    }

    // A script over a resource holding bytes, as LoadScript makes one.
    static std::unique_ptr<ruvo::Script> scriptOf(const std::string& bytes,
                                                  const char* name = "store/scripts/test.lua") {
        char* buffer = new char[bytes.size()];
        std::memcpy(buffer, bytes.data(), bytes.size());
        ruvo::ResourceData resource(name, buffer, static_cast<std::int32_t>(bytes.size()), 0);
        return std::unique_ptr<ruvo::Script>(ruvo::Script::CreateFromResource(resource));
    }

    // The message a chunk raises in the script's state, or "(ran)".
    static std::string raised(ruvo::Script& script, const std::string& code) {
        script.doString("local ok, message = pcall(function() " + code +
                        " end)\n"
                        "__raised = ok and '(ran)' or message");
        return script["__raised"].value().asString();
    }

    testsupport::TempFolder folder{"grv-script"};
    std::filesystem::path previous;
};

} // namespace scripttest
