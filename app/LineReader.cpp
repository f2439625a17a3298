#include "app/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace app {

LineReader::LineReader(int fd_) : fd(fd_), thread([this] { Read(); }) {}

LineReader::~LineReader() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    thread.join();
}

std::optional<std::string> LineReader::Next(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex);
    ready.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !lines.empty() || ended; });
    if (lines.empty()) return std::nullopt;
    std::string line = std::move(lines.front());
    lines.pop_front();
    return line;
}

bool LineReader::Ended() const {
    std::lock_guard<std::mutex> lock(mutex);
    return ended && lines.empty();
}

void LineReader::Read() {
    std::string partial;
    bool overlong = false;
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
        if (got <= 0) break;
        std::lock_guard<std::mutex> lock(mutex);
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                lines.push_back(std::move(partial));
                partial.clear();
                overlong = false;
            } else if (partial.size() < MAX_LINE) {
                partial.push_back(c);
            } else if (!overlong) {
                overlong = true;
            }
        }
        ready.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!partial.empty()) lines.push_back(std::move(partial));  // a last line without its newline
    ended = true;
    ready.notify_all();
}

}  // namespace app
