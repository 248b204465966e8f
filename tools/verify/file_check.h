// Reads a map file of any kind whole, through the readers the program uses,
// so that a fault a later lookup would meet shows at once. Used by
// `ambrel-dev verify` on a map folder a user doubts and by the fuzz targets.
//
// Every check throws the reader's own error (tie::tieError for the storage
// engine, nolt::exception for the others) and returns when the file reads.
#ifndef AMBREL_TOOLS_VERIFY_FILE_CHECK_H_
#define AMBREL_TOOLS_VERIFY_FILE_CHECK_H_

#include <cstdint>
#include <string>

namespace filecheck {

// A relation file (".ttr"), its rows and every value, opened by a driver of
// its folder with the index files and codebooks beside it; every index is
// asked for the key of each of the first `keyedRows` rows and the empty key.
void checkRelation(const std::u16string& path, std::uint32_t keyedRows = 64);
// A codebook (".tcb"): loaded with its encoding tables; `stream` bytes (may
// be empty) are decoded as a coded column would be.
void checkCodebook(const std::u16string& path, const std::string& stream = std::string());
// A TTH table (".tth", magic 0x4242ECD5): the values of every index up to
// its count and `extra` beyond.
void checkTthTable(const std::u16string& path, std::uint32_t extra = 4);
// A hashed TTH file of integer entries (".tth", magic 0x42423234): the
// lookups of keys of values 0 to `keys` - 1, one column at a time and all
// columns alike.
void checkHashedFile(const std::u16string& path, std::uint32_t keys = 16);
// A TTH offset file (".ofs"): the group of each of the first `positions`
// compact positions and of positions spread up to the last, and back.
void checkTthOffset(const std::u16string& path, std::uint32_t positions = 4096);
// A sheet block file (".mef"): every plot at every level, every entity by
// address and the entity counts. A sheet the loader leaves out, or a plot it
// leaves out, is an error here.
void checkSheet(const std::u16string& path);
// An XML or settings document (".xml"): the whole tree.
void checkXml(const std::u16string& path);
// An image file (".ico", ".png"), loaded as a pixmap and as an image list
// the way the renderer loads it. A PNG the decoder refuses, or an icon entry
// that cannot be decoded, is an error here.
void checkImage(const std::u16string& path);

// The check of the file's kind, by extension (and by magic for ".tth"); an
// index file (".thf", ".thn") is checked through the relation it belongs to.
// Throws nolt::exception for a kind it does not know.
void checkFile(const std::u16string& path);

}  // namespace filecheck

#endif  // AMBREL_TOOLS_VERIFY_FILE_CHECK_H_
