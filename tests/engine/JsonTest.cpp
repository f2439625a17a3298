#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Json.h"

namespace {
std::string Nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }
}  // namespace

// Outside JSON is taken up to the depth cap and refused whole past it, however deep, without a
// recursion of its own.
TEST(ParseJson, TakesUpToTheDepthCapAndRefusesAnythingDeeper) {
    const int cap = engine::MAX_JSON_DEPTH;
    const struct {
        const char* name;
        std::string text;
        bool taken;
    } cases[] = {
        {"a scalar", "7", true},
        {"an object", R"({"a":{"b":[1,2]}})", true},
        {"arrays at the cap", Nested(cap), true},
        {"arrays one past the cap", Nested(cap + 1), false},
        {"objects at the cap", [&] {
             std::string t;
             for (int i = 1; i < cap; ++i) t += R"({"k":)";
             t += "{}";
             for (int i = 1; i < cap; ++i) t += "}";
             return t;
         }(), true},
        {"deep inside a shallow member", R"({"ok":1,"deep":)" + Nested(cap) + "}", false},
        {"a million deep", Nested(1000000), false},
        {"a million deep and unclosed", std::string(1000000, '['), false},
        {"malformed", "{", false},
        {"trailing text", "{} x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!engine::ParseJson(c.text).is_discarded(), c.taken);
    }
}

// A number is the double strtod rounds its text to, on every build (the page reads numbers with
// the browser's parser): the hard roundings, the ends of the range, integers too wide for 64 bits.
TEST(ParseJson, ReadsEveryNumberAsStrtodRoundsIt) {
    const char* const numbers[] = {
        "0", "-0", "-0.0", "0.1", "0.3", "-2.5", "1e23", "8.41e21", "5e-324", "2.4703282292062328e-324",
        "2.4703282292062327e-324", "2.2250738585072011e-308", "2.2250738585072014e-308", "1.7976931348623157e308",
        "1.7976931348623158e308", "1.7976931348623159e308", "1e309", "-1e400", "1e-400", "9007199254740993",
        "9007199254740992.5", "18446744073709551616", "-9223372036854775809",
        "123456789012345678901234567890123456789012345678901234567890e-40",
        "0.500000000000000166533453693773481063544750213623046875",
        "7.038531e-26", "3.14159265358979323846264338327950288419716939937510", "1E+2", "1e-0", "6.02214076E23",
        "0.0000000000000000000000000000000000000000000000000000000000000000000000000001",
    };
    for (const char* text : numbers) {
        SCOPED_TRACE(text);
        const nlohmann::json value = engine::ParseJson(std::string("[") + text + "]");
        const double expected = std::strtod(text, nullptr);
        // The library refuses a number past the largest double.
        if (std::isinf(expected)) {
            EXPECT_TRUE(value.is_discarded());
            continue;
        }
        ASSERT_TRUE(value.is_array());
        const nlohmann::json& got = value[0];
        if (got.is_number_float()) {
            const double d = got.get<double>();
            EXPECT_EQ(std::memcmp(&d, &expected, sizeof d), 0) << d << " against " << expected;
        } else {
            // Integers that fit stay integers, as the library keeps them.
            EXPECT_EQ(got.get<double>(), expected);
        }
    }
}
