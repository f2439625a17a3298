#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/Compat.h"

using engine::compat::FloatText;
using engine::compat::ParseFloat;

// The stored settings' floats are read and written through these in both builds (the browser's
// standard library has no float from_chars/to_chars): the same text must read the same way.
TEST(EngineCompat, FloatsReadOnlyAsAWholeDecimalNumber) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"1.5", 1.5f},    {"-0.25", -0.25f}, {"1e3", 1000.0f}, {"2E-2", 0.02f}, {"0", 0.0f},
        {".5", 0.5f},     {"7.", 7.0f},      {"", std::nullopt}, {"+1", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1.5x", std::nullopt}, {"abc", std::nullopt},
        {"0x10", std::nullopt}, {"1e999", std::nullopt}, {"-", std::nullopt}, {"1e", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto parsed = ParseFloat(c.text);
        ASSERT_EQ(parsed.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(*parsed, *c.value);
        }
    }
    // Only the view's characters count, not what follows them in memory.
    const std::string longer = "2.75junk";
    EXPECT_EQ(ParseFloat(std::string_view(longer).substr(0, 4)), 2.75f);
}

TEST(EngineCompat, FloatTextIsShortAndReadsBackExactly) {
    EXPECT_EQ(FloatText(0.5f), "0.5");
    EXPECT_EQ(FloatText(2.0f), "2");
    EXPECT_EQ(FloatText(-1.25f), "-1.25");
    for (const float v : {0.1f, 1.0f / 3.0f, 100000.0f, 1e-7f, -2.5f, 3.4e38f, 123456.789f,
                          std::numeric_limits<float>::min(), std::numeric_limits<float>::max()}) {
        const std::string text = FloatText(v);
        SCOPED_TRACE(text);
        EXPECT_LE(text.size(), 15u);
        EXPECT_EQ(ParseFloat(text), v);
    }
}
