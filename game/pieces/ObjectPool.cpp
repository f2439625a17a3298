/*
 * Hands out nodes by name and takes them back. GetObj writes the name onto a new node, and
 * RecycleObj queues the node under the name it carries at that moment, so a rename in between
 * files it elsewhere. A taken node leaves its queue and is unknown to the pool until it returns.
 */
#include "pieces/ObjectPool.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {
std::unique_ptr<ObjectPool> instance;
}

ObjectPool* ObjectPool::Instance() {
    if (!instance) instance = std::make_unique<ObjectPool>();
    return instance.get();
}

void ObjectPool::ResetInstance() { instance.reset(); }

engine::Node* ObjectPool::GetObj(const std::string& objName) {
    if (auto it = pool.find(objName); it != pool.end()) {
        auto& queue = it->second;
        while (!queue.empty()) {
            engine::Node* kept = queue.front().Get();
            queue.pop_front();
            // Dead references are dropped for good, so a queue of nothing else runs empty and a
            // new node is made.
            if (!kept || kept->IsDestroyPending()) continue;
            kept->SetActive(true);
            return kept;
        }
    }
    auto tpl = templates.find(objName);
    if (tpl == templates.end()) tpl = templates.emplace(objName, "WoodyWidgets/" + objName).first;
    engine::Node* created = engine::Engine::Get().resources().Instantiate(tpl->second, nullptr);
    if (!created) return nullptr;
    created->name = objName;
    return created;
}

void ObjectPool::RecycleObj(engine::Node* obj) {
    if (!obj) return;
    obj->SetActive(false);
    pool[obj->name].emplace_back(obj);
}

void ObjectPool::ClearPool() {
    pool.clear();
    templates.clear();
}

size_t ObjectPool::KeptCount(const std::string& objName) const {
    auto it = pool.find(objName);
    return it == pool.end() ? 0 : it->second.size();
}
