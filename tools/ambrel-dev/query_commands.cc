// Queries: "query" reads a relation of a folder through the query engine, with
// equality restrictions, and prints the rows the planner's executor delivers.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "platform/text_codec.h"
#include "query/engine/query.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/storage_engine.h"
#include "storage/driver_ttr.h"

namespace ambrel_dev {
namespace {

// A value of the attribute's type from its text: integer types by number,
// text types as given.
tie::atom valueOf(const tie::attrInfo& attribute, const std::string& text) {
  tie::atom value;
  switch (attribute.type()) {
    case tie::_string:
      value.setString(text);
      value.type = tie::_string;
      value.isNull = false;
      return value;
    case tie::_wstring:
      return tie::atom(platform::utf8ToUtf16(text));
    default:
      return tie::atom(static_cast<int32_t>(std::stol(text)), attribute.type());
  }
}

// The equality comparison code for an attribute type: 32-bit integers, wide
// or narrow text.
int equalityCode(int32_t type) {
  if (type == tie::_wstring) return 37;
  if (type == tie::_string) return 31;
  return 13;
}

// query FOLDER RELATION ATTRIBUTE[=VALUE]...: the rows of the relation whose
// attributes equal the given values, one line each with the listed
// attributes' values separated by tabs. The values are query parameters.
int runQuery(const Arguments& args) {
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: query FOLDER RELATION ATTRIBUTE[=VALUE]...\n");
    return 2;
  }
  try {
    std::string folder = args[0];
    if (folder.back() != '/') folder += '/';
    tie_engine::driverTtr driver(platform::utf8ToUtf16(folder), true, false);
    tie::base db;
    db.registerDriver(driver);
    const std::string& name = args[1];
    tie_engine::relation* r = db.findInRelations(name);
    if (r == nullptr) {
      std::fprintf(stderr, "query: no relation %s in %s\n", name.c_str(), folder.c_str());
      return 1;
    }
    std::vector<tie::projItem> outputs;
    tie::andNode restrictions;
    std::vector<std::pair<std::string, tie::atom>> parameters;
    for (size_t i = 2; i < args.size(); ++i) {
      size_t equals = args[i].find('=');
      std::string attributeName = args[i].substr(0, equals);
      const tie::attrInfo* attribute = r->attribute(attributeName);
      if (attribute == nullptr) {
        std::fprintf(stderr, "query: no attribute %s in %s\n", attributeName.c_str(), name.c_str());
        return 1;
      }
      outputs.emplace_back(attrName(name, attributeName));
      if (equals == std::string::npos) continue;
      std::string parameter = "p" + std::to_string(parameters.size());
      restrictions.addChild(std::make_unique<tie::cmpNode>(equalityCode(attribute->type()),
                                                           tie::argNode(name, attributeName),
                                                           tie::argNode(parameter)));
      parameters.emplace_back(parameter, valueOf(*attribute, args[i].substr(equals + 1)));
    }
    // An empty conjunction cannot be evaluated: no restriction is the true predicate.
    tie::predItem pred = parameters.empty() ? tie::predItem() : tie::predItem(restrictions);
    tie::query q(&db, tie::scheme({tie::relItem(name)}, outputs, pred, tie::kJoinCross));
    for (const auto& [parameter, value] : parameters) q.parameter(parameter, value);
    if (q.exec()) {
      while (q.fetch()) {
        std::string line;
        for (const tie::atom& a : q.row()) line += (line.empty() ? "" : "\t") + platform::utf16ToUtf8(a.text());
        std::printf("%s\n", line.c_str());
      }
    }
    q.reset(false, false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "query: %s\n", e.what());
    return 1;
  }
  return 0;
}

const Registration kQuery("query", "query FOLDER RELATION ATTRIBUTE[=VALUE]...   read a relation through the planner",
                          runQuery);

}  // namespace
}  // namespace ambrel_dev
