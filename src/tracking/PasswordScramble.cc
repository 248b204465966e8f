/*
 * Scrambles setting texts with a repeating key and converts the resulting bytes to and from
 * comma-separated decimal text. The key is read from the settings on each call, so a text reads
 * back only while the key is the one it was scrambled with.
 */
#include "tracking/PasswordScramble.h"

#include <new>

#include "foundation/logger.h"
#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/text_conversion.h"

namespace tracking {

namespace {

constexpr std::u16string_view kKeyPath = u"/TRACKING/password_key";

// Nine parts of one to three digits, each at most 255.
bool parseKey(const std::string& text, PasswordKey& key) {
  std::vector<std::string> parts = nolt::splitNarrow(text, ",", true);
  if (parts.size() != key.size()) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // Checked before parsing, so the number is at most 999 and signs or blanks are refused.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    uint32_t value = nolt::parseUIntNarrow(part);
    if (value > 255) return false;
    // A later bad part leaves `key` partly filled; `passwordKey` then drops it and returns the
    // default.
    key[i] = static_cast<uint8_t>(value);
  }
  return true;
}

std::string transform(const beacon::Doc& settings, std::string bytes) {
  const PasswordKey key = passwordKey(settings);
  // XOR undoes itself, so this one function serves both directions. With nine key parts, byte 9
  // uses part 0 again.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
  return bytes;
}

}  // namespace

PasswordKey passwordKey(const beacon::Doc& settings) {
  PasswordKey key{};
  beacon::ROperator root(settings, u"/");
  if (parseKey(nolt::toNarrow(root.getString(kKeyPath, std::nothrow)), key)) return key;
  logWarning(Logger::instance(), false, u"the tracking password key is missing or malformed; the built-in key is used");
  return kDefaultPasswordKey;
}

std::vector<uint8_t> scrambleSetting(const beacon::Doc& settings, std::u16string_view text) {
  std::string bytes = transform(settings, nolt::toNarrow(text));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::u16string unscrambleSetting(const beacon::Doc& settings, const std::vector<uint8_t>& bytes) {
  return nolt::toWide(transform(settings, std::string(bytes.begin(), bytes.end())));
}

std::vector<uint8_t> bytesFromSetting(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (const std::string& part : nolt::splitNarrow(nolt::toNarrow(text), ",", false)) {
    // Only the low eight bits are kept: 300 becomes 44.
    bytes.push_back(static_cast<uint8_t>(nolt::parseUIntNarrow(part) & 0xFF));
  }
  return bytes;
}

// The bytes 7 and 200 become "7,200"; no bytes give an empty text.
std::u16string settingFromBytes(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += u',';
    text += nolt::toWide(std::to_string(bytes[i]));
  }
  return text;
}

}  // namespace tracking
