#include "core/variable.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_support.h"

using ruvo::Variable;

namespace {

int errors(const testsupport::LogCapture& log) {
    return log.count("<li class=\"error\">Variable::");
}

} // namespace

TEST(Variable, NumericConversionsFollowTheTable) {
    testsupport::LogCapture log;
    Variable i(std::int32_t(-5));
    EXPECT_FLOAT_EQ(i.getFloat(), -5.0f);
    EXPECT_EQ(i.getInt(), -5);
    EXPECT_TRUE(i.getBool());
    EXPECT_EQ(errors(log), 0);
    EXPECT_EQ(i.getUInt(), 0u);
    EXPECT_EQ(log.count("Variable::getInt() Can not convert variable of type '2' to int.\n"), 1);

    EXPECT_EQ(Variable(2.9f).getInt(), 2);
    EXPECT_EQ(Variable(-2.9f).getInt(), -2);
    EXPECT_FALSE(Variable(0.0f).getBool());
    EXPECT_TRUE(Variable(NAN).getBool());
    EXPECT_FALSE(Variable(std::int32_t(0)).getBool());

    testsupport::LogCapture log2;
    Variable u(std::uint32_t(4294967295u));
    EXPECT_EQ(u.getInt(), -1);
    EXPECT_EQ(u.getUInt(), 4294967295u);
    EXPECT_EQ(errors(log2), 0);
    EXPECT_EQ(u.getFloat(), 0.0f);
    EXPECT_EQ(u.getBool(), false);
    EXPECT_EQ(log2.count("Variable::getFloat() Can not convert variable of type '3' to float.\n"),
              1);
    EXPECT_EQ(log2.count("Variable::getBool() Can not convert variable of type '3' to bool.\n"), 1);
}

TEST(Variable, StringsConvertSilentlyOrLogByKind) {
    testsupport::LogCapture log;
    Variable narrow("12");
    EXPECT_EQ(narrow.getInt(), 0);
    EXPECT_EQ(narrow.getFloat(), 0.0f);
    EXPECT_FALSE(narrow.getBool());
    EXPECT_EQ(narrow.getString(), "12");
    EXPECT_EQ(errors(log), 0);
    Variable wide(u"wide");
    EXPECT_EQ(wide.getWString(), u"wide");
    EXPECT_FALSE(wide.getBool());
    EXPECT_EQ(log.count("Variable::getBool() Can not convert variable of type '6' to bool.\n"), 1);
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
    Variable copy;
    {
        Variable source("farm");
        copy = source;
        Variable second(source);
        source = Variable(1.0f);
        EXPECT_EQ(second.getString(), "farm");
    }
    EXPECT_EQ(copy.getString(), "farm");
    copy = Variable(u"wide");
    EXPECT_EQ(copy.getWString(), u"wide");
    copy = copy; // self-assignment keeps the text
    EXPECT_EQ(copy.getWString(), u"wide");
    copy = Variable();
    EXPECT_EQ(copy.getType(), 0);
}
