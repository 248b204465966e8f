// One step of a projection chain, and the factory that makes steps from a
// recipe's text.
//
// A recipe is a sequence of steps "[" name "(" parameters ")" "]"; every "["
// starts a step. Blanks, tabs, carriage returns and line feeds may follow "["
// and "(". Parameters are decimal numbers separated by ","; the list ends at
// the first ")" after the "(", wherever that lies.
#ifndef AMBREL_FOUNDATION_CONVERTOR_STEP_H_
#define AMBREL_FOUNDATION_CONVERTOR_STEP_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace convertor {
class ProjectionContext;
}

namespace convertor_private {

class Step {
 public:
  explicit Step(convertor::ProjectionContext& context) : context_(context) {}
  virtual ~Step() = default;
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;

  virtual std::int32_t inputKind() const = 0;
  virtual std::int32_t outputKind() const = 0;
  virtual const char* name() const = 0;
  // Reads the context's working values and replaces them with the output.
  virtual void forward() = 0;
  // The reverse of forward.
  virtual void inverse() = 0;

  // The following step, owned: destroying a step destroys the rest of the
  // chain.
  std::unique_ptr<Step> next;
  Step* previous = nullptr;

 protected:
  convertor::ProjectionContext& context_;
};

// A row of the factory's table.
struct StepType {
  const char* name;
  std::size_t comparedLength;
  std::int32_t inputKind;
  std::int32_t outputKind;
  std::int32_t parameterCount;
  // Makes the step from its parameter text.
  std::unique_ptr<Step> (*make)(convertor::ProjectionContext& context, const char* parameters);
};

// The row selected by the name at the start of `name`, compared without
// regard to case and only over the row's own length (so "NULLIFY" selects
// Null); rows are tried in table order. None when no row matches.
const StepType* findStepType(const char* name);

// The position of the first character at or after min(start, length) that is
// not a blank, tab, carriage return or line feed; npos when the text ends
// first.
std::size_t skipBlanks(const char* text, std::size_t start);

// Where the name and the parameters of the step at the first "[" of `text`
// begin. False when there is no "[", nothing after it, no "(" after the name
// or nothing after the "(".
bool locateStep(const char* text, const char** name, const char** parameters);

// Parses the parameter text (just after "(") up to the first ")": values end
// at "," or ")" and are converted like strtod; each is stored into the next
// of `outputs` while one is left. Returns the count of values found (an empty
// list "()" counts one value, 0), or -1 when a value's text is longer than 31
// characters.
int parseStepParameters(const char* parameters, std::initializer_list<double*> outputs);

// The step of the first "[" of `text`, reading the context; none when the
// text names no known step or its parameters cannot be read.
std::unique_ptr<Step> createStep(convertor::ProjectionContext& context, const char* text);

}  // namespace convertor_private

#endif  // AMBREL_FOUNDATION_CONVERTOR_STEP_H_
