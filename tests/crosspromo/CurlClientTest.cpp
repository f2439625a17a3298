/*
 * Sends requests to a local server and checks what the callbacks receive. Get only starts a
 * request; its answer is delivered from a later Poll, so each test pumps Poll on its own thread
 * until InFlight falls to zero. A request that fails, by time-out, size or scheme, still gets its
 * callback, with status 0 and no body.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/sdl/SdlHttp.h"
#include "support/LocalServer.h"

// The desktop's libcurl client against a real server: answers only from Poll, the byte cap with
// and without a declared length, the time-out, and callbacks that throw.
namespace {

// Polls until every request has been answered or `seconds` of wall time pass.
bool PollUntilDone(engine::sdl::SdlHttp& http, double seconds = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (http.InFlight() > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        http.Poll();
        // Pauses briefly so that the wait for the server does not spin at full speed.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(CurlHttp, AnswersThroughPollWithinTheCapAndTheTimeOut) {
    struct Case {
        const char* name;
        LocalServer::Answer answer;
        size_t maxBytes;
        float timeoutSeconds;
        int status;
        size_t bodySize;
    };
    // 5000 bytes, so the caps of 5000 and 4999 below sit exactly on the limit and one byte under
    // it: a body as long as the cap passes, one byte more loses the whole answer rather than
    // cutting it.
    const std::string text(5000, 'w');
    const std::vector<Case> cases = {
        {"an answer within the cap", {200, text}, 5000, 5.0f, 200, 5000},
        {"a declared length over the cap", {200, text}, 4999, 5.0f, 0, 0},
        {"a stream over the cap", {200, text, "text/plain", 0.0, true}, 4999, 5.0f, 0, 0},
        {"a stream within the cap", {200, text, "text/plain", 0.0, true}, 5000, 5.0f, 200, 5000},
        {"an error status keeps its body", {404, "gone"}, 100, 5.0f, 404, 4},
        {"too slow", {200, text, "text/plain", 1.0}, 5000, 0.3f, 0, 0},
    };
    LocalServer server;
    ASSERT_TRUE(server.Running());
    engine::sdl::SdlHttp http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve("/answer", c.answer);
        std::optional<engine::HttpResponse> got;
        http.Get(server.Url() + "/answer", c.timeoutSeconds, c.maxBytes,
                 [&](const engine::HttpResponse& r) { got = r; });
        // Get must return before its callback is heard, even when the server answers at once.
        EXPECT_FALSE(got.has_value());
        ASSERT_TRUE(PollUntilDone(http));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->status, c.status);
        EXPECT_EQ(got->body.size(), c.bodySize);
        // The error text marks failed transfers only: it is filled when the status is 0 and empty
        // for a 404, which is a complete answer.
        EXPECT_EQ(got->error.empty(), c.status != 0);
    }
}

TEST(CurlHttp, RefusesSchemesOtherThanHttp) {
    engine::sdl::SdlHttp http;
    std::optional<engine::HttpResponse> got;
    http.Get("file:///etc/hostname", 2.0f, 1000, [&](const engine::HttpResponse& r) { got = r; });
    ASSERT_TRUE(PollUntilDone(http));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->status, 0);
    EXPECT_TRUE(got->body.empty());
}

TEST(CurlHttp, AThrowingCallbackLosesNoOtherAnswer) {
    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Serve("/a", {200, "a"});
    engine::sdl::SdlHttp http;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the loop variable has moved on by the time Poll runs the
        // callback.
        http.Get(server.Url() + "/a", 5.0f, 100, [&heard, i](const engine::HttpResponse& r) {
            if (i == 0) throw std::runtime_error("bad answer handling");
            heard.push_back(r.body);
        });
    }
    // The loop is written out instead of using PollUntilDone so that every single Poll can be
    // checked for letting an exception through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (http.InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
        EXPECT_NO_THROW(http.Poll());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Request 0 threw, requests 1 and 2 must still have delivered their bodies.
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "a"}));
}

}  // namespace
