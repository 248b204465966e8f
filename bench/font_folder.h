// The folder of the installed DejaVu Sans, where the benchmarks that draw
// text find their fonts (as fontconfig reports it).
#ifndef AMBREL_BENCH_FONT_FOLDER_H_
#define AMBREL_BENCH_FONT_FOLDER_H_

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace benchfonts {

// The folder, or "" when fontconfig knows no DejaVu Sans.
inline std::string dejaVuFolder() {
  std::string file;
  if (FILE* pipe = popen("fc-match -f '%{file}' 'DejaVu Sans'", "r")) {
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) file += buffer.data();
    pclose(pipe);
  }
  return std::filesystem::path(file).parent_path().string();
}

}  // namespace benchfonts

#endif  // AMBREL_BENCH_FONT_FOLDER_H_
