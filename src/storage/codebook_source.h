// Where the variable-area manager gets the codec of each coded column: the
// file driver, which loads each codebook once.
#ifndef AMBREL_STORAGE_CODEBOOK_SOURCE_H_
#define AMBREL_STORAGE_CODEBOOK_SOURCE_H_

#include <string>

namespace tie_engine {

class ACompress;

class CodebookSource {
 public:
  // The codec for a column's codec name, looked up under the relation's name
  // prefix (the relation name up to and including its first "/", or empty).
  // An empty codec name gives the null codec. The source owns the codec.
  virtual ACompress& codebook(const std::string& codecName, const std::string& prefix) = 0;

 protected:
  ~CodebookSource() = default;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_CODEBOOK_SOURCE_H_
