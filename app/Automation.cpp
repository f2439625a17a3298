/*
 * Turns lines of JSON into actions on a game session. Run reads a line, Answer sets blank and
 * overlong ones apart, and Handle parses the rest, finds the handler by name and merges its result
 * into an object with ok. A handler refuses a request by throwing CommandError, which Handle turns
 * into ok:false. Handlers that need game time to pass call RunFrames before they return; Run
 * itself runs no frames. Commands and snapshot fields sit in two tables, which the game extends
 * through RegisterGameAutomation.
 */
#include "app/Automation.h"

#include <cfloat>
#include <cmath>
#include <iostream>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Ui.h"

namespace app {

using Json = nlohmann::json;
using engine::Vec2;

// The handlers capture this, so the driver must stay at the same address for as long as they can
// be called.
AutomationDriver::AutomationDriver(GameSession& s) : session(s) {
    commands["step"] = [this](const Json& r) {
        const float seconds = Number(r, "seconds");
        if (seconds < 0 || seconds > 3600) throw CommandError{"seconds out of range"};
        // A part frame counts as a whole one: 0.51 s is 30.6 frames and runs 31, while 0.5 s runs
        // exactly 30. The limit of 3600 s comes to 216000 frames, the same ceiling as in the
        // frames command.
        const int frames = int(std::ceil(double(seconds) * 60.0 - 1e-9));
        RunFrames(frames);
        return Json{{"frames", frames}};
    };
    commands["frames"] = [this](const Json& r) {
        auto it = r.find("n");
        if (it == r.end() || !it->is_number_integer()) throw CommandError{"n must be an integer"};
        const long n = it->get<long>();
        if (n < 0 || n > 216000) throw CommandError{"n out of range"};
        RunFrames(int(n));
        return Json{{"frames", n}};
    };
    commands["pointer"] = [this](const Json& r) {
        const std::string phase = String(r, "phase");
        engine::PointerPhase p;
        if (phase == "down") p = engine::PointerPhase::Down;
        else if (phase == "move") p = engine::PointerPhase::Move;
        else if (phase == "up") p = engine::PointerPhase::Up;
        else throw CommandError{"phase must be down, move or up"};
        // The fraction is cut off before the range check, so 2.9 counts as 2 and 0.9 is refused as
        // 0.
        const int touches = int(NumberOr(r, "touches", 1));
        if (touches < 1 || touches > 10) throw CommandError{"touches out of range"};
        Pointer(p, {Number(r, "x"), Number(r, "y")}, touches);
        RunFrames(1);
        return Json::object();
    };
    commands["key"] = [this](const Json& r) {
        const std::string key = String(r, "key");
        if (key != "back") throw CommandError{"key must be back"};
        session.Engine().input().PushKey(engine::Key::Back);
        RunFrames(1);
        return Json::object();
    };
    commands["drag"] = [this](const Json& r) { return Drag(r); };
    commands["click"] = [this](const Json& r) { return Click(r); };
    commands["state"] = [this](const Json&) { return State(); };
    commands["nodes"] = [this](const Json& r) { return Nodes(r); };
    commands["settings"] = [this](const Json& r) { return Settings(r); };
    commands["app"] = [this](const Json& r) {
        const std::string event = String(r, "event");
        engine::Engine& e = session.Engine();
        if (event == "pause") e.SendApplicationPause(true);
        else if (event == "resume") e.SendApplicationPause(false);
        else if (event == "focus_lost") e.SendApplicationFocus(false);
        else if (event == "focus_gained") e.SendApplicationFocus(true);
        else if (event == "quit") e.SendApplicationQuit();
        else throw CommandError{"unknown event " + event};
        RunFrames(1);
        return Json::object();
    };
    commands["load_scene"] = [this](const Json& r) {
        const std::string name = String(r, "name");
        if (!session.Engine().HasScene(name)) throw CommandError{"unknown scene " + name};
        // Unlike pointer, key and app, this runs no frame; the caller steps on and can watch the
        // snapshot's curtain field, which tells whether a load is pending.
        session.Engine().LoadScene(name);
        return Json::object();
    };
    commands["set_date"] = [this](const Json& r) {
        auto date = engine::Date::Parse(String(r, "date"));
        if (!date) throw CommandError{"date must be YYYY-MM-DD"};
        session.Engine().SetLocalDate(date);
        return Json::object();
    };
    commands["screenshot"] = [this](const Json& r) {
        const std::string path = String(r, "path");
        engine::IRenderer* renderer = session.Engine().platform().renderer;
        if (!renderer) throw CommandError{"no renderer"};
        // Draws without running a frame, so the picture shows the state left by the last command
        // and taking it does not move the game on.
        session.Engine().Draw();
        if (!renderer->SaveScreenshot(path)) throw CommandError{"screenshot failed"};
        return Json::object();
    };
    commands["quit"] = [this](const Json&) {
        // Run tests this flag before it reads the next line, so the quit command still gets its
        // answer; session.Quit follows after the loop.
        quitRequested = true;
        return Json::object();
    };
    // Comes last so that a game command with a built-in name replaces the built-in one instead of
    // being overwritten by it.
    RegisterGameAutomation(*this);
}

void AutomationDriver::RegisterCommand(const std::string& name, Command command) {
    commands[name] = std::move(command);
}

void AutomationDriver::RegisterStateField(const std::string& name, Field field) {
    // A replaced field keeps its place in the list, so State still calls the fields in the order
    // of their first registration.
    for (auto& [existing, f] : fields) {
        if (existing == name) {
            f = std::move(field);
            return;
        }
    }
    fields.emplace_back(name, std::move(field));
}

int AutomationDriver::Run(std::istream& in, std::ostream& out) {
    while (!quitRequested) {
        const auto line = ReadLine(in);
        if (!line) break;
        const auto answer = Answer(*line);
        if (!answer) continue;
        // Without indentation an answer stays on one line, as line breaks inside strings are
        // escaped. Invalid UTF-8 is replaced because the default handler would throw here, outside
        // Handle's try, and end the loop.
        out << answer->dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        out.flush();
    }
    session.Quit();
    return 0;
}

std::optional<AutomationDriver::Json> AutomationDriver::Answer(const InputLine& line) {
    if (line.overlong)
        return Json{{"ok", false}, {"error", "line longer than " + std::to_string(MAX_LINE) + " bytes, not read"}};
    if (line.text.find_first_not_of(" \t\r") == std::string::npos) return std::nullopt;
    return Handle(line.text);
}

Json AutomationDriver::Handle(const std::string& line) {
    const Json request = engine::ParseJson(line);
    if (request.is_discarded()) return {{"ok", false}, {"error", "malformed JSON (or nested too deep)"}};
    if (!request.is_object()) return {{"ok", false}, {"error", "a command must be a JSON object"}};
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) return {{"ok", false}, {"error", "missing cmd"}};
    auto it = commands.find(cmd->get<std::string>());
    if (it == commands.end()) return {{"ok", false}, {"error", "unknown command " + cmd->get<std::string>()}};
    // CommandError does not derive from std::exception, hence two catches: the first keeps a
    // handler's own wording, the second covers library errors such as a JSON value of the wrong
    // type.
    try {
        Json answer = it->second(request);
        Json out = {{"ok", true}};
        if (answer.is_object()) {
            // Copied over ok:true, so a handler returning a field named ok would overwrite it; a
            // result that is not an object adds nothing.
            for (auto f = answer.begin(); f != answer.end(); ++f) out[f.key()] = f.value();
        }
        return out;
    } catch (const CommandError& e) {
        return {{"ok", false}, {"error", e.message}};
    } catch (const std::exception& e) {
        return {{"ok", false}, {"error", std::string("bad request: ") + e.what()}};
    }
}

// --- helpers ---

float AutomationDriver::Number(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_number()) throw CommandError{std::string(key) + " must be a number"};
    const double v = it->get<double>();
    // The limit is tested on the double, before narrowing. Whole numbers up to 1e7 lie below 2^24,
    // so they stay exact as floats, and callers can cast the result to int without overflow.
    if (!std::isfinite(v) || std::fabs(v) > 1e7) throw CommandError{std::string(key) + " out of range"};
    return float(v);
}

float AutomationDriver::NumberOr(const Json& r, const char* key, float fallback) {
    return r.contains(key) ? Number(r, key) : fallback;
}

std::string AutomationDriver::String(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_string()) throw CommandError{std::string(key) + " must be a string"};
    return it->get<std::string>();
}

Vec2 AutomationDriver::Point(const Json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        throw CommandError{std::string(key) + " must be [x, y]"};
    const double x = (*it)[0].get<double>(), y = (*it)[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7)
        throw CommandError{std::string(key) + " out of range"};
    return {float(x), float(y)};
}

void AutomationDriver::RunFrames(int count) {
    for (int i = 0; i < count; ++i) session.Frame();
}

void AutomationDriver::Pointer(engine::PointerPhase phase, Vec2 at, int touches) {
    session.Engine().input().Push(phase, at, touches);
}

// Worked out from the rectangle because the node's origin need not be its middle: a minimum of (0,
// 0) and a size of (100, 40) give the local point (50, 20), which is then transformed.
Vec2 AutomationDriver::RectCentre(const engine::Node& node) {
    const Vec2 min = node.RectMin();
    return node.TransformPoint(min + node.Size() * 0.5f);
}

// --- commands ---

Json AutomationDriver::Drag(const Json& r) {
    // The arguments are all checked before the press, so a refused request leaves no pointer held
    // down.
    const Vec2 from = Point(r, "from"), to = Point(r, "to");
    const int steps = int(NumberOr(r, "steps", 10));
    if (steps < 1 || steps > 10000) throw CommandError{"steps out of range"};
    Pointer(engine::PointerPhase::Down, from);
    RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
        // From (0, 0) to (100, 0) in 4 steps the moves land on x = 25, 50, 75 and 100, the last on
        // the target itself. The default 10 steps take 12 frames, counting press and release.
        Pointer(engine::PointerPhase::Move, Vec2::Lerp(from, to, float(i) / float(steps)));
        RunFrames(1);
    }
    Pointer(engine::PointerPhase::Up, to);
    RunFrames(1);
    return Json::object();
}

namespace {

// Whether node's path ends with the given "A/B/N" path (or equals its name).
bool MatchesPath(const engine::Node& node, const std::string& path) {
    // Compares from the last path part to the first while climbing the parents. For "Menu/Play",
    // end is 9 and the slash is at 4, so the node must be named Play; then end is 4, no slash is
    // found, and the parent must be Menu. Running out of parents means no match.
    const engine::Node* n = &node;
    size_t end = path.size();
    while (true) {
        const size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
        const size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (!n || n->name != path.substr(begin, end - begin)) return false;
        if (slash == std::string::npos) return true;
        end = slash;
        n = n->Parent();
    }
}

// Parents go in before their children, which gives the draw order Click relies on. An inactive
// node, or one about to be destroyed, takes its whole subtree out.
void CollectActive(engine::Node& node, std::vector<engine::Node*>& out) {
    if (!node.ActiveInHierarchy() || node.IsDestroyPending()) return;
    out.push_back(&node);
    for (const auto& c : node.Children()) CollectActive(*c, out);
}

}  // namespace

Json AutomationDriver::Click(const Json& r) {
    const std::string name = String(r, "name");
    engine::Engine& e = session.Engine();
    std::vector<engine::Node*> ordered;  // draw order: the last is the topmost
    for (engine::Node* root : e.RootsInDrawOrder()) CollectActive(*root, ordered);
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        engine::Node* node = *it;
        if (!MatchesPath(*node, name)) continue;
        auto* button = node->GetComponent<engine::Button>();
        if (!button || !button->IsActiveAndEnabled() || !button->IsInteractable()) continue;
        const Vec2 centre = RectCentre(*node);
        // Checks that a press at the centre would reach this button. The climb from the node hit
        // stops at the first enabled click handler: a label inside the button leads up to it,
        // while a dialog lying over it leads elsewhere, and the next match is tried.
        engine::Node* hit = e.input().Raycast(centre);
        bool routed = false;
        for (engine::Node* n = hit; n && !routed; n = n->Parent()) {
            for (const auto& c : n->Components()) {
                if (c->IsActiveAndEnabled() && dynamic_cast<engine::IPointerClickHandler*>(c.get())) {
                    routed = c.get() == button;
                    n = nullptr;
                    break;
                }
            }
            // The null n set above ends the search; without this break the loop's step would call
            // Parent() on it.
            if (!n) break;
        }
        if (!routed) continue;
        Pointer(engine::PointerPhase::Down, centre);
        // Both events go in at the same point with no frame between them, so the button cannot
        // move away before the release.
        Pointer(engine::PointerPhase::Up, centre);
        RunFrames(1);
        return Json::object();
    }
    throw CommandError{"no active, interactable button " + name + " under the pointer"};
}

Json AutomationDriver::NodeJson(const engine::Node& node) {
    const Vec2 centre = RectCentre(node);
    // The rect holds centre and size, not a corner. The absolute scale keeps the size positive for
    // a mirrored node: a width of 200 at scale -0.5 is given as 100.
    const Vec2 scale = node.LossyScale();
    const Vec2 size = node.Size();
    Json j = {{"name", node.name},
              {"path", node.Path()},
              {"rect", {centre.x, centre.y, size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)}}};
    if (auto* text = node.GetComponent<engine::Text>()) j["text"] = text->text;
    if (auto* button = node.GetComponent<engine::Button>()) j["interactable"] = button->IsInteractable();
    Json children = Json::array();
    for (const auto& c : node.Children()) {
        if (c->ActiveInHierarchy() && !c->IsDestroyPending()) children.push_back(NodeJson(*c));
    }
    j["children"] = std::move(children);
    return j;
}

Json AutomationDriver::Nodes(const Json& r) {
    engine::Engine& e = session.Engine();
    Json list = Json::array();
    if (r.contains("root")) {
        const std::string root = String(r, "root");
        engine::Node* node = e.Find(root);
        if (!node) throw CommandError{"no active node " + root};
        list.push_back(NodeJson(*node));
    } else {
        for (engine::Node* root : e.RootsInDrawOrder()) {
            if (root->ActiveInHierarchy()) list.push_back(NodeJson(*root));
        }
    }
    return {{"nodes", list}};
}

Json AutomationDriver::Settings(const Json& r) {
    // The order is fixed, however the request lists its keys: set, delete, get, save. Setting,
    // deleting and getting one key in the same request therefore answers null for it.
    engine::SettingsStore& store = session.Engine().settings();
    const auto set = r.find("set"), del = r.find("delete"), get = r.find("get");
    if (set == r.end() && del == r.end() && get == r.end()) throw CommandError{"settings needs get, set or delete"};
    // Everything is checked before anything is written: a bad request changes nothing.
    std::vector<std::pair<std::string, engine::SettingsStore::Value>> changes;
    if (set != r.end()) {
        if (!set->is_object()) throw CommandError{"set must be an object"};
        for (auto kv = set->begin(); kv != set->end(); ++kv) {
            // Unsigned comes first because the library counts unsigned values as integers too:
            // 18446744073709551615 read as long long would turn into -1 and pass the range check
            // below.
            if (kv->is_number_unsigned()) {
                if (kv->get<uint64_t>() > uint64_t(INT32_MAX)) throw CommandError{kv.key() + " out of int range"};
                changes.emplace_back(kv.key(), int(kv->get<uint64_t>()));
            } else if (kv->is_number_integer()) {
                const auto v = kv->get<long long>();
                if (v < INT32_MIN || v > INT32_MAX) throw CommandError{kv.key() + " out of int range"};
                changes.emplace_back(kv.key(), int(v));
            } else if (kv->is_number()) {
                // The JSON spelling picks the stored type: 3 becomes an int, 3.0 a float.
                const double v = kv->get<double>();
                if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) throw CommandError{kv.key() + " out of float range"};
                changes.emplace_back(kv.key(), float(v));
            } else if (kv->is_string()) {
                changes.emplace_back(kv.key(), kv->get<std::string>());
            } else {
                throw CommandError{"value of " + kv.key() + " must be a number or string"};
            }
        }
        // The store judges the batch as a whole, still before the first write; an empty text means
        // it accepts.
        if (const std::string why = store.Refusal(changes); !why.empty()) throw CommandError{why};
    }
    for (const auto* list : {&del, &get}) {
        if (*list == r.end()) continue;
        if (!(*list)->is_array()) throw CommandError{std::string(*list == del ? "delete" : "get") + " must be a list"};
        for (const auto& key : **list) {
            if (!key.is_string()) throw CommandError{"keys must be strings"};
        }
    }
    for (const auto& [key, value] : changes) {
        if (auto* i = std::get_if<int>(&value)) store.SetInt(key, *i);
        else if (auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
        else store.SetString(key, std::get<std::string>(value));
    }
    if (del != r.end()) {
        for (const auto& key : *del) store.DeleteKey(key.get<std::string>());
    }
    Json answer = Json::object();
    if (get != r.end()) {
        Json values = Json::object();
        for (const auto& key : *get) {
            const auto value = store.Get(key.get<std::string>());
            if (!value) values[key.get<std::string>()] = nullptr;
            else std::visit([&](const auto& v) { values[key.get<std::string>()] = v; }, *value);
        }
        answer["values"] = values;
    }
    store.SaveNow();
    return answer;
}

Json AutomationDriver::State() {
    engine::Engine& e = session.Engine();
    // The defaults keep these keys in the snapshot even when no field is registered for them. With
    // AudioRecorder::TakePlayed behind takePlayedSounds, a snapshot also empties the list, so a
    // sound is reported once.
    Json s = {{"scene", e.ActiveScene()},
              {"frame", e.FrameCount()},
              {"realTime", e.RealTime()},
              {"gameTime", e.Time()},
              {"timeScale", e.TimeScale()},
              {"canvas", {{"width", engine::Canvas::REFERENCE_WIDTH}, {"height", engine::Canvas::REFERENCE_HEIGHT}}},
              {"coins", nullptr},
              {"dialogs", Json::array()},
              {"panels", Json::array()},
              {"curtain", e.SceneLoadPending()},
              {"ads", nullptr},
              {"audio", {{"music", nullptr}, {"musicMuted", false},
                         {"played", takePlayedSounds ? takePlayedSounds() : std::vector<std::string>{}}}},
              {"classic", nullptr},
              {"challenge", nullptr},
              {"home", nullptr}};
    for (auto& [name, field] : fields) {
        Json value = field();
        // A field that fills one of the driver's own objects ("audio") keeps the keys it leaves out.
        if (s[name].is_object() && value.is_object()) s[name].update(value);
        else s[name] = std::move(value);
    }
    return s;
}

}  // namespace app
