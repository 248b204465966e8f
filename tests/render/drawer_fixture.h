// Style snippets for the drawer and farm tests: a document written to a
// temporary file and a cursor on one of its elements.
#ifndef AMBREL_TESTS_RENDER_DRAWER_FIXTURE_H_
#define AMBREL_TESTS_RENDER_DRAWER_FIXTURE_H_

#include <memory>
#include <string>

#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace rendertest {

class StyleSnippet {
 public:
  // `body` goes inside a root element "style".
  explicit StyleSnippet(const std::string& body) : doc_(beacon::createDoc(1)) {
    std::string path = dir_.file("style.xml");
    testsupport::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<style>" + body + "</style>\n");
    doc_->open(platform::utf8ToUtf16(path));
  }
  // A cursor on the first element the absolute path selects.
  beacon::ROperator at(std::u16string_view path) const { return beacon::ROperator(*doc_, path); }
  const beacon::Doc& doc() const { return *doc_; }

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<beacon::Doc> doc_;
};

// A drawer element of the given kind inside a model of class `index`.
inline std::string drawerXml(const std::string& inner, int index = 0) {
  return "<model><index>" + std::to_string(index) + "</index><drawer>" + inner + "</drawer></model>";
}

}  // namespace rendertest

#endif  // AMBREL_TESTS_RENDER_DRAWER_FIXTURE_H_
