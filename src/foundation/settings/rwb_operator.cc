/*
 * Writes to paths that need not exist yet: buildPath walks the path and adds each missing element,
 * then the inherited write selects the same path again and sets the text. Overriding the two
 * virtual write functions gives this to all typed set and update methods.
 */
#include "foundation/settings/rwb_operator.h"

#include <string>
#include <vector>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "foundation/site_log.h"
#include "foundation/split_wide.h"

namespace beacon {

RWBOperator::RWBOperator(Doc& doc, std::u16string_view path, std::u16string_view matchPath,
                         std::u16string_view matchValue)
    : RWOperator(doc, path, matchPath, matchValue), fileName_(doc.fileName()) {}

void RWBOperator::buildPath(std::u16string_view path) {
  if (node_.isEmpty()) return;
  const std::u16string resolved = resolvePath(path);
  const std::vector<std::u16string> parts = nolt::splitWide(resolved, u"/", true);
  XmlNode current = node_;
  // An empty first part marks an absolute path, which is walked from the top node instead of the
  // cursor's. resolvePath has already put the root element's name in front, so that element is the
  // first step.
  if (!parts.empty() && parts.front().empty()) current = node_.root();
  // The path up to the current step, for the warning.
  std::u16string walked;
  for (const std::u16string& part : parts) {
    if (part.empty()) continue;
    walked += (walked.empty() && resolved.front() != u'/') ? part : u"/" + part;
    std::vector<XmlNode> selected = current.select(part);
    if (selected.size() > 1 && part == u"*") {
      NOLT_THROW_STDERR(nolt::exception, "Too many candidates on the way.");
    }
    if (selected.size() > 1) {
      logWarning(Logger::instance(), false,
                 u"RWBOperator::buildPath - %ls holds %ls more than once; the first is written", fileName_.c_str(),
                 walked.c_str());
    }
    if (!selected.empty()) {
      current = selected.front();
      continue;
    }
    XmlNode child = current.addChild(part);
    // Nothing is rolled back on a throw: elements added by earlier steps stay in the tree.
    if (child.isEmpty()) NOLT_THROW_STDERR(nolt::exception, "Can't create node.");
    current = child;
  }
}

bool RWBOperator::writeRequired(std::u16string_view path, std::u16string_view text) {
  buildPath(path);
  return RWOperator::writeRequired(path, text);
}

bool RWBOperator::setExisting(std::u16string_view path, std::u16string_view text,
                              const std::nothrow_t&) {
  try {
    buildPath(path);
    return RWOperator::setExisting(path, text, std::nothrow);
  } catch (const nolt::exception& e) {
    // Failures while building the path end here as false, which keeps the update group free of
    // nolt::exception.
    NOLT_LOG_CAUGHT_STDERR("nolt::exception& e", e.what());
    return false;
  }
}

void RWBOperator::remove(std::u16string_view path) {
  std::vector<XmlNode> selected = node_.select(resolvePath(path));
  if (selected.empty()) return;
  // The cursor moves up before its own element is cleared, while the parent can still be reached
  // from it.
  if (path == u".") node_ = node_.parent();
  for (XmlNode& node : selected) node.clear();
}

void RWBOperator::createChild(std::u16string_view path, std::u16string_view name) {
  setPathOrThrow(path);
  XmlNode child = node_.addChild(name);
  if (child.isEmpty()) NOLT_THROW_STDERR(nolt::exception, "Can't create node.");
  // The cursor ends on the new element, so calls with the path "." nest: creating "a" and then "b"
  // puts b inside a.
  node_ = child;
  valid_ = true;
}

}  // namespace beacon
