// tie::query, what callers of the database engine hold: a scheme, the base it
// runs on, one parameter value per parameter name, a planner and the executor
// the planner built. A small state machine decides which calls are allowed:
// execute, then fetch row by row and read each row; an insert hands in one row
// of values per seek and is completed by reset.
#ifndef AMBREL_QUERY_ENGINE_QUERY_H_
#define AMBREL_QUERY_ENGINE_QUERY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "query/engine/planner.h"
#include "query/engine/scheme.h"
#include "query_core/atom.h"

namespace tie_engine {
class executor;
}

namespace tie {

class base;

class query {
 public:
  enum State : int32_t {
    _before_init = 0,  // no base, or no valid scheme
    _ready = 1,        // may be executed
    _executed = 2,     // positioned on the first row, not yet fetched
    _fetching = 3,     // a row has been fetched, or values handed in
    _exhausted = 4,    // no (more) rows
  };

  // An empty scheme, no base, no parameters: _before_init.
  query();
  // init with the base, then setScheme (throws for an invalid scheme).
  query(base* database, const scheme& s);
  // A default query, then assignment.
  query(const query& other);
  // Takes the source's scheme, base and parameter values; the state is the
  // source's when that is _before_init or _ready, else _ready. The own
  // executor is closed and dropped, and so is the plan.
  query& operator=(const query& other);
  // Closes the executor.
  virtual ~query();

  // reset keeping base and scheme, then stores the base (tieError for null).
  // True when the scheme is valid (the query is then _ready).
  bool init(base* database);
  // reset keeping base and scheme, then takes a copy of a valid scheme
  // (tieError otherwise) and sizes the parameter list to its names: values
  // already there keep their positions, new ones are null _notype atoms.
  void setScheme(const scheme& s);
  void init(base* database, const scheme& s);
  // Closes and drops the executor; forgets the base and the scheme (with the
  // plan) unless asked to keep them. True when the query is _ready afterwards.
  bool reset(bool keepBase, bool keepScheme);

  // Replaces every parameter value (the scheme must be valid).
  void parameters(const std::vector<atom>& values);
  // Assigns the value at the first position of the name (tieError when the
  // scheme has no such parameter).
  void parameter(const std::string& name, const atom& value);

  // Drops the executor without closing it, so an unfinished insert is never
  // completed: the relation keeps whatever it held before (a new relation
  // file is removed when its driver closes it). Base and scheme stay; the
  // query is _ready afterwards when the scheme is valid.
  void abandon();
  // Plans and executes; true when there is a first row. Allowed in every state
  // but _before_init.
  bool exec();
  // True when a row is available; only after exec returned true and while
  // fetch has not returned false.
  bool fetch();
  // The current row, one atom per projection item; valid until the next fetch,
  // exec, reset or destruction.
  const std::vector<atom>& row();
  // Hands one value per value item to the executor; the state becomes
  // _fetching.
  bool seek(const std::vector<atom>& values);

  State state() const { return state_; }
  const scheme& currentScheme() const { return scheme_; }
  const std::vector<atom>& parameterValues() const { return params_; }
  const tie_engine::planner& queryPlanner() const { return planner_; }

 private:
  // Closes the executor, then puts the placeholder in its place.
  void dropExecutor();
  void updateState();

  scheme scheme_;
  // Whether scheme_ is valid: a query takes only valid schemes and keeps its
  // copy unchanged, so the test runs once per scheme taken.
  bool schemeValid_ = false;
  std::unique_ptr<tie_engine::executor> executor_;
  State state_ = _before_init;
  base* base_ = nullptr;
  std::vector<atom> params_;
  tie_engine::planner planner_;
};

}  // namespace tie

#endif  // AMBREL_QUERY_ENGINE_QUERY_H_
