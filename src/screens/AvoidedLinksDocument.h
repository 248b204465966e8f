// The avoided-links document of the per-user folder, apart from the
// routing provider that blocks its roads:
//
//   <disabled_links><link><name>N</name><id>ID</id></link>...</disabled_links>
//
// ID as formatLinkId writes it.
#ifndef AMBREL_SCREENS_AVOIDED_LINKS_DOCUMENT_H_
#define AMBREL_SCREENS_AVOIDED_LINKS_DOCUMENT_H_

#include <string>
#include <vector>

#include "gps/RoadElementId.h"

namespace korvane {

// A road the routes avoid, as listed to the driver.
struct AvoidedLink {
  std::u16string name;
  RoadElementId element;
};

// The links of the document at `path` in document order; none when there
// is no file, or when it is damaged (moved aside, moveAsideWhenDamaged). A
// link without a name or an id is skipped, one whose id does not read is
// skipped with a warning.
std::vector<AvoidedLink> readAvoidedLinks(const std::u16string& path);

// Writes `links` as the document at `path`, replacing the file atomically;
// no links delete the file. Throws nolt::exception naming the file and the
// reason when the file cannot be written or deleted, and when a damaged
// document kept at `path` is neither replaced nor deleted; the old file
// stays as it was.
void writeAvoidedLinks(const std::u16string& path, const std::vector<AvoidedLink>& links);

}  // namespace korvane

#endif  // AMBREL_SCREENS_AVOIDED_LINKS_DOCUMENT_H_
