/*
 * Expands printf-style formats into narrow or wide strings through one template, vappend,
 * instantiated for char and char16_t. It walks the format once, copies plain text, parses each
 * conversion into a Spec and passes that with its argument to a helper. Integers, floating-point
 * values and pointers end in appendNumber, which lets snprintf format them as narrow text; strings
 * and characters are cut and padded here. appendNarrowAs and appendWideAs convert text only when
 * its width differs from the output's. The public functions are thin wrappers around vappend.
 */
#include "platform/format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/text_codec.h"

namespace platform {
namespace {

enum class Length { kDefault, kShort, kChar, kLong32, kLong64, kSize, kLongDouble, kWide };

template <typename Char>
void appendNarrowAs(std::basic_string<Char>& out, std::string_view text) {
  if constexpr (std::is_same_v<Char, char>) {
    out.append(text);
  } else {
    appendAnsiAsWide(text, out);
  }
}

template <typename Char>
void appendWideAs(std::basic_string<Char>& out, std::u16string_view text) {
  if constexpr (std::is_same_v<Char, char16_t>) {
    out.append(text);
  } else {
    appendWideAsAnsi(text, out);
  }
}

// One parsed conversion. A width or precision of -1 means that none was given, which is not the
// same as 0: "%.0s" prints nothing, "%s" the whole string.
struct Spec {
  bool leftAlign = false;
  bool zeroPad = false;
  // Takes at most five flags, so the last element stays zero and ends the string; vappend drops
  // any further ones.
  char flags[6] = {};  // the printf flags as written, for numeric conversions
  int width = -1;
  int precision = -1;
  Length length = Length::kDefault;
};

// Formats one numeric conversion through the C library, which is locale-free
// here because the program never changes LC_NUMERIC.
template <typename Char, typename Value>
void appendNumber(std::basic_string<Char>& out, const Spec& spec, const char* lengthText,
                  char conversion, Value value) {
  // Rebuilds the conversion for snprintf. The longest pattern fits: "%", 5 flags, 10 width digits,
  // a point and 10 precision digits, "ll", the conversion letter and the terminator make 31
  // characters.
  char pattern[32];
  char* p = pattern;
  *p++ = '%';
  for (const char* f = spec.flags; *f; ++f) *p++ = *f;
  if (spec.width >= 0) p += std::snprintf(p, 12, "%d", spec.width);
  if (spec.precision >= 0) p += std::snprintf(p, 13, ".%d", spec.precision);
  while (*lengthText) *p++ = *lengthText++;
  *p++ = conversion;
  *p = '\0';

  char buffer[128];
  int needed = std::snprintf(buffer, sizeof buffer, pattern, value);
  if (needed < 0) return;
  // snprintf answers the full length even when it had to cut the text, so a result of 128 or more
  // does not fit the buffer with its terminator.
  if (static_cast<size_t>(needed) < sizeof buffer) {
    appendNarrowAs(out, std::string_view(buffer, needed));
    return;
  }
  // Formats again into a string of the right size: "%0200d" needs 200 characters, so 201 are
  // reserved for the terminator snprintf writes, and the resize drops it again.
  std::string large(needed + 1, '\0');
  std::snprintf(large.data(), large.size(), pattern, value);
  large.resize(needed);
  appendNarrowAs(out, large);
}

// Pads to the width, counted in units of the source text before any code page conversion. Width 8
// with "abc" gives five fill characters: in front by default ("00000abc" with the zero flag),
// behind as spaces when left-aligned.
template <typename Char, typename Text>
void appendPadded(std::basic_string<Char>& out, const Spec& spec, const Text& text,
                  void (*append)(std::basic_string<Char>&, Text)) {
  size_t length = text.size();
  size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > length ? spec.width - length : 0;
  if (!spec.leftAlign) out.append(pad, static_cast<Char>(spec.zeroPad ? '0' : ' '));
  append(out, text);
  if (spec.leftAlign) out.append(pad, static_cast<Char>(' '));
}

template <typename Char>
void appendNarrowString(std::basic_string<Char>& out, const Spec& spec, const char* s) {
  if (s == nullptr) s = "(null)";
  // With a precision the scan stops there, so the string needs no terminator within that many
  // bytes. The "(null)" text is cut the same way: "%.3s" gives "(nu".
  size_t n = spec.precision >= 0 ? strnlen(s, spec.precision) : std::strlen(s);
  appendPadded<Char, std::string_view>(out, spec, std::string_view(s, n), appendNarrowAs<Char>);
}

template <typename Char>
void appendWideString(std::basic_string<Char>& out, const Spec& spec, const char16_t* s) {
  if (s == nullptr) s = u"(null)";
  size_t n = 0;
  while (s[n] != 0 && (spec.precision < 0 || n < static_cast<size_t>(spec.precision))) ++n;
  appendPadded<Char, std::u16string_view>(out, spec, std::u16string_view(s, n),
                                          appendWideAs<Char>);
}

// Takes one integer off the argument list. The list comes by reference so that vappend goes on
// with the argument after it.
template <typename Char>
void appendInteger(std::basic_string<Char>& out, const Spec& spec, Char conversion,
                   va_list& args) {
  const char c = static_cast<char>(conversion);
  const bool isSigned = c == 'd' || c == 'i';
  if (spec.length == Length::kLong64 || spec.length == Length::kSize) {
    // Both lengths are read as 64 bits; the cast below only changes how the same bits are printed.
    long long value = va_arg(args, long long);
    if (isSigned) {
      appendNumber(out, spec, "ll", c, value);
    } else {
      appendNumber(out, spec, "ll", c, static_cast<unsigned long long>(value));
    }
    return;
  }
  // Variadic calls promote short and char to int, so an int is read first and then narrowed to the
  // length asked for: "%hu" with 65537 prints 1, "%hhd" with 255 prints -1.
  int value = va_arg(args, int);
  if (spec.length == Length::kShort) {
    value = isSigned ? static_cast<short>(value) : static_cast<unsigned short>(value);
  } else if (spec.length == Length::kChar) {
    value = isSigned ? static_cast<signed char>(value) : static_cast<unsigned char>(value);
  }
  if (isSigned) {
    appendNumber(out, spec, "", c, value);
  } else {
    appendNumber(out, spec, "", c, static_cast<unsigned int>(value));
  }
}

template <typename Char>
void vappend(std::basic_string<Char>& out, const Char* format, va_list args) {
  constexpr bool kWideFormat = std::is_same_v<Char, char16_t>;
  va_list ap;
  // The copy leaves the caller's list unread. It is also needed for the call to appendInteger:
  // where va_list is an array type, a parameter of that type is really a pointer and cannot bind
  // to va_list&.
  va_copy(ap, args);
  const Char* f = format;
  while (*f) {
    if (*f != '%') {
      const Char* run = f;
      while (*f && *f != '%') ++f;
      out.append(run, f - run);
      continue;
    }
    ++f;
    if (*f == '%') {
      out.push_back('%');
      ++f;
      continue;
    }
    Spec spec;
    int flagCount = 0;
    for (;; ++f) {
      char flag = static_cast<char>(*f);
      if (flag != '-' && flag != '+' && flag != ' ' && flag != '#' && flag != '0') break;
      if (flag == '-') spec.leftAlign = true;
      if (flag == '0') spec.zeroPad = true;
      if (flagCount < 5) spec.flags[flagCount++] = flag;
    }
    // A negative "*" width means left alignment, as in printf: -8 becomes width 8 with "-". The
    // flag is also added to the text because appendNumber takes alignment from there, not from
    // leftAlign.
    if (*f == '*') {
      int width = va_arg(ap, int);
      if (width < 0) {
        spec.leftAlign = true;
        if (flagCount < 5) spec.flags[flagCount++] = '-';
        width = -width;
      }
      spec.width = width;
      ++f;
    } else {
      while (*f >= '0' && *f <= '9') {
        // Starts from 0 instead of the -1 for "none": "12" goes from -1 to 1 to 12.
        spec.width = (spec.width < 0 ? 0 : spec.width) * 10 + (*f - '0');
        ++f;
      }
    }
    if (*f == '.') {
      ++f;
      // A point with no digits means precision 0; a negative "*" precision counts as none given.
      spec.precision = 0;
      if (*f == '*') {
        spec.precision = va_arg(ap, int);
        if (spec.precision < 0) spec.precision = -1;
        ++f;
      } else {
        while (*f >= '0' && *f <= '9') {
          spec.precision = spec.precision * 10 + (*f - '0');
          ++f;
        }
      }
    }
    // "-" overrides "0", so strings are never filled with zeros on the right. For numbers snprintf
    // applies the same rule to the flags.
    if (spec.leftAlign) spec.zeroPad = false;
    // Length modifiers, Windows meaning.
    if (*f == 'h') {
      ++f;
      spec.length = Length::kShort;
      if (*f == 'h') {
        ++f;
        spec.length = Length::kChar;
      }
    } else if (*f == 'l') {
      ++f;
      spec.length = Length::kLong32;
      if (*f == 'l') {
        ++f;
        spec.length = Length::kLong64;
      }
    } else if (*f == 'w') {
      ++f;
      spec.length = Length::kWide;
    } else if (*f == 'L') {
      ++f;
      spec.length = Length::kLongDouble;
    } else if (*f == 'I') {
      ++f;
      // "I" is a prefix of three modifiers, so "I64" and "I32" are tried before a bare "I" is
      // taken as pointer-sized. The && keeps f[1] from being read past the end of the format.
      if (f[0] == '6' && f[1] == '4') {
        f += 2;
        spec.length = Length::kLong64;
      } else if (f[0] == '3' && f[1] == '2') {
        f += 2;
        spec.length = Length::kLong32;
      } else {
        spec.length = Length::kSize;
      }
    } else if (*f == 'z' || *f == 'j' || *f == 't') {
      ++f;
      spec.length = *f == 'j' ? Length::kLong64 : Length::kSize;
    }
    const Char conversion = *f;
    // A format that ends inside a conversion, such as "50%", stops here; nothing is written for
    // the unfinished part.
    if (conversion == 0) break;
    ++f;
    switch (static_cast<char>(conversion)) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        appendInteger(out, spec, conversion, ap);
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        // The length is ignored: "%lf" and "%Lf" also read a double, so a caller must not pass a
        // long double. A float arrives promoted to double.
        appendNumber(out, spec, "", static_cast<char>(conversion), va_arg(ap, double));
        break;
      case 'p':
        // Prints the address as upper-case hexadecimal without "0x"; the default Spec leaves out
        // flags and width.
        appendNumber(out, Spec{}, "ll", 'X',
                     static_cast<unsigned long long>(
                         reinterpret_cast<uintptr_t>(va_arg(ap, void*))));
        break;
      case 'c':
      case 'C': {
        // Without a length prefix, the lower-case letter takes the format's own width and the
        // upper-case one the other: in a wide format "%c" is wide and "%C" narrow, in a narrow
        // format the reverse. "h" forces narrow, "l" and "w" wide.
        bool wide = spec.length == Length::kLong32 || spec.length == Length::kWide ||
                    (spec.length != Length::kShort && (conversion == 'c') == kWideFormat);
        int value = va_arg(ap, int);
        // Precision does not apply to a character; left in place, "%.0c" would print nothing.
        spec.precision = -1;
        if (wide) {
          char16_t text[2] = {static_cast<char16_t>(value), 0};
          appendWideString(out, spec, text);
        } else {
          char text[2] = {static_cast<char>(value), 0};
          appendNarrowString(out, spec, text);
        }
        break;
      }
      case 's':
      case 'S': {
        bool wide = spec.length == Length::kLong32 || spec.length == Length::kWide ||
                    (spec.length != Length::kShort && (conversion == 's') == kWideFormat);
        if (wide) {
          appendWideString(out, spec, va_arg(ap, const char16_t*));
        } else {
          appendNarrowString(out, spec, va_arg(ap, const char*));
        }
        break;
      }
      // The pointer is still taken off the list so that later conversions read their own
      // arguments.
      case 'n':
        (void)va_arg(ap, void*);  // never written through
        break;
      default:
        // An unknown conversion is copied as it stands.
        out.push_back('%');
        out.push_back(conversion);
        break;
    }
  }
  va_end(ap);
}

}  // namespace

// Adds to what `out` already holds; nothing is cleared first.
void vappendFormat(std::string& out, const char* format, va_list args) {
  vappend(out, format, args);
}

void vappendFormat(std::u16string& out, const char16_t* format, va_list args) {
  vappend(out, format, args);
}

std::string vformatNarrow(const char* format, va_list args) {
  std::string out;
  vappend(out, format, args);
  return out;
}

std::u16string vformatWide(const char16_t* format, va_list args) {
  std::u16string out;
  vappend(out, format, args);
  return out;
}

// va_start works only in the variadic function itself, so the work is passed on as a va_list. The
// arguments must match the format's conversions, since nothing checks them.
std::string formatNarrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = vformatNarrow(format, args);
  va_end(args);
  return out;
}

std::u16string formatWide(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string out = vformatWide(format, args);
  va_end(args);
  return out;
}

}  // namespace platform
