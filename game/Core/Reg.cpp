/*
 * Holds the event bus and the platform service in function-local statics, each made on first use.
 * Reset destroys the old objects, so references obtained earlier from either getter dangle
 * afterwards and must be fetched again.
 */
#include "Core/Reg.h"

#include <memory>

#include "platform/AndroidAPI.h"

namespace Core {

namespace {
std::unique_ptr<Events::EventDispatcher>& Dispatcher() {
    static std::unique_ptr<Events::EventDispatcher> dispatcher = std::make_unique<Events::EventDispatcher>();
    return dispatcher;
}
std::unique_ptr<IPlatformAPI>& Platform() {
    static std::unique_ptr<IPlatformAPI> platform = std::make_unique<AndroidAPI>();
    return platform;
}
}  // namespace

Events::EventDispatcher& Reg::EventDispatcher() {
    return *Dispatcher();
}

IPlatformAPI& Reg::PlatformAPI() {
    return *Platform();
}

void Reg::Reset() {
    Dispatcher() = std::make_unique<Events::EventDispatcher>();
    Platform() = std::make_unique<AndroidAPI>();
}

}  // namespace Core
