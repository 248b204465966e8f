// A large settings-like XML document for the XML benchmarks.
#ifndef AMBREL_BENCH_LARGE_XML_DOCUMENT_H_
#define AMBREL_BENCH_LARGE_XML_DOCUMENT_H_

#include <cstdio>
#include <string>

namespace benchsupport {

// About 5.1 MB of UTF-8 with a byte-order mark: 50,000 elements in 10,000
// groups of a parent and four children with attributes, texts and entities.
inline std::string largeXmlDocument() {
  std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<atlas>\n";
  char line[512];
  for (int i = 0; i < 10000; ++i) {
    std::snprintf(line, sizeof line,
                  " <sheet id=\"%d\" name=\"sheet &amp; number %d of the atlas\" kind=\"vector\">\n"
                  "  <title>Glenmoor to Ashby, part %d of the northern road network</title>\n"
                  "  <folder>__APPPATH__maps/glenmoor/part_%05d/with/a/longish/path/</folder>\n"
                  "  <bounds>-123456789 987654321 -123400000 987600000 &lt;inclusive&gt;</bounds>\n"
                  "  <note>Montr\xC3\xA9" "al \xE2\x82\xAC %d, a note with some words to fill the line</note>\n"
                  " </sheet>\n",
                  i, i, i, i, i);
    text += line;
  }
  return text + "</atlas>\n";
}

}  // namespace benchsupport

#endif  // AMBREL_BENCH_LARGE_XML_DOCUMENT_H_
