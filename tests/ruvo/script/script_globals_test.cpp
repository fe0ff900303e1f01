// The engine's script globals as one table of calls: what each writes to the standard output,
// the log entries it leaves and the error it raises, word for word; then the localised texts
// and ruvoReqire, which need a locale table and files.
#include "script_fixture.h"

#include "locale_table.h"
#include "lua/diluculum.h"
#include "resource/locale_manager.h"

using Diluculum::LuaValue;
using scripttest::Entries;
using scripttest::entriesOf;
using scripttest::failure;
using scripttest::mismatch;
using scripttest::ScriptTest;

namespace {

// The name is the one built into the native function, not the one the script calls it by. The row
// that calls LOGWARN through a local named log expects "log" in the outer text, which failure()
// adds, but "LOGWARN" here.
std::string badLog(const std::string& name) {
    return name + ": Bad parameters! Only string can be passed. Example: " + name +
           "(\"Hello DRB!\")";
}

// A printf row: the text on the standard output and in one WARNING entry.
Entries warned(const std::string& text) {
    // The newline belongs to the entry itself. The rows for LOGWARN, LOGERROR and LOGINFO spell
    // their entries out because those carry the text without one.
    return {{"warning", text + "\n"}};
}

} // namespace

class ScriptGlobalsTest : public ScriptTest {};

// Each row runs through raised(), which wraps the call in a pcall, so a row that raises does not
// stop the table. The three expectations print the call on failure, which is the way to find the
// row.
TEST_F(ScriptGlobalsTest, EachGlobalWritesItsEntryAndRaisesItsError) {
    struct Row {
        std::string call;
        std::string output;
        Entries entries;
        std::string error; // "" when the call raises nothing
    };
    // Formatted text is cut after 1023 characters. '%2000d' of 7 is 1999 spaces and then the
    // digit, so only spaces are left after the cut. '%.2000d' is 1999 zeros and then the 7, so
    // only zeros are left. A field width too large for an int also ends as a full line of spaces.
    const std::string spaces(1023, ' ');
    const std::string letters(1023, 'a');
    // A conversion that cannot be filled stays in the output as written. One of a supported kind
    // still uses up its argument: '%d %s' with 'a', 'b' gives "%d b". An unsupported one uses
    // none: '%f then %d' with 4 gives "%f then 4". Length modifiers do not narrow the value, so
    // '%hhu' of -1 prints 4294967295. For the LOG functions an empty text, or one whose first
    // character is NUL, leaves no entry at all.
    const Row rows[] = {
        {"LOGWARN('a', 'b')", "", {}, failure("LOGWARN", badLog("LOGWARN"))},
        {"LOGWARN()", "", {}, failure("LOGWARN", badLog("LOGWARN"))},
        {"LOGWARN(5)", "", {}, failure("LOGWARN", badLog("LOGWARN"))},
        {"LOGWARN('100% done')", "", {{"warning", "100% done"}}, ""},
        {"LOGWARN('%s%n')", "", {{"warning", "%s%n"}}, ""},
        {"LOGWARN('')", "", {}, ""},
        {"LOGWARN('\\0hidden')", "", {}, ""},
        {"LOGERROR('it broke')", "", {{"error", "it broke"}}, ""},
        {"LOGERROR(nil)", "", {}, failure("LOGERROR", badLog("LOGERROR"))},
        {"LOGINFO('a note')", "", {{"info", "a note"}}, ""},
        {"LOGINFO({})", "", {}, failure("LOGINFO", badLog("LOGINFO"))},
        {"local log = LOGWARN log(1)", "", {}, failure("log", badLog("LOGWARN"))},
        {"printf('x=%d', 3.9)", "x=3\n", warned("x=3"), ""},
        {"printf('x=%d', -3.9)", "x=-3\n", warned("x=-3"), ""},
        {"printf('%s and %s', 'a', 'b')", "a and b\n", warned("a and b"), ""},
        {"print('a', 'b')", "a\n", warned("a"), ""},
        {"print('plain')", "plain\n", warned("plain"), ""},
        {"print(1)", "", {}, failure("print", mismatch("string", "number"))},
        {"printf('%d', true)", "", {}, failure("printf", mismatch("number", "boolean"))},
        // The further arguments are examined before the format.
        {"printf(true, {})", "", {}, failure("printf", mismatch("number", "table"))},
        {"printf()", "", {}, failure("printf", "LOGERROR: Bad parameters printf_lua(a, b, ...)")},
        {"printf('%d|%d|%d', 2^31, 0/0, -2^31 - 1)", "-2147483648|-2147483648|-2147483648\n",
         warned("-2147483648|-2147483648|-2147483648"), ""},
        {"printf('%5.2s|%-4d|%04x|%c|%+d|%o|%#X', 'abc', 7, 255, 65, 3, 8, 255)",
         "   ab|7   |00ff|A|+3|10|0XFF\n", warned("   ab|7   |00ff|A|+3|10|0XFF"), ""},
        {"printf('100%% %ld %hhu', 5, -1)", "100% 5 4294967295\n", warned("100% 5 4294967295"), ""},
        // The format mends: a script's format never reaches the C formatter as it is.
        {"printf('%s', 5)", "%s\n", warned("%s"), ""},
        {"printf('%d', 'a')", "%d\n", warned("%d"), ""},
        {"printf('%d %s', 'a', 'b')", "%d b\n", warned("%d b"), ""},
        {"printf('%d and %d', 1)", "1 and %d\n", warned("1 and %d"), ""},
        {"printf('%n|%f|%*d|%y', 1, 2)", "%n|%f|%*d|%y\n", warned("%n|%f|%*d|%y"), ""},
        {"printf('%f then %d', 4)", "%f then 4\n", warned("%f then 4"), ""},
        {"printf('ends with %', 1)", "ends with %\n", warned("ends with %"), ""},
        {"printf('%2000d', 7)", spaces + "\n", warned(spaces), ""},
        {"printf('%.2000d', 7)", std::string(1023, '0') + "\n", warned(std::string(1023, '0')), ""},
        {"printf(string.rep('a', 2000))", letters + "\n", warned(letters), ""},
        {"printf('%99999999999999999999s|', 'x')", spaces + "\n", warned(spaces), ""},
        {"printf('%s', 'a\\0b')", "a\n", warned("a"), ""},
        {"getLocaleString()",
         "",
         {},
         failure("getLocaleString", "LOGERROR: Bad parameters getLocaleString(a, b, ...)")},
        {"getLocaleString('k', 2)",
         "",
         {},
         failure("getLocaleString", mismatch("string", "number"))},
        {"ruvoReqire()",
         "",
         {},
         failure("ruvoReqire", "ruvoReqire: Bad parameters! Only string can be passed. Example: "
                               "ruvoReqire(\"file.lua\")")},
        {"ruvoReqire('a', 'b')",
         "",
         {},
         failure("ruvoReqire", "ruvoReqire: Bad parameters! Only string can be passed. Example: "
                               "ruvoReqire(\"file.lua\")")},
        {"ruvoReqire(5)", "", {}, failure("ruvoReqire", mismatch("string", "number"))},
    };
    // The rows share one state, so a global set by a row would be seen by the later ones. The
    // local in the log(1) row ends with the function that raised() wraps around it.
    auto script = scriptOf("");
    for (const Row& row : rows) {
        // A new capture for each row keeps the entries apart, so a row is compared with its own
        // entries and not with those of the rows before it.
        testsupport::LogCapture log;
        testing::internal::CaptureStdout();
        std::string error = raised(*script, row.call);
        // The capture of the standard output has to end before the expectations, so that their
        // failure messages are not swallowed by it.
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output, row.output) << row.call;
        EXPECT_EQ(entriesOf(log.text()), row.entries) << row.call;
        // raised() answers "(ran)" for a call that raises nothing, while the table writes that
        // case as an empty string.
        EXPECT_EQ(error, row.error.empty() ? "(ran)" : row.error) << row.call;
    }
}

TEST_F(ScriptGlobalsTest, GlobalsAreInstalledInOrderAndPrintIsPrintf) {
    auto script = scriptOf("");
    lua_State* state = script->getLuaState();
    lua_getglobal(state, "print");
    lua_getglobal(state, "printf");
    // Index -1 is printf, pushed last, and -2 is print. Equal function pointers show that Lua's
    // own print has been replaced by the engine's.
    EXPECT_EQ(lua_tocfunction(state, -1), lua_tocfunction(state, -2));
    // Takes the two functions off again, so that the chunk below starts on an empty stack.
    lua_settop(state, 0);
    // The name is the second argument of assert, so a missing global is named in the error. The
    // last statement puts a script function in place of LOGWARN and calls it with two numbers,
    // which the native function would refuse.
    script->doString("for _, name in ipairs({'LOGINFO', 'LOGWARN', 'LOGERROR', 'ruvoReqire',\n"
                     "    'printf', 'print', 'getLocaleString', 'Vector3f'}) do\n"
                     "  assert(_G[name] ~= nil, name)\n"
                     "end\n"
                     "assert(DeviceConfig == nil)\n"
                     // Globals are plain globals: a script may replace them.
                     "LOGWARN = function() end LOGWARN(1, 2)");
}

// The table is encoded to bytes and loaded as a resource, so the lookup runs on the same form of
// data that the locale manager reads, not on a map filled in by hand.
TEST_F(ScriptGlobalsTest, LocalisedTextsComeOnePerKeyInOrder) {
    tools::LocaleTable table;
    table.languages.push_back({"English", {{"greeting", "Hello"}, {"farewell", "Bye"}}});
    std::string bytes;
    std::string problem;
    ASSERT_TRUE(tools::encodeLocaleTable(table, bytes, problem)) << problem;
    // The resource gets the buffer and the size of the content alone; the one extra byte of the
    // allocation is not counted. The buffer comes from new[] and is handed to the resource, so the
    // lambda does not delete it.
    auto load = [](const std::string& content) {
        char* buffer = new char[content.size() + 1];
        std::memcpy(buffer, content.data(), content.size());
        ruvo::ResourceData resource("store/MTF_1.0", buffer,
                                    static_cast<std::int32_t>(content.size()), 0);
        ruvo::LocaleManager::getInstance().loadFromResource(resource);
    };
    load(bytes);
    // The language is chosen before the script runs, because the texts expected below are those of
    // the English entry.
    ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));

    // Three keys in one call give three results in the order of the keys, not in the order of the
    // table, where greeting comes first. The select call counts the results for a single key,
    // which rules out extra values behind the text.
    auto script = scriptOf("a, b, c = getLocaleString('farewell', 'greeting', 'missing')\n"
                           "n = select('#', getLocaleString('greeting'))");
    testsupport::LogCapture log;
    script->Execute();
    EXPECT_TRUE(script->executed);
    EXPECT_EQ((*script)["a"].value(), LuaValue("Bye"));
    EXPECT_EQ((*script)["b"].value(), LuaValue("Hello"));
    // A key without a text gives "Not_Found:" and the key. It raises nothing, and the empty log
    // below shows that it is not reported either.
    EXPECT_EQ((*script)["c"].value(), LuaValue("Not_Found:missing"));
    EXPECT_EQ((*script)["n"].value(), LuaValue(1));
    EXPECT_EQ(log.text(), "");

    // The locale manager is one instance for the whole process, so what this test loaded would
    // outlive it. Loading a table without languages is therefore the last step.
    tools::LocaleTable empty;
    ASSERT_TRUE(tools::encodeLocaleTable(empty, bytes, problem)) << problem;
    load(bytes);
}

TEST_F(ScriptGlobalsTest, RuvoReqireCompilesTheFileButGivesAndRunsNothing) {
    file("store/scripts/helper.lua", "ran = true");
    file("store/scripts/broken.lua", "return = ");
    // select('#', ...) counts results, so 0 means that nothing came back, not even a nil, which
    // would count as 1.
    auto script = scriptOf("n = select('#', ruvoReqire('helper.lua'))\n"
                           "m = select('#', ruvoReqire('broken.lua'))");
    testsupport::LogCapture log;
    script->Execute();
    EXPECT_TRUE(script->executed);
    EXPECT_EQ((*script)["n"].value(), LuaValue(0));
    EXPECT_EQ((*script)["m"].value(), LuaValue(0));
    EXPECT_EQ((*script)["ran"].value(), LuaValue());
    EXPECT_EQ(log.text(), "");

    // A file that is not there raises nothing; the content manager logs its absence.
    auto missing = scriptOf("ruvoReqire('none.lua')");
    missing->Execute();
    EXPECT_TRUE(missing->executed);
    // The log has been captured since before the first script and was empty until here, so the
    // warning is the one entry in it. Its path shows that ruvoReqire looks in store/scripts, while
    // require's searcher uses store/script.
    EXPECT_EQ(entriesOf(log.text()),
              (Entries{{"warning", "ContentManager::FindResource() Can't locate resource "
                                   "'store/scripts/none.lua'. Resource not exists\n"}}));
}
