/*
 * Turns the JSON text of a scene into a SceneFile and hands a category's entities to the entity
 * store. readScene first parses the whole text into a tree of Json nodes, then walks the tree with
 * small helpers that check type and range before they convert a value. A member that is absent
 * comes back as a null pointer, which the helpers for required values refuse and optionalText
 * accepts. A failed read can leave the scene partly filled, so callers must go by the returned
 * bool. addSceneEntities is a later step that works on the finished categories.
 */
#include "scene_file.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "mapdata/MpvEntities.h"
#include "platform/text_codec.h"

namespace ambrel_dev {
namespace {

// A JSON value: enough of the language for scene files.
struct Json {
  // The type says which field counts; a bool is kept in number as 1 or 0.
  enum Type { kNull, kBool, kNumber, kString, kArray, kObject } type = kNull;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  // Null means either no such name or a value that is no object, so callers need not test the type
  // first. The pointer leads into this node and must not outlive it.
  const Json* member(const std::string& name) const {
    auto it = members.find(name);
    return type == kObject && it != members.end() ? &it->second : nullptr;
  }
};

class JsonReader {
 public:
  // Only a reference is kept, so the text must outlive the reader.
  explicit JsonReader(const std::string& text) : text_(text) {}

  bool read(Json& out, std::string& error) {
    // The comma expression skips trailing white space before the end test: "{} " passes, while "{}
    // x" fails near byte 3.
    if (!value(out, 0) || (skip(), pos_ != text_.size())) {
      error = "bad JSON near byte " + std::to_string(pos_);
      return false;
    }
    return true;
  }

 private:
  // Bounds the recursion of value(), and with it the stack use. The root has depth 0, so 33 nested
  // levels pass and the next one fails.
  static constexpr int kMaxDepth = 32;

  void skip() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) ++pos_;
  }
  bool take(char c) {
    skip();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // compare() clips at the end of the text, so a cut-off "tru" is just no match. pos_ must not lie
  // beyond the end, or compare() throws.
  bool word(const char* w) {
    std::string s(w);
    if (text_.compare(pos_, s.size(), s) != 0) return false;
    pos_ += s.size();
    return true;
  }
  // Chooses the kind of value by its first character and fills a fresh node in place. On failure
  // pos_ stays near the trouble, where read() takes it for the message.
  bool value(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    skip();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      out.type = Json::kObject;
      // An empty object has to be caught here, because the loop demands a key on each round. For
      // the same reason a comma before the closing brace fails.
      if (take('}')) return true;
      do {
        Json key;
        skip();
        if (!string(key)) return false;
        if (!take(':')) return false;
        if (!value(out.members[key.text], depth + 1)) return false;
      } while (take(','));
      return take('}');
    }
    if (c == '[') {
      ++pos_;
      out.type = Json::kArray;
      if (take(']')) return true;
      do {
        out.items.emplace_back();
        // The recursion adds to the new item's own vectors, not to out.items, so the reference
        // from back() stays valid.
        if (!value(out.items.back(), depth + 1)) return false;
      } while (take(','));
      return take(']');
    }
    if (c == '"') return string(out);
    if (word("true") || word("false")) {
      out.type = Json::kBool;
      // pos_ is already past the word, so two back is the 'u' of "true" or the 's' of "false".
      out.number = text_[pos_ - 2] == 'u' ? 1 : 0;
      return true;
    }
    if (word("null")) return true;
    char* end = nullptr;
    out.number = std::strtod(text_.c_str() + pos_, &end);
    // strtod leaves end at the start when it finds no number, which also catches stray characters.
    if (end == text_.c_str() + pos_) return false;
    out.type = Json::kNumber;
    pos_ = static_cast<std::size_t>(end - text_.c_str());
    return true;
  }
  // A string with the escapes \" \\ \/ \n \t and \uXXXX (one UTF-16 unit).
  bool string(Json& out) {
    if (pos_ >= text_.size() || text_[pos_] != '"') return false;
    ++pos_;
    out.type = Json::kString;
    // Escapes give UTF-16 units and the other bytes are UTF-8, so plain gathers whole byte runs
    // and flush converts them together. A surrogate pair written as two escapes ends up side by
    // side in units before the final conversion.
    std::u16string units;
    std::string plain;
    auto flush = [&] {
      units += platform::utf8ToUtf16(plain);
      plain.clear();
    };
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c != '\\') {
        plain += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      char e = text_[pos_++];
      if (e == 'u') {
        if (pos_ + 4 > text_.size()) return false;
        // The bytes read so far must go in ahead of the escaped unit to keep the order.
        flush();
        units += static_cast<char16_t>(std::strtoul(text_.substr(pos_, 4).c_str(), nullptr, 16));
        pos_ += 4;
      } else {
        // Apart from n and t the escaped character is taken as itself, which covers quote,
        // backslash and slash.
        plain += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
    }
    // The loop also ends when the text runs out; then the closing quote was never found.
    if (pos_ >= text_.size()) return false;
    ++pos_;
    flush();
    out.text = platform::utf16ToUtf8(units);
    return true;
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

// The floor test turns away 1.5 and also NaN, which equals nothing; infinities fail the range
// test. The cast comes last because converting a double outside the target's range is undefined.
// On failure out is unchanged.
bool integer(const Json* value, std::int32_t low, std::int32_t high, std::int32_t& out) {
  if (value == nullptr || value->type != Json::kNumber || value->number != std::floor(value->number) ||
      value->number < low || value->number > high) {
    return false;
  }
  out = static_cast<std::int32_t>(value->number);
  return true;
}

// Appends to out, so pairs before a bad one remain there: [[1, 2], [3]] adds (1, 2) and then
// fails. An empty list is accepted.
bool points(const Json* value, std::vector<TmPoint<int>>& out) {
  if (value == nullptr || value->type != Json::kArray) return false;
  for (const Json& item : value->items) {
    TmPoint<int> p{};
    if (item.type != Json::kArray || item.items.size() != 2 ||
        !integer(&item.items[0], -1000000000, 1000000000, p.x) ||
        !integer(&item.items[1], -1000000000, 1000000000, p.y)) {
      return false;
    }
    out.push_back(p);
  }
  return true;
}

// A string member into `out`; true, leaving `out`, when it is missing.
bool optionalText(const Json* value, std::u16string& out) {
  if (value == nullptr) return true;
  if (value->type != Json::kString) return false;
  out = platform::utf8ToUtf16(value->text);
  return true;
}

bool entity(const Json& value, SceneEntity& out) {
  if (value.type != Json::kObject || !integer(value.member("class"), 0, 255, out.modelClass) ||
      !points(value.member("points"), out.points)) {
    return false;
  }
  // integer() refuses an absent value, so presence is tested first; without the member the sheet
  // keeps its default of 1.
  if (value.member("sheet") != nullptr && !integer(value.member("sheet"), 0, 0xFFFF, out.sheet)) return false;
  crust::LabelTextTable::EntityTexts& labels = out.labels;
  if (!optionalText(value.member("text"), out.text) || !optionalText(value.member("name"), labels.streetName) ||
      !optionalText(value.member("number"), labels.roadNumber) ||
      !optionalText(value.member("label"), labels.pointLabel)) {
    return false;
  }
  if (const Json* houses = value.member("houses")) {
    // The size test keeps the index below within the fixed set of house numbers; a shorter list
    // leaves the others as they were.
    if (houses->type != Json::kArray || houses->items.size() > labels.houseNumbers.size()) return false;
    for (std::size_t i = 0; i < houses->items.size(); ++i) {
      if (!optionalText(&houses->items[i], labels.houseNumbers[i])) return false;
    }
  }
  return true;
}

bool arrow(const Json& value, SceneArrow& out) {
  // All four members are required; the defaults of SceneArrow do not fill in for an absent one.
  if (value.type != Json::kObject || !points(value.member("points"), out.points) ||
      !integer(value.member("width"), -1000000000, 1000000000, out.width) ||
      !integer(value.member("opacity"), 0, 255, out.opacity)) {
    return false;
  }
  const Json* colour = value.member("colour");
  // Length and digits are checked before strtoul, which would also take a sign or a prefix such as
  // "0x12ab". "C06000" becomes 0xC06000.
  if (colour == nullptr || colour->type != Json::kString || colour->text.size() != 6 ||
      colour->text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return false;
  }
  out.colour = static_cast<std::uint32_t>(std::strtoul(colour->text.c_str(), nullptr, 16));
  return true;
}

}  // namespace

bool readScene(const std::string& text, SceneFile& scene, std::string& error) {
  Json root;
  if (!JsonReader(text).read(root, error)) return false;
  // Each failure below appends its reason to this text, and success clears it at the end.
  error = "not a scene: ";
  if (root.type != Json::kObject || !integer(root.member("width"), 1, 8192, scene.width) ||
      !integer(root.member("height"), 1, 8192, scene.height)) {
    error += "width and height 1..8192 expected";
    return false;
  }
  const Json* categories = root.member("categories");
  if (categories == nullptr || categories->type != Json::kArray) {
    error += "no categories";
    return false;
  }
  for (const Json& c : categories->items) {
    SceneCategory category;
    const Json* entities = c.member("entities");
    // If c is no object, its lookups give null and the category is refused here.
    if (!integer(c.member("id"), 0, 0xFFFF, category.id) || !integer(c.member("kind"), 1, 4, category.kind) ||
        entities == nullptr || entities->type != Json::kArray) {
      error += "a category needs an id, a kind 1..4 and entities";
      return false;
    }
    for (const Json& e : entities->items) {
      category.entities.emplace_back();
      if (!entity(e, category.entities.back())) {
        error += "an entity needs a class 0..255 and points [[x, y], ...]";
        return false;
      }
    }
    scene.categories.push_back(std::move(category));
  }
  if (const Json* arrows = root.member("arrows")) {
    if (arrows->type != Json::kArray) {
      error += "arrows must be a list";
      return false;
    }
    for (const Json& a : arrows->items) {
      scene.arrows.emplace_back();
      if (!arrow(a, scene.arrows.back())) {
        error += "an arrow needs points, a width, a colour RRGGBB and an opacity 0..255";
        return false;
      }
    }
  }
  error.clear();
  return true;
}

void addSceneEntities(SceneCategory& category, magma::MpvEntities& store, crust::LabelTextTable* labels) {
  std::uint16_t number = 0;
  for (SceneEntity& e : category.entities) {
    magma::MpvData record;
    // The ranges checked by readScene (id and sheet up to 0xFFFF, class up to 255) let these
    // narrowing casts keep the value.
    record.category = static_cast<std::uint16_t>(category.id);
    record.sheet = static_cast<std::uint16_t>(e.sheet);
    record.entity = ++number;
    record.modelClass = static_cast<std::uint8_t>(e.modelClass);
    record.geometryKind = category.kind;
    // The record borrows the entity's points and text, so the category must stay unchanged while
    // the record is in use.
    record.points = e.points.data();
    record.pointCount = static_cast<std::int32_t>(e.points.size());
    record.text = e.text.c_str();
    store.addEntity(record, false);
    if (labels != nullptr) labels->add(record, e.labels);
  }
}

}  // namespace ambrel_dev
