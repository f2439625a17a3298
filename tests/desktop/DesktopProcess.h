#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The desktop end-to-end tests' helpers: a private X server (Xvfb) and the real game binary
// started in it with the automation protocol on pipes.
namespace desktoptest {

// Whether a program is on the PATH.
bool HasProgram(const std::string& name);

// Xvfb on a free display number, stopped with the object.
class XServer {
  public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool Running() const { return display >= 0; }
    std::string Display() const { return ":" + std::to_string(display); }
    // Runs an X client (xdotool ...) on this display; its exit status.
    int Run(const std::string& command) const;
    // Its standard output, trimmed.
    std::string Output(const std::string& command) const;

  private:
    pid_t pid = -1;
    int display = -1;
};

// The game binary with the automation protocol on pipes.
class GameProcess {
  public:
    GameProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    bool Running() const { return pid > 0; }
    // Sends one command and waits (up to `seconds`) for its answer; nullopt on time-out or exit.
    std::optional<nlohmann::json> Send(const nlohmann::json& command, double seconds = 60.0);
    // Closes its input and waits for it to end; the exit status, or -1.
    int Finish(double seconds = 10.0);

  private:
    std::optional<std::string> ReadLine(double seconds);
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    std::string buffered;
};

}  // namespace desktoptest
