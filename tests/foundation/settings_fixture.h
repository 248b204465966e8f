// The settings tests' common ground: a copy of settings.xml opened as a
// document, the log captured in a file, and xmllint as the oracle.
#ifndef AMBREL_TESTS_FOUNDATION_SETTINGS_FIXTURE_H_
#define AMBREL_TESTS_FOUNDATION_SETTINGS_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

class SettingsTest : public ::testing::Test {
 protected:
  static std::string fixturePath() { return std::string(AMBREL_TEST_DATA_DIR) + "/settings.xml"; }
  static std::string fixtureBytes() { return testsupport::readFile(fixturePath()); }
  static std::u16string wide(const std::string& text) { return platform::utf8ToUtf16(text); }

  void SetUp() override {
    ASSERT_TRUE(Logger::instance().openFile(wide(dir_.file("log.txt"))));
    testsupport::writeFile(path(), fixtureBytes());
    doc_ = beacon::createDoc(1);
    ASSERT_TRUE(doc_->open(wide(path())));
  }
  void TearDown() override { Logger::instance().useStandardError(); }

  std::string path() const { return dir_.file("settings.xml"); }
  std::string log() const { return testsupport::readFile(dir_.file("log.txt")); }

  // Saves the document and answers what xmllint's --xpath prints for it,
  // without the final line feed.
  std::string savedXpath(const std::string& expression) {
    doc_->save();
    return xpath(expression);
  }
  std::string xpath(const std::string& expression) const {
    testsupport::CommandResult r = testsupport::runCommand(
        "xmllint --xpath " + testsupport::shellQuote(expression) + " " +
        testsupport::shellQuote(path()) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    if (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
    return r.output;
  }

  // The message of the nolt::exception that `action` throws ("" if none);
  // standard error is captured meanwhile into `err_`.
  std::string thrown(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    std::string message;
    try {
      action();
    } catch (const nolt::exception& e) {
      message = e.what();
    }
    err_ = testing::internal::GetCapturedStderr();
    return message;
  }

  testsupport::ScopedManualClock clock_{{2007, 9, 14, 8, 5, 3, 0, 5}};
  testsupport::TempDir dir_;
  std::unique_ptr<beacon::Doc> doc_;
  std::string err_;
};

#endif  // AMBREL_TESTS_FOUNDATION_SETTINGS_FIXTURE_H_
