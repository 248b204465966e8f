// Font folders for the font pool's and the text code's tests, made once per
// test program: copies of the system's DejaVu files (found with fc-match)
// and the files of tools/fixtures/gen_fonts.py.
#ifndef AMBREL_TESTS_RENDER_FONT_FIXTURE_H_
#define AMBREL_TESTS_RENDER_FONT_FIXTURE_H_

#include <string>
#include <vector>

#include "foundation/logger.h"
#include "platform/text_codec.h"
#include "render/pool_font.h"
#include "support/test_support.h"

namespace rendertest {

struct FontFolders {
  // DejaVuSans-Bold.ttf, DejaVuSans.ttf, DejaVuSansMono.ttf.
  std::string dejavu;
  // collection.ttc (DejaVu Sans, DejaVu Sans Mono), DejaVuSans.ttf,
  // symbol.ttf (with a Symbol charmap), bitmap.ttf (BDF, no family name).
  std::string mixed;
  // tahoma.ttf: DejaVu Sans renamed "Tahoma" / "Regular".
  std::string tahoma;
  // The system's DejaVuSans.ttf.
  std::string sans;
};

const FontFolders& fontFolders();

// Initialises `pool` and scans `folders` in order.
void scanFolders(ptolemaios::PoolFont& pool, const std::vector<std::string>& folders);

// The output of tests/render/ft_oracle.py with `arguments` (shell words).
std::string ftOracle(const std::string& arguments);

// Sends the process log to a file of the test's own while alive.
class LogCapture {
 public:
  LogCapture() { Logger::instance().openFile(platform::utf8ToUtf16(dir_.file("log.txt"))); }
  ~LogCapture() { Logger::instance().useStandardError(); }
  std::string text() const { return testsupport::readFile(dir_.file("log.txt")); }

 private:
  testsupport::TempDir dir_;
};

}  // namespace rendertest

#endif  // AMBREL_TESTS_RENDER_FONT_FIXTURE_H_
