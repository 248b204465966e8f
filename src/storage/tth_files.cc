/*
 * Instantiates the file template for both parsers, the only place it is compiled for them, and
 * passes each base constructor a ready parser.
 */
#include "storage/tth_files.h"

namespace tie_engine {

template class TthFile<std::uint32_t, TthParserInt>;
template class TthFile<std::u16string, TthParserWstringCompress>;

TthFileInt::TthFileInt(const std::u16string& path) : TthFile(TthParserInt(), path) {}

TthFileWstringCompress::TthFileWstringCompress(const std::u16string& path, ACompress& codec)
    : TthFile(TthParserWstringCompress(codec), path) {}

}  // namespace tie_engine
