/*
 * Turns a SheetTruth into JSON, has make_tie.py write the conversion files from it, and builds an
 * atlas whose sheets point at the resulting folders. Equal truths are generated once per process
 * and copied afterwards. A test writes sheets and imports first, then calls open, which writes the
 * atlas document, and passes the tree to openConverter.
 */
#include "support/mapdata/convert_fixture.h"

#include <gtest/gtest.h>

#include "support/generated_folder.h"
#include "support/test_support.h"

namespace convert_fixture {
namespace {

using testsupport::shellQuote;

// Escapes just quotes and backslashes, so texts must not hold control characters such as line
// breaks, which JSON does not allow inside a string.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

template <typename Items, typename Write>
std::string list(const Items& items, Write write) {
  std::string out = "[";
  for (const auto& item : items) {
    // Only the opening bracket is there before the first item, so the comma starts with the
    // second.
    if (out.size() > 1) out += ", ";
    out += write(item);
  }
  return out + "]";
}

std::string number(uint32_t v) { return std::to_string(v); }

}  // namespace

// Adds up the counts of the plots before the wanted one, then the entity's distance from that
// plot's first entity. With base 10 and plots (0, 5) and (3, 4), plot 11 and entity 6 give 5 + 6 -
// 3 = 8.
uint32_t Tie3::compact(uint16_t plot, uint16_t entity) const {
  uint32_t at = 0;
  for (size_t j = 0; j < plots.size(); ++j) {
    if (base + j == plot) return at + entity - plots[j].first;
    at += plots[j].second;
  }
  ADD_FAILURE() << "plot " << plot << " is not numbered";
  return 0;
}

// Optional fields are left out when unset, which leaves the choice to make_tie.py. The text is
// also part of the key in writeSheet, so a new field that affects the files must appear here.
std::string SheetTruth::json() const {
  std::string out = "{\"m2d\": " + list(m2d, [](const Entity& e) {
    std::string s = "{\"category\": " + number(e.category) + ", \"plot\": " + number(e.plot) +
                    ", \"entity\": " + number(e.entity);
    if (e.row) s += ", \"row\": " + number(*e.row);
    if (e.zrow) s += ", \"zrow\": " + number(*e.zrow);
    if (e.tie2) s += ", \"tie2\": true";
    return s + "}";
  });
  out += ", \"d2m\": " + list(d2m, [](const Row& r) {
    return "{\"category\": " + number(r.category) + ", \"row\": " + number(r.row) +
           ", \"values\": " + list(r.values, number) + (r.tie2 ? ", \"tie2\": true}" : "}");
  });
  out += ", \"house\": " + list(house, [](const HouseNumbers& h) {
    return "{\"plot\": " + number(h.plot) + ", \"entity\": " + number(h.entity) + ", \"texts\": " +
           list(h.texts, quoted) + "}";
  });
  out += ", \"house_points\": " + list(housePoints, [](const HousePoint& h) {
    return "{\"plot\": " + number(h.plot) + ", \"entity\": " + number(h.entity) + ", \"number\": " +
           number(h.number) + ", \"x\": " + std::to_string(h.x) + ", \"y\": " + std::to_string(h.y) + "}";
  });
  if (tie3) {
    out += ", \"tie3\": {\"base\": " + number(tie3->base) + ", \"plots\": " +
           list(tie3->plots, [](const std::pair<uint16_t, uint16_t>& p) {
             return "[" + number(p.first) + ", " + number(p.second) + "]";
           });
    if (tie3->mdCount) out += ", \"md_count\": " + number(*tie3->mdCount);
    out += "}";
  }
  if (tie2Category) out += ", \"tie2_category\": " + number(*tie2Category);
  out += ", \"d2m_columns\": " + number(d2mColumns);
  if (slotCount > 0) out += ", \"slot_count\": " + number(slotCount);
  if (files) out += ", \"files\": " + list(*files, quoted);
  return out + "}";
}

void writeSheet(const std::string& folder, const SheetTruth& truth) {
  // The same truths recur across the tests of a program; make_tie.py's files
  // depend on the truth alone.
  std::string json = truth.json();
  // The script's name in the key keeps these folders apart from those of other generators that get
  // the same input.
  bool copied = testsupport::copyGeneratedFolder("make_tie.py\n" + json, folder, [&](const std::string& written) {
    // The truth file lies in a folder of its own, so it isn't copied into the sheet folder with
    // the generated files.
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("truth.json"), json);
    auto r = testsupport::runCommand("/usr/bin/python3 " +
                                     shellQuote(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/make_tie.py") + " " +
                                     shellQuote(written + "/") + " < " + shellQuote(dir.file("truth.json")) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.exitCode == 0;
  });
  ASSERT_TRUE(copied) << "make_tie.py's files could not be written into " << folder;
}

magma::MpvIdsEx mapId(uint16_t category, uint16_t sheet, uint16_t plot, uint16_t entity, uint8_t flags) {
  magma::MpvIdsEx id;
  id.category = category;
  id.sheet = sheet;
  id.plot = plot;
  id.entity = entity;
  id.flags = flags;
  return id;
}

void ConvertAtlas::writeSheets(const SheetTruth& a, const SheetTruth& b, const std::optional<SheetTruth>& c) {
  writeSheet(folder("A"), a);
  writeSheet(folder("B"), b);
  // Makes the folder even without a truth, so sheet C's path exists and is merely empty.
  folder("C");
  if (c) writeSheet(folder("C"), *c);
}

void ConvertAtlas::writeImports(int count, const std::vector<std::optional<SheetTruth>>& truths) {
  // open() names the imports folder only when this is set, so imports must be written before it.
  imports_ = true;
  for (int i = 0; i < count; ++i) {
    // Folders are named by letter, "imports/a" for 0 and "imports/b" for 1, so the count must stay
    // within 26.
    std::string name = "imports/" + std::string(1, static_cast<char>('a' + i));
    atlas_fixture::writeXml(folder(name) + "digger_config.xml",
                            "<settings><import><version>12</version><name>Import " + std::to_string(i) +
                                "</name><driver>csv</driver></import></settings>");
    // A list shorter than the count, or an empty entry, leaves that import with just its
    // configuration.
    if (static_cast<size_t>(i) < truths.size() && truths[i]) writeSheet(folder(name), *truths[i]);
  }
}

std::unique_ptr<AtlasTree> ConvertAtlas::open() {
  using atlas_fixture::sheet;
  // folder() also creates what it names, so each data path exists even if no sheet was written
  // there.
  auto dataPath = [&](const std::string& name) { return "<data_path>" + folder(name) + "</data_path>"; };
  folder_.writeAtlas(sheet("britain_ta", dataPath("A")) + sheet("germany_ta", dataPath("B")) +
                         sheet("france_ta", dataPath("C")),
                     imports_ ? "<import_digger>" + folder("imports") + "</import_digger>" : "");
  std::unique_ptr<AtlasTree> atlas = folder_.open();
  atlas->setSelectionById(u"allmaps", 1);
  atlas->selectAll(AtlasSheet::kOn);
  return atlas;
}

std::unique_ptr<tie_deps::Convert> openConverter(const AtlasTree& atlas) {
  auto converter = std::make_unique<tie_deps::Convert>();
  converter->open(atlas);
  return converter;
}

}  // namespace convert_fixture
