#pragma once

#include "Core/Events/EventDispatcher.h"

class IPlatformAPI;

// The process-wide registry: the application event bus and the platform service. Anyone may read
// it; game::ResetStatics renews both so that each engine starts like a fresh process.
namespace Core {

class Reg {
  public:
    static Events::EventDispatcher& EventDispatcher();
    static IPlatformAPI& PlatformAPI();
    // Replaces both with fresh instances.
    static void Reset();
};

}  // namespace Core
