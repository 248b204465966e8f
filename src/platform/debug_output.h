// The debugger output channel. It is silent unless the environment variable
// AMBREL_DEBUG_OUTPUT is "1", when it writes to standard error; tests capture
// it through a sink.
#ifndef AMBREL_PLATFORM_DEBUG_OUTPUT_H_
#define AMBREL_PLATFORM_DEBUG_OUTPUT_H_

#include <functional>
#include <string_view>

namespace platform {

void debugOutput(std::u16string_view text);

using DebugOutputSink = std::function<void(std::u16string_view)>;
// Replaces the channel for the whole process; an empty sink restores it.
void setDebugOutputSink(DebugOutputSink sink);

}  // namespace platform

#endif  // AMBREL_PLATFORM_DEBUG_OUTPUT_H_
