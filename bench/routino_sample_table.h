// The routing provider and libroutino side by side over the route table of
// the sample atlas of Liechtenstein.
#ifndef AMBREL_BENCH_ROUTINO_SAMPLE_TABLE_H_
#define AMBREL_BENCH_ROUTINO_SAMPLE_TABLE_H_

#include <string>

// Runs the table in the scratch folder `folder` (Routino's database and its
// neutral profile go there): prints both engines' lengths, then runs the
// table's side-by-side benchmarks (Google Benchmark, initialised by the
// caller; they are registered and cleared here). Call it with Routino's
// profiles and translations not loaded; it loads and frees its own. Answers false when a route is missing or a Routino length
// leaves the bound that its whole-metre segments allow.
bool runSampleTable(const std::string& folder);

#endif  // AMBREL_BENCH_ROUTINO_SAMPLE_TABLE_H_
