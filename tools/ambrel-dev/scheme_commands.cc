// Schemes: "scheme" builds the begins and middle schemes of a relation
// description in a search configuration document for a purpose, optionally
// prefixed or renamed, and prints them as text.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "command.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "platform/text_codec.h"
#include "query/engine/scheme.h"
#include "query/engine/scheme_from_xml.h"
#include "query/engine/scheme_renaming.h"
#include "query_core/node.h"

namespace ambrel_dev {
namespace {

constexpr char kSchemeUsage[] = "usage: scheme --doc FILE --path PATH PURPOSE [--prefix P | --rename OLD NEW]\n";

// The words of the command line, once read.
struct SchemeRequest {
  std::string doc;
  std::string path;
  std::string purpose;
  std::string prefix;
  std::string oldName;
  std::string newName;
  // The flags are kept apart from the strings so that an empty prefix or name still counts as
  // given.
  bool prefixed = false;
  bool renamed = false;
};

// False for words that do not make one request.
bool readRequest(const Arguments& args, SchemeRequest& request) {
  // Takes the words in any order. A value is accepted as it stands, even if it begins with "--",
  // and a repeated --doc or --path replaces the earlier one.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Counts the words after this one. An option without enough of them matches no branch above
    // the last and makes the request fail.
    size_t left = args.size() - i - 1;
    if (word == "--doc" && left >= 1) {
      request.doc = args[++i];
    } else if (word == "--path" && left >= 1) {
      request.path = args[++i];
    } else if (word == "--prefix" && left >= 1 && !request.renamed) {
      // The test here and the one for --rename exclude each other, whichever option comes first.
      request.prefix = args[++i];
      request.prefixed = true;
    } else if (word == "--rename" && left >= 2 && !request.prefixed) {
      request.oldName = args[++i];
      request.newName = args[++i];
      request.renamed = true;
    } else if (word.rfind("--", 0) != 0 && request.purpose.empty()) {
      // The purpose is the one free word; a second one finds it filled and is refused.
      request.purpose = word;
    } else {
      return false;
    }
  }
  return !request.doc.empty() && !request.path.empty() && !request.purpose.empty();
}

// An alias follows its name after a colon: name R with alias a gives "R:a", and without an alias
// just "R".
std::string relationsText(const tie::scheme& s) {
  std::string text;
  for (const tie::relItem& r : s.relations) {
    text += (text.empty() ? "" : " ") + r.name + (r.alias.empty() ? "" : ":" + r.alias);
  }
  return text;
}

// Two projections come out as "(a,R) (b,S)", with the attribute ahead of its relation.
std::string outputsText(const tie::scheme& s) {
  std::string text;
  for (const tie::projItem& p : s.projections) {
    text += (text.empty() ? "(" : " (") + p.source.attribute + "," + p.source.relation + ")";
  }
  return text;
}

// The brackets are there even without names, so no parameters print as "[]".
std::string parametersText(const tie::scheme& s) {
  std::string text = "[";
  for (size_t i = 0; i < s.pred.names.size(); ++i) text += (i ? "," : "") + s.pred.names[i];
  return text + "]";
}

// The predicate's text is UTF-16 and is converted for the UTF-8 output.
std::string predicateText(const tie::scheme& s) { return platform::utf16ToUtf8(s.pred.predicate()->text()); }

// At most one of the two changes applies, since readRequest refuses a request with both; with
// neither, the scheme is returned as a copy.
tie::scheme adapted(const tie::scheme& s, const SchemeRequest& request) {
  if (request.prefixed) return prefixRelations(s, request.prefix);
  if (request.renamed) return renameRelation(s, request.oldName, request.newName);
  return s;
}

// scheme --doc FILE --path PATH PURPOSE [--prefix P | --rename OLD NEW]: the
// relation items, outputs (attribute,relation), parameter names and both
// predicates, one labelled line each. Both schemes share everything but the
// predicate.
int runScheme(const Arguments& args) {
  // The exit code is 2 for a bad command line, 1 for a path without an element or an exception,
  // and 0 otherwise.
  SchemeRequest request;
  if (!readRequest(args, request)) {
    std::fputs(kSchemeUsage, stderr);
    return 2;
  }
  try {
    // Declared ahead of the description built on it, so it is destroyed after it.
    std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
    doc->open(platform::utf8ToUtf16(request.doc));
    beacon::ROperator description(*doc, platform::utf8ToUtf16(request.path));
    if (!description.isValid()) {
      std::fprintf(stderr, "scheme: no element at %s in %s\n", request.path.c_str(), request.doc.c_str());
      return 1;
    }
    tie::scheme begins;
    tie::scheme middle;
    fromXml::parseSchemeByOperator(request.purpose, description, begins, middle, tie::kJoinMajorDetail);
    // Both schemes get the same change, so that the relations, outputs and parameters printed from
    // begins hold for middle as well.
    begins = adapted(begins, request);
    middle = adapted(middle, request);
    std::printf("relations: %s\n", relationsText(begins).c_str());
    std::printf("outputs: %s\n", outputsText(begins).c_str());
    std::printf("parameters: %s\n", parametersText(begins).c_str());
    std::printf("begins: %s\n", predicateText(begins).c_str());
    std::printf("middle: %s\n", predicateText(middle).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scheme: %s\n", e.what());
    return 1;
  }
  return 0;
}

// Constructed during static initialisation, which ties the command's name and help text to
// runScheme without a call from elsewhere.
const Registration kScheme("scheme",
                           "scheme --doc FILE --path PATH PURPOSE [--prefix P | --rename OLD NEW]   the schemes of "
                           "a relation description",
                           runScheme);

}  // namespace
}  // namespace ambrel_dev
