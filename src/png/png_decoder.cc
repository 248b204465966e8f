/*
 * Turns a PNG file in memory into 8-bit RGBA pixels. pngDecode resets the outputs and calls
 * decode, which reads the header, gathers the chunks, inflates the joined image data, undoes the
 * line filters and converts the samples. Each stage returns 0 or an error number, and the first
 * error ends the work. PngInfo links the stages: the header and chunk readers fill it, and the
 * later ones take size, depth, palette and colour key from it. The order matters, because later
 * stages rely on limits and lengths checked earlier and do not test them again.
 */
#include "png/png_decoder.h"

#include <cstdlib>
#include <cstring>

#include "png/png_checksums.h"
#include "png/png_inflate.h"

namespace png {
namespace {

// The signature and a whole IHDR chunk.
constexpr std::size_t kHeaderBytes = 33;
// Larger images are refused before anything is allocated for them.
constexpr std::uint32_t kMaxSide = 16384;
// At the largest pixel size, 8 bytes, this many pixels take 128 MiB, so the size products further
// down fit even a 32-bit size_t.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

std::uint32_t bigEndian16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

// Compares four bytes; a chunk type in the file has no terminating zero.
bool isType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Bits per pixel of a colour type and depth.
unsigned bitsPerPixel(const PngInfo& info) {
  // Grey and palette images (0 and 3) have one channel. The result runs from 1 bit, for grey at
  // depth 1, to 64, for colour type 6 at depth 16.
  unsigned channels = info.colourType == 2 ? 3 : info.colourType == 4 ? 2 : info.colourType == 6 ? 4 : 1;
  return channels * info.bitDepth;
}

// The colour type must have been checked before, as readHeader does: any unknown type would land
// in the default branch.
bool depthAllowed(unsigned colourType, unsigned depth) {
  switch (colourType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default:  // 2, 4, 6
      return depth == 8 || depth == 16;
  }
}

// Signature and IHDR, then the limits on the image's size.
int readHeader(const std::uint8_t* in, std::size_t count, PngInfo& info) {
  // 33 is 8 bytes of signature, 4 of length, 4 of type, 13 of data and 4 of CRC. With this test
  // passed, all the fixed offsets below lie inside the input.
  if (count < kHeaderBytes) return 27;
  if (std::memcmp(in, kSignature, 8) != 0) return 28;
  if (!isType(in + 12, "IHDR")) return 29;
  // The fields are stored before they are checked, so after an error `info` can hold values that
  // were refused.
  info.width = bigEndian32(in + 16);
  info.height = bigEndian32(in + 20);
  info.bitDepth = in[24];
  info.colourType = in[25];
  info.compressionMethod = in[26];
  info.filterMethod = in[27];
  info.interlaceMethod = in[28];
  // The CRC covers the 4 type bytes and 13 data bytes, 17 from offset 12, and is stored right
  // behind them at 29.
  if (crc32(0, in + 12, 17) != bigEndian32(in + 29)) return 57;
  if (info.compressionMethod != 0) return 32;
  if (info.filterMethod != 0) return 33;
  if (info.interlaceMethod > 1) return 34;
  unsigned type = info.colourType;
  if (type != 0 && type != 2 && type != 3 && type != 4 && type != 6) return 31;
  if (!depthAllowed(type, info.bitDepth)) return 37;
  // A side of 0 is no image (PNG forbids it) and would leave empty rows to filter.
  if (info.width == 0 || info.height == 0) return 83;
  // Both limits apply: 4096 x 4096 and 16384 x 1024 just pass, while 16384 x 1025 has too many
  // pixels.
  if (info.width > kMaxSide || info.height > kMaxSide || std::uint64_t{info.width} * info.height > kMaxPixels) return 83;
  return 0;
}

// For a palette image the bytes are alpha values for the first entries, and the remaining entries
// stay opaque. PLTE must come first, since before it the palette is empty and any alpha byte gives
// error 39. For grey and RGB the chunk names one colour to be made transparent; types 4 and 6
// carry alpha already and are refused.
int readTransparency(const std::uint8_t* data, std::uint32_t length, PngInfo& info) {
  switch (info.colourType) {
    case 3:
      if (length > info.palette.size() / 4) return 39;
      for (std::uint32_t i = 0; i < length; ++i) info.palette[4 * i + 3] = data[i];
      return 0;
    case 0:
      if (length != 2) return 40;
      // The key keeps the file's own sample range, not 8 bits, because convertToRgba compares it
      // with unscaled samples.
      info.keyRed = info.keyGreen = info.keyBlue = bigEndian16(data);
      break;
    case 2:
      if (length != 6) return 41;
      info.keyRed = bigEndian16(data);
      info.keyGreen = bigEndian16(data + 2);
      info.keyBlue = bigEndian16(data + 4);
      break;
    default:
      return 42;
  }
  info.keyDefined = true;
  return 0;
}

// Recorded for the caller; the conversion to RGBA does not blend with it. Type 3 stores a palette
// index, the other types samples in the file's own range.
int readBackground(const std::uint8_t* data, std::uint32_t length, PngInfo& info) {
  switch (info.colourType) {
    case 3:
      if (length != 1) return 43;
      info.backgroundRed = info.backgroundGreen = info.backgroundBlue = data[0];
      break;
    case 0:
    case 4:
      if (length != 2) return 44;
      info.backgroundRed = info.backgroundGreen = info.backgroundBlue = bigEndian16(data);
      break;
    default:
      if (length != 6) return 45;
      info.backgroundRed = bigEndian16(data);
      info.backgroundGreen = bigEndian16(data + 2);
      info.backgroundBlue = bigEndian16(data + 4);
  }
  info.backgroundDefined = true;
  return 0;
}

// The chunks after IHDR up to IEND: palette, key, background and text go to
// `info`, the image data to `idat`.
int readChunks(const std::uint8_t* in, std::size_t count, PngInfo& info, std::vector<std::uint8_t>& idat) {
  bool checkCrc = true;
  for (std::size_t pos = kHeaderBytes;;) {
    // `pos` never passes `count`: readHeader made sure of the first 33 bytes, and each chunk is
    // checked to fit before `pos` moves over it. So the subtraction cannot wrap. Input that ends
    // without IEND stops here with error 30.
    if (count - pos < 9) return 30;
    std::uint32_t length = bigEndian32(in + pos);
    if (length >= 0x80000000u) return 63;
    // Subtracts from `count` rather than adding `length` to `pos`, which could overflow where
    // size_t has 32 bits. 12 is the length, type and CRC fields together.
    if (count - pos < 12 || count - pos - 12 < length) return 35;
    const std::uint8_t* type = in + pos + 4;
    const std::uint8_t* data = type + 4;
    bool end = false;
    int error = 0;
    if (isType(type, "IDAT")) {
      // The image data may be split over several IDAT chunks at any byte; joined in file order
      // they form one zlib stream.
      idat.insert(idat.end(), data, data + length);
    } else if (isType(type, "IEND")) {
      end = true;
    } else if (isType(type, "PLTE")) {
      std::uint32_t entries = length / 3;
      if (entries > 256) return 38;
      // Entries are stored as RGBA. Filling with 255 makes each one opaque, and the copy below
      // overwrites just the three colour bytes.
      info.palette.assign(std::size_t{4} * entries, 255);
      for (std::uint32_t i = 0; i < entries; ++i) std::memcpy(&info.palette[4 * i], data + 3 * i, 3);
    } else if (isType(type, "tRNS")) {
      error = readTransparency(data, length, info);
    } else if (isType(type, "bKGD")) {
      error = readBackground(data, length, info);
    } else if (isType(type, "tEXt")) {
      // A zero byte separates key from value; without one, all the data is the key and the value
      // is empty. Each chunk adds one entry to both lists, so equal indexes belong together.
      const std::uint8_t* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, length));
      const std::uint8_t* keyEnd = zero != nullptr ? zero : data + length;
      info.textKeys.emplace_back(data, keyEnd);
      info.textValues.emplace_back(zero != nullptr ? zero + 1 : keyEnd, data + length);
    } else if ((type[0] & 32) == 0) {
      // Bit 32 is clear in a capital first letter, which marks a chunk the image cannot be decoded
      // without. Unknown chunks with a small first letter are skipped.
      return 69;
    } else {
      // Once a chunk we do not know was skipped, CRCs are no longer trusted
      // to tell faults from chunks laid out in ways we do not understand.
      checkCrc = false;
    }
    if (error != 0) return error;
    // Checked after the chunk's contents went into `info` or `idat`; on a mismatch the error makes
    // the caller drop the image. IEND is checked too, as the loop is left further down.
    if (checkCrc && crc32(0, type, std::size_t{length} + 4) != bigEndian32(data + length)) return 57;
    pos += std::size_t{length} + 12;
    if (end) return 0;
  }
}

// The neighbour nearest to a + b - c, a before b before c on ties; written
// as two choices of the nearer, which compile to conditional moves.
std::uint8_t paeth(int a, int b, int c) {
  // With the estimate p = a + b - c, the distances |p - a|, |p - b| and |p - c| reduce to these
  // terms. For a = 100, b = 50, c = 60 they are 10, 40 and 30, so a is chosen.
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int nearer = pa <= pb ? a : b;
  const int nearerDistance = pa <= pb ? pa : pb;
  return static_cast<std::uint8_t>(nearerDistance <= pc ? nearer : c);
}

// Undoes one scan line's filter into `out` (`length` bytes) against the
// previous unfiltered line (`previous` null for the first: zeros). The first
// `distance` bytes have no left neighbour; the loops after them have no test
// per byte.
int unfilterLine(std::uint8_t* out, const std::uint8_t* in, const std::uint8_t* previous, unsigned type,
                 std::size_t distance, std::size_t length) {
  const std::size_t first = distance < length ? distance : length;
  switch (type) {
    case 0:
      std::memcpy(out, in, length);
      return 0;
    case 1:
      std::memcpy(out, in, first);
      // Adds the left neighbour's finished value, so the bytes must be done from left to right.
      // Sums wrap at 256, as the filter requires: 200 + 100 gives 44.
      for (std::size_t i = first; i < length; ++i) out[i] = static_cast<std::uint8_t>(in[i] + out[i - distance]);
      return 0;
    case 2:
      if (previous == nullptr) {
        std::memcpy(out, in, length);
        return 0;
      }
      for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<std::uint8_t>(in[i] + previous[i]);
      return 0;
    case 3:
      if (previous == nullptr) {
        std::memcpy(out, in, first);
        for (std::size_t i = first; i < length; ++i) out[i] = static_cast<std::uint8_t>(in[i] + out[i - distance] / 2);
        return 0;
      }
      for (std::size_t i = 0; i < first; ++i) out[i] = static_cast<std::uint8_t>(in[i] + previous[i] / 2);
      for (std::size_t i = first; i < length; ++i) {
        // The two neighbours are added without wrapping before the division: 200 and 100 average
        // to 150. An 8-bit sum would have given 22.
        out[i] = static_cast<std::uint8_t>(in[i] + (unsigned{out[i - distance]} + previous[i]) / 2);
      }
      return 0;
    case 4:
      // Without a previous line the predictor is the left neighbour, as in
      // filter 1; on the first bytes it is the byte above.
      if (previous == nullptr) return unfilterLine(out, in, nullptr, 1, distance, length);
      for (std::size_t i = 0; i < first; ++i) out[i] = static_cast<std::uint8_t>(in[i] + previous[i]);
      for (std::size_t i = first; i < length; ++i) {
        out[i] = static_cast<std::uint8_t>(in[i] + paeth(out[i - distance], previous[i], previous[i - distance]));
      }
      return 0;
    default:
      return 36;
  }
}

// Unfilters `lines` scan lines of `lineBytes` bytes each (after their
// filter-type byte) from `in` into `out`.
int unfilterImage(std::uint8_t* out, const std::uint8_t* in, std::size_t lines, std::size_t lineBytes, unsigned bpp) {
  // The left neighbour is the same byte of the pixel before, so the distance is a pixel's size in
  // bytes, and 1 where pixels share a byte: 24 bits give 3, 1 bit gives 1.
  std::size_t distance = (bpp + 7) / 8;
  for (std::size_t y = 0; y < lines; ++y) {
    const std::uint8_t* line = in + y * (lineBytes + 1);
    std::uint8_t* row = out + y * lineBytes;
    // The line above is read from the output, where it is already unfiltered, so the lines must go
    // from top to bottom.
    if (int error = unfilterLine(row, line + 1, y == 0 ? nullptr : row - lineBytes, line[0], distance, lineBytes)) {
      return error;
    }
  }
  return 0;
}

// The first column and row of an interlace pass and the steps to its next column and row.
struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Counts the positions start, start + step and so on below `size`. For start 4 and step 8, size 13
// gives 2 (columns 4 and 12) and size 10 gives 1. The test also keeps the unsigned subtraction
// from wrapping.
std::uint32_t passSize(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

// Rows are padded to whole bytes: 10 pixels of 1 bit take 2 bytes.
std::size_t lineBytes(std::uint32_t width, unsigned bpp) { return (std::size_t{width} * bpp + 7) / 8; }

// The bytes of filtered scan lines the image needs: one filter byte per line.
std::size_t scanLineBytes(const PngInfo& info, unsigned bpp) {
  if (info.interlaceMethod == 0) return std::size_t{info.height} * (lineBytes(info.width, bpp) + 1);
  std::size_t total = 0;
  for (const Pass& p : kAdam7) {
    std::uint32_t w = passSize(info.width, p.x0, p.dx), h = passSize(info.height, p.y0, p.dy);
    // A pass without pixels has no lines and so no filter bytes either. unfilter skips the same
    // passes; if the two differed, it would read the following passes from the wrong place.
    if (w != 0 && h != 0) total += std::size_t{h} * (lineBytes(w, bpp) + 1);
  }
  return total;
}

// The unfiltered image, rows of lineBytes(width) bytes, from the inflated
// scan lines (plain or the seven Adam7 passes).
int unfilter(std::vector<std::uint8_t>& raw, const std::uint8_t* in, const PngInfo& info, unsigned bpp) {
  std::size_t rowBytes = lineBytes(info.width, bpp);
  // The zeros matter for interlaced images with less than 8 bits per pixel, whose bits are merged
  // in with OR below.
  raw.assign(rowBytes * info.height, 0);
  if (info.interlaceMethod == 0) return unfilterImage(raw.data(), in, info.height, rowBytes, bpp);
  std::vector<std::uint8_t> pass;
  for (const Pass& p : kAdam7) {
    std::uint32_t w = passSize(info.width, p.x0, p.dx), h = passSize(info.height, p.y0, p.dy);
    if (w == 0 || h == 0) continue;
    std::size_t passRow = lineBytes(w, bpp);
    // Each pass is filtered as a small image of its own, so its first line has no line above it.
    pass.resize(passRow * h);
    if (int error = unfilterImage(pass.data(), in, h, passRow, bpp)) return error;
    in += h * (passRow + 1);
    for (std::uint32_t y = 0; y < h; ++y) {
      const std::uint8_t* from = pass.data() + y * passRow;
      std::uint8_t* to = raw.data() + (std::size_t{p.y0} + std::size_t{y} * p.dy) * rowBytes;
      for (std::uint32_t x = 0; x < w; ++x) {
        std::size_t column = p.x0 + std::size_t{x} * p.dx;
        if (bpp >= 8) {
          std::memcpy(to + column * (bpp / 8), from + x * (bpp / 8), bpp / 8);
          continue;
        }
        for (unsigned b = 0; b < bpp; ++b) {
          // Bit positions count from the most significant bit, where PNG puts the leftmost pixel.
          // At 2 bits per pixel, pixel 3 starts at bit 6, which is shifted right by 1.
          std::size_t src = std::size_t{x} * bpp + b, dst = column * bpp + b;
          unsigned bit = (from[src >> 3] >> (7 - (src & 7))) & 1u;
          to[dst >> 3] = static_cast<std::uint8_t>(to[dst >> 3] | bit << (7 - (dst & 7)));
        }
      }
    }
  }
  return 0;
}

// Converts the unfiltered rows to 8-bit RGBA.
int convertToRgba(std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& raw, const PngInfo& info,
                  unsigned bpp) {
  const std::size_t rowBytes = lineBytes(info.width, bpp);
  const unsigned depth = info.bitDepth;
  const std::size_t entries = info.palette.size() / 4;
  rgba.resize(std::size_t{info.width} * info.height * 4);
  std::uint8_t* out = rgba.data();
  for (std::uint32_t y = 0; y < info.height; ++y) {
    const std::uint8_t* row = raw.data() + y * rowBytes;
    for (std::uint32_t x = 0; x < info.width; ++x, out += 4) {
      std::uint8_t alpha = 255;
      switch (info.colourType) {
        case 0:
        case 3: {
          unsigned sample;
          if (depth == 16) {
            sample = bigEndian16(row + 2 * x);
          } else if (depth == 8) {
            sample = row[x];
          } else {
            std::size_t bit = std::size_t{x} * depth;
            // Takes one packed sample, leftmost pixel in the high bits. At depth 2, pixel 3 starts
            // at bit 6, the shift is 0 and the mask 3 keeps the lowest two bits.
            sample = (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
          }
          if (info.colourType == 3) {
            // Without a PLTE chunk `entries` is 0, so every index is refused here before the
            // palette is read.
            if (sample >= entries) return depth == 8 ? 46 : 47;
            std::memcpy(out, &info.palette[4 * sample], 4);
            // The palette entry brought its own alpha, so the assignment after the switch must be
            // skipped; the loop header still advances `x` and `out`.
            continue;
          }
          // Stretches the sample to the full range: at depth 2, sample 2 becomes 2 * 255 / 3 =
          // 170. At depth 16 the high byte is kept.
          std::uint8_t grey = static_cast<std::uint8_t>(depth == 16 ? sample >> 8 : sample * 255 / ((1u << depth) - 1));
          out[0] = out[1] = out[2] = grey;
          // Compares the whole sample, so of two 16-bit greys that look the same in 8 bits just
          // the one equal to the key becomes transparent.
          if (info.keyDefined && sample == info.keyRed) alpha = 0;
          break;
        }
        case 2: {
          unsigned r, g, b;
          if (depth == 16) {
            r = bigEndian16(row + 6 * x), g = bigEndian16(row + 6 * x + 2), b = bigEndian16(row + 6 * x + 4);
            out[0] = static_cast<std::uint8_t>(r >> 8), out[1] = static_cast<std::uint8_t>(g >> 8);
            out[2] = static_cast<std::uint8_t>(b >> 8);
          } else {
            r = out[0] = row[3 * x], g = out[1] = row[3 * x + 1], b = out[2] = row[3 * x + 2];
          }
          if (info.keyDefined && r == info.keyRed && g == info.keyGreen && b == info.keyBlue) alpha = 0;
          break;
        }
        case 4: {
          std::size_t step = depth / 8;  // the high byte comes first
          // A pixel is grey then alpha, each `step` bytes wide: at depth 16 pixel x has them at 4x
          // and 4x + 2.
          out[0] = out[1] = out[2] = row[2 * step * x];
          alpha = row[2 * step * x + step];
          break;
        }
        default: {  // 6, at depth 16 here
          for (int c = 0; c < 3; ++c) out[c] = row[8 * x + 2 * c];
          alpha = row[8 * x + 6];
        }
      }
      out[3] = alpha;
    }
  }
  return 0;
}

int decode(std::vector<std::uint8_t>& rgba, const std::uint8_t* in, std::size_t count, PngInfo& info) {
  if (in == nullptr || count == 0) return 48;
  if (int error = readHeader(in, count, info)) return error;
  std::vector<std::uint8_t> idat;
  if (int error = readChunks(in, count, info, idat)) return error;
  const unsigned bpp = bitsPerPixel(info);
  // unfilter reads exactly this many bytes and does not check bounds itself, so shorter inflated
  // data must be refused before it runs.
  const std::size_t needed = scanLineBytes(info, bpp);
  std::vector<std::uint8_t> scanLines;
  if (int error = zlibDecompress(scanLines, idat.data(), idat.size(), needed)) return error;
  if (scanLines.size() < needed) return 82;
  std::vector<std::uint8_t> raw;
  if (int error = unfilter(raw, scanLines.data(), info, bpp)) return error;
  // Unfiltered rows of this format already have the output's layout and no padding, so the buffer
  // is handed over without a copy.
  if (info.colourType == 6 && info.bitDepth == 8) {
    rgba = std::move(raw);
    return 0;
  }
  return convertToRgba(rgba, raw, info, bpp);
}

}  // namespace

// Both outputs are reset first, so they can be reused between calls. After an error `rgba` is
// empty, while `info` keeps whatever was read up to that point.
int pngDecode(std::vector<std::uint8_t>& rgba, const std::uint8_t* bytes, std::size_t count, PngInfo& info) {
  info = PngInfo{};
  rgba.clear();
  int error = decode(rgba, bytes, count, info);
  if (error != 0) rgba.clear();
  return error;
}

}  // namespace png
