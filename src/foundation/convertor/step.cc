/*
 * Makes one projection step from the text of its bracket. createStep has locateStep find the name
 * and the parameters, looks the name up in a table of factories, and checks the value lengths
 * before anything is constructed. The step's constructor then receives the same parameter text and
 * can parse it for itself.
 */
#include "foundation/convertor/step.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"

namespace convertor_private {
namespace {

template <typename S>
std::unique_ptr<Step> make(convertor::ProjectionContext& context, const char* parameters) {
  return std::make_unique<S>(context, parameters);
}

// Rows in matching order: "JTSKD" before "JTSK".
constexpr StepType kStepTypes[] = {
    {"Albers", 6, 1, 2, 4, make<StepAlbers>},
    {"Delta", 5, 1, 1, 5, make<StepDelta>},
    {"Flatten", 7, 1, 2, 1, make<StepFlatten>},
    {"Format", 6, 1, 4, 1, make<StepFormat>},
    {"JTSKD", 5, 1, 2, 0, make<StepJTSKD>},
    {"JTSK", 4, 1, 2, 0, make<StepJTSK>},
    {"Linear", 6, 2, 2, 6, make<StepLinear>},
    {"Miller", 6, 1, 2, 1, make<StepMiller>},
    {"Null", 4, 1, 2, 0, make<StepNull>},
    {"OSGrid", 6, 2, 4, 0, make<StepOSGrid>},
    {"TMercator", 9, 1, 2, 7, make<StepTMercator>},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The longest value text that a parameter may have.
constexpr std::size_t kMaxValueLength = 31;

}  // namespace

const StepType* findStepType(const char* name) {
  for (const StepType& type : kStepTypes) {
    // Compares a prefix without regard to case, so characters after the compared length are
    // ignored. This is why row order matters: "JTSKD" would also match the four letters of "JTSK".
    if (strncasecmp(name, type.name, type.comparedLength) == 0) return &type;
  }
  return nullptr;
}

std::size_t skipBlanks(const char* text, std::size_t start) {
  std::size_t length = std::strlen(text);
  // The start is held to the length, so a start past the end finds nothing instead of reading
  // beyond the text.
  for (std::size_t i = std::min(start, length); i < length; ++i) {
    if (!isBlank(text[i])) return i;
  }
  return std::string::npos;
}

bool locateStep(const char* text, const char** name, const char** parameters) {
  const char* bracket = std::strchr(text, '[');
  if (bracket == nullptr) return false;
  // Positions from skipBlanks count from the pointer passed in, here the bracket, not from the
  // start of the text.
  std::size_t nameAt = skipBlanks(bracket, 1);
  if (nameAt == std::string::npos) return false;
  const char* parenthesis = std::strchr(bracket + nameAt, '(');
  if (parenthesis == nullptr) return false;
  std::size_t parametersAt = skipBlanks(parenthesis, 1);
  if (parametersAt == std::string::npos) return false;
  *name = bracket + nameAt;
  *parameters = parenthesis + parametersAt;
  return true;
}

int parseStepParameters(const char* parameters, std::initializer_list<double*> outputs) {
  auto output = outputs.begin();
  std::string value;
  int count = 0;
  for (const char* p = parameters; *p != '\0'; ++p) {
    if (*p != ',' && *p != ')') {
      // Blanks count towards the limit too. Values before the overlong one have already been
      // written to the outputs by then.
      if (value.size() == kMaxValueLength) return -1;
      value.push_back(*p);
      continue;
    }
    // An empty or non-numeric value reads as 0, so ")" alone counts as one value of 0. A value
    // with neither a comma nor a parenthesis after it is not counted.
    double v = std::strtod(value.c_str(), nullptr);
    // Values beyond the outputs are counted but not stored, which lets callers detect a wrong
    // number of them.
    if (output != outputs.end()) **output++ = v;
    ++count;
    value.clear();
    if (*p == ')') break;
  }
  return count;
}

std::unique_ptr<Step> createStep(convertor::ProjectionContext& context, const char* text) {
  const char* name;
  const char* parameters;
  if (!locateStep(text, &name, &parameters)) return nullptr;
  const StepType* type = findStepType(name);
  if (type == nullptr) return nullptr;
  // A trial parse with no outputs, checking just the value lengths, so an overlong value is
  // refused before a step exists. The number of values is left to the step's constructor.
  if (parseStepParameters(parameters, {}) < 0) return nullptr;
  return type->make(context, parameters);
}

}  // namespace convertor_private
