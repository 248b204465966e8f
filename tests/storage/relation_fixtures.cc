#include "relation_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "fixtures.h"
#include "query_core/attr_name.h"
#include "support/test_support.h"

namespace storagetest {

unsigned writeRelationFile(const std::string& path, const std::string& json) {
  return static_cast<unsigned>(std::strtoul(runFixture("mkttr.py", {path}, json).c_str(), nullptr, 10));
}

namespace {

std::string dumpJson(const std::string& path, const std::vector<std::string>& books) {
  std::vector<std::string> args{path};
  args.insert(args.end(), books.begin(), books.end());
  return runFixture("ttrdump.py", args);
}

}  // namespace

std::string dumpMismatches(const std::string& path, const std::string& expected,
                           const std::vector<std::string>& books) {
  static const char kScript[] = R"PY(
import json, sys
dump, expected = sys.stdin.read().split('\n\x1e\n')
out = []
def check(have, want, where):
    if isinstance(want, dict):
        if not isinstance(have, dict):
            out.append('%s: %r is not an object' % (where, have)); return
        for k, v in want.items():
            if k not in have: out.append('%s.%s missing' % (where, k))
            else: check(have[k], v, where + '.' + k)
    elif isinstance(want, list):
        if not isinstance(have, list) or len(have) != len(want):
            out.append('%s: %r != %r' % (where, have, want)); return
        for i, (h, w) in enumerate(zip(have, want)): check(h, w, '%s[%d]' % (where, i))
    elif have != want:
        out.append('%s: %r != %r' % (where, have, want))
check(json.loads(dump), json.loads(expected), '')
print('\n'.join(out), end='')
)PY";
  return testsupport::runPython(kScript, dumpJson(path, books) + "\n\x1e\n" + expected);
}

std::string dumpEval(const std::string& path, const std::string& expression, const std::vector<std::string>& books) {
  std::string script = "import json, sys\nd = json.loads(sys.stdin.read())\nprint(" + expression + ", end='')\n";
  return testsupport::runPython(script, dumpJson(path, books));
}

tie::attrInfo attribute(const std::string& name, int type, int length, const std::string& codec) {
  tie::attrInfo a(name, type);
  a.notNull = true;
  if (length != 0) a.setLength(length);
  a.codec = codec;
  return a;
}

void bulkInsert(tie_engine::relation& r, const std::vector<std::string>& columns,
                const std::vector<std::vector<tie::atom>>& rows, bool finish) {
  tie_engine::AttrNameList assignments;
  for (const std::string& column : columns) assignments.emplace_back(r.name(), column);
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags insert;
  insert.insert = true;
  r.createCursorInfo(infos, r.name(), insert, {}, {}, assignments);
  ASSERT_EQ(infos.size(), 1u);
  std::vector<tie::atom> values(columns.size());
  tie_engine::AtomList inputs;
  for (tie::atom& value : values) inputs.push_back(&value);
  std::unique_ptr<tie_engine::cursor> c = r.createCursor(*infos[0], {}, inputs);
  ASSERT_NE(c, nullptr);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) values[i] = row[i];
    c->appendRecord();
  }
  if (finish) c->lastRecord();
  r.releaseCursor(std::move(c));
  r.releaseCursorInfo(infos[0]);
}

tie::atom intAtom(int value) { return tie::atom(value, tie::_int); }

tie::atom wideAtom(const std::string& utf8) { return tie::atom(wide(utf8)); }

tie::atom narrowAtom(const std::string& text) {
  tie::atom a;
  a.setString(text);
  return a;
}

}  // namespace storagetest
