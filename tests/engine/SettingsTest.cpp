/*
 * Checks that saved values survive restarts, damaged files, killed writers and full disks. Values
 * go into a SettingsStore or FileStore in memory, reach the disk on a save or flush, and are read
 * back by a second store opened on the same path, so a test sees what the next start would see.
 * The tests work on real files in a temporary folder, and look at the folder itself for leftovers
 * and for copies of damaged stores. Failures are provoked with paths that cannot be written, with
 * a killed child process, or with a fault hook in the file layer.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "engine/Files.h"
#include "engine/Settings.h"

using engine::FileStore;
using engine::SettingsStore;
namespace fs = std::filesystem;
namespace files = engine::files;

namespace {

class EngineSettings : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.path;
        // A failed assertion here makes the framework skip the test body. With an empty dir,
        // StoreFile would be a relative path and the tests would write into the working directory.
        ASSERT_FALSE(dir.empty());
    }
    fs::path StoreFile() const { return dir / "settings.json"; }
    static void Write(const fs::path& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is in the file when
        // Write returns. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order; sorting lets the tests compare against a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    enginetest::TempDir temp;
    fs::path dir;
};

}  // namespace

TEST_F(EngineSettings, ValuesSurviveReopeningWithTheirTypes) {
    {
        SettingsStore store;
        store.Open(StoreFile());
        store.SetInt("coins", 120);
        store.SetInt("negative", -7);
        store.SetFloat("volume", 0.35f);
        // Non-ASCII bytes, quotes and a line break all have to pass through the JSON escaping
        // unchanged.
        store.SetString("name", "caf\xC3\xA9 \"quoted\"\n");
        ASSERT_TRUE(store.Save());
    }
    SettingsStore store;
    store.Open(StoreFile());
    EXPECT_EQ(store.GetInt("coins"), 120);
    EXPECT_EQ(store.GetInt("negative"), -7);
    EXPECT_FLOAT_EQ(store.GetFloat("volume"), 0.35f);
    EXPECT_EQ(store.GetString("name"), "caf\xC3\xA9 \"quoted\"\n");
    // A stored value of another type counts as absent: the getter returns the caller's default,
    // here -1, and converts nothing.
    EXPECT_EQ(store.GetInt("volume", -1), -1) << "a float is not read as an int";
    EXPECT_EQ(store.GetString("coins", "none"), "none");
    EXPECT_EQ(store.GetInt("absent", 9), 9);
    EXPECT_TRUE(store.HasKey("coins"));
    store.DeleteKey("coins");
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_TRUE(store.IsDirty());
}

TEST_F(EngineSettings, EveryDamagedOrForeignFileReadsAsEmptyWithoutACrash) {
    // The third case passes its length, 3 control bytes plus 7 letters, because a C string would
    // end at the leading zero byte. The last one nests 100000 levels deep, enough to exhaust the
    // stack of a parser that recurses without a limit.
    const std::string cases[] = {
        "",
        "{",
        std::string("\x00\x01\x02garbage", 10),
        "[1,2,3]",
        "\"just a string\"",
        R"({"ints":[1,2],"floats":"x","strings":7})",
        R"({"ints":{"big":99999999999,"str":"5","ok":3},"floats":{"f":"no"},"strings":{"s":5}})",
        std::string(100000, '{'),
    };
    for (const std::string& text : cases) {
        // Only the start of the text is traced, or the 100000-byte case would flood a failure
        // message.
        SCOPED_TRACE(text.substr(0, 40));
        Write(StoreFile(), text);
        SettingsStore store;
        store.Open(StoreFile());
        EXPECT_FALSE(store.HasKey("big"));
        EXPECT_FALSE(store.HasKey("str"));
        EXPECT_FALSE(store.HasKey("f"));
        EXPECT_FALSE(store.HasKey("s"));
        // One entry is allowed because the case with mixed entries holds a single valid one,
        // "ok":3, which may be kept.
        EXPECT_LE(store.All().size(), 1u);
    }
}

TEST_F(EngineSettings, AnUnreadableStoreIsKeptAsideNotOverwritten) {
    // The text breaks off inside the strings section, so it is not valid JSON as a whole, and even
    // the intact coins entry before the break is not read.
    const std::string damaged = R"({"ints":{"coins":500}, "strings": {"truncated)";
    Write(StoreFile(), damaged);
    SettingsStore store;
    store.Open(StoreFile());
    EXPECT_FALSE(store.HasKey("coins"));
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // The name of the copy is left open here; what counts is that some other file holds the
        // damaged bytes unchanged.
        if (entry.path() == StoreFile()) continue;
        if (files::ReadFile(entry.path()) == damaged) kept = true;
    }
    EXPECT_TRUE(kept) << "the player's old data stays on disk for recovery";
}

TEST_F(EngineSettings, AStaleTemporaryFileFromACrashDoesNotMatter) {
    {
        SettingsStore store;
        store.Open(StoreFile());
        store.SetInt("coins", 40);
        ASSERT_TRUE(store.Save());
    }
    // What a crash between writing the temporary file and the rename leaves behind.
    Write(dir / "settings.json.tmp.4242", R"({"ints":{"coins":)");
    // This leftover is complete, valid JSON with a tempting value, so a store that picked up
    // temporary files would show 1000000 coins instead of 40.
    Write(dir / "settings.json.tmp.99999999", R"({"ints":{"coins":1000000}})");
    SettingsStore store;
    store.Open(StoreFile());
    EXPECT_EQ(store.GetInt("coins"), 40);
    store.SetInt("coins", 41);
    ASSERT_TRUE(store.Save());
    store.Open(StoreFile());
    EXPECT_EQ(store.GetInt("coins"), 41);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"settings.json"})) << "leftovers are cleared";
}

TEST_F(EngineSettings, AKilledWriterLeavesEitherTheOldOrTheNewStore) {
    // A child process saves two large versions of the store in turn until it is killed at an
    // arbitrary moment; whatever is on disk afterwards must be one complete version.
    const std::string padding(200000, 'x');
    // The kill comes 2 ms after the fork in round 0 and 2000 + 11 * 1700 = 20700 microseconds
    // after it in round 11, so that it falls at different points of a save. The rounds share one
    // folder, and a later child starts from what the earlier one left.
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        // On failure fork returns -1, and kill(-1, SIGKILL) would hit every process this user may
        // signal, so the test has to stop here.
        ASSERT_GE(child, 0);
        // The child never leaves its loop, so it cannot return into the test framework and run the
        // remaining tests a second time.
        if (child == 0) {
            SettingsStore store;
            store.Open(StoreFile());
            for (int i = 0;; ++i) {
                // The version and the last character of the pad carry the same bit and are both
                // set before the save. A file mixed from two saves, or one cut short, therefore
                // shows as a mismatch.
                store.SetInt("version", i % 2);
                store.SetString("pad", padding + std::to_string(i % 2));
                store.Save();
            }
        }
        ::usleep(useconds_t(2000 + round * 1700));
        ::kill(child, SIGKILL);
        // Waiting for the child reaps it and makes sure it can write no more before the parent
        // looks at the file.
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!files::Exists(StoreFile())) continue;  // killed before the very first rename
        SettingsStore store;
        store.Open(StoreFile());
        ASSERT_TRUE(store.HasKey("version")) << "round " << round;
        const int version = store.GetInt("version");
        EXPECT_EQ(store.GetString("pad"), padding + std::to_string(version)) << "round " << round;
    }
}

TEST_F(EngineSettings, AFailedWriteIsReportedAndRetried) {
    // A plain file where the parent folder should be makes the write fail for root too, which
    // missing permissions would not.
    Write(dir / "blocker", "a file where a folder should be");
    SettingsStore store;
    store.Open(dir / "blocker" / "settings.json");
    store.SetInt("coins", 3);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty()) << "the change is kept for the next attempt";
    EXPECT_FALSE(files::AtomicWriteFile(dir / "blocker" / "x.json", "{}"));
    // The target is a folder with content, so the temporary file can be written but not moved into
    // place. The listing below shows that it is removed again on this path as well.
    fs::create_directories(dir / "target.json" / "inside");
    EXPECT_FALSE(files::AtomicWriteFile(dir / "target.json", "{}")) << "cannot replace a folder";
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"blocker", "target.json"})) << "no temporary file is left";
}

TEST_F(EngineSettings, ReadFileRefusesWhatItCannotSafelyRead) {
    Write(dir / "small", "abc");
    EXPECT_EQ(files::ReadFile(dir / "small"), "abc");
    // The file has 3 bytes and the limit is 2: the result is nothing at all, not a shortened "ab"
    // that a caller could take for the whole file.
    EXPECT_EQ(files::ReadFile(dir / "small", 2), std::nullopt);
    EXPECT_EQ(files::ReadFile(dir / "missing"), std::nullopt);
    EXPECT_EQ(files::ReadFile(dir), std::nullopt) << "a folder is not a file";
}

TEST_F(EngineSettings, EngineWritesChangesThroughByTheEndOfTheFrame) {
    {
        engine::EngineConfig config;
        config.dataDir = dir;
        engine::Engine e(engine::Platform{}, config);
        e.settings().SetInt("coins", 77);
        e.Frame(enginetest::FRAME);
        // The engine is still alive at this point, so the value on disk cannot come from a write
        // at shutdown.
        SettingsStore onDisk;
        onDisk.Open(StoreFile());
        EXPECT_EQ(onDisk.GetInt("coins"), 77) << "on disk before the next frame, as if it crashed now";
    }
    engine::EngineConfig config;
    config.dataDir = dir;
    engine::Engine e(engine::Platform{}, config);
    EXPECT_EQ(e.settings().GetInt("coins"), 77);
}

TEST_F(EngineSettings, FileStoreWritesOnlyOnFlush) {
    const fs::path file = dir / "kv.dat";
    {
        FileStore store;
        store.Open(file);
        store.Set("a", "1");
        EXPECT_EQ(store.Get("a"), "1");
    }
    {
        FileStore store;
        store.Open(file);
        EXPECT_FALSE(store.Has("a")) << "nothing reaches the disk without a flush";
        store.Set("a", "1");
        store.Set("b", "[1,2]");
        ASSERT_TRUE(store.Flush());
        // The delete comes after the flush and is never flushed itself, so the next store still
        // finds "a".
        store.Delete("a");
    }
    FileStore store;
    store.Open(file);
    EXPECT_EQ(store.Get("a"), "1");
    EXPECT_EQ(store.Get("b"), "[1,2]");
    EXPECT_EQ(store.Get("c"), std::nullopt);
}

TEST_F(EngineSettings, FileStoreCodecRoundTripsAndRejectsForeignData) {
    const fs::path file = dir / "kv.dat";
    auto encode = [](const std::string& text) { return "TF1" + std::string(text.rbegin(), text.rend()); };
    auto decode = [](const std::string& raw) -> std::optional<std::string> {
        if (raw.rfind("TF1", 0) != 0) return std::nullopt;
        // Read backwards, the marker's 3 bytes come last, and stopping 3 short of rend drops them:
        // "TF1cba" gives "abc".
        return std::string(raw.rbegin(), raw.rend() - 3);
    };
    {
        FileStore store;
        store.Open(file, encode, decode);
        store.Set("k", "v");
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_NE(files::ReadFile(file)->find("TF1"), std::string::npos);
    FileStore store;
    store.Open(file, encode, decode);
    EXPECT_EQ(store.Get("k"), "v");
    Write(file, "plain text from someone else");
    // The same store held "k" a moment ago. Opening again replaces its content, so a file that
    // does not decode leaves it empty rather than with the old values.
    store.Open(file, encode, decode);
    EXPECT_TRUE(store.All().empty());
}

namespace {
// The text of every "<name>.damaged-*" file beside the store.
std::vector<std::string> KeptCopies(const fs::path& dir) {
    std::vector<std::string> texts;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // An unreadable copy is listed as "?", so it still counts as a file but matches no
        // expected text.
        if (entry.path().filename().string().rfind("settings.json.damaged-", 0) == 0)
            texts.push_back(files::ReadFile(entry.path()).value_or("?"));
    }
    return texts;
}
}  // namespace

// Valid JSON that does not validate as a store: what validates is kept, the rest is lost only from
// the store, never from the disk.
TEST_F(EngineSettings, ADamagedStoreKeepsEveryEntryThatValidatesAndACopyOfTheFile) {
    struct Case {
        const char* name;
        std::string text;
        std::map<std::string, SettingsStore::Value> kept;
    };
    const std::string longKey(SettingsStore::MAX_KEY_BYTES + 1, 'k');
    // A misspelt section does not cost its entries: whole numbers under "inus" are still kept as
    // ints. Values that do not fit are dropped, not rounded or clamped: 7.7 is no int, -2147483649
    // is one below the smallest int, and 1e300 is far above the largest float, about 3.4e38. Where
    // a key stands in two sections, the int is kept.
    const std::vector<Case> cases = {
        {"a damaged section name", R"({"inus":{"Money":107,"HigherScore":96},"floats":{"v":0.5},"strings":{"s":"a"}})",
         {{"Money", 107}, {"HigherScore", 96}, {"v", 0.5f}, {"s", std::string("a")}}},
        {"a fraction among the ints", R"({"ints":{"Money":7.7,"HigherScore":96},"floats":{},"strings":{}})",
         {{"HigherScore", 96}}},
        {"past the int range", R"({"ints":{"Money":18446744073709551615,"Best":-2147483649,"HigherScore":96}})",
         {{"HigherScore", 96}}},
        {"a float past the float range", R"({"ints":{"HigherScore":96},"floats":{"v":1e300}})", {{"HigherScore", 96}}},
        {"one key in two sections", R"({"ints":{"Money":5},"strings":{"Money":"five"}})", {{"Money", 5}}},
        {"a section that is no record", R"({"ints":[1,2],"strings":{"s":"a"}})", {{"s", std::string("a")}}},
        {"a key over its cap", R"({"ints":{")" + longKey + R"(":1,"HigherScore":96}})", {{"HigherScore", 96}}},
        {"a foreign member", R"({"ints":{"HigherScore":96},"version":3})", {{"HigherScore", 96}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, or copies kept by earlier cases would be counted
        // again.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write(StoreFile(), c.text);
        SettingsStore store;
        store.Open(StoreFile());
        EXPECT_EQ(store.All(), c.kept);
        EXPECT_EQ(KeptCopies(dir), std::vector<std::string>{c.text}) << "kept before anything writes over it";
        EXPECT_TRUE(store.IsDirty()) << "the mended store replaces the damaged one";
        ASSERT_TRUE(store.Save());
        SettingsStore again;
        again.Open(StoreFile());
        EXPECT_EQ(again.All(), c.kept);
        // The second start finds nothing to mend and adds no further copy; otherwise each start
        // would leave one more file behind.
        EXPECT_FALSE(again.IsDirty());
        EXPECT_EQ(KeptCopies(dir).size(), 1u) << "the mended store reads back clean";
    }
    // An intact store is no damaged one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The float is written as a plain 2, and a whole number in the floats section must not count
    // as damage.
    Write(StoreFile(), R"({"ints":{"a":1},"floats":{"b":2},"strings":{"c":"d"}})");
    SettingsStore store;
    store.Open(StoreFile());
    EXPECT_EQ(store.All().size(), 3u);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(KeptCopies(dir).empty());
}

// What the store lets in is what it can read back: nothing outgrows the file Open reads.
TEST_F(EngineSettings, WhatIsLetInIsWhatTheNextStartReads) {
    SettingsStore store;
    store.Open(StoreFile());
    ASSERT_TRUE(store.SetInt("Money", 555));
    EXPECT_FALSE(store.SetString("huge", std::string(SettingsStore::MAX_STRING_BYTES + 1, 'x')));
    EXPECT_FALSE(store.SetInt(std::string(SettingsStore::MAX_KEY_BYTES + 1, 'k'), 1));
    EXPECT_FALSE(store.HasKey("huge"));
    // Strings each under the cap, until the file would be full; the worst case of escaping counts.
    const std::string plain(SettingsStore::MAX_STRING_BYTES, 'x'), control(SettingsStore::MAX_STRING_BYTES / 4, '\x01');
    int taken = 0;
    for (int i = 0; i < 20; ++i) taken += store.SetString("s" + std::to_string(i), i % 2 ? control : plain) ? 1 : 0;
    EXPECT_GT(taken, 3);
    EXPECT_LT(taken, 20);
    const std::string why = store.Refusal({{"one more", plain}});
    EXPECT_NE(why.find("outgrow"), std::string::npos) << why;
    // A replacement is weighed without the value it displaces: s0 holds a full-size string, so a
    // short one in its place makes the file smaller.
    EXPECT_EQ(store.Refusal({{"s0", std::string("small")}}), "") << "a smaller value in place of a big one fits";
    ASSERT_TRUE(store.Save());
    EXPECT_LE(fs::file_size(StoreFile()), SettingsStore::MAX_FILE_BYTES);
    SettingsStore again;
    again.Open(StoreFile());
    EXPECT_EQ(again.All(), store.All());
    EXPECT_EQ(again.GetInt("Money"), 555);
}

// A full disk: the values stay in memory, the write is tried ever less often with one log line for
// the spell, and goes through once space returns.
TEST_F(EngineSettings, AFullDiskIsRetriedEverLessOftenAndWrittenWhenSpaceReturns) {
    {
        SettingsStore store;
        store.Open(StoreFile());
        store.SetInt("coins", 1);
        ASSERT_TRUE(store.Save());
    }
    int attempts = 0;
    bool full = true;
    // The hook is asked before a write and makes it fail by returning true. It captures locals by
    // reference, so it has to be taken out again before the test returns.
    files::SetWriteFault([&](const fs::path& target) {
        if (target != StoreFile()) return false;
        ++attempts;
        return full;
    });
    SettingsStore store;
    store.Open(StoreFile());
    ::testing::internal::CaptureStderr();
    constexpr int FRAMES = 3000;
    for (int frame = 0; frame < FRAMES; ++frame) {
        // A new value each frame keeps the store dirty. Save returns false both when the write
        // fails and when it is holding off, so the real attempts are counted in the hook.
        store.SetInt("coins", frame + 2);
        EXPECT_FALSE(store.Save());
    }
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.GetInt("coins"), FRAMES + 1) << "kept in memory";
    // The gaps between attempts grow up to MAX_RETRY_INTERVAL. The upper bound allows 10 attempts
    // on top of one per full interval in the 3000 frames.
    EXPECT_GT(attempts, 8);
    EXPECT_LT(attempts, 8 + FRAMES / SettingsStore::MAX_RETRY_INTERVAL + 2) << "not every frame";
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    EXPECT_NE(logged.find("kept in memory"), std::string::npos) << logged;
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"settings.json"}) << "no temporary file is left";

    full = false;
    // Space is back, but Save still sits out the rest of its current gap. The limit on the loop
    // turns a store that never retries into a failure instead of a hang.
    int frames = 0;
    while (!store.Save() && frames < SettingsStore::MAX_RETRY_INTERVAL + 1) ++frames;
    EXPECT_LE(frames, SettingsStore::MAX_RETRY_INTERVAL);
    files::SetWriteFault(nullptr);
    SettingsStore onDisk;
    onDisk.Open(StoreFile());
    EXPECT_EQ(onDisk.GetInt("coins"), FRAMES + 1);

    // A pause or a quit tries at once, whatever the spell.
    full = true;
    files::SetWriteFault([&](const fs::path&) { return full; });
    store.SetInt("coins", 5);
    // This first attempt really fails and starts a new spell; the next call is refused without a
    // try. SaveNow then has to write although the gap has not passed.
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Save()) << "backing off";
    full = false;
    EXPECT_TRUE(store.SaveNow());
    files::SetWriteFault(nullptr);
}
