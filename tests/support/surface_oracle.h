// 16-bit surfaces as rows of words, and the words surface_oracle.py
// computes for them (tests/platform_gui/surface_oracle.py: the packing and
// blending rules, PIL and ImageMagick).
#ifndef AMBREL_TESTS_SUPPORT_SURFACE_ORACLE_H_
#define AMBREL_TESTS_SUPPORT_SURFACE_ORACLE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform_gui/surface.h"
#include "support/test_support.h"

namespace testsupport {

using SurfaceRows = std::vector<std::vector<uint16_t>>;

inline SurfaceRows rowsOf(const platform::Surface& surface) {
  SurfaceRows rows(surface.height());
  for (int y = 0; y < surface.height(); ++y) rows[y].assign(surface.row(y), surface.row(y) + surface.width());
  return rows;
}

// The oracle's rows for `arguments` (shell words, quoted by the caller).
inline SurfaceRows surfaceOracle(const std::string& arguments) {
  CommandResult result = runCommand(
      "/usr/bin/python3 " + shellQuote(std::string(AMBREL_SOURCE_DIR) + "/tests/platform_gui/surface_oracle.py") +
      " " + arguments);
  EXPECT_EQ(result.exitCode, 0) << arguments;
  SurfaceRows rows;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    rows.emplace_back();
    for (std::string word; words >> word;) rows.back().push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
  }
  return rows;
}

// The glyph columns of `text` (Latin-1) from a font strip onto the oracle's
// 64 x 40 surface of 0x0290 at (x, y).
inline SurfaceRows oracleFont(const std::string& strip, int x, int y, const std::string& text) {
  return surfaceOracle("font " + shellQuote(strip) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                       shellQuote(text));
}

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_SURFACE_ORACLE_H_
