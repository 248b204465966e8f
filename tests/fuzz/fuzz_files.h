// What the fuzz targets share: an input of several files cut at a marker,
// and a folder of this process where the files are written for the readers,
// which open files by path.
#ifndef AMBREL_TESTS_FUZZ_FUZZ_FILES_H_
#define AMBREL_TESTS_FUZZ_FUZZ_FILES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class XmlNode;

namespace fuzzfiles {

// Separates the files of one input.
inline constexpr char kMarker[] = "\n@@AMBREL-NEXT-FILE@@\n";

// The input cut at every marker; an input without one is one part.
std::vector<std::string> split(const std::uint8_t* data, std::size_t size);

// Writes part i under names[i] in the folder (parts beyond the names are
// dropped; names beyond the parts get no file, and an earlier input's file of
// that name is removed). A name "sub/name" lies in a sub-folder, made when
// missing and removed at exit. Answers the folder's path with a trailing "/".
std::string writeParts(const std::vector<std::string>& parts, const std::vector<std::string>& names);

// The path of `name` in the folder, as the readers take it.
std::u16string pathOf(const std::string& name);

// The bytes of the file `name` in the folder; empty when there is none.
std::string bytesOf(const std::string& name);

// The bytes of the newest damaged copy of `name` that a reader made in the
// folder: "name.damaged.N" of the largest N from 2 on, else "name.damaged"
// (empty when there is none). The numbered copies are removed, so that the
// next input starts from its own parts only.
std::string takeDamagedCopy(const std::string& name);

// A text of the tree that two readings of one document share when it
// survived a save: each element's start tag (name and attributes, as the
// writer encodes them), its texts and its children, depth first. Texts are
// taken without the whitespace at their ends, which the writer's
// indentation adds to text next to child elements, and unpaired surrogates
// as the U+FFFD they are saved as.
std::u16string treeText(const XmlNode& tree);

// Runs the check; an error the reader reports (nolt::exception, which the
// program's call sites catch, or the plain text the road graph throws) is
// the expected outcome of a malformed input and is swallowed. Any other
// exception (std::bad_alloc, std::out_of_range, ...) would end the program
// and so ends the process here too, as does a crash or a sanitizer report.
void expectCleanRead(const std::function<void()>& check);

// Ends the process with `what` on standard error: a target's own check
// failed.
[[noreturn]] void fail(const char* what);

}  // namespace fuzzfiles

#endif  // AMBREL_TESTS_FUZZ_FUZZ_FILES_H_
