#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Bitmap.h"

// Object templates by path (builder functions registered by the game), text assets read from the
// assets folder, sprites and audio clips by name.
namespace engine {

class Node;
struct AudioClip;

// Fills a fresh root node (named after the last segment of the template's path) with children and
// components. Awake and OnEnable run once the built tree is placed under its parent.
using TemplateBuilder = std::function<void(Node& root)>;

class Resources {
public:
    void RegisterTemplate(const std::string& path, TemplateBuilder builder);
    bool HasTemplate(const std::string& path) const { return templates.count(path) != 0; }
    // Builds the template under parent (nullptr: a scene root). Returns nullptr for an unknown path.
    Node* Instantiate(const std::string& path, Node* parent, bool worldPositionStays = false);

    // A text asset: assets/<path> as given, else with ".json" or ".txt" appended. Files over
    // maxBytes are refused. nullopt when missing or unreadable.
    std::optional<std::string> LoadText(const std::string& path, size_t maxBytes = 4u << 20) const;
    std::filesystem::path assetsDir;

    void RegisterSprite(SpritePtr sprite);
    SpritePtr GetSprite(const std::string& name) const;
    // Names asked of GetSprite that were not registered (art that is missing shows as flat colour).
    const std::set<std::string>& MissedSprites() const { return missedSprites; }
    void RegisterClip(std::shared_ptr<const AudioClip> clip);
    // A registered clip; a name not registered yet waits for the clips still being made.
    std::shared_ptr<const AudioClip> GetClip(const std::string& name) const;
    // Pictures and clips that take long to make (synthesised music, painted art) are made on a
    // thread of their own from now on, so that start-up need not wait for them; GetSprite and
    // GetClip asked for a name not registered yet wait for the makers, in the order they were
    // started, until it arrives.
    struct Made {
        std::vector<SpritePtr> sprites;
        std::vector<std::shared_ptr<const AudioClip>> clips;
    };
    using Maker = std::function<Made()>;
    // keptAs names the maker's section in the kept file (see KeepMade); "" makes it every time.
    // `first`, when given, runs on the maker's thread before its section is read or made (what
    // it waits for). A maker is let go once its section is done, whether it ran or not.
    void MakeInBackground(Maker make, std::string keptAs = {}, std::function<void()> first = {});
    // What the makers given a section make is kept in `file` under `key`: a maker whose section
    // is there and whole under that key is not run, its section is read instead. Once every such
    // maker is done, if any of them had to run, the file is written again (on a thread of its
    // own; without threads by MakeNext, after the makers). The key must change whenever what the
    // makers make could. Call before MakeInBackground.
    void KeepMade(std::filesystem::path file, std::string key);
    // With bySection set, each section is kept in a file of its own beside `file` (SectionFile),
    // and only the sections that had to be made are written: a page loads each from its store
    // only when it is due. Set before KeepMade.
    bool keptBySection = false;
    static std::filesystem::path SectionFile(const std::filesystem::path& file, const std::string& section);
    struct KeptSection {
        std::string name;
        bool read = false;          // from the file, not made
        double milliseconds = 0;    // reading or making it
    };
    // The kept sections done so far, in the order they finished.
    std::vector<KeptSection> KeptSections() const;
    // Waits until the kept file is written, if it is being written (tests; shutdown waits too).
    void WaitForKeeping();
    // Whether something is still being made (never waits).
    bool StillMaking() const;
    // Waits for the first maker still at work (without threads: runs it, on this thread) and
    // registers what it made, or else writes the kept file when it is due; false when there was
    // nothing to do. Without threads the engine makes one after each frame's drawing, unless held,
    // so the first frames need not wait for everything.
    bool MakeNext();
    void HoldMaking(bool held) { makingHeld = held; }
    bool MakingHeld() const { return makingHeld; }
    // A clip registered by now, without waiting for what is being made.
    std::shared_ptr<const AudioClip> FindReadyClip(const std::string& name) const;
    // Every clip registered by now, and each one registered from now on as it is (made ones too,
    // on the thread that registers them): an audio device can take them ahead of their first play.
    using ClipListener = std::function<void(const std::shared_ptr<const AudioClip>&)>;
    void ForEachReadyClip(const ClipListener& each) const;
    ClipListener onClip;

    void Clear();

private:
    std::map<std::string, TemplateBuilder> templates;
    // Registers what the background makers have finished; while found says no, waits for them.
    void CollectMade(const std::function<bool()>& found) const;
    void Register(Made made) const;

    mutable std::map<std::string, SpritePtr> sprites;
    mutable std::set<std::string> missedSprites;
    mutable std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    mutable std::vector<std::future<Made>> beingMade;
    bool makingHeld = false;
    struct Keeping;
    std::shared_ptr<Keeping> keeping;
};

}  // namespace engine
