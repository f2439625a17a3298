/*
 * Runs the game executable as a child process and checks its line protocol from outside. Each test
 * writes commands as JSON lines to a file, feeds that file to the process through the shell, and
 * reads one JSON answer per command from its redirected output. The fixture's folder holds both
 * files and the data folder, so successive Automate calls in one test share stored settings while
 * each starts a new process. Bad command-line options are tested with direct shell calls, where
 * only the exit status matters.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "EngineTestSupport.h"
#include "app/LineReader.h"


namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the real executable in automation mode on a script of input lines.
class AutomationProcess : public ::testing::Test {
protected:
    // TempDir leaves its path empty when the folder can't be made. The fatal assertion here keeps
    // the test body from running, so no file is written relative to the working directory.
    void SetUp() override {
        dir = temp.path;
        ASSERT_FALSE(dir.empty());
    }
    // Entry i of answers is the parsed form of entry i of lines. A status of -1 means there was no
    // normal exit.
    struct Run {
        int status = -1;
        std::vector<json> answers;
        std::vector<std::string> lines;
    };
    // Runs to completion before any answer is read, so commands can't depend on earlier answers
    // within one call. The input and output files are overwritten by each call, but the data
    // folder stays.
    Run Automate(const std::string& input, const std::string& extraArgs = "") {
        const fs::path in = dir / "in.txt", out = dir / "out.txt";
        // The temporary stream is closed at the end of this statement, which flushes the script
        // before the shell opens it. Binary mode keeps its bytes, including invalid UTF-8, as
        // written.
        std::ofstream(in, std::ios::binary) << input;
        // Paths are single-quoted for the shell, but extraArgs goes in as it is, so a caller must
        // quote its own values. Error output is dropped so that log text can't be taken for an
        // answer.
        const std::string command = std::string("'") + TIMBERFIT_BINARY + "' --headless --automation --data-dir '" +
                                    (dir / "data").string() + "' --seed 3 " + extraArgs + " < '" + in.string() +
                                    "' > '" + out.string() + "' 2>/dev/null";
        const int raw = std::system(command.c_str());
        Run run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream answers(out);
        for (std::string line; std::getline(answers, line);) {
            run.lines.push_back(line);
            // With exceptions turned off, a line that isn't JSON becomes a discarded value. It
            // still takes its place in the list, so later answers keep their index.
            run.answers.push_back(json::parse(line, nullptr, false));
        }
        return run;
    }
    enginetest::TempDir temp;
    fs::path dir;
};

}  // namespace

// Covers bad syntax, wrong types, unknown names and numbers out of range: 4294967296 is 2^32 and
// -2147483649 is one below the smallest 32-bit int. Each must be refused without ending the
// process.
TEST_F(AutomationProcess, BadInputIsAnsweredOneLineEachAndTheGameGoesOn) {
    const std::vector<std::string> bad = {
        "not json",
        "[1,2,3]",
        R"({"no_cmd":1})",
        R"({"cmd":42})",
        R"({"cmd":"no_such_command"})",
        R"({"cmd":"step"})",
        R"({"cmd":"step","seconds":"1"})",
        R"({"cmd":"step","seconds":-1})",
        R"({"cmd":"frames","n":1.5})",
        R"({"cmd":"pointer","phase":"sideways","x":0,"y":0})",
        R"({"cmd":"pointer","phase":"down","x":1e300,"y":0})",
        R"({"cmd":"key"})",
        R"({"cmd":"key","key":"home"})",
        R"({"cmd":"drag","from":[0],"to":[1,1]})",
        R"({"cmd":"click","name":"noSuchButton"})",
        R"({"cmd":"nodes","root":"NoSuchNode"})",
        R"({"cmd":"settings"})",
        R"({"cmd":"settings","set":{"k":[1]}})",
        R"({"cmd":"settings","get":"k"})",
        R"({"cmd":"settings","delete":[1]})",
        R"({"cmd":"settings","set":{"big":4294967296}})",
        R"({"cmd":"app","event":"explode"})",
        R"({"cmd":"load_scene","name":"Nowhere"})",
        R"({"cmd":"set_date","date":"2026-02-30"})",
        R"({"cmd":"screenshot","path":"x.png"})",
        "{\"cmd\":\"state\"",
        std::string("{\"cmd\":\"st\xff\xfe\"}"),
        R"({"cmd":"settings","set":{"big":18446744073709551615}})",
        R"({"cmd":"settings","set":{"big":-2147483649}})",
        R"({"cmd":"settings","set":{"f":1e300}})",
        // Over the line cap, however valid the line would be cut short.
        R"({"cmd":"quit"})" + std::string(app::MAX_LINE, ' '),
        // Nested deep enough that copying the value would overflow the stack.
        R"({"cmd":"settings","set":{"k":)" + std::string(200000, '[') + std::string(200000, ']') + "}}",
    };
    std::string input;
    for (const auto& line : bad) input += line + "\n";
    input += "\n   \n";  // blank lines are not commands
    input += R"({"cmd":"frames","n":2})" "\n";
    const Run run = Automate(input);
    EXPECT_EQ(run.status, 0);
    // The extra answer belongs to the closing frames command; the blank lines add none. The count
    // also guards the over-long quit line: if it were cut at the cap and obeyed, the process would
    // stop and later answers would be missing.
    ASSERT_EQ(run.answers.size(), bad.size() + 1);
    for (size_t i = 0; i < bad.size(); ++i) {
        // The trace is cut to 80 characters because one of the inputs holds 400,000 brackets.
        SCOPED_TRACE(bad[i].substr(0, 80));
        // Looking up a key in a value that isn't an object throws, so this check has to precede
        // the two below.
        ASSERT_TRUE(run.answers[i].is_object()) << run.lines[i];
        EXPECT_EQ(run.answers[i]["ok"], false);
        EXPECT_TRUE(run.answers[i]["error"].is_string());
    }
    EXPECT_EQ(run.answers.back()["ok"], true);
    EXPECT_EQ(run.answers.back()["frames"], 2);
}

TEST_F(AutomationProcess, EndOfInputAndQuitBothExitCleanly) {
    EXPECT_EQ(Automate("").status, 0);
    const Run run = Automate(R"({"cmd":"quit"})" "\n" R"({"cmd":"state"})" "\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.answers.size(), 1u) << "nothing is read after quit";
    EXPECT_EQ(run.answers[0]["ok"], true);
}

// The second run is a new process on the same data folder, so the values can only come from
// storage. Deleting a key that was never set succeeds, and reading it gives null. 0.5 has an exact
// binary form, so storing it loses nothing.
TEST_F(AutomationProcess, SettingsSurviveARestart) {
    const Run first = Automate(R"({"cmd":"settings","set":{"coins":250,"volume":0.5,"name":"oak"}})" "\n"
                               R"({"cmd":"settings","delete":["gone"]})" "\n");
    ASSERT_EQ(first.answers.size(), 2u);
    EXPECT_EQ(first.answers[0]["ok"], true);
    const Run second = Automate(R"({"cmd":"settings","get":["coins","volume","name","gone"]})" "\n");
    ASSERT_EQ(second.answers.size(), 1u);
    const json values = second.answers[0]["values"];
    EXPECT_EQ(values["coins"], 250);
    EXPECT_DOUBLE_EQ(values["volume"].get<double>(), 0.5);
    EXPECT_EQ(values["name"], "oak");
    EXPECT_TRUE(values["gone"].is_null());
}

// Both refused requests hold a valid value for "kept" beside something invalid, first in the same
// set and then in the delete list. Null at the end shows that neither 1 nor 2 was stored.
TEST_F(AutomationProcess, ARefusedSettingsRequestWritesNothing) {
    const Run run = Automate(R"({"cmd":"settings","set":{"kept":1,"bad":[1]}})" "\n"
                             R"({"cmd":"settings","set":{"kept":2},"delete":[3]})" "\n"
                             R"({"cmd":"settings","get":["kept","bad"]})" "\n");
    ASSERT_EQ(run.answers.size(), 3u);
    EXPECT_EQ(run.answers[0]["ok"], false);
    EXPECT_EQ(run.answers[1]["ok"], false);
    EXPECT_TRUE(run.answers[2]["values"]["kept"].is_null()) << "a refused request must not write part of itself";
}

// Steps run at 60 frames a second: 0.5 s gives 30 frames and 1.5 s gives 90, so the two state
// answers differ by 120 frames and 2 s. Loading a scene adds no frames. Differences are compared,
// so the first state needn't start at zero.
TEST_F(AutomationProcess, StateCountsFramesAndTimeAndFollowsSceneLoads) {
    const Run run = Automate(R"({"cmd":"state"})" "\n"
                             R"({"cmd":"step","seconds":0.5})" "\n"
                             R"({"cmd":"load_scene","name":"MainGame"})" "\n"
                             R"({"cmd":"step","seconds":1.5})" "\n"
                             R"({"cmd":"state"})" "\n"
                             R"({"cmd":"set_date","date":"2027-01-31"})" "\n"
                             R"({"cmd":"app","event":"pause"})" "\n"
                             R"({"cmd":"nodes"})" "\n",
                             "--date 2026-12-23");
    ASSERT_EQ(run.answers.size(), 8u);
    for (const json& a : run.answers) EXPECT_EQ(a["ok"], true) << a.dump();
    const json& before = run.answers[0];
    EXPECT_EQ(before["scene"], "Main");
    EXPECT_EQ(before["canvas"]["width"], 1080);
    EXPECT_EQ(before["canvas"]["height"], 1920);
    EXPECT_EQ(run.answers[1]["frames"], 30);
    const json& after = run.answers[4];
    EXPECT_EQ(after["scene"], "MainGame");
    EXPECT_EQ(after["frame"].get<long>() - before["frame"].get<long>(), 120);
    EXPECT_NEAR(after["realTime"].get<double>() - before["realTime"].get<double>(), 2.0, 1e-3);
    EXPECT_TRUE(run.answers[7]["nodes"].is_array());
}

// Input comes from /dev/null, which ends at once, and an empty script exits with 0. A non-zero
// status therefore comes from the option. 18446744073709551616 is 2^64, one more than an unsigned
// 64-bit seed can hold.
TEST_F(AutomationProcess, BadCommandLineOptionsAreRefused) {
    const fs::path out = dir / "out.txt";
    const std::string deep = "'{\"game_model\":" + std::string(65, '[') + std::string(65, ']') + "}'";
    for (const std::string& args : std::vector<std::string>{"--seed banana", "--seed -1", "--seed 18446744073709551616", "--seed 1.5", "--seed ''",
                                   "--test-config '{\"game_model\":'", "--test-config '[2]'",
                                   "--test-config " + deep, "--date 2026-13-01", "--no-such-option"}) {
        SCOPED_TRACE(args);
        const std::string command = std::string("'") + TIMBERFIT_BINARY + "' --headless --automation " + args +
                                    " < /dev/null > '" + out.string() + "' 2>&1";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_NE(WEXITSTATUS(raw), 0);
    }
    // The edges of what is taken.
    const std::string nested = "'{\"game_model\":" + std::string(60, '[') + std::string(60, ']') + "}'";
    for (const std::string& args : std::vector<std::string>{"--seed 0", "--seed 18446744073709551615", "--test-config ''",
                                                            "--test-config " + nested}) {
        SCOPED_TRACE(args);
        const std::string command = std::string("'") + TIMBERFIT_BINARY + "' --headless --automation " + args +
                                    " < /dev/null > '" + out.string() + "' 2>&1";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 0);
    }
}
