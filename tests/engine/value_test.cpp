/*
 * Checks that reading a Value by a missing key or a bad index yields null or a default, that
 * numbers and strings convert both ways, and that copies are independent.
 */
#include <gtest/gtest.h>

#include "engine/value.hpp"

using eng::Value;

TEST(Value, MissingAndWrongTypeGiveDefaults) {
    Value m(eng::ValueMap{{"a", Value(eng::ValueArray{Value(3), Value("x")})}});
    EXPECT_EQ(m["a"][0].asInt(), 3);
    EXPECT_EQ(m["a"][1].asString(), "x");
    EXPECT_TRUE(m["a"][7].isNull());
    // Indexing a null gives another null, so a chain needs no checks between steps.
    EXPECT_TRUE(m["b"]["c"][2].isNull());
    EXPECT_EQ(m["a"][-1].asInt(), 0);
    EXPECT_EQ(Value("12").asInt(), 12);
    EXPECT_EQ(Value(12).asString(), "12");
}

TEST(Value, CopiesDoNotShareWrites) {
    Value a(eng::ValueArray{Value(1)});
    Value b = a;
    b.mutableArray().push_back(Value(2));
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 2u);
}
