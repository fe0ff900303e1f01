/*
 * Checks the Variable type, which holds one value of eleven kinds and converts it on request. The
 * first test is a full table of kinds against getters; the later ones go through single rules in
 * detail, then clearing and copying. A conversion that is refused returns a neutral value and
 * writes an error to the log, so most tests open a log capture before they call a getter and then
 * count the entries. Some conversions give a neutral value without an entry, and those cases
 * matter as much as the logged ones.
 */
#include "core/variable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/string_utils.h"

#include "support/test_support.h"

using ruvo::Variable;

namespace {

// Counts the entries at error level whose text starts with the class name, so other log output
// does not disturb the numbers.
int errors(const testsupport::LogCapture& log) {
    return log.count("<li class=\"error\">Variable::");
}

} // namespace

// Every type code against every getter: the value given and whether a log entry was written.
TEST(Variable, WholeConversionTable) {
    // The position in the array is the type code, from 0 for empty to 10 for a quaternion; the
    // loop below asserts this. The order must match the rows of the table. The casts on the
    // integers choose between the signed and unsigned kinds.
    const Variable values[11] = {Variable(),
                                 Variable(2.9f),
                                 Variable(std::int32_t(-5)),
                                 Variable(std::uint32_t(4294967295u)),
                                 Variable(true),
                                 Variable("12"),
                                 Variable(u"wide"),
                                 Variable(ruvo::Rect{1, 2, 3, 4}),
                                 Variable(ruvo::Vector2f{5, 6}),
                                 Variable(ruvo::Vector3f{7, 8, 9}),
                                 Variable(ruvo::Quaternionf{1, 2, 3, 4})};
    // Joins the numbers with commas in %g form, so a rect of whole numbers reads "1,2,3,4" as in
    // the table.
    auto list = [](std::initializer_list<float> numbers) {
        std::string text;
        for (float n : numbers)
            text += (text.empty() ? "" : ",") + ruvo::strprintf("%g", n);
        return text;
    };
    // Turns every getter into a function that returns text, so that results of different types fit
    // one table.
    struct Getter {
        const char* text; // the log entry's text, with %d for the type code
        std::function<std::string(const Variable&)> read;
    };
    // The order must match the table's columns. The third entry calls getUInt but expects the text
    // of getInt, since that is the name the log shows for both.
    const Getter getters[10] = {
        {"Variable::getFloat() Can not convert variable of type '%d' to float.\n",
         [](const Variable& v) { return ruvo::strprintf("%g", v.getFloat()); }},
        {"Variable::getInt() Can not convert variable of type '%d' to int.\n",
         [](const Variable& v) { return std::to_string(v.getInt()); }},
        {"Variable::getInt() Can not convert variable of type '%d' to int.\n",
         [](const Variable& v) { return std::to_string(v.getUInt()); }},
        {"Variable::getBool() Can not convert variable of type '%d' to bool.\n",
         [](const Variable& v) { return std::string(v.getBool() ? "true" : "false"); }},
        {"Variable::getString() Can not convert variable of type '%d' to string.\n",
         [](const Variable& v) { return v.getString(); }},
        {"Variable::getWString() Can not convert variable of type '%d' to wide string.\n",
         [](const Variable& v) { return ruvo::toString(v.getWString()); }},
        {"Variable::getRect() Can not convert variable of type '%d' to rect.\n",
         [&list](const Variable& v) {
             const ruvo::Rect& r = v.getRect();
             return list({r.left, r.top, r.right, r.bottom});
         }},
        {"Variable::getVector2f() Can not convert variable of type '%d' to Vector2f.\n",
         [&list](const Variable& v) {
             const ruvo::Vector2f& p = v.getVector2f();
             return list({p.x, p.y});
         }},
        {"Variable::getVector3f() Can not convert variable of type '%d' to Vector3f.\n",
         [&list](const Variable& v) {
             const ruvo::Vector3f& p = v.getVector3f();
             return list({p.x, p.y, p.z});
         }},
        {"Variable::getQuaternion() Can not convert variable of type '%d' to Quaternion.\n",
         [&list](const Variable& v) {
             const ruvo::Quaternionf& q = v.getQuaternion();
             return list({q.x, q.y, q.z, q.w});
         }},
    };
    // Per code, per getter in the order above: the value and whether it is logged ("!").
    const char* const table[11][10] = {
        {"0!", "0!", "0!", "false!", "!", "!", "0,0,0,0!", "0,0!", "0,0,0!", "0,0,0,0!"},
        {"2.9", "2", "0!", "true", "!", "!", "0,0,0,0!", "0,0!", "0,0,0!", "0,0,0,0!"},
        {"-5", "-5", "0!", "true", "!", "!", "0,0,0,0!", "0,0!", "0,0,0!", "0,0,0,0!"},
        {"0!", "-1", "4294967295", "false!", "!", "!", "0,0,0,0!", "0,0!", "0,0,0!", "0,0,0,0!"},
        {"0!", "0!", "0!", "true", "!", "!", "0,0,0,0!", "0,0!", "0,0,0!", "0,0,0,0!"},
        {"0", "0", "0!", "false", "12", "!", "0,0,0,0!", "0,0!", "0,0,0!", "0,0,0,0!"},
        {"0", "0", "0!", "false!", "!", "wide", "0,0,0,0!", "0,0!", "0,0,0!", "0,0,0,0!"},
        {"0!", "0!", "0!", "false!", "!", "!", "1,2,3,4", "0,0!", "0,0,0!", "0,0,0,0!"},
        {"0!", "0!", "0!", "false!", "!", "!", "0,0,0,0!", "5,6", "0,0,0!", "0,0,0,0!"},
        {"0!", "0!", "0!", "false!", "!", "!", "0,0,0,0!", "0,0", "7,8,9", "0,0,0,0!"},
        {"0!", "0!", "0!", "false!", "!", "!", "0,0,0,0!", "0,0!", "0,0,0!", "1,2,3,4"},
    };
    for (int code = 0; code < 11; ++code) {
        ASSERT_EQ(values[code].getType(), code);
        for (int g = 0; g < 10; ++g) {
            std::string expected = table[code][g];
            // A cell ending in "!" expects a log entry, and the mark is removed before comparing.
            // So "0!" means 0 with an entry, "0" means 0 without one, and a lone "!" means empty
            // text with an entry.
            const bool logged = !expected.empty() && expected.back() == '!';
            if (logged)
                expected.pop_back();
            // A new capture for each cell keeps the entries of earlier getters out of the count.
            testsupport::LogCapture log;
            EXPECT_EQ(getters[g].read(values[code]), expected)
                << "code " << code << ", getter " << g;
            EXPECT_EQ(errors(log), logged ? 1 : 0) << "code " << code << ", getter " << g;
            if (logged) {
                // The entry must also name the right getter and the type code of the value, which
                // a count alone would not show.
                EXPECT_TRUE(log.contains(ruvo::strprintf(getters[g].text, code)))
                    << "code " << code << ", getter " << g;
            }
            EXPECT_EQ(values[code].getType(), code); // a getter never changes the value
        }
    }
}

TEST(Variable, NumericConversionsFollowTheTable) {
    testsupport::LogCapture log;
    Variable i(std::int32_t(-5));
    EXPECT_FLOAT_EQ(i.getFloat(), -5.0f);
    EXPECT_EQ(i.getInt(), -5);
    EXPECT_TRUE(i.getBool());
    EXPECT_EQ(errors(log), 0);
    // A signed value is not converted to unsigned, not even by wrapping: -5 gives 0 and an entry,
    // which carries the name of getInt.
    EXPECT_EQ(i.getUInt(), 0u);
    EXPECT_EQ(log.count("Variable::getInt() Can not convert variable of type '2' to int.\n"), 1);

    // The fraction is cut off toward zero, so 2.9 gives 2 and -2.9 gives -2 rather than -3.
    EXPECT_EQ(Variable(2.9f).getInt(), 2);
    EXPECT_EQ(Variable(-2.9f).getInt(), -2);
    EXPECT_FALSE(Variable(0.0f).getBool());
    // NaN compares unequal to zero, so it counts as true.
    EXPECT_TRUE(Variable(NAN).getBool());
    EXPECT_FALSE(Variable(std::int32_t(0)).getBool());

    // The second capture starts after the refused getUInt above, so that entry is not part of its
    // counts.
    testsupport::LogCapture log2;
    Variable u(std::uint32_t(4294967295u));
    // The opposite direction is allowed and silent: the 32 bits are read as signed, and 4294967295
    // becomes -1.
    EXPECT_EQ(u.getInt(), -1);
    EXPECT_EQ(u.getUInt(), 4294967295u);
    EXPECT_EQ(errors(log2), 0);
    // An unsigned value converts to neither float nor bool. Both give the neutral value and an
    // entry, even though this one is far from zero.
    EXPECT_EQ(u.getFloat(), 0.0f);
    EXPECT_EQ(u.getBool(), false);
    EXPECT_EQ(log2.count("Variable::getFloat() Can not convert variable of type '3' to float.\n"),
              1);
    EXPECT_EQ(log2.count("Variable::getBool() Can not convert variable of type '3' to bool.\n"), 1);
}

TEST(Variable, StringsConvertSilentlyOrLogByKind) {
    testsupport::LogCapture log;
    Variable narrow("12");
    // The text is not parsed: "12" gives 0 as an int and as a float, and false as a bool, all
    // without an entry.
    EXPECT_EQ(narrow.getInt(), 0);
    EXPECT_EQ(narrow.getFloat(), 0.0f);
    EXPECT_FALSE(narrow.getBool());
    EXPECT_EQ(narrow.getString(), "12");
    EXPECT_EQ(errors(log), 0);
    Variable wide(u"wide");
    EXPECT_EQ(wide.getWString(), u"wide");
    // The wide kind differs from the narrow one here: asking for a bool is logged.
    EXPECT_FALSE(wide.getBool());
    EXPECT_EQ(log.count("Variable::getBool() Can not convert variable of type '6' to bool.\n"), 1);
    // Narrow and wide text do not convert into each other. Either direction gives an empty string
    // and an entry, so a caller has to use the getter that fits the kind or convert the text
    // first.
    EXPECT_EQ(wide.getString(), "");
    EXPECT_EQ(log.count("Variable::getString() Can not convert variable of type '6' to string.\n"),
              1);
    EXPECT_EQ(narrow.getWString(), u"");
    EXPECT_EQ(
        log.count("Variable::getWString() Can not convert variable of type '5' to wide string.\n"),
        1);
}

TEST(Variable, ValueTypesAndVector2fQuirk) {
    testsupport::LogCapture log;
    Variable v3(ruvo::Vector3f{1, 2, 3});
    EXPECT_EQ(v3.getVector3f().z, 3.0f);
    EXPECT_EQ(v3.getVector2f().x, 0.0f); // code 9 gives (0, 0) quietly
    EXPECT_EQ(errors(log), 0);
    Variable q(ruvo::Quaternionf{1, 2, 3, 4});
    EXPECT_EQ(q.getQuaternion().w, 4.0f);
    // Only the Vector3f kind is quiet when asked for a Vector2f; a quaternion gives the same zeros
    // but is logged.
    EXPECT_EQ(q.getVector2f().y, 0.0f);
    EXPECT_EQ(
        log.count("Variable::getVector2f() Can not convert variable of type '10' to Vector2f.\n"),
        1);
    Variable r(ruvo::Rect{1, 2, 3, 4});
    EXPECT_EQ(r.getRect().bottom, 4.0f);
    EXPECT_EQ(Variable(ruvo::Vector2f{5, 6}).getVector2f().y, 6.0f);
    const ruvo::Rect& neutral = q.getRect();
    EXPECT_EQ(neutral.left + neutral.top + neutral.right + neutral.bottom, 0.0f);
    EXPECT_EQ(log.count("Variable::getRect() Can not convert variable of type '10' to rect.\n"), 1);
}

TEST(Variable, ClearedValueGivesNeutralValuesWithLogEntries) {
    Variable v(std::int32_t(3));
    // After clear() the type code is 0, as for a variable built without a value, and the old 3 can
    // no longer be read.
    v.clear();
    EXPECT_EQ(v.getType(), 0);
    testsupport::LogCapture log;
    EXPECT_EQ(v.getFloat(), 0.0f);
    EXPECT_EQ(v.getInt(), 0);
    EXPECT_EQ(v.getUInt(), 0u);
    EXPECT_FALSE(v.getBool());
    EXPECT_EQ(v.getString(), "");
    EXPECT_EQ(v.getWString(), u"");
    EXPECT_EQ(v.getVector2f().x, 0.0f);
    EXPECT_EQ(v.getVector3f().x, 0.0f);
    EXPECT_EQ(v.getQuaternion().w, 0.0f);
    EXPECT_EQ(v.getRect().left, 0.0f);
    // One entry for each of the ten getter calls above, getUInt included.
    EXPECT_EQ(errors(log), 10);
    EXPECT_EQ(
        log.count(
            "Variable::getQuaternion() Can not convert variable of type '0' to Quaternion.\n"),
        1);
    EXPECT_EQ(
        log.count("Variable::getVector3f() Can not convert variable of type '0' to Vector3f.\n"),
        1);
}

TEST(Variable, CopiesOwnTheirText) {
    // Declared outside the block so that it outlives the variable it is copied from.
    Variable copy;
    {
        Variable source("farm");
        copy = source;
        Variable second(source);
        // Overwrites the source with a float while a copy made by the constructor still exists. If
        // the two shared their text, second would lose it here.
        source = Variable(1.0f);
        EXPECT_EQ(second.getString(), "farm");
    }
    // The source has been destroyed by now, so the assigned copy can only read its own text.
    EXPECT_EQ(copy.getString(), "farm");
    // The assignment changes the kind from narrow to wide text, so the old text has to be given up
    // along with the type code.
    copy = Variable(u"wide");
    EXPECT_EQ(copy.getWString(), u"wide");
    // An assignment that released the old text before copying would read what it had just freed.
    copy = copy; // self-assignment keeps the text
    EXPECT_EQ(copy.getWString(), u"wide");
    copy = Variable();
    EXPECT_EQ(copy.getType(), 0);
}
