// The routing provider and libroutino side by side over the route table of
// the sample atlas of Liechtenstein.
#ifndef AMBREL_BENCH_ROUTINO_SAMPLE_TABLE_H_
#define AMBREL_BENCH_ROUTINO_SAMPLE_TABLE_H_

#include <routino.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapdata/AtlasTree.h"
#include "routing/RoutingProvider.h"

// Writes Routino's profiles.xml into `folder` with a copy of the motorcar
// profile whose preferences are neutral (every highway at 100 %, every
// property at 50 %, so that shortest is distance alone), which the table
// uses; its path, empty when it could not.
std::string writeProfiles(const std::string& folder);

class SampleTable {
 public:
  struct Pair;

  SampleTable();
  ~SampleTable();
  SampleTable(const SampleTable&) = delete;
  SampleTable& operator=(const SampleTable&) = delete;

  // Builds Routino's database in the scratch folder `folder`, opens both
  // sides, prints both engines' lengths and registers the table's
  // side-by-side benchmarks (Google Benchmark), which use the object: passes
  // over the table, and each pair as the first search of a fresh process.
  // Needs Routino's profiles (writeProfiles of the same folder) and
  // translations loaded. False
  // when a side does not open, a route is missing or a Routino length leaves
  // the bound that its whole-metre segments allow.
  bool open(const std::string& folder);

 private:
  // Processor seconds of one pass over the table.
  double ourPass(int32_t routeType);
  double routinoPass(int option);
  // Processor seconds of the pair's search as the first one of a fresh
  // process (routino_first_search.h).
  double firstOurs(int32_t routeType, const Pair& pair);
  double firstRoutino(int option, const Pair& pair);

  std::vector<Pair> pairs_;
  std::unique_ptr<AtlasTree> atlas_;
  std::unique_ptr<routing::RoutingProvider> provider_;
  std::string folder_;
  Routino_Database* database_ = nullptr;
  Routino_Profile* profile_ = nullptr;
  Routino_Translation* translation_ = nullptr;
};

#endif  // AMBREL_BENCH_ROUTINO_SAMPLE_TABLE_H_
