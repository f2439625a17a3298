/*
 * Tests two ways of reading input lines: app::LineReader on a pipe, where timing, split lines and
 * end of input matter, and app::ReadLine on a string stream. Text turns either one's result into a
 * string, so that nothing, a refused line and a blank line can be told apart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/LineReader.h"

namespace {

// Declared before the reader in these tests, so the reader is destroyed first, while its
// descriptor is still open.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        CloseWriter();
        if (fds[0] >= 0) ::close(fds[0]);
    }
    void Write(const std::string& text) {
        ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    }
    void CloseWriter() {
        // Resetting to -1 lets the destructor call this again after a test has closed the writer
        // itself.
        if (fds[1] >= 0) ::close(fds[1]);
        fds[1] = -1;
    }
};

// What the reader handed over, "?" for nothing, "<overlong>" for a refused line.
std::string Text(const std::optional<app::InputLine>& line) {
    if (!line) return "?";
    return line->overlong ? "<overlong>" : line->text;
}

}  // namespace

TEST(LineReader, HandsOverWholeLinesInOrder) {
    Pipe pipe;
    app::LineReader reader(pipe.fds[0]);
    EXPECT_FALSE(reader.Next(20).has_value());  // nothing yet: the caller gets its window back
    pipe.Write("{\"cmd\":\"state\"}\n{\"cmd\":");
    EXPECT_EQ(Text(reader.Next(1000)), "{\"cmd\":\"state\"}");
    EXPECT_FALSE(reader.Next(50).has_value());  // half a line waits for the rest
    pipe.Write("\"quit\"}\n\n");
    EXPECT_EQ(Text(reader.Next(1000)), "{\"cmd\":\"quit\"}");
    // The second newline ends an empty line, which counts as input; had nothing come, Text would
    // give "?".
    EXPECT_EQ(Text(reader.Next(1000)), "");
    EXPECT_FALSE(reader.Ended());
}

TEST(LineReader, EndOfInputDeliversTheLastLineThenEnds) {
    Pipe pipe;
    app::LineReader reader(pipe.fds[0]);
    pipe.Write("one\ntwo");
    pipe.CloseWriter();
    EXPECT_EQ(Text(reader.Next(1000)), "one");
    EXPECT_EQ(Text(reader.Next(1000)), "two");
    EXPECT_FALSE(reader.Next(1000).has_value());
    EXPECT_TRUE(reader.Ended());
}

TEST(LineReader, OverlongLineIsFlaggedNotHoarded) {
    Pipe pipe;
    app::LineReader reader(pipe.fds[0]);
    // A pipe holds a limited amount, so the writing needs its own thread while this one reads. The
    // loop passes the cap by at least a chunk: a cap of 1 MiB, say, would take 17 chunks of 64
    // KiB.
    std::thread writer([&] {
        const std::string chunk(64 * 1024, 'x');
        for (size_t sent = 0; sent < app::LineReader::MAX_LINE + chunk.size(); sent += chunk.size())
            pipe.Write(chunk);
        pipe.Write("\nnext\n");
    });
    const auto first = reader.Next(5000);
    // Joined before the first ASSERT, whose early return would destroy a running thread and end
    // the whole test program.
    writer.join();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->overlong);
    EXPECT_TRUE(first->text.empty()) << "a cut line could still read as a command";
    EXPECT_EQ(Text(reader.Next(1000)), "next");
}

TEST(LineReader, StopsWhileInputIsStillOpen) {
    Pipe pipe;
    const auto start = std::chrono::steady_clock::now();
    { app::LineReader reader(pipe.fds[0]); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The headless stream reader, with the windowed one's cap.
TEST(LineReader, StreamLinesAreCappedAndTheStreamGoesOn) {
    const std::string full(app::MAX_LINE, 'x');
    // The padded command is 14 bytes over the cap, all spaces at its end, so cutting it at the cap
    // would leave valid JSON.
    const struct {
        const char* name;
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {"lines in order, blank ones too", "one\n\ntwo\n", {"one", "", "two"}},
        {"a last line without its newline", "one\ntwo", {"one", "two"}},
        {"a line of exactly the cap is read", full + "\nnext\n", {full, "next"}},
        {"one byte more is refused, the next line read", full + "y\nnext\n", {"<overlong>", "next"}},
        {"a valid command padded past the cap is refused", "{\"cmd\":\"quit\"}" + std::string(app::MAX_LINE, ' ') + "\n",
         {"<overlong>"}},
        {"an overlong last line without its newline", full + full, {"<overlong>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.input);
        std::vector<std::string> got;
        while (auto line = app::ReadLine(in)) got.push_back(Text(line));
        EXPECT_EQ(got.size(), c.lines.size());
        // EXPECT_TRUE on the comparison keeps a failure from printing lines as long as the cap.
        EXPECT_TRUE(got == c.lines);
    }
}
