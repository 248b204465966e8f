#include "platform/text_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Code points of the bytes 0x80..0x9F; the undefined bytes keep their value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t kReplacement = 0xFFFD;

// The reverse of the code page over all of UTF-16, one lookup per unit.
struct NarrowTable {
  char bytes[0x10000];
  constexpr NarrowTable() : bytes() {
    for (int u = 0; u < 0x10000; ++u) bytes[u] = '?';
    for (int b = 0; b < 0x100; ++b) {
      char16_t u = (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
      bytes[u] = static_cast<char>(b);
    }
  }
};

constexpr NarrowTable kNarrowTable;

}  // namespace

char16_t ansiToWideChar(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

char wideToAnsiChar(char16_t unit) { return kNarrowTable.bytes[unit]; }

void appendAnsiAsWide(std::string_view text, std::u16string& out) {
  size_t start = out.size();
  out.resize(start + text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out[start + i] = ansiToWideChar(static_cast<unsigned char>(text[i]));
  }
}

void appendWideAsAnsi(std::u16string_view text, std::string& out) {
  size_t start = out.size();
  out.resize(start + text.size());
  for (size_t i = 0; i < text.size(); ++i) out[start + i] = wideToAnsiChar(text[i]);
}

std::u16string ansiToWide(std::string_view text) {
  std::u16string out;
  appendAnsiAsWide(text, out);
  return out;
}

std::string wideToAnsi(std::u16string_view text) {
  std::string out;
  appendWideAsAnsi(text, out);
  return out;
}

namespace {

// Decodes the sequence that starts with the non-ASCII byte at `p` (before
// `end`) into `o`; returns the first byte after it. A malformed sequence
// gives one U+FFFD and resumes at the first byte that did not continue it.
const unsigned char* decodeSequence(const unsigned char* p, const unsigned char* end, char16_t*& o) {
  const unsigned char lead = *p;
  int extra;
  uint32_t cp;
  uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    *o++ = kReplacement;
    return p + 1;
  }
  const unsigned char* q = p + 1;
  bool ok = true;
  for (int k = 0; k < extra; ++k, ++q) {
    if (q >= end || (*q & 0xC0) != 0x80) {  // q stays at the byte that did not continue
      ok = false;
      break;
    }
    cp = (cp << 6) | (*q & 0x3F);
  }
  if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    *o++ = kReplacement;
    return q;
  }
  if (cp >= 0x10000) {
    cp -= 0x10000;
    *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    *o++ = static_cast<char16_t>(cp);
  }
  return q;
}

// The conversion's steps from `p` for as long as they start before `stop`,
// each reading up to `end` (stop <= end), the units written at `out`. A step
// writes at most sixteen units from the one of the byte it starts at (no
// byte gives more than one unit), so `out` needs room for as many units as
// there are bytes from `p` to `end`, or for sixteen more than from `p` to
// `stop`, whichever is fewer. Returns where the steps stopped (a sequence
// may reach beyond `stop`) and moves `out` past the units. With kUpToZero,
// `zeroSeen` is set when a byte the steps started at, or one of a block of
// sixteen they read, is zero; the blocks are only gathered here, away from
// the steps' own work.
template <bool kUpToZero>
const unsigned char* convertSteps(const unsigned char* p, const unsigned char* stop, const unsigned char* end,
                                  char16_t*& out, bool& zeroSeen) {
  // A copy of its own, which the stores of units cannot be taken to change.
  char16_t* o = out;
#if defined(__SSE2__)
  __m128i zeros = _mm_setzero_si128();
#endif
  while (p < stop) {
    // Runs of ASCII sixteen (or eight) bytes at a time. All sixteen are
    // widened even when some are not ASCII (the output has room for them);
    // the units from the first non-ASCII byte on are written again below.
#if defined(__SSE2__)
    if (end - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
      if (kUpToZero) zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
      const int nonAscii = _mm_movemask_epi8(bytes);
      if (nonAscii == 0) {
        p += 16;
        o += 16;
        continue;
      }
      const int ascii = __builtin_ctz(static_cast<unsigned>(nonAscii));
      p += ascii;
      o += ascii;
    }
#else
    uint64_t eight;
    constexpr uint64_t kLows = 0x0101010101010101, kHighs = 0x8080808080808080;
    if (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & kHighs) == 0)) {
      if (kUpToZero) zeroSeen |= ((eight - kLows) & ~eight & kHighs) != 0;
      for (int k = 0; k < 8; ++k) o[k] = p[k];
      p += 8;
      o += 8;
      continue;
    }
#endif
    const unsigned char lead = *p;
    if (lead < 0x80) {
      if (kUpToZero) zeroSeen |= lead == 0;
      *o++ = lead;
      ++p;
    } else if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      // Two bytes, the accented letters of most European names.
      *o++ = static_cast<char16_t>((lead & 0x1F) << 6 | (p[1] & 0x3F));
      p += 2;
    } else {
      p = decodeSequence(p, end, o);
    }
  }
#if defined(__SSE2__)
  zeroSeen |= _mm_movemask_epi8(zeros) != 0;
#endif
  out = o;
  return p;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
  // No byte gives more than one unit (a four-byte sequence gives two), so
  // the string is reserved once at the text's size. The units are made in a
  // small buffer a few thousand bytes at a time and appended from there, so
  // that the string is written once, not first filled with zeros.
  std::u16string out;
  out.reserve(text.size());
  constexpr size_t kChunk = 2048;
  char16_t chunk[kChunk + 16];
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  bool zeroSeen = false;
  while (p < end) {
    char16_t* o = chunk;
    p = convertSteps<false>(p, static_cast<size_t>(end - p) > kChunk ? p + kChunk : end, end, o, zeroSeen);
    out.append(chunk, static_cast<size_t>(o - chunk));
  }
  return out;
}

size_t utf8ToUtf16BeforeZero(std::string_view text, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  char16_t* o = out;
  bool zeroSeen = false;
  convertSteps<true>(p, end, end, o, zeroSeen);
  // A zero unit comes from a zero byte alone, and what comes before it does
  // not depend on what follows, so the units before the first zero are the
  // conversion of the bytes before the first zero (rarely cut: texts seldom
  // have a zero).
  return static_cast<size_t>((zeroSeen ? std::find(out, o, u'\0') : o) - out);
}

void appendUtf16AsUtf8(std::u16string_view text, std::string& out) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = text[i];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  appendUtf16AsUtf8(text, out);
  return out;
}

std::u16string widenAscii(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[i])));
  }
  return out;
}

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

size_t previousCharacterStart(std::u16string_view text, size_t at) {
  if (at == 0 || at > text.size()) return std::min(at, text.size());
  if (at >= 2 && isLowSurrogate(text[at - 1]) && isHighSurrogate(text[at - 2])) return at - 2;
  return at - 1;
}

size_t nextCharacterEnd(std::u16string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  if (at + 1 < text.size() && isHighSurrogate(text[at]) && isLowSurrogate(text[at + 1])) return at + 2;
  return at + 1;
}

size_t characterCount(std::u16string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at = nextCharacterEnd(text, at)) ++count;
  return count;
}

}  // namespace platform
