// drag_piece while a scene change takes the piece away: the drag ends with ok:false, never reads
// the piece after it is gone, and the session goes on (the sanitizer run shows any such read).
#include <string>
#include <vector>

#include "support/GameFixture.h"

namespace {

class DragPieceSceneChange : public GameFixture {};

}  // namespace

// The challenge case pauses and resumes the app during the change before it drags; the classic
// case reloads with a pointer press still open. In both, the same drag repeated 1.2 seconds later
// finds a piece in the new scene and succeeds.
TEST_F(DragPieceSceneChange, APieceTakenByASceneChangeEndsTheDragWithoutReadingIt) {
    const std::string gone = R"({"ok":false,"error":"the piece went away during the drag"})";
    // Order and times matter: the classic drag starts 0.2 seconds after load_scene, while the old
    // piece still stands, so the swap falls inside the drag. A longer step there would let the
    // drag start in the new scene.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> lines;  // request, answer ("" for any ok:true)
    } cases[] = {
        {"challenge",
         {{R"({"cmd":"load_scene","name":"Game"})", ""},
          {R"({"cmd":"step","seconds":1.2})", ""},
          {R"({"cmd":"load_scene","name":"Game"})", ""},
          {R"({"cmd":"drag_piece","mode":"challenge","index":1,"to":[0,0]})", ""},
          {R"({"cmd":"app","event":"pause"})", ""},
          {R"({"cmd":"app","event":"resume"})", ""},
          {R"({"cmd":"frames","n":3})", ""},
          {R"({"cmd":"drag_piece","mode":"challenge","index":1,"to":[0,0]})", gone},
          {R"({"cmd":"step","seconds":1.2})", ""},
          {R"({"cmd":"drag_piece","mode":"challenge","index":1,"to":[0,0]})", ""}}},
        {"classic",
         {{R"({"cmd":"load_scene","name":"MainGame"})", ""},
          {R"({"cmd":"step","seconds":1.2})", ""},
          {R"({"cmd":"pointer","phase":"down","x":10,"y":-600})", ""},
          {R"({"cmd":"load_scene","name":"MainGame"})", ""},
          {R"({"cmd":"step","seconds":0.2})", ""},
          {R"({"cmd":"drag_piece","mode":"classic","index":0,"to":[0,0],"release":true})", gone},
          {R"({"cmd":"step","seconds":1.2})", ""},
          {R"({"cmd":"drag_piece","mode":"classic","index":0,"to":[0,0],"release":true})", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Launch();
        for (const auto& [request, answer] : c.lines) {
            SCOPED_TRACE(request);
            const nlohmann::json got = driver->Handle(request);
            // An empty answer checks ok alone, while a given one is compared with the whole reply,
            // so a changed error text or an extra field fails.
            if (answer.empty()) EXPECT_EQ(got["ok"], true) << got.dump();
            else EXPECT_EQ(got, nlohmann::json::parse(answer));
        }
        EXPECT_EQ(State()["ok"], true);
    }
}
