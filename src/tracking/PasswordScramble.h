// The stored form of the tracking server's password. The settings key
// "/TRACKING/server_password" holds the password's bytes XORed with a 9-byte
// key (key byte = byte index modulo 9), each written in decimal and joined
// by ","; the login sends those transformed bytes as they are, because the
// server expects them so. Applying the transform twice gives the text back.
//
// The key is the setting "/TRACKING/password_key": nine decimal bytes 0-255
// joined by ",". A missing or malformed key falls back to kDefaultPasswordKey
// with one warning that never quotes the setting's value. Nothing here logs
// a password, its stored bytes or a key.
#ifndef AMBREL_TRACKING_PASSWORD_SCRAMBLE_H_
#define AMBREL_TRACKING_PASSWORD_SCRAMBLE_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace beacon {
class Doc;
}

namespace tracking {

using PasswordKey = std::array<uint8_t, 9>;

// The key of a settings document without a usable "/TRACKING/password_key".
inline constexpr PasswordKey kDefaultPasswordKey = {0x5A, 0x17, 0xC3, 0x8E, 0x41, 0xD2, 0x6B, 0x39, 0xF4};

// The document's key, or kDefaultPasswordKey (and one warning).
PasswordKey passwordKey(const beacon::Doc& settings);

// The text, narrowed through the ANSI code page, transformed with the
// document's key.
std::vector<uint8_t> scrambleSetting(const beacon::Doc& settings, std::u16string_view text);
// The inverse: the bytes transformed back and widened through the code page.
std::u16string unscrambleSetting(const beacon::Doc& settings, const std::vector<uint8_t>& bytes);

// "155,7,65,92" -> 9b 07 41 5c: every part an unsigned decimal, its low byte
// kept; empty parts are skipped.
std::vector<uint8_t> bytesFromSetting(std::u16string_view text);
// The inverse: decimals joined by "," without spaces.
std::u16string settingFromBytes(const std::vector<uint8_t>& bytes);

}  // namespace tracking

#endif  // AMBREL_TRACKING_PASSWORD_SCRAMBLE_H_
