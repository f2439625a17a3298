#pragma once

// The kinds of application event carried by the event bus.
namespace Core::Events {

enum class AppEventType { MATCH_WRONG = 0 };

}  // namespace Core::Events
