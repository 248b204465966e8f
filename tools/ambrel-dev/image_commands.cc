// "image": decodes an image file as the renderer's loader does and prints a
// digest, so that scripts can compare the decoder with other readers.
//
//   image FILE            "W H SHA" of the loaded pixmap as RGBA bytes (the
//                         key as 0 0 0 0, every other pixel opaque), or
//                         "error N" with the PNG decoder's code
//   image FILE --rgba     the same of the PNG decoder's own RGBA output
//   image FILE --list     the images the file gives an image list, one
//                         "I W H SHA" line each
//   --out F.png           also writes the image(s), side by side, as a PNG
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command.h"
#include "platform/text_codec.h"
#include "png/png_decoder.h"
#include "png/png_writer.h"
#include "render/icon_reader.h"
#include "render/image_list.h"
#include "render/pixmap.h"
#include "render/pixmap_loader.h"

namespace ambrel_dev {
namespace {

constexpr char kImageUsage[] = "usage: image FILE [--rgba] [--list] [--out F.png]\n";

// SHA-256 (FIPS 180-4) of a byte string, in lower-case hexadecimal.
std::string sha256(const std::vector<std::uint8_t>& data) {
  static constexpr std::uint32_t k[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::vector<std::uint8_t> message = data;
  // The length is taken from the unpadded data and counted in bits, because the message grows from
  // the next line on.
  const std::uint64_t bits = std::uint64_t{data.size()} * 8;
  // Pads to 56 bytes past a multiple of 64, leaving room for the 8 length bytes. A 3-byte input
  // gets 0x80 and 52 zeros and fills one block; a 56-byte input no longer fits and takes two.
  message.push_back(0x80);
  while (message.size() % 64 != 56) message.push_back(0);
  // The length goes in with its highest byte first, like the words read below.
  for (int i = 7; i >= 0; --i) message.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  // The count must stay within 1 to 31, since a shift by 32 is undefined; the calls below use 2 to
  // 25.
  auto rotr = [](std::uint32_t x, int n) { return x >> n | x << (32 - n); };
  for (std::size_t block = 0; block < message.size(); block += 64) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      const std::uint8_t* p = &message[block + 4 * i];
      // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a byte of 0x80
      // or more shifted by 24 would reach the sign bit.
      w[i] = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    }
    // Each new word is made from words 2, 7, 15 and 16 places back, so the loop must run upwards.
    for (int i = 16; i < 64; ++i) {
      std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The rounds work on a copy, which is added back into h afterwards, so every block's result
    // feeds the next one.
    std::array<std::uint32_t, 8> v = h;
    for (int i = 0; i < 64; ++i) {
      std::uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
      std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
      std::uint32_t t1 = v[7] + s1 + ch + k[i] + w[i];
      std::uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
      std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      std::uint32_t t2 = s0 + maj;
      // The whole list is evaluated before the assignment, so every entry reads the old v.
      // Assigning the elements one by one would need temporaries.
      v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (int i = 0; i < 8; ++i) h[i] += v[i];
  }
  std::string out;
  // Eight digits and the terminator. %08x keeps leading zeros, so the digest is 64 characters long
  // whatever the words hold.
  char hex[9];
  for (std::uint32_t word : h) {
    std::snprintf(hex, sizeof hex, "%08x", word);
    out += hex;
  }
  return out;
}

// An image's pixels as RGBA bytes: the key as 0 0 0 0, others opaque.
std::vector<std::uint8_t> rgbaOf(const ptolemaios::PixmapData& image) {
  std::vector<std::uint8_t> out;
  if (image.isEmpty()) return out;
  // The product is taken in 64 bits, as width times height could overflow 32. Pixels run row by
  // row without padding.
  for (std::int64_t i = 0; i < std::int64_t{image.width} * image.height; ++i) {
    std::uint32_t w = image.pixels[i];
    // The whole 32-bit word is compared, top byte included. A word 0x00FF8000 that is not the key
    // gives FF 80 00 FF; the top byte is otherwise dropped.
    bool key = w == ptolemaios::PixmapData::kKey;
    out.insert(out.end(), {static_cast<std::uint8_t>(key ? 0 : w >> 16), static_cast<std::uint8_t>(key ? 0 : w >> 8),
                           static_cast<std::uint8_t>(key ? 0 : w), static_cast<std::uint8_t>(key ? 0 : 255)});
  }
  return out;
}

// The size is printed beside the hash because the bytes alone can't tell a 2 x 8 image from a 4 x
// 4 one of the same pixels.
std::string digest(std::int64_t width, std::int64_t height, const std::vector<std::uint8_t>& rgba) {
  return std::to_string(width) + " " + std::to_string(height) + " " + sha256(rgba);
}

// Writes the images side by side, top-aligned, the rest the key.
bool writeSideBySide(const std::string& path, const std::vector<const ptolemaios::PixmapData*>& images) {
  // A first pass sums the widths and takes the greatest height: images of 16 x 16 and 32 x 32 need
  // a canvas of 48 x 32. Empty images take no room in either pass.
  std::int32_t width = 0, height = 0;
  for (const auto* image : images) {
    if (image->isEmpty()) continue;
    width += image->width;
    height = std::max(height, image->height);
  }
  // Starting from the key everywhere leaves the space below shorter images as key pixels without
  // further work.
  std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height, ptolemaios::PixmapData::kKey);
  std::int32_t left = 0;
  for (const auto* image : images) {
    if (image->isEmpty()) continue;
    for (std::int32_t y = 0; y < image->height; ++y) {
      // Source rows are image->width apart and target rows the full canvas width apart, so each
      // row is copied by itself. In the example above the second image starts at column 16.
      std::copy_n(image->pixels + static_cast<std::size_t>(y) * image->width, image->width,
                  words.begin() + static_cast<std::ptrdiff_t>(y) * width + left);
    }
    left += image->width;
  }
  return png::writePngFile(path, width, height, words.data());
}

int runImage(const Arguments& args) {
  std::string file, out;
  bool rgba = false, list = false;
  // One file name is taken, in any position among the options. A second name, an unknown option or
  // an --out without a value ends in the usage text.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--rgba") {
      rgba = true;
    } else if (args[i] == "--list") {
      list = true;
    } else if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (file.empty() && args[i].rfind("--", 0) != 0) {
      file = args[i];
    } else {
      std::fputs(kImageUsage, stderr);
      return 2;
    }
  }
  if (file.empty()) {
    std::fputs(kImageUsage, stderr);
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "image: can't read %s\n", file.c_str());
    return 1;
  }
  // Stream buffer iterators copy the raw bytes; formatted reading would skip those that look like
  // blanks.
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  // The list form comes first and returns, so --rgba has no effect beside --list.
  if (list) {
    ptolemaios::ImageList images;
    PixmapLoader::loadImages(images, platform::utf8ToUtf16(file), PixmapLoader::kDetect);
    // Holds pointers into `images`, which therefore has to outlive the writing below.
    std::vector<const ptolemaios::PixmapData*> all;
    for (std::int32_t i = 0; i < images.count(); ++i) {
      const ptolemaios::PixmapData& image = images.at(i);
      std::printf("%d %s\n", i, digest(image.width, image.height, rgbaOf(image)).c_str());
      all.push_back(&image);
    }
    if (!out.empty() && !writeSideBySide(out, all)) {
      std::fprintf(stderr, "image: can't write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }

  const int kind = PixmapLoader::detectKind(bytes.data(), bytes.size());
  ptolemaios::Pixmap pixmap;
  // With --rgba the bytes go to the PNG decoder whatever kind was detected, so a file that is no
  // PNG is left to the decoder's own error code.
  if (rgba || kind == PixmapLoader::kPng) {
    std::vector<std::uint8_t> decoded;
    png::PngInfo info;
    int error = rgba ? PixmapLoader::decodePng(decoded, bytes.data(), bytes.size(), info)
                     : pixmap.loadPng(bytes.data(), bytes.size());
    if (error != 0) {
      // A decoder error is a result to compare, not a failure of the tool: it goes to standard
      // output with exit code 0, while an unreadable file exits with 1.
      std::printf("error %d\n", error);
      return 0;
    }
    if (rgba) {
      std::printf("%s\n", digest(info.width, info.height, decoded).c_str());
      return 0;
    }
  } else if (kind == PixmapLoader::kIcon) {
    // Only the first image of an icon file is digested here; --list shows what the file gives an
    // image list.
    IconReader(bytes.data(), bytes.size()).readFirst(pixmap);
  } else {
    std::fprintf(stderr, "image: %s is neither a PNG nor an icon file\n", file.c_str());
    return 1;
  }
  std::printf("%s\n", digest(pixmap.width, pixmap.height, rgbaOf(pixmap)).c_str());
  if (!out.empty() && !writeSideBySide(out, {&pixmap})) {
    std::fprintf(stderr, "image: can't write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

const Registration kImage("image", "image FILE [--rgba] [--list] [--out F.png]", runImage);

}  // namespace
}  // namespace ambrel_dev
