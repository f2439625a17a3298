/*
 * Splits a byte stream into lines through one shared LineBuilder, fed either directly by a caller
 * that blocks in ReadLine or by LineReader's background thread. That thread polls the descriptor,
 * queues finished lines under the mutex and wakes Next, which takes them in arrival order. The
 * queue, the ended flag and the stopping flag are shared between the threads and touched only with
 * the mutex held.
 */
#include "app/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace app {

bool LineBuilder::Add(char c) {
    if (c == '\n') return true;
    if (overlong) return false;
    // A line of exactly 1048576 bytes still fits; one byte more makes it overlong.
    if (text.size() < MAX_LINE) {
        text.push_back(c);
    } else {
        overlong = true;
        std::string().swap(text);  // gives the megabyte back now, not at the newline
    }
    return false;
}

InputLine LineBuilder::Take() {
    InputLine line{std::move(text), overlong};
    text.clear();
    overlong = false;
    return line;
}

std::optional<InputLine> ReadLine(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) return std::nullopt;
    LineBuilder line;
    for (auto c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        if (line.Add(std::char_traits<char>::to_char_type(c))) return line.Take();
    }
    // Reading through the buffer bypasses the stream's own state, so the end is recorded by hand.
    in.setstate(std::ios::eofbit);
    if (line.Empty()) return std::nullopt;
    return line.Take();
}

// The thread is the last member declared, so the mutex and queue exist before Read uses them.
LineReader::LineReader(int fd_) : fd(fd_), thread([this] { Read(); }) {}

LineReader::~LineReader() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    // Joined with the mutex released, since Read needs it to see the flag.
    thread.join();
}

std::optional<InputLine> LineReader::Next(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex);
    ready.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !lines.empty() || ended; });
    if (lines.empty()) return std::nullopt;
    InputLine line = std::move(lines.front());
    lines.pop_front();
    return line;
}

bool LineReader::Ended() const {
    std::lock_guard<std::mutex> lock(mutex);
    // Lines may still be queued after the input ends.
    return ended && lines.empty();
}

void LineReader::Read() {
    LineBuilder partial;
    char buffer[4096];
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) break;
        }
        // Polling with a time-out lets the destructor stop the thread while input stays open.
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, 100);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) continue;
        const ssize_t got = n < 0 ? -1 : ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes means end of input; a failure ends it the same way.
        if (got <= 0) break;
        std::lock_guard<std::mutex> lock(mutex);
        for (ssize_t i = 0; i < got; ++i) {
            if (partial.Add(buffer[i])) lines.push_back(partial.Take());
        }
        ready.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!partial.Empty()) lines.push_back(partial.Take());  // a last line without its newline
    ended = true;
    ready.notify_all();
}

}  // namespace app
