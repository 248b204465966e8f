// A helper the search wizard shares with the file driver.
#ifndef AMBREL_STORAGE_STRING_VECTOR_H_
#define AMBREL_STORAGE_STRING_VECTOR_H_

#include <string>
#include <vector>

// The last string of the list, which must not be empty.
inline const std::string& lastStringOfVector(const std::vector<std::string>& list) { return list.back(); }

#endif  // AMBREL_STORAGE_STRING_VECTOR_H_
