/*
 * Builds the one-line text of a scheme by walking its relations, projections, parameter names and
 * predicate in that order. Query type, join kind and value items are left out, so two schemes that
 * differ only there give equal summaries.
 */
#include "scheme_summary.h"

#include "platform/text_codec.h"
#include "query/engine/scheme.h"
#include "query_core/node.h"

std::string schemeSummary(const tie::scheme& s) {
  std::string text = "relations";
  for (const tie::relItem& r : s.relations) text += " " + r.name + (r.alias.empty() ? "" : ":" + r.alias);
  text += " | outputs";
  for (const tie::projItem& p : s.projections) {
    text += " (" + p.source.attribute + "," + p.source.relation + ")";
    if (!p.alias.relation.empty() || p.alias.attribute != p.source.attribute) {
      text += "=" + p.alias.attribute + "/" + p.alias.relation;
    }
    if (p.kind != 0) text += "#" + std::to_string(p.kind);
  }
  text += " | [";
  for (size_t i = 0; i < s.pred.names.size(); ++i) text += (i ? "," : "") + s.pred.names[i];
  return text + "] " + platform::utf16ToUtf8(s.pred.predicate()->text());
}
