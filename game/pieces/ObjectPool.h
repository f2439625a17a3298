#pragma once

#include <deque>
#include <map>
#include <string>

#include "engine/Object.h"

namespace engine {
class Node;
}

// Keeps released objects (fallen blocks) by name for reuse, first in first out. The factory and
// the saved-game restore take blocks from it; the home screen clears it on every visit.
class ObjectPool {
public:
    static ObjectPool* Instance();
    static void ResetInstance();

    // An active object of that name: the oldest kept one, else a new one from "WoodyWidgets/<name>".
    engine::Node* GetObj(const std::string& objName);
    // Deactivates the object and keeps it where it stands until it is taken again.
    void RecycleObj(engine::Node* obj);
    void ClearPool();
    size_t KeptCount(const std::string& objName) const;

private:
    // Weak references: a kept object that died with its scene is skipped, never handed out.
    std::map<std::string, std::deque<engine::Ref<engine::Node>>> pool;
    std::map<std::string, std::string> templates;
};
