/*
 * Tests what the game remembers: the coin wallet and the sound switches, kept in the engine
 * settings, and the key-value store, which has a file of its own. Tests plant raw values under the
 * settings keys or in the file, go through the public calls, and compare both the answer and what
 * was stored. Restart() builds a new engine on the same data folder, which separates values that
 * were saved from values held only in memory. The key-value store needs Flush() before a restart,
 * while the wallet does not.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/Files.h"
#include "storage/GameOptions.h"
#include "storage/KVStorage.h"
#include "storage/SettingsKeys.h"
#include "storage/StoreCodec.h"
#include "storage/UserData.h"

using servicestest::ServicesTest;

namespace {

class UserDataTest : public ServicesTest {
  protected:
    std::vector<int> notified;
    void Subscribe() {
        // The handler captures the fixture, so the subscription must not outlive it.
        UserData::MoneyChengeEvt.Add([this](int coins) { notified.push_back(coins); });
    }
};

struct MoneyCase {
    const char* name;
    std::optional<int> stored;  // nullopt: a fresh install
    std::function<void()> change;
    int coins;
    // Expected notifications in order; empty means the change was refused.
    std::vector<int> notified;
};

}  // namespace

TEST_F(UserDataTest, FreshInstallHoldsOneHundredCoinsWithoutWritingThem) {
    // Both reads come before the key is looked for, so a getter that stored its default of 100
    // would fail the last check.
    EXPECT_EQ(UserData::Money(), 100);
    EXPECT_EQ(UserData::GetBasicInfo(), "100");
    EXPECT_FALSE(E().settings().HasKey(SettingsKeys::MONEY));
}

TEST_F(UserDataTest, ChangesClampAndNotifyWithTheNewCount) {
    // Results are held between 0 and INT_MAX: 50 - 60 gives 0 rather than -10, and 100 + INT_MAX
    // stays at INT_MAX. A change that hits a limit still notifies, with the limited count. A
    // negative set is different: it is refused, so the balance stays at 30 and nobody is told.
    const std::vector<MoneyCase> cases = {
        {"reduce below zero stops at zero", 50, [] { UserData::ReduceMoney(60); }, 0, {0}},
        {"reduce within the wallet", 100, [] { UserData::ReduceMoney(60); }, 40, {40}},
        {"reduce to exactly zero", 60, [] { UserData::ReduceMoney(60); }, 0, {0}},
        {"negative set is refused silently", 30, [] { UserData::SetMoney(-5); }, 30, {}},
        {"set to zero is allowed", 30, [] { UserData::SetMoney(0); }, 0, {0}},
        {"set on a fresh install", std::nullopt, [] { UserData::SetMoney(7); }, 7, {7}},
        {"add on a fresh install starts from 100", std::nullopt, [] { UserData::AddMoney(10); }, 110, {110}},
        {"add has no upper bound but does not wrap",
         100,
         [] { UserData::AddMoney(INT_MAX); },
         INT_MAX,
         {INT_MAX}},
        {"reduce by a negative amount does not wrap",
         INT_MAX,
         [] { UserData::ReduceMoney(-10); },
         INT_MAX,
         {INT_MAX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a fresh-install case would start from the balance the previous case left
        // behind.
        E().settings().DeleteKey(SettingsKeys::MONEY);
        if (c.stored) E().settings().SetInt(SettingsKeys::MONEY, *c.stored);
        // Handlers would pile up over the cases otherwise, and each change would be recorded
        // several times.
        UserData::MoneyChengeEvt.Clear();
        notified.clear();
        Subscribe();
        c.change();
        EXPECT_EQ(UserData::Money(), c.coins);
        // Reads the stored value itself, with -1 standing for an absent key. The count is expected
        // if one was stored beforehand or the change went through; a refused change on a fresh
        // install would have to leave the key absent.
        EXPECT_EQ(E().settings().GetInt(SettingsKeys::MONEY, -1),
                  c.stored || !c.notified.empty() ? c.coins : -1);
        EXPECT_EQ(notified, c.notified);
    }
}

// A hostile or damaged settings file may hold a negative balance: it is never shown or spent.
TEST_F(UserDataTest, AStoredNegativeBalanceReadsAsZero) {
    struct Case {
        const char* name;
        int stored;
        std::function<void()> change;
        int coins;
        bool writes;
    };
    // The balance is raised to zero before the sum, not after it: -500 plus 10 gives 10, whereas
    // clamping -490 at the end would give 0. In the last case 5 - 50 is -45, which must be stored
    // as 0.
    const Case cases[] = {
        {"read", -500, [] {}, 0, false},
        {"read the lowest int", INT_MIN, [] {}, 0, false},
        {"add starts from zero", -500, [] { UserData::AddMoney(10); }, 10, true},
        {"reduce stays at zero", -500, [] { UserData::ReduceMoney(60); }, 0, true},
        {"a negative add never stores a debt", 5, [] { UserData::AddMoney(-50); }, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        E().settings().SetInt(SettingsKeys::MONEY, c.stored);
        c.change();
        EXPECT_EQ(UserData::Money(), c.coins);
        EXPECT_EQ(UserData::GetBasicInfo(), std::to_string(c.coins));
        // For plain reads the stored value is left unchecked, because the clamp is expected in
        // what the getters return.
        if (c.writes) {
            EXPECT_EQ(E().settings().GetInt(SettingsKeys::MONEY, -1), c.coins);
        }
    }
}

TEST_F(UserDataTest, SubscribersSeeTheCountAlreadyStored) {
    int seen = -1;
    // Reads the wallet instead of the argument: had the event fired before the write, this would
    // see 100, not 105.
    UserData::MoneyChengeEvt.Add([&](int) { seen = UserData::Money(); });
    UserData::AddMoney(5);
    EXPECT_EQ(seen, 105);
}

TEST_F(UserDataTest, CounterOfADestroyedScreenIsSkippedAndOthersStillRun) {
    engine::Node* counter = E().CreateNode("coinCounter");
    int deadCalls = 0;
    // The node passed as second argument ties the handler to its lifetime.
    UserData::MoneyChengeEvt.Add([&](int) { ++deadCalls; }, counter);
    Subscribe();
    // Takes effect without a frame in between, so the node is already gone when the coins change.
    E().DestroyImmediate(counter);
    UserData::AddMoney(1);
    EXPECT_EQ(deadCalls, 0);
    EXPECT_EQ(notified, std::vector<int>{101});
}

TEST_F(UserDataTest, UnsubscribingDuringANotificationIsSafe) {
    std::vector<std::string> calls;
    // Captured by reference, because the real id is known only after the second Add() below.
    Core::EventList<int>::Id second = 0;
    UserData::MoneyChengeEvt.Add([&](int) {
        calls.push_back("first");
        UserData::MoneyChengeEvt.Remove(second);
    });
    second = UserData::MoneyChengeEvt.Add([&](int) { calls.push_back("second"); });
    UserData::MoneyChengeEvt.Add([&](int) { calls.push_back("third"); });
    UserData::AddMoney(1);
    // The first handler now removes an id that is already gone, which must do no harm.
    UserData::AddMoney(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "first", "third"}));
}

TEST_F(UserDataTest, WalletSurvivesARestart) {
    UserData::SetMoney(42);
    Restart();
    EXPECT_EQ(UserData::Money(), 42);
}

using GameOptionsTest = ServicesTest;

TEST_F(GameOptionsTest, SwitchesReadTheStoredStates) {
    struct Case {
        std::optional<int> music, sound;
        bool musicOn, soundOn;
    };
    // The stored states are inverted: 0 or an absent key means on.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, true, true},
        {0, 0, true, true},
        {1, 0, false, true},
        {0, 7, true, false},  // any non-zero state is off
        {-1, 1, false, false},
    };
    for (const auto& c : cases) {
        auto& s = E().settings();
        s.DeleteKey(SettingsKeys::MUSIC_STATE);
        s.DeleteKey(SettingsKeys::SHOUND_STATE);
        if (c.music) s.SetInt(SettingsKeys::MUSIC_STATE, *c.music);
        if (c.sound) s.SetInt(SettingsKeys::SHOUND_STATE, *c.sound);
        EXPECT_EQ(GameOptions::Instance().IsBgMusicOn(), c.musicOn);
        EXPECT_EQ(GameOptions::Instance().IsBtnSoundOn(), c.soundOn);
    }
}

TEST_F(GameOptionsTest, WritesOnlyWhenASwitchChanges) {
    auto& options = GameOptions::Instance();
    // Both switches are on by default, so setting them on changes nothing and must not create the
    // keys.
    options.SetIsBgMusicOn(true);
    options.SetIsBtnSoundOn(true);
    EXPECT_FALSE(E().settings().HasKey(SettingsKeys::MUSIC_STATE));
    EXPECT_FALSE(E().settings().HasKey(SettingsKeys::SHOUND_STATE));

    options.SetIsBgMusicOn(false);
    EXPECT_EQ(E().settings().GetInt(SettingsKeys::MUSIC_STATE, -1), 1);
    E().settings().SetInt(SettingsKeys::SHOUND_STATE, 7);
    options.SetIsBtnSoundOn(false);  // already off: the 7 stays
    EXPECT_EQ(E().settings().GetInt(SettingsKeys::SHOUND_STATE, -1), 7);

    // Music is off as 1 and sound as 7 at this point; one toggle turns both on and stores 0 for
    // each.
    options.ToggleSound();
    EXPECT_EQ(E().settings().GetInt(SettingsKeys::MUSIC_STATE, -1), 0);
    EXPECT_EQ(E().settings().GetInt(SettingsKeys::SHOUND_STATE, -1), 0);
    EXPECT_TRUE(options.IsBgMusicOn());
    EXPECT_TRUE(options.IsBtnSoundOn());
}

using KVStorageTest = ServicesTest;

TEST_F(KVStorageTest, ValuesSurviveAFlushAndARestart) {
    KVStorage::SetBool("tutorialSeen", true);
    KVStorage::SetInt("streak", -12);
    KVStorage::SetFloat("volume", 0.35f);
    // Quotes and a line break would damage the file's contents if they were not escaped on the way
    // out.
    KVStorage::SetString("name", "oak \"plank\"\n");
    KVStorage::SetIntList("levels", std::vector<int>{3, 10, 27});
    ASSERT_TRUE(KVStorage::Flush());
    Restart();
    EXPECT_TRUE(KVStorage::GetBool("tutorialSeen"));
    EXPECT_EQ(KVStorage::GetInt("streak"), -12);
    EXPECT_EQ(KVStorage::GetFloat("volume"), 0.35f);
    EXPECT_EQ(KVStorage::GetString("name"), "oak \"plank\"\n");
    EXPECT_EQ(KVStorage::GetIntList("levels"), (std::vector<int>{3, 10, 27}));
    // A list is kept as comma-separated text, so the string getter can read it too.
    EXPECT_EQ(KVStorage::GetString("levels"), "3,10,27");
}

TEST_F(KVStorageTest, NothingReachesTheFileWithoutFlush) {
    KVStorage::SetInt("streak", 4);
    // The restart drops the values in memory, and no flush had put this one in the file.
    Restart();
    EXPECT_FALSE(KVStorage::HasKey("streak"));
    EXPECT_EQ(KVStorage::GetInt("streak", 9), 9);
}

TEST_F(KVStorageTest, DefaultsForAbsentOrMistypedValues) {
    KVStorage::SetString("word", "maple");
    EXPECT_EQ(KVStorage::GetInt("missing", 5), 5);
    EXPECT_EQ(KVStorage::GetInt("missing"), 0);
    // The key exists but holds a word, so the caller's default is returned, just as for an absent
    // key.
    EXPECT_EQ(KVStorage::GetInt("word", 5), 5);
    EXPECT_EQ(KVStorage::GetFloat("word", 1.5f), 1.5f);
    EXPECT_TRUE(KVStorage::GetBool("word", true));
    EXPECT_EQ(KVStorage::GetString("missing", "pine"), "pine");
}

TEST_F(KVStorageTest, EmptyOrNoListDeletesTheKey) {
    for (const auto& empty :
         {std::optional<std::vector<int>>{}, std::optional<std::vector<int>>{std::vector<int>{}}}) {
        // A list is stored first, so that there is a key to delete.
        KVStorage::SetIntList("levels", std::vector<int>{1});
        KVStorage::SetIntList("levels", empty);
        EXPECT_FALSE(KVStorage::HasKey("levels"));
        EXPECT_EQ(KVStorage::GetIntList("levels"), std::nullopt);
    }
}

TEST_F(KVStorageTest, ListTextThatIsNotIntsReadsAsNone) {
    // One bad element rejects the whole list: "1,2," does not read as 1 and 2. Spaces, fractions
    // and other separators are refused as well, and 99999999999 does not fit an int.
    for (const char* text : {"", "3,,4", "1,2,", ",1", "a", "1;2", " 1", "1.5", "99999999999"}) {
        SCOPED_TRACE(text);
        KVStorage::SetString("levels", text);
        EXPECT_EQ(KVStorage::GetIntList("levels"), std::nullopt);
    }
    KVStorage::SetString("levels", "-4");
    EXPECT_EQ(KVStorage::GetIntList("levels"), std::vector<int>{-4});
}

TEST_F(KVStorageTest, FileIsNotPlainText) {
    KVStorage::SetString("secretKey", "secretValue");
    ASSERT_TRUE(KVStorage::Flush());
    const auto text = engine::files::ReadFile(KVStorage::FilePath());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("secretKey"), std::string::npos);
    EXPECT_EQ(text->find("secretValue"), std::string::npos);
}

TEST_F(KVStorageTest, DamagedOrForeignFileReadsAsEmptyAndSparesTheSettings) {
    KVStorage::SetInt("streak", 4);
    ASSERT_TRUE(KVStorage::Flush());
    const std::string good = *engine::files::ReadFile(KVStorage::FilePath());
    std::string flipped = good;
    // Puts an A in the middle, or a B where an A already stands, so the text is sure to differ by
    // one character.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"one character changed", flipped},
        {"plain JSON", R"({"streak":"4"})"},
        {"marker only", "TFKV1\n"},
        {"bad base64", "TFKV1\n!!!!\n"},
        {"binary", std::string("\0\xff\x01TFKV1", 9)},
    };
    for (const auto& [name, contents] : damaged) {
        SCOPED_TRACE(name);
        // A marker in the other store: an unreadable file must not cost the player the engine
        // settings.
        E().settings().SetInt(SettingsKeys::HIGHER_SCORE, 321);
        ASSERT_TRUE(engine::files::AtomicWriteFile(KVStorage::FilePath(), contents));
        Restart();
        EXPECT_FALSE(KVStorage::HasKey("streak"));
        EXPECT_EQ(E().settings().GetInt(SettingsKeys::HIGHER_SCORE), 321);
    }
}

TEST_F(KVStorageTest, DeleteAllRemovesTheFile) {
    KVStorage::SetInt("streak", 4);
    ASSERT_TRUE(KVStorage::Flush());
    KVStorage::DeleteAll();
    EXPECT_FALSE(engine::files::Exists(KVStorage::FilePath()));
    EXPECT_FALSE(KVStorage::HasKey("streak"));
    // Tells a deleted file from a store that was merely emptied in memory.
    Restart();
    EXPECT_FALSE(KVStorage::HasKey("streak"));
}

TEST(StoreCodec, RoundTripsAnyBytes) {
    std::string all;
    // Includes the zero byte and all those outside ASCII. The lengths 0, 1, 2 and 256 cover each
    // remainder modulo three, the group size of base64.
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    for (const std::string& plain :
         {std::string(), std::string("{}"), std::string("a"), std::string("ab"), all}) {
        EXPECT_EQ(StoreCodec::Decode(StoreCodec::Encode(plain)), plain);
    }
}
