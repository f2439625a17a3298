/*
 * Checks widgets, listener lists, draw lists, seeded random draws, dates, logging and text
 * rasterising against values worked out by hand or taken from a second run. Tests on the EngineUi
 * fixture build a small node tree with Root(), drive it through calls such as SetValue, Frames or
 * E().BuildDrawList, and read back node fields or quads; the plain tests call the engine's
 * stand-alone parts directly. The text tests share fonts that stay loaded between tests, so the
 * first one to run loads them, and they skip themselves when loading fails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/TextRaster.h"
#include "engine/Ui.h"

using namespace enginetest;
using engine::Node;
using Journal = std::vector<std::string>;

namespace {
// Adds nothing to EngineTest; it only gives these tests a suite name of their own.
class EngineUi : public EngineTest {};
}  // namespace

TEST_F(EngineUi, SliderClampsAndDrivesItsFill) {
    Node* bar = Root();
    bar->sizeDelta = {400, 20};
    Node* fill = bar->AddChild("fill");
    // With the anchors on the parent's corners and a zero sizeDelta, the fill is as wide as its
    // anchors allow. The slider's share of the bar can then be read as a width out of 400.
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    fill->sizeDelta = {0, 0};
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->fillRect = fill;
    // The minimum keeps its default, which the rows below need to be 0: that is where -1 ends up,
    // and it makes 1 out of 3 a third.
    slider->maxValue = 3;
    std::vector<float> changes;
    slider->onValueChanged = [&](float v) { changes.push_back(v); };
    struct Case {
        float set, value, normalized;
    };
    // The order of the rows matters: each clamped value (1, 3, 0, 1.5) differs from the one before
    // it, so each row causes one notification. For the fill, 5 clamps to 3 and gives the full 400,
    // while 1.5 is half of 3 and gives 200.
    for (const Case c : {Case{1, 1, 1.0f / 3}, Case{5, 3, 1}, Case{-1, 0, 0}, Case{1.5f, 1.5f, 0.5f}}) {
        SCOPED_TRACE(c.set);
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.value);
        EXPECT_FLOAT_EQ(slider->NormalizedValue(), c.normalized);
        EXPECT_NEAR(fill->Size().x, 400 * c.normalized, 1e-3);
    }
    // The last row already left the slider at 1.5, so this call must not add a fifth entry. The
    // list also shows that listeners get the clamped value, 3 and 0 instead of 5 and -1.
    slider->SetValue(1.5f);
    EXPECT_EQ(changes, (std::vector<float>{1, 3, 0, 1.5f})) << "no notification without a change";
}

TEST_F(EngineUi, AnimatorPlaysNamedStatesOnceOrLooping) {
    Node* n = Root();
    auto* animator = n->AddComponent<engine::Animator>();
    // The state's function gets t in seconds, not as a fraction of the length: Grow lasts 0.5
    // seconds and so ends at 1 + 0.5 = 1.5, not at 2.
    animator->AddState("Spin", {1.0f, true, [](Node& node, float t) { node.localEulerAngles.z = 360 * t; }});
    animator->AddState("Grow", {0.5f, false, [](Node& node, float t) { node.localScale.x = 1 + t; }});
    // A name that was not added must leave the animator usable, as Grow is played straight after.
    animator->Play("Unknown");
    EXPECT_EQ(animator->CurrentState(), "");
    animator->Play("Grow");
    // A frame is a sixtieth of a second, so this is twice the length of Grow. Its time has to stop
    // at 0.5 for the scale to hold.
    Frames(60);
    EXPECT_FLOAT_EQ(n->localScale.x, 1.5f) << "a one-shot state holds its last pose";
    animator->Play("Spin");
    EXPECT_FLOAT_EQ(n->localEulerAngles.z, 0) << "a state starts from its beginning";
    // 75 frames are 1.25 seconds, which wraps to 0.25 in a state of length 1, and 360 * 0.25 = 90.
    // One frame turns the node by 6 degrees, so the tolerance of 0.5 still catches a count that is
    // off by a single frame.
    Frames(75);
    EXPECT_NEAR(n->localEulerAngles.z, 90, 0.5f) << "a looping state wraps around";
    // Frames still run at time scale 0, but game time stands still. Half a second of real time
    // would turn the node by another 180 degrees.
    E().SetTimeScale(0);
    Frames(30);
    EXPECT_NEAR(n->localEulerAngles.z, 90, 0.5f) << "animations run in game time";
}

TEST_F(EngineUi, ListenersCanBeRemovedByIdEvenWhileRunning) {
    engine::Listeners listeners;
    Journal calls;
    // Captured by reference, because the first listener is added before this id exists and needs
    // it only once it runs.
    engine::Listeners::Id second = 0;
    // Changes the list while Invoke is walking it: it removes a listener that has not had its turn
    // and appends a new one. Neither change may show before the next Invoke.
    listeners.Add([&] {
        calls.push_back("first");
        listeners.Remove(second);
        listeners.Add([&] { calls.push_back("added"); });
    });
    second = listeners.Add([&] { calls.push_back("second"); });
    listeners.Invoke();
    EXPECT_EQ(calls, (Journal{"first", "second"})) << "a running invocation sees the list as it began";
    calls.clear();
    // The first listener runs again here, so it removes an id that is already gone, which must do
    // nothing, and appends another listener that this round does not call.
    listeners.Invoke();
    EXPECT_EQ(calls, (Journal{"first", "added"}));
    // Three listeners are left by now: the first one and the two it added.
    listeners.Clear();
    EXPECT_EQ(listeners.Count(), 0u);
}

TEST_F(EngineUi, CanvasGroupAlphaMultipliesDownTheTree) {
    Node* canvas = Root("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    Node* panel = canvas->AddChild("panel");
    panel->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    auto* image = panel->AddChild("img")->AddComponent<engine::Image>();
    image->color.a = 0.8f;
    std::vector<engine::DrawQuad> quads;
    // The image's alpha is multiplied by that of both groups above it: 0.8 * 0.5 * 0.5 = 0.2. The
    // canvas and the panel have no image, so they give no quads.
    E().BuildDrawList(quads);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].color.a, 0.2f, 1e-5);
    panel->GetComponent<engine::CanvasGroup>()->alpha = 0;
    // The vector still holds the quad of the first build, so this also checks that BuildDrawList
    // replaces the old content. An image whose alpha comes to 0 is left out, not drawn invisibly.
    E().BuildDrawList(quads);
    EXPECT_TRUE(quads.empty());
}

// A button that refuses input must look it, children included; a group that only blocks input
// (as dialogs do while they slide) must not change how it looks.
TEST_F(EngineUi, ANonInteractableButtonDrawsDarkerWithItsChildren) {
    struct Case {
        bool interactable, groupBlocks;
        float shade;
    };
    // All four combinations of the two switches. The shade follows the button's own flag alone, so
    // the row with a blocking group and an interactable button expects 1.
    const Case cases[] = {{true, false, 1.0f}, {false, false, engine::Button::DISABLED_SHADE},
                          {true, true, 1.0f}, {false, true, engine::Button::DISABLED_SHADE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interactable) + "/" + std::to_string(c.groupBlocks));
        Node* canvas = Root("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasGroup>()->interactable = !c.groupBlocks;
        Node* buttonNode = canvas->AddChild("button");
        auto* face = buttonNode->AddComponent<engine::Image>();
        face->color = {0.2f, 0.8f, 0.4f, 1.0f};
        buttonNode->AddComponent<engine::Button>()->interactable = c.interactable;
        auto* icon = buttonNode->AddChild("icon")->AddComponent<engine::Image>();
        icon->color = {1.0f, 1.0f, 1.0f, 0.5f};
        canvas->AddChild("beside")->AddComponent<engine::Image>();
        std::vector<engine::DrawQuad> quads;
        E().BuildDrawList(quads);
        // The quads come in tree order: the button's face, the icon below it, then the sibling.
        ASSERT_EQ(quads.size(), 3u);
        // The shade scales the colour and leaves alpha alone. Green goes from 0.8 to 0.8 * shade
        // on the face, while the white icon shows the shade itself and keeps its alpha of 0.5.
        EXPECT_NEAR(quads[0].color.g, 0.8f * c.shade, 1e-5);
        EXPECT_NEAR(quads[0].color.a, 1.0f, 1e-5);
        EXPECT_NEAR(quads[1].color.r, c.shade, 1e-5);
        EXPECT_NEAR(quads[1].color.a, 0.5f, 1e-5);
        EXPECT_NEAR(quads[2].color.r, 1.0f, 1e-5);  // a sibling is not touched
        // Without this, the canvas would stay in the scene and its three images would join the
        // next row's draw list, breaking the count of 3.
        E().DestroyImmediate(canvas);
    }
}

TEST(EngineRandom, SeededDrawsRepeatAndRespectTheirRanges) {
    engine::Random a, b;
    a.Seed(5);
    b.Seed(5);
    // The draws alternate between the two generators, so state shared between them would show up
    // as a mismatch.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
    struct Case {
        int min, max;
    };
    // Int ranges exclude their maximum: {0, 1} can give only 0. {3, 3} is empty and {7, 2} is
    // reversed, and both must give min.
    for (const Case c : {Case{-400, 400}, Case{0, 2}, Case{0, 1}, Case{3, 3}, Case{7, 2}}) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        bool sawMin = false, sawLast = false;
        // The widest range has 800 values, so 4000 draws hit each about five times on average. A
        // given end is missed with a chance of about 0.7 percent, but the fixed seed keeps the
        // result the same from run to run.
        for (int i = 0; i < 4000; ++i) {
            const int v = a.Range(c.min, c.max);
            if (c.max <= c.min) {
                ASSERT_EQ(v, c.min) << "an empty range gives its minimum";
                continue;
            }
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max) << "the maximum is exclusive for ints";
            sawMin = sawMin || v == c.min;
            sawLast = sawLast || v == c.max - 1;
        }
        if (c.max > c.min) {
            EXPECT_TRUE(sawMin && sawLast);
        }
    }
    for (int i = 0; i < 4000; ++i) {
        const float f = a.Range(1.5f, 2.0f);
        ASSERT_GE(f, 1.5f);
        // Unlike the int version, the float version may return its maximum.
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_FLOAT_EQ(a.Range(2.0f, 2.0f), 2.0f);
}

// The browser build's standard library draws differently from the desktop's; the engine's own
// draws must not, or a seed would give another game there. These are the desktop's values.
TEST(EngineRandom, ASeedGivesTheSameDrawsInEveryBuild) {
    engine::Random r;
    r.Seed(12345);
    // The three groups draw from one generator in turn, so each expected value depends on the
    // draws before it. Adding, removing or reordering a draw shifts the values that follow.
    for (const int expected : {6, 7, 13, 10, 10, 3, 0, 13}) EXPECT_EQ(r.Range(0, 19), expected);
    for (const int expected : {468812702, 206359748, 2936184, 12042741})
        EXPECT_EQ(r.Range(-1000000, 1000000000), expected);
    // Compared exactly, not with a tolerance: a difference in the last bit would already mean that
    // two builds disagree.
    for (const float expected : {1.49401307f, 3.35381889f, 6.00139427f, 1.4010427f})
        EXPECT_EQ(r.Range(-2.5f, 7.0f), expected);
}

TEST(EngineDate, ParsesOnlyRealCalendarDays) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The February rows follow the Gregorian rule: 2024 divides by 4 and 2000 by 400, while 1900
    // divides by 100 but not by 400. The rows with a plus sign or a leading space have the full
    // ten characters, so a check of the length alone would let them through.
    const Case cases[] = {
        {"2026-12-23", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"2026-02-29", false},
        {"1900-02-29", false}, {"2026-04-31", false}, {"2026-13-01", false}, {"2026-00-10", false},
        {"2026-1-01", false},  {"+202-01-01", false}, {"2026-+1-01", false}, {" 2026-01-1", false},
        {"2026/01/01", false}, {"", false},           {"2026-01-01x", false}, {"0000-01-01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = engine::Date::Parse(c.text);
        EXPECT_EQ(date.has_value(), c.valid);
        // A date that was read must print as the same text, with its leading zeros.
        if (date) {
            EXPECT_EQ(date->ToString(), c.text);
        }
    }
}

TEST_F(EngineUi, LocalDateCanBeOverridden) {
    E().SetLocalDate(engine::Date{2027, 3, 4});
    EXPECT_EQ(E().LocalDate().ToString(), "2027-03-04");
    // Drops the override, so the real date comes back and only a lower bound for the year can be
    // checked.
    E().SetLocalDate(std::nullopt);
    EXPECT_GE(E().LocalDate().year, 2024);
}

TEST(EngineLog, SwitchSilencesInfoButNotErrors) {
    engine::log::SetEnabled(true);
    testing::internal::CaptureStderr();
    engine::log::Info("money not enough");
    engine::log::SetEnabled(false);
    engine::log::Info("delete data");
    engine::log::Warning("hidden warning");
    engine::log::Error("disk full");
    // The switch is global, so it is put back before the checks; otherwise later tests would run
    // with their info messages silenced.
    engine::log::SetEnabled(true);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("money not enough"), std::string::npos);
    EXPECT_EQ(out.find("delete data"), std::string::npos);
    EXPECT_EQ(out.find("hidden warning"), std::string::npos);
    EXPECT_NE(out.find("disk full"), std::string::npos);
}

TEST(EngineTextRaster, AnyStringAndStyleRasterisesWithinBounds) {
    if (!engine::text::FontsLoaded() &&
        !engine::text::LoadFonts(engine::text::FindSystemFont(false), engine::text::FindSystemFont(true)))
        GTEST_SKIP() << "no system font";
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* what;
        std::string text;
        engine::Vec2 size;
        float fontSize;
        float outline;
        engine::Vec2 shadow;
    };
    // The texts with an explicit length need it: made from a plain literal, "a\0b" would end at
    // the nul and test only "a". The 5000 letters have no place to break a line, while the 3000
    // short words have far more lines than the box can show.
    const Case cases[] = {
        {"plain", "Score 1234", {300, 80}, 48, 0, {0, 0}},
        {"bad utf-8", std::string("\xff\xfe\xc3\x28\xe2\x82\xf0\x9f\x98", 9), {300, 80}, 48, 2, {2, -2}},
        {"truncated sequence at the end", "abc\xe2\x82", {300, 80}, 48, 0, {0, 0}},
        {"embedded nul", std::string("a\0b", 3), {100, 50}, 30, 0, {0, 0}},
        {"emoji and cjk", "\xF0\x9F\x98\x80 \xE6\x9C\xA8", {200, 80}, 40, 0, {0, 0}},
        {"newlines only", "\n\n\n\n", {100, 40}, 30, 0, {0, 0}},
        {"one long word", std::string(5000, 'W'), {200, 50}, 40, 1, {0, 0}},
        {"many words", [] {
             std::string s;
             for (int i = 0; i < 3000; ++i) s += "wood ";
             return s;
         }(), {300, 300}, 30, 0, {0, 0}},
        {"zero size", "x", {0, 0}, 48, 0, {0, 0}},
        {"negative size", "x", {-50, -10}, 48, 0, {0, 0}},
        {"nan size", "x", {nan, nan}, nan, nan, {nan, nan}},
        {"huge size", "x", {1e9f, 1e9f}, 1e9f, 1e6f, {1e9f, -1e9f}},
        {"infinite", "x", {inf, inf}, inf, inf, {inf, inf}},
        {"tiny font", "hello", {100, 40}, 0.001f, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Text text;
        text.text = c.text;
        text.fontSize = c.fontSize;
        text.outlineWidth = c.outline;
        text.shadowOffset = c.shadow;
        // Sizes that cannot be drawn must still succeed and leave a bitmap: zero, negative or NaN
        // gives at least one pixel each way, and 1e9 or infinity is held to 4096.
        ASSERT_TRUE(engine::text::Rasterize(text, c.size));
        ASSERT_TRUE(text.cache);
        EXPECT_GE(text.cache->width, 1);
        EXPECT_GE(text.cache->height, 1);
        EXPECT_LE(text.cache->width, 4096);
        EXPECT_LE(text.cache->height, 4096);
        EXPECT_EQ(text.cache->pixels.size(), size_t(text.cache->width) * size_t(text.cache->height));
    }
}

TEST(EngineTextRaster, CacheIsReusedUntilTextOrStyleChanges) {
    if (!engine::text::FontsLoaded() &&
        !engine::text::LoadFonts(engine::text::FindSystemFont(false), engine::text::FindSystemFont(true)))
        GTEST_SKIP() << "no system font";
    engine::Text text;
    text.text = "12";
    ASSERT_TRUE(engine::text::Rasterize(text, {200, 80}));
    // This copies the cache handle and holds it across the redraw, and a new bitmap is expected.
    // The in-place test below keeps just a raw pointer and expects the same bitmap, so keep that
    // difference when editing either test.
    const auto first = text.cache;
    ASSERT_TRUE(engine::text::Rasterize(text, {200, 80}));
    EXPECT_EQ(text.cache, first);
    text.text = "13";
    ASSERT_TRUE(engine::text::Rasterize(text, {200, 80}));
    EXPECT_NE(text.cache, first);
    bool inked = false;
    // The top byte of a pixel is zero where nothing was drawn.
    for (uint32_t p : text.cache->pixels) inked = inked || (p >> 24) != 0;
    EXPECT_TRUE(inked) << "the glyphs are drawn";
}

// A score's label is drawn again in its own bitmap as its digits change (renderers keep its texture
// and send only what changed): each picture must be what a fresh label would show, whether its
// glyphs were kept, made ahead between frames or new, and the box it says holds its ink must.
TEST(EngineTextRaster, ALabelDrawnAgainInPlaceShowsWhatAFreshOneWould) {
    if (!engine::text::FontsLoaded() &&
        !engine::text::LoadFonts(engine::text::FindSystemFont(false), engine::text::FindSystemFont(true)))
        GTEST_SKIP() << "no system font";
    // Used for the label and for its fresh twin, so the two can differ only in how they were
    // drawn. The outline and shadow reach past the glyphs, so they too have to be wiped when the
    // text gets shorter.
    auto style = [](engine::Text& t, const std::string& s) {
        t.text = s;
        t.fontSize = 120;
        t.bold = true;
        t.outlineWidth = 7.5f;
        t.shadowOffset = {0, -6.7f};
        t.outlineColor = engine::Color{0.2f, 0.1f, 0.05f, 1};
    };
    const engine::Vec2 size{700, 140};
    engine::Text label;
    const engine::Bitmap* first = nullptr;
    // Counts the PrepareGlyphs calls that had work to do. They are repeated until none is left
    // after "0", "0" and "1", so "22", "88888" and "719" are drawn right after glyphs could be
    // made ahead.
    int prepared = 0;
    // The order is part of the test: a text comes back after another one, and a wide one gives way
    // to a narrow one, as from "88888" to "1", where old ink would be left at the sides.
    for (const char* shown : {"0", "22", "0", "88888", "1", "719", "7 1 9", "500", ""}) {
        SCOPED_TRACE(shown);
        style(label, shown);
        ASSERT_TRUE(engine::text::Rasterize(label, size));
        if (!first) first = label.cache.get();
        EXPECT_EQ(label.cache.get(), first) << "drawn in the same bitmap";
        // A new Text has no bitmap to draw over, which makes it the reference for the reused one.
        engine::Text fresh;
        style(fresh, shown);
        ASSERT_TRUE(engine::text::Rasterize(fresh, size));
        EXPECT_EQ(label.cache->pixels, fresh.cache->pixels);
        const engine::Bitmap& b = *label.cache;
        // Holds the lowest x and y, then the ends, which are exclusive: 0, 0, 10, 5 covers x from
        // 0 to 9 and y from 0 to 4. A box larger than the ink passes; ink outside it does not.
        const int* box = b.inkBox;
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x) {
                if (x < box[0] || x >= box[2] || y < box[1] || y >= box[3]) {
                    ASSERT_EQ(b.At(x, y) >> 24, 0u) << "ink outside the box it names, at " << x << "," << y;
                }
            }
        }
        // Every other picture has its glyphs made ahead as a quiet frame would.
        if (shown[0] == '0' || shown[0] == '1')
            while (engine::text::PrepareGlyphs()) ++prepared;
    }
    // Guards the test itself: if nothing was prepared, the comparisons above would pass without
    // touching glyphs made ahead.
    EXPECT_GT(prepared, 0) << "the other digits were made ahead";
}

// Labels that appear together are rasterised on several threads; each must end up in its own
// place in draw order with the picture it would have had alone, among the images around it.
TEST_F(EngineUi, ManyNewLabelsAtOnceDrawAsEachWouldAlone) {
    if (!engine::text::FontsLoaded() &&
        !engine::text::LoadFonts(engine::text::FindSystemFont(false), engine::text::FindSystemFont(true)))
        GTEST_SKIP() << "no system font";
    const char* words[] = {"Play", "Daily Challenge", "100", "Timberfit", "Best 2310", "Settings", "7"};
    Node* canvas = Root("Canvas");
    canvas->AddComponent<engine::Canvas>();
    std::vector<engine::Text*> labels;
    // Images and labels alternate, so image i belongs at 2 * i in the draw list and label i right
    // after it. The red value marks each image, and each label has its own width and font size, so
    // swapped pictures cannot pass.
    for (int i = 0; i < 7; ++i) {
        canvas->AddChild("image")->AddComponent<engine::Image>()->color.r = float(i) / 10;
        Node* node = canvas->AddChild("label");
        node->SetSize({300.0f + 40.0f * float(i), 90});
        node->SetLocalPosition({0, 100.0f * float(i), 0});
        auto* text = node->AddComponent<engine::Text>();
        text->text = words[i];
        text->fontSize = 40 + 4 * float(i);
        text->outlineWidth = float(i % 3);
        labels.push_back(text);
    }
    std::vector<engine::DrawQuad> together;
    E().BuildDrawList(together);
    // Seven images and seven labels with one quad each; the indexing below reaches 13 and relies
    // on this.
    ASSERT_EQ(together.size(), 14u);
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(words[i]);
        EXPECT_NEAR(together[2 * i].color.r, float(i) / 10, 1e-6) << "the image keeps its place";
        // The reference copies what was set on the label. A further style field set above must be
        // copied here as well, or the pictures will differ.
        engine::Text alone;
        alone.text = labels[i]->text;
        alone.fontSize = labels[i]->fontSize;
        alone.outlineWidth = labels[i]->outlineWidth;
        ASSERT_TRUE(engine::text::Rasterize(alone, labels[i]->node->Size()));
        const engine::DrawQuad& quad = together[2 * i + 1];
        ASSERT_EQ(quad.bitmap, labels[i]->cache.get());
        EXPECT_EQ(labels[i]->cache->pixels, alone.cache->pixels);
    }
    // Nothing has changed since the first build, so the labels must keep their bitmaps, the same
    // pointers and not just equal pixels, and the quads their corners.
    std::vector<engine::DrawQuad> again;
    E().BuildDrawList(again);
    ASSERT_EQ(again.size(), together.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].bitmap, together[i].bitmap);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(again[i].corners[c], together[i].corners[c]);
    }
}
