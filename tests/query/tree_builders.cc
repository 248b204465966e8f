/*
 * Turns short texts such as and(a,not(b)) into node trees by recursive descent, and trees back
 * into UTF-8 text. Each call of tree() reads one node and moves the shared position past it, so a
 * parent goes on where its child stopped.
 */
#include "tree_builders.h"

#include <stdexcept>

#include "platform/text_codec.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_not.h"
#include "query_core/node_operand.h"

namespace querytest {
namespace {

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  std::unique_ptr<tie::node> tree() {
    std::string word;
    while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_]))) word += text_[pos_++];
    if (pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      std::unique_ptr<tie::node> n;
      if (word == "and") {
        n = std::make_unique<tie::andNode>();
      } else if (word == "or") {
        n = std::make_unique<tie::orNode>();
      } else if (word == "not") {
        n = std::make_unique<tie::notNode>();
      } else {
        throw std::runtime_error("unknown node " + word);
      }
      // at() throws std::out_of_range at the end of the text, so a missing closing bracket ends in
      // an exception and not an endless loop.
      while (text_.at(pos_) != ')') {
        n->addChild(tree());
        if (text_.at(pos_) == ',') ++pos_;
      }
      ++pos_;
      return n;
    }
    if (word == "true") return std::make_unique<tie::trueNode>();
    if (word == "false") return std::make_unique<tie::falseNode>();
    if (word.empty()) throw std::runtime_error("empty word at " + std::to_string(pos_));
    // Any other word becomes a leaf comparing the parameter of that name with 1.
    return std::make_unique<tie::cmpNode>(13, tie::argNode(word), tie::constNode(tie::atom(1, tie::_int)));
  }

 private:
  // Only a reference, so the text must outlive the parser; parseTree uses it within one
  // expression.
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<tie::node> parseTree(const std::string& text) { return Parser(text).tree(); }

std::string textOf(const tie::node& n) { return platform::utf16ToUtf8(n.text()); }

}  // namespace querytest
