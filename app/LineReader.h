#pragma once

#include <condition_variable>
#include <deque>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Automation input, one line at a time, from standard input as a stream (headless) or from a file
// descriptor on a thread of its own (windowed, so the loop can keep its window alive between
// commands). Both hold at most MAX_LINE bytes of a line: a longer one is dropped as it comes and
// handed over as overlong, so a runaway writer costs no memory and the session goes on.
namespace app {

inline constexpr size_t MAX_LINE = 1u << 20;

struct InputLine {
    std::string text;       // without its newline; empty when overlong
    bool overlong = false;  // longer than MAX_LINE: its bytes are gone
};

// Gathers one line byte by byte.
class LineBuilder {
  public:
    // True when c ended the line; Take() then hands it over.
    bool Add(char c);
    bool Empty() const { return text.empty() && !overlong; }
    InputLine Take();

  private:
    std::string text;
    bool overlong = false;
};

// The next line of the stream (a last line without its newline included); nullopt at its end.
std::optional<InputLine> ReadLine(std::istream& in);

class LineReader {
  public:
    explicit LineReader(int fd);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next complete line, waiting at most `milliseconds`; nullopt when none came in time or
    // the input has ended.
    std::optional<InputLine> Next(int milliseconds);
    // True once the input has ended and every line has been taken.
    bool Ended() const;

    static constexpr size_t MAX_LINE = app::MAX_LINE;

  private:
    void Read();

    const int fd;
    mutable std::mutex mutex;
    std::condition_variable ready;
    std::deque<InputLine> lines;
    bool ended = false;
    bool stopping = false;
    std::thread thread;
};

}  // namespace app
