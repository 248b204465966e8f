// Host names to IPv4 addresses through the system's resolver, with a
// deadline of the caller's and a way to stop waiting: a name server that
// never answers must hold no thread longer than the caller allows.
#ifndef AMBREL_PLATFORM_NAME_LOOKUP_H_
#define AMBREL_PLATFORM_NAME_LOOKUP_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The first IPv4 address of dotted text (at once) or of a host name; nothing
// when the name does not resolve, when `milliseconds` passed first, or when
// `giveUp` answered true (it is asked every 50 ms). The resolver cannot be
// interrupted, so a name is looked up on a thread of its own, which is left
// to end by itself when the caller stops waiting.
std::optional<uint32_t> resolveIPv4(const std::string& host, const std::function<bool()>& giveUp,
                                    int milliseconds);

}  // namespace platform

#endif  // AMBREL_PLATFORM_NAME_LOOKUP_H_
