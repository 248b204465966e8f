// "maptext" and "widget": the bitmap fonts' code-page mapping, and one GDI
// widget of the drawing layer drawn into a PNG file.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/Aurora.h"
#include "app/CodePages.h"
#include "app/ScreenMetrics.h"
#include "command.h"
#include "platform/dc.h"
#include "platform_gui/skin_library.h"
#include "platform/text_codec.h"
#include "png/png_writer.h"

namespace ambrel_dev {
namespace {

// maptext: each line of standard input (UTF-8) as "P XX XX ...": the code
// page and the codes in hex; collisions are logged on standard error.
int runMapText(const Arguments&) {
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::u16string text = platform::utf8ToUtf16(line);
    std::u16string codes;
    // The codes start empty for each line, so nothing is left over from the line before.
    const int page = korvane::mapText(text, codes, text.size());
    std::printf("%d", page);
    // Two digits are the minimum, not a limit: 0x41 prints as 41 and 0x141 as 141.
    for (char16_t code : codes) std::printf(" %02X", static_cast<unsigned>(code));
    std::printf("\n");
    // Output to a pipe is normally held back in a buffer; flushing per line lets a caller send one
    // line and read its answer before sending the next.
    std::fflush(stdout);
  }
  return 0;
}

// Serves both as the registered help text and, after "usage: ", as the message for bad options.
constexpr char kWidgetUsage[] =
    "widget button|iconbutton WxH [--skin-id N] [--pressed] [--disabled] [--focused] [--night] [--reversed]\n"
    "       [--framed] [--inactive] [--caption TEXT] [--dpi N] --skin DIR --out F.png";

// Starts with the value of each option that is not given. Width, height, skin folder and output
// file start out invalid on purpose, so the final check of the parser can tell that they were
// never set.
struct WidgetOptions {
  std::string kind;
  int width = 0;
  int height = 0;
  int skinId = -1;
  bool pressed = false;
  bool disabled = false;
  bool focused = false;
  bool night = false;
  bool reversed = false;
  bool framed = false;
  // Stored the other way round from its option: "--inactive" clears it.
  bool active = true;
  std::string caption;
  int dpi = 96;
  std::string skinFolder;
  std::string out;
};

// Fills the options and answers false for anything the usage does not allow. The order of options
// is free, and a repeated one overwrites the earlier value.
bool parseWidgetOptions(const Arguments& args, WidgetOptions& options) {
  // Both numbers must be read: "120x40" gives 120 and 40, while "120" yields one number and is
  // refused.
  if (args.size() < 2 || std::sscanf(args[1].c_str(), "%dx%d", &options.width, &options.height) != 2) return false;
  options.kind = args[0];
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& word = args[i];
    // An option that needs a value but stands last matches no branch and ends in the final else,
    // so it is refused like an unknown word.
    const bool hasValue = i + 1 < args.size();
    if (word == "--pressed") {
      options.pressed = true;
    } else if (word == "--disabled") {
      options.disabled = true;
    } else if (word == "--focused") {
      options.focused = true;
    } else if (word == "--night") {
      options.night = true;
    } else if (word == "--reversed") {
      options.reversed = true;
    } else if (word == "--framed") {
      options.framed = true;
    } else if (word == "--inactive") {
      options.active = false;
    } else if (word == "--skin-id" && hasValue) {
      options.skinId = std::stoi(args[++i]);
    } else if (word == "--caption" && hasValue) {
      options.caption = args[++i];
    } else if (word == "--dpi" && hasValue) {
      options.dpi = std::stoi(args[++i]);
    } else if (word == "--skin" && hasValue) {
      options.skinFolder = args[++i];
    } else if (word == "--out" && hasValue) {
      options.out = args[++i];
    } else {
      return false;
    }
  }
  // The size test is needed because the scan also accepts "0x40" and "-5x40". Caption, skin id and
  // resolution may be left out.
  return (options.kind == "button" || options.kind == "iconbutton") && options.width > 0 && options.height > 0 &&
         !options.skinFolder.empty() && !options.out.empty();
}

int runWidget(const Arguments& args) {
  WidgetOptions options;
  if (!parseWidgetOptions(args, options)) {
    std::fprintf(stderr, "usage: %s\n", kWidgetUsage);
    return 2;
  }
  std::string error;
  std::unique_ptr<platform::SkinLibrary> skin = platform::SkinLibrary::open(options.skinFolder, error);
  if (skin == nullptr) {
    std::fprintf(stderr, "widget: %s\n", error.c_str());
    return 1;
  }
  // The resolution is not an argument of the draw calls below, so it is set beforehand, the same
  // for both axes.
  korvane::setScreenDpi(options.dpi, options.dpi);
  const platform::Rect rect{0, 0, options.width, options.height};
  // Declared before the device context, so the bitmap outlives the context it is selected into.
  platform::Bitmap bitmap(options.width, options.height);
  platform::Dc dc;
  dc.selectBitmap(&bitmap);
  try {
    // Each kind takes its own subset of the options: disabled, focused and reversed reach only the
    // button; framed, caption and active only the icon button. The others are accepted without
    // effect.
    if (options.kind == "button") {
      korvane::Aurora::drawButton(dc, rect, options.skinId, options.pressed, options.disabled, *skin, options.focused,
                                  options.night, options.reversed);
    } else {
      korvane::Aurora::drawIconButton(dc, rect, options.skinId, options.pressed, *skin, options.framed,
                                      platform::utf8ToUtf16(options.caption), options.night, options.active);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "widget: %s\n", e.what());
    return 1;
  }
  // Reached only when drawing did not throw, so a failed drawing leaves an existing output file
  // untouched.
  if (!png::writePngFile(options.out, bitmap.width(), bitmap.height(), bitmap.pixels())) {
    std::fprintf(stderr, "widget: cannot write %s\n", options.out.c_str());
    return 1;
  }
  return 0;
}

const Registration kMapText("maptext", "maptext   map each line of standard input to a bitmap font's code page",
                            runMapText);
const Registration kWidget("widget", kWidgetUsage, runWidget);

}  // namespace
}  // namespace ambrel_dev
