// The zlib stream (RFC 1950) and its deflate blocks (RFC 1951), as the PNG
// decoder reads them from the image data. Failures are the decoder's numeric
// codes (see png_decoder.h).
#ifndef AMBREL_PNG_PNG_INFLATE_H_
#define AMBREL_PNG_PNG_INFLATE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace png {

// Decompresses the zlib stream `in[0, size)` into `out` and checks its
// Adler-32. Only the first `keep` decompressed bytes are kept; bytes past them
// are still checked but dropped, so a small stream cannot fill memory. Returns
// 0 or the error code (out is then undefined).
int zlibDecompress(std::vector<std::uint8_t>& out, const std::uint8_t* in, std::size_t size, std::size_t keep);

}  // namespace png

#endif  // AMBREL_PNG_PNG_INFLATE_H_
