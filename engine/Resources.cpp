#include "engine/Resources.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Kept.h"
#include "engine/Log.h"
#include "engine/Parallel.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>
#include <mutex>

namespace engine {

void Resources::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    templates[path] = std::move(builder);
}

Node* Resources::Instantiate(const std::string& path, Node* parent, bool worldPositionStays) {
    auto it = templates.find(path);
    if (it == templates.end()) {
        log::Warning("no template " + path);
        return nullptr;
    }
    const size_t slash = path.rfind('/');
    auto root = std::make_unique<Node>(slash == std::string::npos ? path : path.substr(slash + 1));
    it->second(*root);  // built outside the tree: no hook runs until it is placed
    Engine& e = Engine::Get();
    if (worldPositionStays && parent) {
        const Vec3 world = root->LocalPosition();
        Node* placed = e.AdoptNode(std::move(root), parent);
        placed->SetPosition(world);
        return placed;
    }
    return e.AdoptNode(std::move(root), parent);
}

std::optional<std::string> Resources::LoadText(const std::string& path, size_t maxBytes) const {
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') return std::nullopt;
    for (const char* suffix : {"", ".json", ".txt"}) {
        const auto full = assetsDir / (path + suffix);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(full, ec)) continue;
        return files::ReadFile(full, maxBytes);
    }
    return std::nullopt;
}

void Resources::RegisterSprite(SpritePtr sprite) {
    if (sprite) sprites[sprite->name] = std::move(sprite);
}

SpritePtr Resources::GetSprite(const std::string& name) const {
    auto it = sprites.find(name);
    if (it != sprites.end()) return it->second;
    if (!beingMade.empty()) {
        CollectMade([&] { return sprites.count(name) != 0; });
        it = sprites.find(name);
        if (it != sprites.end()) return it->second;
    }
    missedSprites.insert(name);
    return nullptr;
}

void Resources::RegisterClip(std::shared_ptr<const AudioClip> clip) {
    if (!clip) return;
    if (onClip) onClip(clip);
    clips[clip->name] = std::move(clip);
}

void Resources::ForEachReadyClip(const ClipListener& each) const {
    for (const auto& [name, clip] : clips) each(clip);
}

std::shared_ptr<const AudioClip> Resources::GetClip(const std::string& name) const {
    if (auto clip = FindReadyClip(name)) return clip;
    if (beingMade.empty()) return nullptr;
    CollectMade([&] { return clips.count(name) != 0; });
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

// The kept file and the sections of this start, shared with the makers' threads.
struct Resources::Keeping {
    std::filesystem::path file;
    std::string key;
    bool bySection = false;
    std::mutex mutex;
    int running = 0;  // kept makers not done yet
    bool anyMade = false;
    std::vector<kept::Section> sections;
    std::vector<KeptSection> done;
    bool writeDue = false;  // without threads, for MakeNext
    std::future<void> writing;

    Made ReadOrMake(const std::string& name, const Maker& make) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<Made> made = kept::Read(bySection ? SectionFile(file, name) : file, key, name);
        const bool read = made.has_value();
        if (!read) made = make();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::lock_guard<std::mutex> lock(mutex);
        done.push_back({name, read, ms});
        // A file of its own is written only for a section that was made.
        // In name order as they come: the same file whichever maker finished first, and, for a
        // handful of sections, no sort's code in the page.
        if (!bySection || !read) {
            const auto at = std::upper_bound(sections.begin(), sections.end(), name,
                                             [](const std::string& n, const kept::Section& s) { return n < s.first; });
            sections.emplace(at, name, *made);
        }
        anyMade = anyMade || !read;
        if (--running == 0 && anyMade) {
            // Every section so far: a maker started after the others had finished (a starved
            // starting thread) writes the file again whole, after the write before it.
            if constexpr (THREADS)
                // Sections with files of their own are written once; one file for all of them
                // keeps every section for the next write.
                writing = std::async(std::launch::async,
                                     [before = std::move(writing), file = file, key = key, bySection = bySection,
                                      sections = bySection ? std::exchange(sections, {}) : sections] {
                                         if (before.valid()) before.wait();
                                         Write(file, key, bySection, sections);
                                     });
            else
                writeDue = true;
        }
        return std::move(*made);
    }

    static void Write(const std::filesystem::path& file, const std::string& key, bool bySection,
                      const std::vector<kept::Section>& sections) {
        if (!bySection) return WriteFile(file, key, sections);
        for (const auto& section : sections) WriteFile(SectionFile(file, section.first), key, {section});
    }

    static void WriteFile(const std::filesystem::path& file, const std::string& key,
                          const std::vector<kept::Section>& sections) {
        if (kept::Write(file, key, sections))
            log::Info("kept what was made in " + file.string());
        else
            log::Warning("cannot keep what was made in " + file.string());
    }
};

std::filesystem::path Resources::SectionFile(const std::filesystem::path& file, const std::string& section) {
    // "kept.bin" and "home art": "kept-home-art.bin".
    std::string name = file.stem().string() + "-";
    for (const char c : section) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return file.parent_path() / (name + file.extension().string());
}

void Resources::KeepMade(std::filesystem::path file, std::string key) {
    keeping = std::make_shared<Keeping>();
    keeping->file = std::move(file);
    keeping->key = std::move(key);
    keeping->bySection = keptBySection;
}

std::vector<Resources::KeptSection> Resources::KeptSections() const {
    if (!keeping) return {};
    std::lock_guard<std::mutex> lock(keeping->mutex);
    return keeping->done;
}

void Resources::WaitForKeeping() {
    if (!keeping) return;
    std::future<void> writing;
    {
        std::lock_guard<std::mutex> lock(keeping->mutex);
        writing = std::move(keeping->writing);
    }
    if (writing.valid()) writing.wait();
}

void Resources::MakeInBackground(Maker make, std::string keptAs, std::function<void()> first) {
    if (!make) return;
    if (keeping && !keptAs.empty()) {
        {
            std::lock_guard<std::mutex> lock(keeping->mutex);
            ++keeping->running;
        }
        make = [keeping = keeping, name = std::move(keptAs), make = std::move(make), first = std::move(first)]() mutable {
            if (first) first();
            const Maker own = std::move(make);
            return keeping->ReadOrMake(name, own);
        };
    } else if (first) {
        make = [make = std::move(make), first = std::move(first)]() mutable {
            first();
            const Maker own = std::move(make);
            return own();
        };
    }
    // Without threads a maker runs when it is first waited for, or at its turn in MakeNext.
    beingMade.push_back(std::async(THREADS ? std::launch::async : std::launch::deferred, [make = std::move(make)] {
        try {
            return make();
        } catch (const std::exception& e) {
            log::Error(std::string("making resources: ") + e.what());
        } catch (...) {
            log::Error("making resources failed");
        }
        return Made{};
    }));
}

bool Resources::StillMaking() const {
    CollectMade(nullptr);
    return !beingMade.empty();
}

std::shared_ptr<const AudioClip> Resources::FindReadyClip(const std::string& name) const {
    if (!beingMade.empty()) CollectMade(nullptr);
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

void Resources::CollectMade(const std::function<bool()>& found) const {
    // Makers are waited for in the order they were started, and only until what is looked for has
    // arrived: a lookup of what the first maker makes never waits for a slower one after it.
    for (auto it = beingMade.begin(); it != beingMade.end();) {
        const bool wait = found && !found();
        if (!wait && it->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        Made made = it->get();
        it = beingMade.erase(it);
        Register(std::move(made));
    }
}

void Resources::Register(Made made) const {
    // What was registered by name meanwhile stands: it was meant to replace the made one.
    for (auto& sprite : made.sprites) {
        if (sprite) sprites.try_emplace(sprite->name, std::move(sprite));
    }
    for (auto& clip : made.clips) {
        if (!clip) continue;
        const auto [it, added] = clips.try_emplace(clip->name, std::move(clip));
        if (added && onClip) onClip(it->second);
    }
}

bool Resources::MakeNext() {
    if (beingMade.empty() && keeping && keeping->writeDue) {
        keeping->writeDue = false;
        Keeping::Write(keeping->file, keeping->key, keeping->bySection, keeping->sections);
        if (keeping->bySection) keeping->sections.clear();
        return true;
    }
    if (beingMade.empty()) return false;
    Made made = beingMade.front().get();
    beingMade.erase(beingMade.begin());
    Register(std::move(made));
    return true;
}

void Resources::Clear() {
    beingMade.clear();  // waits for makers still running
    WaitForKeeping();
    keeping.reset();
    templates.clear();
    sprites.clear();
    missedSprites.clear();
    clips.clear();
}

}  // namespace engine
