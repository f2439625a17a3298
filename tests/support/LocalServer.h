#pragma once

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A real HTTP server on 127.0.0.1 (a free port) for the network tests: canned answers by path,
// optionally late, and a log of what was asked. It answers a bounded number of requests and stops
// with the test (a late answer cut short).
class LocalServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        double delaySeconds = 0.0;
        bool chunked = false;  // sent without a length, as a stream of pieces
    };
    static constexpr int MAX_REQUESTS = 400;
    static constexpr double MAX_DELAY_SECONDS = 3.0;

    LocalServer() {
        // One request a connection: idle keep-alive connections would hold the few server threads.
        server.set_keep_alive_max_count(1);
        server.set_read_timeout(2, 0);
        server.set_write_timeout(2, 0);
        server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Handle(request, response);
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so wait for it before anyone may stop.
        for (int i = 0; i < 400 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LocalServer() {
        stopping = true;
        server.stop();
        if (thread.joinable()) thread.join();
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool Running() const { return port > 0 && server.is_running(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    void Serve(const std::string& path, Answer answer) {
        std::lock_guard<std::mutex> lock(mutex);
        answers[path] = std::move(answer);
    }
    // Every request so far, as sent: "path?query".
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    int CountPath(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count_if(requests.begin(), requests.end(), [&](const std::string& r) {
            return r == path || r.rfind(path + "?", 0) == 0;
        }));
    }
    // Requests whose answer is being delayed right now.
    int Waiting() const {
        std::lock_guard<std::mutex> lock(mutex);
        return waiting;
    }

  private:
    void Handle(const httplib::Request& request, httplib::Response& response) {
        Answer answer;
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(request.target);
            if (int(requests.size()) > MAX_REQUESTS) {
                response.status = 503;
                return;
            }
            if (auto it = answers.find(request.path); it != answers.end()) {
                answer = it->second;
                known = true;
            }
            if (answer.delaySeconds > 0) ++waiting;
        }
        if (answer.delaySeconds > 0) {
            const double seconds = std::min(answer.delaySeconds, MAX_DELAY_SECONDS);
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < until && !stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard<std::mutex> lock(mutex);
            --waiting;
        }
        if (!known) {
            response.status = 404;
            response.set_content("not here", "text/plain");
            return;
        }
        response.status = answer.status;
        if (!answer.chunked) {
            response.set_content(answer.body, answer.contentType.c_str());
            return;
        }
        response.set_chunked_content_provider(
            answer.contentType, [body = answer.body](size_t offset, httplib::DataSink& sink) {
                const size_t piece = std::min<size_t>(64u << 10, body.size() - offset);
                if (piece > 0) sink.write(body.data() + offset, piece);
                if (offset + piece >= body.size()) sink.done();
                return true;
            });
    }

    httplib::Server server;
    std::thread thread;
    int port = -1;
    mutable std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::vector<std::string> requests;
    int waiting = 0;
    std::atomic<bool> stopping{false};
};
