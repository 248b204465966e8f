// Reads PNG files (every colour type and bit depth, plain or Adam7, with its
// own inflate) into 8-bit RGBA pixels. Images come from anywhere, so every
// offset, count and size is checked against the bytes at hand.
//
// Failures are numeric codes, 0 meaning success:
//   10 a Huffman symbol runs past the end of the input
//   11 Huffman decoding leaves the tree
//   13, 14, 15 code length repeat 16, 17, 18 beyond the number of lengths
//   16 code length symbol above 18          18 distance symbol above 29
//   20 deflate block type 3                 21 stored block LEN and NLEN disagree
//   23 stored block longer than the input   24 zlib header check fails
//   25 zlib method not 8 or window above 32 KB
//   26 zlib preset dictionary               27 file shorter than signature and IHDR
//   28 wrong signature                      29 first chunk not IHDR
//   30 chunk header past the end            31 colour type not in the PNG table
//   32, 33, 34 IHDR compression, filter or interlace method invalid
//   35 chunk data and CRC past the end      36 scan-line filter type above 4
//   37 bit depth not allowed for the colour type
//   38 palette of more than 256 entries
//   39 tRNS longer than the palette         40, 41 tRNS of wrong size (grey, RGB)
//   42 tRNS in an image with alpha          43, 44, 45 bKGD of wrong size
//                                              (palette, grey, RGB)
//   46, 47 palette index past the palette (8-bit, smaller depths)
//   48 empty input                          49 dynamic block header past the end
//   50 input ends inside the code lengths   51 input ends inside a length or distance
//   52 deflate data ends without a final block, or a stored header past the end
//   53 zlib stream shorter than 2 bytes     55 code lengths that form no tree
//   57 CRC mismatch                         58 Adler-32 mismatch
//   63 chunk length of 2^31 or more         64 dynamic block without end-of-block code
//   69 critical chunk of an unknown type
//   80 deflate distance before the start of the output
//   81 code length repeat with no previous length
//   82 image data shorter than the scan lines need
//   83 image with a side of 0, larger than 16384 a side or 2^24 pixels
#ifndef AMBREL_PNG_PNG_DECODER_H_
#define AMBREL_PNG_PNG_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace png {

// What the decoder learns about an image.
struct PngInfo {
  std::uint8_t colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey-alpha, 6 RGBA
  std::uint8_t bitDepth = 0;    // bits per sample
  std::vector<std::uint8_t> palette;  // R, G, B, A per entry; A 255 unless tRNS set it
  bool keyDefined = false;            // tRNS gave a colour key (types 0 and 2)
  std::uint32_t keyRed = 0, keyGreen = 0, keyBlue = 0;  // 16-bit samples
  std::uint32_t width = 0, height = 0;
  std::uint8_t compressionMethod = 0, filterMethod = 0, interlaceMethod = 0;
  bool backgroundDefined = false;  // bKGD was read
  std::uint32_t backgroundRed = 0, backgroundGreen = 0, backgroundBlue = 0;  // palette index for type 3
  std::vector<std::string> textKeys, textValues;  // tEXt chunks in file order
};

// Decodes the PNG file `bytes[0, count)`. Returns 0 and sets `rgba` to the
// pixels, four bytes R, G, B, A each, row by row from the top; or returns the
// error code and leaves `rgba` empty. `info` holds what was read of the image
// either way (its size and text chunks once the header and chunks are read).
int pngDecode(std::vector<std::uint8_t>& rgba, const std::uint8_t* bytes, std::size_t count, PngInfo& info);

}  // namespace png

#endif  // AMBREL_PNG_PNG_DECODER_H_
