#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Reads lines from a file descriptor on a thread of its own, so the windowed automation loop can
// keep its window alive between commands. Used by the windowed runner with standard input.
namespace app {

class LineReader {
  public:
    explicit LineReader(int fd);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next complete line (without its newline), waiting at most `milliseconds`; nullopt when
    // none came in time or the input has ended.
    std::optional<std::string> Next(int milliseconds);
    // True once the input has ended and every line has been taken.
    bool Ended() const;

    // A line longer than this is cut here (the rest is dropped up to its newline).
    static constexpr size_t MAX_LINE = 1u << 20;

  private:
    void Read();

    const int fd;
    mutable std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> lines;
    bool ended = false;
    bool stopping = false;
    std::thread thread;
};

}  // namespace app
