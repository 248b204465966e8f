// A folder under the temporary folder for the benchmarks that write files,
// removed with its contents at the end.
#ifndef AMBREL_BENCH_SCRATCH_FOLDER_H_
#define AMBREL_BENCH_SCRATCH_FOLDER_H_

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace benchsupport {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ambrel-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // The path with a trailing "/", widened (the temporary folder's path is ASCII).
  std::u16string wide() const { return std::u16string(path_.begin(), path_.end()) + u"/"; }

 private:
  std::string path_;
};

}  // namespace benchsupport

#endif  // AMBREL_BENCH_SCRATCH_FOLDER_H_
