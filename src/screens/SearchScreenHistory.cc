#include "foundation/filedriver/damaged_file.h"
#include "screens/SearchScreenHistory.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/map_data_sets.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "foundation/xml/xml_node.h"
#include "screens/DocumentRoot.h"
#include "search/SearchHistory.h"

namespace korvane {

namespace {

// Below the root element, whether or not a declaration comes first.
constexpr char16_t kHistoryRoot[] = u"search_history";
constexpr char16_t kResults[] = u"last_searched/result";
constexpr char16_t kLastSearched[] = u"last_searched";

// The non-empty parts of `text` between separators.
std::vector<std::u16string_view> splitDropEmpty(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A whole decimal that fits `Number`, else nothing.
template <class Number>
std::optional<Number> parseWhole(std::u16string_view text) {
  const std::string narrow = nolt::toNarrow(text);
  Number value = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  if (narrow.empty() || error != std::errc() || end != narrow.data() + narrow.size()) return std::nullopt;
  return value;
}

// "name,category,low,high": a part with fewer fields, or with a number
// that is not a whole 16-bit decimal, gives nothing. An unknown data-set
// name gives the sheet word of no data set.
std::optional<magma::MpvIds> parseId(std::u16string_view part) {
  const std::vector<std::u16string_view> fields = splitDropEmpty(part, u',');
  if (fields.size() < 4) return std::nullopt;
  const std::optional<uint16_t> category = parseWhole<uint16_t>(fields[1]);
  const std::optional<uint16_t> plot = parseWhole<uint16_t>(fields[2]);
  const std::optional<uint16_t> entity = parseWhole<uint16_t>(fields[3]);
  if (!category || !plot || !entity) return std::nullopt;
  magma::MpvIds ids;
  ids.sheet = nolt::mapSetId(nolt::toNarrow(fields[0]).c_str());
  ids.category = *category;
  ids.plot = *plot;
  ids.entity = *entity;
  return ids;
}

std::u16string textOfChild(const XmlNode& node, std::u16string_view name) {
  const XmlNode child = node.childByName(name, 0);
  return child.isValid() ? child.text() : std::u16string();
}

SearchResult readRecord(const XmlNode& node) {
  SearchResult record;
  record.title = textOfChild(node, u"name");
  record.text = textOfChild(node, u"text");
  const std::u16string coord = textOfChild(node, u"coord");
  if (!coord.empty()) {
    // "x,y": the first and the last part; a coordinate that is not a whole
    // decimal leaves the record without a position.
    const std::u16string_view text = coord;
    const size_t comma = text.find(u',');
    const std::optional<int32_t> x = parseWhole<int32_t>(text.substr(0, comma));
    const std::optional<int32_t> y =
        comma == std::u16string_view::npos ? std::nullopt : parseWhole<int32_t>(text.substr(text.rfind(u',') + 1));
    if (x && y) {
      record.x = *x;
      record.y = *y;
    }
    return record;
  }
  const std::u16string idText = textOfChild(node, u"id");
  for (std::u16string_view part : splitDropEmpty(idText, u';')) {
    if (std::optional<magma::MpvIds> ids = parseId(part)) record.ids.push_back(*ids);
  }
  return record;
}

// The "id" text of the ids. An id of a data set without a name (read from a
// file that names a data set this program does not know) is left out: with
// no name its three numbers would read back as no id, so a saved history
// would change again at its next save.
std::u16string idText(const std::vector<magma::MpvIds>& ids) {
  std::u16string text;
  for (const magma::MpvIds& id : ids) {
    const char* name = nolt::mapSetName(id.sheet);
    if (name == nullptr || *name == '\0') continue;
    if (!text.empty()) text += u';';
    text += nolt::toWide(name) + u',' + nolt::toWide(std::to_string(id.category)) + u',' +
            nolt::toWide(std::to_string(id.plot)) + u',' + nolt::toWide(std::to_string(id.entity));
  }
  return text;
}

bool hasPosition(const SearchResult& record) { return record.x != INT_MAX || record.y != INT_MAX; }

void addTextChild(const XmlNode& parent, std::u16string_view name, std::u16string_view text) {
  parent.addChild(name).setText(text);
}

bool sameRecord(const SearchResult& a, const SearchResult& b) {
  if (a.ids.size() != b.ids.size() || a.x != b.x || a.y != b.y) return false;
  for (size_t i = 0; i < a.ids.size(); ++i) {
    if (!magma::sameIds(a.ids[i], b.ids[i])) return false;
  }
  return true;
}

}  // namespace

SearchHistory::SearchHistory(std::u16string file) : file_(std::move(file)) {
  if (!file_.empty() && fileExists(file_, false)) load();
}

void SearchHistory::load() {
  const XmlParseResult parsed = XmlNode::parseFile(file_);
  const XmlNode root = documentRoot(parsed.tree, kHistoryRoot);
  if (parsed.failure == XmlLoadFailure::kNone && root.isValid()) {
    for (const XmlNode& node : root.select(kResults)) records_.push_back(readRecord(node));
    return;
  }
  // Moved aside (over an older damaged copy), the next save starts a new
  // document; only when it cannot be moved is it left alone and never
  // saved over.
  if (const std::optional<std::u16string> aside = moveDamagedAside(file_)) {
    logWarning(Logger::instance(), false,
               u"Search history '%ls' cannot be read; it is kept as '%ls' and a new history is started.",
               file_.c_str(), aside->c_str());
    return;
  }
  unreadable_ = true;
  logWarning(Logger::instance(), false, u"Search history '%ls' cannot be read; it is left as it is.", file_.c_str());
}

void SearchHistory::add(const SearchResult& record) {
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if (sameRecord(*it, record)) {
      records_.erase(it);
      break;
    }
  }
  records_.push_front(record);
  while (records_.size() > kLimit) records_.pop_back();
}

void SearchHistory::save() {
  if (file_.empty() || unreadable_) return;
  try {
    search::searchHistoryCreate(file_);
    const XmlParseResult parsed = XmlNode::parseFile(file_);
    const XmlNode root = documentRoot(parsed.tree, kHistoryRoot);
    if (parsed.failure != XmlLoadFailure::kNone || !root.isValid()) {
      logWarning(Logger::instance(), false, u"Search history '%ls' cannot be read; it is left as it is.",
                 file_.c_str());
      return;
    }
    for (XmlNode node : root.select(kResults)) node.clear();
    const std::vector<XmlNode> lists = root.select(kLastSearched);
    // A document without the list (written by the search back end alone)
    // gains one.
    const XmlNode list = lists.empty() ? root.addChild(kLastSearched) : lists[0];
    for (const SearchResult& record : records_) {
      const XmlNode result = list.addChild(u"result");
      addTextChild(result, u"name", record.title);
      addTextChild(result, u"text", record.text);
      // A record whose ids all went unwritten is saved as what it reads back
      // as: by its position, or by neither.
      const std::u16string ids = idText(record.ids);
      if (!ids.empty()) {
        addTextChild(result, u"id", ids);
      } else if (hasPosition(record)) {
        addTextChild(result, u"coord", nolt::toWide(std::to_string(record.x) + "," + std::to_string(record.y)));
      }
    }
    if (!parsed.tree.saveToFile(file_)) {
      logWarning(Logger::instance(), false, u"Search history '%ls' cannot be saved.", file_.c_str());
    }
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  }
}

}  // namespace korvane
