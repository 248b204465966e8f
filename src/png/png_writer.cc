/*
 * Builds a PNG in memory and, if asked, puts it on disk. encodePng turns the pixel words into scan
 * lines, storedZlib wraps those in a zlib stream, and putChunk frames each piece with its length
 * and CRC. Each step appends to a string, so the order of calls is the order of bytes in the file.
 * An empty string means failure, which writePngFile reports as false.
 */
#include "png/png_writer.h"

#include <cstdio>
#include <memory>

#include "png/png_checksums.h"

namespace png {
namespace {

constexpr std::uint32_t kKey = 0x80000000;
// A stored deflate block carries at most this many bytes.
constexpr std::size_t kStoredBlock = 65535;
// Chunk lengths are 31-bit numbers.
constexpr std::size_t kLargestChunk = 0x7FFFFFFF;

void putBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void putChunk(std::string& out, const char type[4], const std::string& data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so the start is taken after the
  // length is written.
  std::size_t start = out.size();
  out.append(type, 4);
  out += data;
  putBigEndian(out, crc32(0, reinterpret_cast<const std::uint8_t*>(out.data() + start), out.size() - start));
}

// The zlib stream of `raw` in stored blocks.
std::string storedZlib(const std::string& raw) {
  std::string out;
  // Each block adds five header bytes; the 16 covers the last block's five, the two zlib header
  // bytes and the four of the Adler-32.
  out.reserve(raw.size() + raw.size() / kStoredBlock * 5 + 16);
  out.push_back(0x78);  // deflate, 32 KiB window
  out.push_back(0x01);  // no dictionary, lowest level; 0x7801 is a multiple of 31
  std::size_t done = 0;
  // Runs at least once, so that even empty input gets a final block.
  do {
    std::size_t n = raw.size() - done < kStoredBlock ? raw.size() - done : kStoredBlock;
    bool last = done + n == raw.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(~n & 0xFF));
    out.push_back(static_cast<char>((~n >> 8) & 0xFF));
    out.append(raw, done, n);
    done += n;
  } while (done < raw.size());
  putBigEndian(out, adler32(1, reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
  return out;
}

}  // namespace

std::string encodePng(std::int32_t width, std::int32_t height, const std::uint32_t* words) {
  if (width <= 0 || height <= 0 || words == nullptr) return {};
  std::size_t rowBytes = 1 + 4 * static_cast<std::size_t>(width);
  // Leaves room for what storedZlib adds, so that the IDAT length stays within 31 bits.
  if (rowBytes * static_cast<std::size_t>(height) > kLargestChunk - kLargestChunk / kStoredBlock * 5 - 16) return {};
  std::string raw;
  raw.reserve(rowBytes * static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type None
    const std::uint32_t* row = words + static_cast<std::size_t>(y) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t w = row[x];
      raw.push_back(static_cast<char>(w >> 16));
      raw.push_back(static_cast<char>(w >> 8));
      raw.push_back(static_cast<char>(w));
      // The whole word is compared: 0x80000000 gives 0, 0, 0, 0, but 0x80FF8040 gives FF, 80, 40,
      // FF.
      raw.push_back(static_cast<char>(w == kKey ? 0 : 0xFF));
    }
  }
  std::string header;
  putBigEndian(header, static_cast<std::uint32_t>(width));
  putBigEndian(header, static_cast<std::uint32_t>(height));
  // Listed as characters because a plain string literal would be cut at its first zero byte.
  header += std::string{'\x08', '\x06', '\x00', '\x00', '\x00'};  // 8 bits, RGBA, deflate, no filter, no interlace
  std::string png(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", storedZlib(raw));
  putChunk(png, "IEND", {});
  return png;
}

bool writePngFile(const std::string& path, std::int32_t width, std::int32_t height, const std::uint32_t* words) {
  std::string png = encodePng(width, height, words);
  if (png.empty()) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
  // Closing flushes what is still buffered, so a full disk may show only here; release keeps the
  // deleter from closing the file a second time.
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace png
