#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/LineReader.h"

namespace {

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
        if (fds[1] >= 0) ::close(fds[1]);
        fds[1] = -1;
    }
};

}  // namespace

TEST(LineReader, HandsOverWholeLinesInOrder) {
    Pipe pipe;
    app::LineReader reader(pipe.fds[0]);
    EXPECT_FALSE(reader.Next(20).has_value());  // nothing yet: the caller gets its window back
    pipe.Write("{\"cmd\":\"state\"}\n{\"cmd\":");
    EXPECT_EQ(reader.Next(1000).value_or("?"), "{\"cmd\":\"state\"}");
    EXPECT_FALSE(reader.Next(50).has_value());  // half a line waits for the rest
    pipe.Write("\"quit\"}\n\n");
    EXPECT_EQ(reader.Next(1000).value_or("?"), "{\"cmd\":\"quit\"}");
    EXPECT_EQ(reader.Next(1000).value_or("?"), "");
    EXPECT_FALSE(reader.Ended());
}

TEST(LineReader, EndOfInputDeliversTheLastLineThenEnds) {
    Pipe pipe;
    app::LineReader reader(pipe.fds[0]);
    pipe.Write("one\ntwo");
    pipe.CloseWriter();
    EXPECT_EQ(reader.Next(1000).value_or("?"), "one");
    EXPECT_EQ(reader.Next(1000).value_or("?"), "two");
    EXPECT_FALSE(reader.Next(1000).has_value());
    EXPECT_TRUE(reader.Ended());
}

TEST(LineReader, OverlongLineIsCutNotHoarded) {
    Pipe pipe;
    app::LineReader reader(pipe.fds[0]);
    std::thread writer([&] {
        const std::string chunk(64 * 1024, 'x');
        for (size_t sent = 0; sent < app::LineReader::MAX_LINE + chunk.size(); sent += chunk.size())
            pipe.Write(chunk);
        pipe.Write("\nnext\n");
    });
    const auto first = reader.Next(5000);
    writer.join();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), app::LineReader::MAX_LINE);
    EXPECT_EQ(reader.Next(1000).value_or("?"), "next");
}

TEST(LineReader, StopsWhileInputIsStillOpen) {
    Pipe pipe;
    const auto start = std::chrono::steady_clock::now();
    { app::LineReader reader(pipe.fds[0]); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}
