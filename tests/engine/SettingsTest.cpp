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
        ASSERT_FALSE(dir.empty());
    }
    fs::path StoreFile() const { return dir / "settings.json"; }
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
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
        store.SetString("name", "caf\xC3\xA9 \"quoted\"\n");
        ASSERT_TRUE(store.Save());
    }
    SettingsStore store;
    store.Open(StoreFile());
    EXPECT_EQ(store.GetInt("coins"), 120);
    EXPECT_EQ(store.GetInt("negative"), -7);
    EXPECT_FLOAT_EQ(store.GetFloat("volume"), 0.35f);
    EXPECT_EQ(store.GetString("name"), "caf\xC3\xA9 \"quoted\"\n");
    EXPECT_EQ(store.GetInt("volume", -1), -1) << "a float is not read as an int";
    EXPECT_EQ(store.GetString("coins", "none"), "none");
    EXPECT_EQ(store.GetInt("absent", 9), 9);
    EXPECT_TRUE(store.HasKey("coins"));
    store.DeleteKey("coins");
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_TRUE(store.IsDirty());
}

TEST_F(EngineSettings, EveryDamagedOrForeignFileReadsAsEmptyWithoutACrash) {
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
        SCOPED_TRACE(text.substr(0, 40));
        Write(StoreFile(), text);
        SettingsStore store;
        store.Open(StoreFile());
        EXPECT_FALSE(store.HasKey("big"));
        EXPECT_FALSE(store.HasKey("str"));
        EXPECT_FALSE(store.HasKey("f"));
        EXPECT_FALSE(store.HasKey("s"));
        EXPECT_LE(store.All().size(), 1u);
    }
}

TEST_F(EngineSettings, AnUnreadableStoreIsKeptAsideNotOverwritten) {
    const std::string damaged = R"({"ints":{"coins":500}, "strings": {"truncated)";
    Write(StoreFile(), damaged);
    SettingsStore store;
    store.Open(StoreFile());
    EXPECT_FALSE(store.HasKey("coins"));
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(dir)) {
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
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore store;
            store.Open(StoreFile());
            for (int i = 0;; ++i) {
                store.SetInt("version", i % 2);
                store.SetString("pad", padding + std::to_string(i % 2));
                store.Save();
            }
        }
        ::usleep(useconds_t(2000 + round * 1700));
        ::kill(child, SIGKILL);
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
    Write(dir / "blocker", "a file where a folder should be");
    SettingsStore store;
    store.Open(dir / "blocker" / "settings.json");
    store.SetInt("coins", 3);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty()) << "the change is kept for the next attempt";
    EXPECT_FALSE(files::AtomicWriteFile(dir / "blocker" / "x.json", "{}"));
    fs::create_directories(dir / "target.json" / "inside");
    EXPECT_FALSE(files::AtomicWriteFile(dir / "target.json", "{}")) << "cannot replace a folder";
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"blocker", "target.json"})) << "no temporary file is left";
}

TEST_F(EngineSettings, ReadFileRefusesWhatItCannotSafelyRead) {
    Write(dir / "small", "abc");
    EXPECT_EQ(files::ReadFile(dir / "small"), "abc");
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
    store.Open(file, encode, decode);
    EXPECT_TRUE(store.All().empty());
}
