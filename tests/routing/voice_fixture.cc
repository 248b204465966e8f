/*
 * Builds the navigation XML by plain concatenation, in table order and without escaping, so texts
 * must not contain characters such as & or <.
 */
#include "routing/voice_fixture.h"

namespace voice_fixture {

std::string messagesDocument(const std::string& defaultLanguage, const std::vector<Set>& sets) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<navigation>\n";
  xml += "  <default_language>" + defaultLanguage + "</default_language>\n";
  for (const Set& set : sets) {
    xml += "  <manoeuvres_set>\n    <languages>" + set.languages + "</languages>\n";
    for (const Message& message : set.messages) {
      xml += "    <manoeuvre><type>" + message.first + "</type>";
      for (const std::string& file : message.second) xml += "<file>" + file + "</file>";
      xml += "</manoeuvre>\n";
    }
    xml += "  </manoeuvres_set>\n";
  }
  return xml + "</navigation>\n";
}

}  // namespace voice_fixture
