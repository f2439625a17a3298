#include <gtest/gtest.h>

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
