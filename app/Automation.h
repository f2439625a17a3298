#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/LineReader.h"

// The JSON-lines automation protocol: one command a line in, one answer a line out. Generic
// commands live here; the game's own fields and commands are registered by RegisterGameAutomation.
namespace app {

// A request that cannot be carried out; answered with ok:false and this text.
struct CommandError {
    std::string message;
};

class AutomationDriver {
public:
    using Json = nlohmann::json;
    using Command = std::function<Json(const Json& request)>;
    using Field = std::function<Json()>;

    explicit AutomationDriver(GameSession& session);

    // Reads commands until end of input or quit; returns the exit status.
    int Run(std::istream& in, std::ostream& out);
    // Answers one line (always a single JSON object).
    Json Handle(const std::string& line);
    // The same for a line as read: an overlong one is refused unread. Nullopt for a blank line,
    // which gets no answer.
    std::optional<Json> Answer(const InputLine& line);

    // Adds or replaces a command; the handler returns the answer's fields beyond "ok".
    void RegisterCommand(const std::string& name, Command command);
    // Adds or replaces a field of the state snapshot.
    void RegisterStateField(const std::string& name, Field field);
    // Sounds started since the last snapshot (set by the backend).
    std::function<std::vector<std::string>()> takePlayedSounds;

    GameSession& Session() { return session; }
    bool QuitRequested() const { return quitRequested; }

    // Helpers for command handlers.
    static float Number(const Json& request, const char* key);
    static float NumberOr(const Json& request, const char* key, float fallback);
    static std::string String(const Json& request, const char* key);
    static engine::Vec2 Point(const Json& request, const char* key);
    void RunFrames(int count);
    void Pointer(engine::PointerPhase phase, engine::Vec2 at, int touches = 1);
    // Canvas centre of a node's rectangle.
    static engine::Vec2 RectCentre(const engine::Node& node);

private:
    Json State();
    Json Nodes(const Json& request);
    Json NodeJson(const engine::Node& node);
    Json Click(const Json& request);
    Json Settings(const Json& request);
    Json Drag(const Json& request);

    GameSession& session;
    std::map<std::string, Command> commands;
    std::vector<std::pair<std::string, Field>> fields;
    bool quitRequested = false;
};

// Registers the game's snapshot fields and commands (classic, challenge, dialogs, ads, audio...).
void RegisterGameAutomation(AutomationDriver& driver);

}  // namespace app
