/*
 * Drives SdlHttp against a local server and checks that each request ends in one plain answer or,
 * if the client is destroyed first, in none. Tests register paths on the server, issue Get with a
 * timeout and a body cap, then pump Poll through Await until the callback has filled an optional.
 * The callbacks capture that optional by reference, so the test and the callback share it as the
 * only signal of completion. Failures come back the same way as successes, with status 0 and a
 * reason in error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/backends/sdl/SdlHttp.h"
#include "support/LocalServer.h"

using engine::HttpResponse;
using engine::sdl::SdlHttp;

namespace {

// Polls as the frame loop would until the answer arrives or the deadline passes.
std::optional<HttpResponse> Await(SdlHttp& http, std::optional<HttpResponse>& slot, double seconds = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The slot is tested before polling, so an answer already there returns at once without
    // another Poll.
    while (!slot && std::chrono::steady_clock::now() < deadline) {
        http.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Still empty if the deadline passed, which is what makes ASSERT_TRUE around the call fail.
    return slot;
}

}  // namespace

TEST(SdlHttp, AnswersArriveOnlyThroughPoll) {
    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Serve("/sheet.csv", {200, "a,b\n1,2\n"});
    SdlHttp http;
    std::optional<HttpResponse> answer;
    http.Get(server.Url() + "/sheet.csv", 5.0f, 1024, [&](const HttpResponse& r) { answer = r; });
    // However quick the server, nothing reaches the game until the frame loop polls.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(Await(http, answer));
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "a,b\n1,2\n");
    EXPECT_TRUE(answer->Ok());
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST(SdlHttp, FailuresAreAnswersNotCrashes) {
    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Serve("/big", {200, std::string(5000, 'x')});
    server.Serve("/missing", {404, "not here"});
    // The 2.0 second delay far outlasts the 0.3 second timeout used for this path below.
    server.Serve("/slow", {200, "late", "text/plain", 2.0});
    struct Case {
        const char* what;
        std::string url;
        float timeout;
        size_t cap;
        int status;
        bool failed;  // no HTTP answer at all: status 0 with a reason
    } cases[] = {
        {"an error status is passed on", server.Url() + "/missing", 5.0f, 1024, 404, false},
        {"a body over the cap is refused", server.Url() + "/big", 5.0f, 1000, 0, true},
        {"a body at the cap is fine", server.Url() + "/big", 5.0f, 5000, 200, false},
        {"a slow server times out", server.Url() + "/slow", 0.3f, 1024, 0, true},
        {"nobody listening", "http://127.0.0.1:1/", 2.0f, 1024, 0, true},
        {"local files are not fetched", "file:///etc/passwd", 2.0f, 1 << 20, 0, true},
        {"not a URL", "::::", 2.0f, 1024, 0, true},
    };
    // One client runs all the rows in turn, so a failure that left it unusable would show up in
    // the next row.
    SdlHttp http;
    for (const Case& c : cases) {
        std::optional<HttpResponse> answer;
        http.Get(c.url, c.timeout, c.cap, [&](const HttpResponse& r) { answer = r; });
        ASSERT_TRUE(Await(http, answer)) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        if (c.failed) {
            EXPECT_TRUE(answer->body.empty()) << c.what;
            EXPECT_FALSE(answer->error.empty()) << c.what;
        }
    }
}

TEST(SdlHttp, SlowRequestsDoNotHoldUpOthers) {
    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Serve("/slow", {200, "late", "text/plain", 1.5});
    server.Serve("/quick", {200, "now"});
    SdlHttp http;
    std::optional<HttpResponse> slow, quick;
    http.Get(server.Url() + "/slow", 5.0f, 1024, [&](const HttpResponse& r) { slow = r; });
    http.Get(server.Url() + "/quick", 5.0f, 1024, [&](const HttpResponse& r) { quick = r; });
    // The 1.0 second limit is shorter than the slow path's 1.5 second delay, so a quick request
    // queued behind the slow one would miss it.
    ASSERT_TRUE(Await(http, quick, 1.0));
    EXPECT_FALSE(slow.has_value());
    EXPECT_EQ(quick->body, "now");
    ASSERT_TRUE(Await(http, slow));
    EXPECT_EQ(slow->body, "late");
}

TEST(SdlHttp, ClosingWithRequestsInFlightNeitherHangsNorCallsBack) {
    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Serve("/slow", {200, "late", "text/plain", 2.0});
    bool called = false;
    // Taken before the client exists, so the time measured includes its destructor.
    const auto start = std::chrono::steady_clock::now();
    {
        SdlHttp http;
        http.Get(server.Url() + "/slow", 10.0f, 1024, [&](const HttpResponse&) { called = true; });
        // Gives the request time to get under way, so that the destructor meets it in flight.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(called);
    // Waiting for the answer would take about 2 seconds and break this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(SdlHttp, WithoutLibcurlEveryRequestFailsWithTheReason) {
    SdlHttp http("libtimberfit-absent-curl.so.4");
    // Both the request that finds the library missing and any later one are answered, never dropped.
    for (const char* url : {"http://127.0.0.1:1/first", "http://127.0.0.1:1/second"}) {
        std::optional<HttpResponse> answer;
        http.Get(url, 1.0f, 1024, [&](const HttpResponse& r) { answer = r; });
        ASSERT_TRUE(Await(http, answer)) << url;
        EXPECT_EQ(answer->status, 0) << url;
        EXPECT_TRUE(answer->body.empty()) << url;
        // Nobody listening on port 1 would also give status 0, so only the library's name in the
        // error shows that loading it was the cause.
        EXPECT_NE(answer->error.find("libtimberfit-absent-curl.so.4"), std::string::npos) << answer->error;
    }
    EXPECT_EQ(http.InFlight(), 0u);
}
