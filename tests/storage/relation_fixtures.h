// Relation-file fixtures: mkttr.py writes files from the format's tables,
// ttrdump.py reads them back the same way; small helpers build attributes and
// run bulk inserts.
#ifndef AMBREL_TESTS_STORAGE_RELATION_FIXTURES_H_
#define AMBREL_TESTS_STORAGE_RELATION_FIXTURES_H_

#include <string>
#include <vector>

#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/storage_engine.h"

namespace storagetest {

// Writes a relation file from a JSON description (tools/fixtures/mkttr.py);
// answers the max_varitem_size written.
unsigned writeRelationFile(const std::string& path, const std::string& json);

// Compares ttrdump.py's JSON for the file with `expected`, a JSON subset:
// objects compare only the keys given, lists compare length and elements.
// Answers the mismatches, empty when everything matches. `books` are
// "codec=path.tcb" arguments.
std::string dumpMismatches(const std::string& path, const std::string& expected,
                           const std::vector<std::string>& books = {});

// Runs a python expression over ttrdump.py's JSON, bound to `d`; answers
// what the expression prints.
std::string dumpEval(const std::string& path, const std::string& expression,
                     const std::vector<std::string>& books = {});

// A not-null attribute; `length` for strings.
tie::attrInfo attribute(const std::string& name, int type, int length = 0, const std::string& codec = "");

// Appends rows through an insert descriptor and cursor, and finishes with
// lastRecord unless `finish` is false. Each row gives one atom per
// assignment, in the relation's attribute order by name.
void bulkInsert(tie_engine::relation& r, const std::vector<std::string>& columns,
                const std::vector<std::vector<tie::atom>>& rows, bool finish = true);

tie::atom intAtom(int value);
tie::atom wideAtom(const std::string& utf8);
tie::atom narrowAtom(const std::string& text);

}  // namespace storagetest

#endif  // AMBREL_TESTS_STORAGE_RELATION_FIXTURES_H_
