#include "query_core/collate.h"

#include "foundation/site_log.h"
#include "query_core/collate_table.h"
#include "query_core/tie_error.h"

namespace tie {
namespace {

char upperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Appends the keys of the units of `text` before the first that `stops`
// holds for (of them all when none does); true when none does. Both bytes of
// an entry are stored and the second kept only when it is not 0, so that the
// loop does not branch on the fold.
template <typename Stops>
bool appendFolds(const Collate& collate, std::u16string_view text, std::string& key, Stops stops) {
  const size_t start = key.size();
  key.resize(start + 2 * text.size());
  char* out = key.data() + start;
  bool whole = true;
  for (char16_t c : text) {
    if (stops(c)) {
      whole = false;
      break;
    }
    const uint16_t e = collate.entry(c);
    out[0] = static_cast<char>(e & 0xFF);
    out[1] = static_cast<char>(e >> 8);
    out += (e >> 8) != 0 ? 2 : 1;
  }
  key.resize(static_cast<size_t>(out - key.data()));
  return whole;
}

}  // namespace

Collate::Collate() : pages_(defaultCollationPages()) {}

void Collate::setFold(char16_t code, char first, char second) {
  if (code >= kTableEnd) NOLT_THROW(tieError, "Collate::setFold code %u beyond the table", unsigned{code});
  pages_[code >> 8][code & 0xFF] = static_cast<uint16_t>(
      static_cast<uint8_t>(upperLetter(first)) | (static_cast<uint8_t>(upperLetter(second)) << 8));
}

void Collate::appendKey(std::u16string_view text, std::string& key) const {
  appendFolds(*this, text, key, [](char16_t) { return false; });
}

void Collate::appendKeyPrefix(std::u16string_view text, size_t bytes, std::string& key) const {
  // No character's key is longer than two bytes.
  if (bytes / 2 >= text.size()) {
    appendKey(text, key);
    return;
  }
  // The characters that reach `bytes` add at most one byte more.
  size_t start = key.size();
  key.resize(start + bytes + 1);
  char* out = key.data() + start;
  char* const enough = out + bytes;
  for (size_t i = 0; i < text.size() && out < enough; ++i) {
    uint16_t e = entry(text[i]);
    *out++ = static_cast<char>(e & 0xFF);
    if (e >> 8) *out++ = static_cast<char>(e >> 8);
  }
  key.resize(static_cast<size_t>(out - key.data()));
}

std::string Collate::wideToKey(std::u16string_view text) const {
  std::string key;
  appendKey(text, key);
  return key;
}

std::string Collate::wideToKeyPrefix(std::u16string_view text) const {
  std::string key;
  appendKeyBeforeBeyond(text, key);
  return key;
}

bool Collate::appendKeyBeforeBeyond(std::u16string_view text, std::string& key) const {
  return appendFolds(*this, text, key, [](char16_t c) { return c >= kTableEnd; });
}

std::vector<std::pair<int, int>> Collate::matchRanges(std::u16string_view text,
                                                      std::u16string_view pattern) const {
  // The key of the text, and for every key byte the position of the character
  // it came from; the text's length closes the list.
  std::string key;
  std::vector<int> positions;
  for (size_t i = 0; i < text.size(); ++i) {
    uint16_t e = entry(text[i]);
    key.push_back(static_cast<char>(e & 0xFF));
    positions.push_back(static_cast<int>(i));
    if (e >> 8) {
      key.push_back(static_cast<char>(e >> 8));
      positions.push_back(static_cast<int>(i));
    }
  }
  positions.push_back(static_cast<int>(text.size()));

  std::string wanted = wideToKey(pattern);
  if (wanted.empty()) return {{positions.front(), positions.back()}};

  std::vector<std::pair<int, int>> ranges;
  for (size_t at = key.find(wanted); at != std::string::npos; at = key.find(wanted, at + 1)) {
    if (at == 0 || key[at - 1] == ' ') ranges.emplace_back(positions[at], positions[at + wanted.size()]);
  }
  return ranges;
}

std::string wordPrefixNextChars(std::string_view key, std::string_view prefix) {
  std::string next;
  if (key.size() < prefix.size()) return next;
  for (size_t i = 0; i < key.size(); ++i) {
    bool wordStart = i == 0 || key[i - 1] == ' ';
    if (!wordStart) continue;
    if (prefix.empty()) {
      if (key[i] != ' ') next.push_back(key[i]);
      continue;
    }
    if (key[i] != prefix[0]) continue;
    if (key.size() - i < prefix.size()) break;
    if (key.substr(i, prefix.size()) == prefix && i + prefix.size() < key.size()) {
      next.push_back(key[i + prefix.size()]);
    }
  }
  return next;
}

}  // namespace tie
