// The text converters: numbers, flags, float lists and the vector and quaternion scanners.
#include "core/converters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

using namespace ruvo;

namespace {

// No case text below yields 9, so a component that still holds it was left unwritten by the call.
const float kOld = 9.0f; // what a component holds before the call

// The message's own line feed stays inside the entry, ahead of the closing tag, so callers pass
// the text with its "\n" included.
std::string errorEntry(const std::string& text) {
    return "<li class=\"error\">" + text + "</li>";
}

} // namespace

// A component is stored only when a terminator ends it. "1.5;-2" therefore stores x, leaves y at 9
// and still succeeds, while "(1.5;-2)" stores both because the bracket ends the second. A
// terminator with nothing before it is an error, and so is one component more than the vector has.
TEST(Converters, ComponentScannersFollowTheirTerminators) {
    struct Case {
        const char* text;
        bool ok;
        // The values expected after a failure too: components stored before the error stay.
        // "(1;;2)" fails on its second component with x already 1 and y still 9.
        float x, y;
        const char* error; // the reason logged, or null
    } cases[] = {
        {"(1.5;-2)", true, 1.5f, -2.0f, nullptr},
        {"1.5;-2", true, 1.5f, kOld, nullptr}, // the last component is never ended
        {"1.5;-2;", true, 1.5f, -2.0f, nullptr},
        {"( 1.5 ;\t-2 )", true, 1.5f, -2.0f, nullptr},
        {"", true, kOld, kOld, nullptr},
        {"(1;2;3)", false, 1.0f, 2.0f, "Too many components"},
        {"(1;;2)", false, 1.0f, kOld, "Empty component value"},
        {"(;1)", false, kOld, kOld, "Empty component value"},
        {"4;5\r\n", false, 4.0f, 5.0f, "Empty component value"}, // the line feed ends nothing
        {"abc;x)", true, 0.0f, 0.0f, nullptr},                   // atof of a non-number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh capture for each case, so a count of one or an empty log speaks for this text
        // alone.
        testsupport::LogCapture log;
        Vector2f v{kOld, kOld};
        EXPECT_EQ(StringToVector2f(c.text, v), c.ok);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        // The log is checked before the integer scan below runs, because that scan writes an entry
        // of its own for the same failing text.
        if (c.error) {
            EXPECT_EQ(log.count(errorEntry(std::string("StringToVector2f() String '") + c.text +
                                           "' conversation error. " + c.error + "\n")),
                      1);
        } else {
            EXPECT_EQ(log.text(), "");
        }

        // The integer vectors scan the same way.
        Vector2i vi{9, 9};
        // The float expectations serve here once cut to integers: 1.5 becomes 1, -2.0 stays -2,
        // and kOld becomes the 9 that vi starts with.
        EXPECT_EQ(StringToVector2i(c.text, vi), c.ok);
        EXPECT_EQ(vi.x, static_cast<int>(c.x));
        EXPECT_EQ(vi.y, static_cast<int>(c.y));
    }
}

TEST(Converters, IntegerVectorMessagesNameTheirType) {
    testsupport::LogCapture log;
    Vector3i v{7, 7, 7};
    EXPECT_TRUE(StringToVector3i("(1;-2;3)", v));
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, -2);
    EXPECT_EQ(v.z, 3);
    // The bracket ends a fourth component, one more than the vector can take, so the call fails
    // although the first three were well formed.
    EXPECT_FALSE(StringToVector3i("(1;2;3;4)", v));
    EXPECT_EQ(
        log.count(errorEntry(
            "StringToVector3i() String '(1;2;3;4)' conversation error. Too many components\n")),
        1);
    Vector2i w{1, 1};
    // The carriage return ends the 5, so both components are stored before the line feed is met as
    // an empty component. The call returns false, yet w holds 4 and 5.
    EXPECT_FALSE(StringToVector2i("4;5\r\n", w));
    EXPECT_EQ(log.count(errorEntry("StringToVector2i() String '4;5\r\n' conversation error. Empty "
                                   "component value\n")),
              1);
    EXPECT_EQ(w.x, 4);
    EXPECT_EQ(w.y, 5);
}

// A null text differs from an empty one for the vector and quaternion converters: "" succeeds
// without a log entry, null fails with one entry naming the type, and the outputs checked here
// keep their old values.
TEST(Converters, NullTextsFailWithTheirOwnEntries) {
    testsupport::LogCapture log;
    Vector2f v2{kOld, kOld};
    Vector2i v2i;
    Vector3i v3i;
    Vector3f v3(kOld);
    Quaternionf q;
    EXPECT_FALSE(StringToVector2f(nullptr, v2));
    EXPECT_FALSE(StringToVector2i(nullptr, v2i));
    EXPECT_FALSE(StringToVector3i(nullptr, v3i));
    EXPECT_FALSE(StringToVector3f(nullptr, v3));
    EXPECT_FALSE(StringToQuaternionf(nullptr, q));
    // Each entry has to appear once, which also shows that no converter reports under another's
    // name.
    for (const char* type : {"Vector2f", "Vector2i", "Vector3i", "Vector3f", "Quaternionf"})
        EXPECT_EQ(log.count(errorEntry(std::string("StringTo") + type + "() Can't create " + type +
                                       " from empty string\n")),
                  1)
            << type;
    EXPECT_EQ(v2.x, kOld);
    EXPECT_EQ(v3.x, kOld);

    // The number converters read a null text as an empty one; the others refuse it.
    float f = kOld;
    std::int32_t i = 5;
    bool b = true;
    double d = 2.0;
    // Success with a stored zero: f goes from 9 to 0 and i from 5 to 0, so a caller cannot tell a
    // null text from "0" by the result.
    EXPECT_TRUE(StringToFoat(nullptr, f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(StringToInt(nullptr, i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(StringToBool(nullptr, b));
    EXPECT_FALSE(HexStringToInt(nullptr, i));
    EXPECT_FALSE(StringToDouble(nullptr, d));
    EXPECT_EQ(d, 2.0);
    EXPECT_TRUE(StringToFloatList(nullptr).empty());
}

// These converters split the text into tokens and drop the empty ones. "(1;;2)" gives x = 1 and y
// = 2 here, where the component scanners above stop with an error. Tokens beyond the last
// component are ignored, and components without a token keep their old value.
TEST(Converters, TokenConvertersSkipEmptyTokens) {
    struct Case {
        const char* text;
        Quaternionf expected;
    } cases[] = {
        {"(1;;2)", {1.0f, 2.0f, kOld, kOld}},      {"(0.5;-1;2;0.25)", {0.5f, -1.0f, 2.0f, 0.25f}},
        {"(1;2;3;4;5)", {1.0f, 2.0f, 3.0f, 4.0f}}, {"", {kOld, kOld, kOld, kOld}},
        {";;7", {7.0f, kOld, kOld, kOld}},
    };
    testsupport::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Vector3f v(kOld);
        // The vector is checked against the first three values of the same row, so the 0.25 of the
        // second case matters to the quaternion alone.
        EXPECT_TRUE(StringToVector3f(c.text, v));
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.z, c.expected.z);
        Quaternionf q{kOld, kOld, kOld, kOld};
        EXPECT_TRUE(StringToQuaternionf(c.text, q));
        EXPECT_EQ(q.x, c.expected.x);
        EXPECT_EQ(q.w, c.expected.w);
    }
    // One capture covers the whole table, since no case may log anything, not even the one with
    // five tokens.
    EXPECT_EQ(log.text(), "");
}

// A semicolon, closing bracket, carriage return or line feed ends a value, and a value that
// nothing ends is dropped. Since spaces vanish before the number is read, "1 2 3;" is the single
// value 123. Empty components add nothing to the list.
TEST(Converters, FloatLists) {
    struct Case {
        const char* text;
        std::vector<float> expected;
    } cases[] = {
        {"(0.5; 1;;2)", {0.5f, 1.0f, 2.0f}},
        {"1 2 3", {}}, // spaces are skipped, not separators, and nothing ends the component
        {"1 2 3;", {123.0f}},
        {"\r\n;;", {}},
        {"-1.25\n4e2\r", {-1.25f, 400.0f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToFloatList(c.text), c.expected) << c.text;
}

// A number too large for its type wraps and the call still succeeds: 300 - 256 = 44, 200 - 256 =
// -56, 70000 - 65536 = 4464 and 40000 - 65536 = -25536. Reading stops at the first character that
// does not belong to the number, and a text without digits gives 0.
TEST(Converters, NumbersKeepTheirLowBits) {
    std::uint8_t uc = 0;
    std::int8_t sc = 0;
    std::uint16_t us = 0;
    std::int16_t ss = 0;
    std::uint32_t ui = 0;
    std::int32_t si = 0;
    float f = 0.0f;
    EXPECT_TRUE(StringToUChar("300", uc));
    EXPECT_EQ(uc, 44);
    EXPECT_TRUE(StringToChar("200", sc));
    EXPECT_EQ(sc, -56);
    EXPECT_TRUE(StringToUShort("70000", us));
    EXPECT_EQ(us, 4464);
    EXPECT_TRUE(StringToShort("40000", ss));
    EXPECT_EQ(ss, -25536);
    EXPECT_TRUE(StringToUInt("-1", ui));
    EXPECT_EQ(ui, 4294967295u);
    EXPECT_TRUE(StringToInt("  -12abc", si));
    EXPECT_EQ(si, -12);
    EXPECT_TRUE(StringToInt("abc", si));
    EXPECT_EQ(si, 0);
    EXPECT_TRUE(StringToFoat("2.5e1x", f));
    EXPECT_EQ(f, 25.0f);
}

// Unlike the converters above, these report failure. Text after the number is ignored, so "ffz" is
// 255, but a value out of range is refused: "100000000" needs 33 bits. The sign applies to the
// whole number, so "-1a" is -(16 + 10) = -26.
TEST(Converters, StreamReadsFailOnlyWithoutDigits) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    } hex[] = {
        {"10de", true, 4318}, {"  1002", true, 4098},        {"0x1F", true, 31},
        {"ffz", true, 255},   {"7fffffff", true, INT32_MAX}, {"zz", false, -7},
        {"", false, -7},      {"100000000", false, -7},      {"-1a", true, -26},
    };
    for (const Case& c : hex) {
        // No accepted text gives -7, so finding it afterwards shows that a refused text left the
        // output alone.
        std::int32_t out = -7;
        EXPECT_EQ(HexStringToInt(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    double d = -1.0;
    EXPECT_TRUE(StringToDouble(" 1e3x", d));
    EXPECT_EQ(d, 1000.0);
    // The failed read must leave the 1000 of the call before it.
    EXPECT_FALSE(StringToDouble("x1", d));
    EXPECT_EQ(d, 1000.0);
    EXPECT_FALSE(StringToDouble("1e999", d));
}

TEST(Converters, BoolsAreExactWords) {
    struct Case {
        const char* text;
        bool ok, value;
    } cases[] = {{"true", true, true},  {"1", true, true},      {"false", true, false},
                 {"0", true, false},    {"TRUE", false, false}, {"true ", false, false},
                 {"yes", false, false}, {"", false, false}};
    for (const Case& c : cases) {
        // Both starting values are tried, so an accepted word is seen to overwrite either one and
        // a refused word to change neither.
        for (bool before : {false, true}) {
            bool out = before;
            EXPECT_EQ(StringToBool(c.text, out), c.ok) << c.text;
            EXPECT_EQ(out, c.ok ? c.value : before) << c.text;
        }
    }
}
