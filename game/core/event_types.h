#pragma once

namespace ActionTriggers {

/// Payload kinds of named game events, as name lookup reports them.
enum class EventTypes { Void = 0, Int = 1, Float = 2, Bool = 3, String = 4 };

}  // namespace ActionTriggers
