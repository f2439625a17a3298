#include "engine/Resources.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Parallel.h"

#include <chrono>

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
    if (clip) clips[clip->name] = std::move(clip);
}

std::shared_ptr<const AudioClip> Resources::GetClip(const std::string& name) const {
    if (auto clip = FindReadyClip(name)) return clip;
    if (beingMade.empty()) return nullptr;
    CollectMade([&] { return clips.count(name) != 0; });
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

void Resources::MakeInBackground(Maker make) {
    if (!make) return;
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
        if (clip) clips.try_emplace(clip->name, std::move(clip));
    }
}

bool Resources::MakeNext() {
    if (beingMade.empty()) return false;
    Made made = beingMade.front().get();
    beingMade.erase(beingMade.begin());
    Register(std::move(made));
    return true;
}

void Resources::Clear() {
    beingMade.clear();  // waits for makers still running
    templates.clear();
    sprites.clear();
    missedSprites.clear();
    clips.clear();
}

}  // namespace engine
