// What a read of a damaged road graph throws. The graph that met the damage
// has named its file and the fault in one warning before the throw; the
// handler ends what read it (a route refused, guidance stopped) and the
// graph's owner closes the file (MultiGraphData::dropDamagedGraphs).
#ifndef AMBREL_ROUTING_GRAPHDAMAGE_H_
#define AMBREL_ROUTING_GRAPHDAMAGE_H_

#include "foundation/exception.h"

class GraphDamage : public nolt::exception {
 public:
  // `failure` is one of GraphData2's read-failure texts (a literal).
  explicit GraphDamage(const char* failure) noexcept : nolt::exception("%s", failure), failure_(failure) {}

  const char* failure() const noexcept { return failure_; }

 private:
  const char* failure_;
};

#endif  // AMBREL_ROUTING_GRAPHDAMAGE_H_
