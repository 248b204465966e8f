/*
 * Maps relation names to files and opens each relation on first use. setup registers names and
 * paths, either from search folders or from an atlas's file lists, leaving a null entry in
 * relations_ for each relation; getRelation later turns that entry into an open relation and loads
 * the indexes registered for it. Relation files must be registered before index files, because an
 * index finds its relation by matching its own name against the names already known. Codebooks are
 * loaded on demand and cached by key, and they have to outlive the relations that use them.
 */
#include "storage/driver_ttr.h"

#include <cstdio>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/map_data_sets.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "platform/format.h"
#include "query_core/base.h"
#include "query_core/tie_error.h"
#include "storage/atlas_services.h"
#include "storage/compress.h"
#include "storage/relation_ttr2.h"
#include "storage/string_vector.h"

namespace tie_engine {
namespace {

const char kNullCodecKey[] = "null_codec";

// The size test comes first because the subtraction is unsigned and would wrap round for a name
// shorter than the suffix.
bool endsWith(const std::u16string& name, std::u16string_view suffix) {
  return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void reportUnguessedIndex(const std::u16string& name) {
  std::string line = platform::formatNarrow(
      "driverTtr::setup cannot guess corresponding relation name from index filename '%ls'\n", name.c_str());
  std::fputs(line.c_str(), stderr);
}

}  // namespace

driverTtr::driverTtr() : driverTtr(u".", false, false) {}

driverTtr::driverTtr(std::u16string folder, bool registerFiles, bool decodeOnlyCodebooks)
    : registerFiles_(registerFiles), decodeOnlyCodebooks_(decodeOnlyCodebooks) {
  searchFolders_.emplace_back(std::string(), std::move(folder));
}

// Only the addresses of `sheets` and `files` are kept, so both must outlive the driver.
// searchFolders_ stays empty here, which is how setup knows to take its files from the atlas.
driverTtr::driverTtr(const AtlasComposer& sheets, const AtlasCategoriser& files, bool registerFiles,
                     bool decodeOnlyCodebooks)
    : registerFiles_(registerFiles), decodeOnlyCodebooks_(decodeOnlyCodebooks), sheets_(&sheets), files_(&files) {}

driverTtr::~driverTtr() { closeAll(); }

const std::string& driverTtr::kindName() const {
  static const std::string kName = "ttr";
  return kName;
}

void driverTtr::setup(tie::base& base) {
  setBase(&base);
  if (searchFolders_.empty()) setupFromAtlas();
  // Creates the shared null codec up front; later calls find the same entry in codebooks_.
  nullCodec();
  for (const auto& [prefix, folder] : searchFolders_) {
    std::vector<std::u16string> names;
    listDirectory(names, folder, u"*", false);
    if (!registerFiles_) return;
    std::u16string folderPath = filedriver::FilePath(folder).withSeparator();
    for (const std::u16string& name : names) {
      if (!endsWith(name, u"ttr")) continue;
      registerRelationFile(prefix + relationNameFromFile(name, nolt::kNoMapSet), folderPath + name);
    }
    // A second pass over the same names: the relations of this folder must all be in relations_
    // before guessRelationName looks for them, whatever order the directory listing had.
    for (const std::u16string& name : names) {
      if (!endsWith(name, u"thn") && !endsWith(name, u"thf")) continue;
      std::string indexName;
      std::string relationName;
      if (guessRelationName(name, prefix, indexName, relationName)) {
        registerIndexFile(relationName, indexName, folderPath + name);
      } else {
        reportUnguessedIndex(name);
      }
    }
  }
}

void driverTtr::setupFromAtlas() {
  if (!registerFiles_) return;
  for (const AtlasFile& file : files_->filesOfKind(AtlasCategoriser::kRelationFiles, 0)) {
    // A relation file carries the map id of its import in `number` (-1 for others).
    std::uint16_t mapId = static_cast<std::uint16_t>(file.number);
    registerRelationFile(nolt::toNarrow(file.sheetId) + "/" + relationNameFromFile(file.path, mapId), file.path);
  }
  for (const AtlasFile& file : files_->filesOfKind(AtlasCategoriser::kIndexFiles, 0)) {
    std::string indexName;
    std::string relationName;
    if (guessRelationName(file.path, nolt::toNarrow(file.sheetId) + "/", indexName, relationName)) {
      registerIndexFile(relationName, indexName, file.path);
    } else {
      reportUnguessedIndex(file.path);
    }
  }
}

void driverTtr::registerRelationFile(const std::string& name, const std::u16string& path) {
  relationFiles_[name].path = path;
  // try_emplace leaves an existing entry alone, so registering a name again replaces its path but
  // doesn't close a relation that is already open. A new entry holds null, meaning known but not
  // opened.
  relations_.try_emplace(name);
}

std::string driverTtr::relationNameFromFile(const std::u16string& path, std::uint16_t mapId) {
  if (mapId != nolt::kNoMapSet) {
    // A map id without a data set name falls through to the name taken from the file.
    if (const char* dataSet = nolt::mapSetName(mapId)) return dataSet;
  }
  return nolt::toNarrow(filedriver::FilePath(path).fileName(true));
}

bool driverTtr::guessRelationName(const std::u16string& indexPath, const std::string& prefix, std::string& indexName,
                                  std::string& relationName) const {
  std::string base = nolt::toNarrow(filedriver::FilePath(indexPath).fileName(true));
  indexName = prefix + base;
  // Tries the whole base name, then cuts it at the last underscore until a known relation matches,
  // so the longest match wins. For "towns_name_idx" it tries "towns_name_idx", "towns_name" and
  // "towns"; without a match for "towns", no underscore is left and the answer is false. indexName
  // is set even then.
  std::string candidate = base;
  for (;;) {
    if (relations_.count(prefix + candidate) != 0) {
      relationName = prefix + candidate;
      return true;
    }
    std::size_t cut = candidate.rfind('_');
    if (cut == std::string::npos) return false;
    candidate.resize(cut);
  }
}

std::vector<std::string> driverTtr::relationNames() const {
  std::vector<std::string> names;
  // Includes relations that are registered but not yet opened, whose entries hold null.
  for (const auto& [name, opened] : relations_) names.push_back(name);
  return names;
}

std::vector<std::pair<std::string, std::u16string>> driverTtr::registeredIndexes(
    const std::string& relationName) const {
  auto file = relationFiles_.find(relationName);
  return file == relationFiles_.end() ? std::vector<std::pair<std::string, std::u16string>>() : file->second.indexes;
}

void driverTtr::registerIndexFile(const std::string& relationName, const std::string& indexName,
                                  const std::u16string& path) {
  relationFiles_[relationName].indexes.emplace_back(indexName, path);
}

relation* driverTtr::getRelation(const std::string& name) {
  auto known = relations_.find(name);
  if (known == relations_.end()) return nullptr;
  // An open relation is returned as it is, so its indexes are loaded and announced to the base
  // only on the call that opens it.
  if (known->second) return known->second.get();
  auto file = relationFiles_.find(name);
  if (file == relationFiles_.end()) return nullptr;
  relationTtr2* opened = loadRelation(name, file->second.path);
  for (const auto& [indexName, indexPath] : file->second.indexes) {
    opened->loadIndex(indexName, indexPath);
    if (base() != nullptr) base()->createIndex(*opened, indexName);
  }
  return opened;
}

relationTtr2* driverTtr::loadRelation(const std::string& name, const std::u16string& path) {
  auto known = relations_.find(name);
  // A null entry passes this test: it is the registered, unopened state in which getRelation calls
  // here. Only a relation that is already open is refused.
  if (known != relations_.end() && known->second) {
    NOLT_THROW(tie::tieError, "driverTtr::loadRelation relation filename %ls already exists.", path.c_str());
  }
  std::u16string extension = filedriver::FilePath(path).extension();
  if (extension != u"ttr") {
    NOLT_THROW(tie::tieError, "driverTtr::loadRelation relation cannot support %ls file extension", extension.c_str());
  }
  auto opened = std::make_unique<relationTtr2>(*this, name, path);
  relationTtr2* result = opened.get();
  // The map takes ownership only once the constructor has succeeded; if it throws, a registered
  // name keeps its null entry and can be tried again.
  relations_[name] = std::move(opened);
  return result;
}

relation* driverTtr::createRelation(const std::string& name, const AttrInfoList& attributes,
                                    const std::u16string* userName) {
  // Counts unopened entries too, so a name that setup registered from a file can't be created
  // over, even if nothing has opened it yet.
  if (relations_.count(name) != 0) {
    NOLT_THROW(tie::tieError, "driverTtr::createRelation relation relname %s already exists.", name.c_str());
  }
  std::u16string path = folderForRelation(name) + nolt::toWide(nolt::lowerCopy(name)) + u".ttr";
  std::unique_ptr<relationTtr2> created = relationTtr2::createNew(*this, attributes, name, path, userName);
  relationTtr2* result = created.get();
  relations_[name] = std::move(created);
  return result;
}

std::u16string driverTtr::folderForRelation(const std::string& name) const {
  const std::u16string* fallback = nullptr;
  for (const auto& [prefix, folder] : searchFolders_) {
    // The folder with the empty prefix is only remembered, so that a matching prefix further on
    // still takes precedence. With the prefixes "" and "uk/", "uk/towns" goes to the folder of
    // "uk/" and "towns" to the fallback. The name must be longer than the prefix, so "uk/" alone
    // doesn't match it.
    if (prefix.empty()) {
      fallback = &folder;
    } else if (prefix.size() < name.size() && startsWith(name, prefix)) {
      return folder;
    }
  }
  return fallback != nullptr ? *fallback : std::u16string();
}

void driverTtr::dropRelation(const std::string& name) {
  auto known = relations_.find(name);
  if (known == relations_.end()) {
    NOLT_THROW(tie::tieError, "driverTtr::dropRelation relation '%s' not found.", name.c_str());
  }
  // Destroys the relation if it is open, so pointers from getRelation end here. The entry in
  // relationFiles_ stays, but getRelation asks relations_ first and therefore answers null for the
  // name.
  relations_.erase(known);
}

void driverTtr::closeAll() {
  // Relations hold the codecs of their coded columns: they go first.
  relations_.clear();
  codebooks_.clear();
}

void driverTtr::openRelationsWithPrefix(const std::string& prefix, bool open) {
  // The names are gathered first because getRelation may open relations and so write to relations_
  // while the second loop runs. An empty prefix matches every name.
  std::vector<std::string> names;
  for (const auto& [name, opened] : relations_) {
    if (startsWith(name, prefix)) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (relation* found = getRelation(name)) found->setPersistent(open);
  }
}

ACompress& driverTtr::nullCodec() {
  // The indexing creates the entry on the first call, and the null check then fills it; later
  // calls return the same codec.
  Codebook& entry = codebooks_[kNullCodecKey];
  if (!entry.codec) entry.codec = std::make_unique<CompressNull>();
  return *entry.codec;
}

std::u16string driverTtr::codebookFolderFor(const std::string& prefix, const std::string& codecName) const {
  if (sheets_ != nullptr) {
    const AtlasSheet* sheet =
        prefix.empty() ? nullptr : sheets_->findSheet(nolt::toWide(prefix.substr(0, prefix.size() - 1)));
    // An unknown id answers the empty sheet, which has no id.
    if (sheet != nullptr && !sheet->id.empty()) return sheet->dataFolder;
  } else {
    for (const auto& [folderPrefix, folder] : searchFolders_) {
      if (folderPrefix == prefix) return filedriver::FilePath(folder).withSeparator();
    }
  }
  NOLT_THROW(tie::tieError, "driverTtr::codebook cannot find codebook for _prefix='%s' name='%s'", prefix.c_str(),
             codecName.c_str());
}

ACompress& driverTtr::codebook(const std::string& codecName, const std::string& prefix) {
  if (codecName.empty()) return nullCodec();
  std::vector<std::string> parts = nolt::splitNarrow(codecName, "/", false);
  if (parts.empty()) {
    NOLT_THROW(tie::tieError, "driverTtr::codebook cannot find codebook for _prefix='%s' name='%s'", prefix.c_str(),
               codecName.c_str());
  }
  std::string key;
  std::string stem;
  std::string alternative;
  // A name of one part is local to the prefix: "names" under "uk/" gets the key "uk/names", so
  // each prefix has its own codec. A name of several parts is its own key, shared by all prefixes.
  if (parts.size() == 1) {
    key = prefix + codecName;
    stem = codecName;
  } else {
    key = codecName;
    stem = lastStringOfVector(parts);
    alternative = parts.front() + "_" + stem;
  }
  auto cached = codebooks_.find(key);
  if (cached != codebooks_.end()) return *cached->second.codec;

  std::u16string path = codebookFolderFor(prefix, codecName) + nolt::toWide(stem) + u".tcb";
  // The common codebook folder only stands in for a file that is absent: codebookFolderFor has
  // already thrown if the prefix is unknown. The full key is tried before the alternative, whose
  // existence isn't checked here, so init is given that path either way.
  if (!codebookFolder_.empty() && !fileExists(path, false)) {
    std::u16string folder = filedriver::FilePath(codebookFolder_).withSeparator();
    path = folder + nolt::toWide(key) + u".tcb";
    if (!fileExists(path, false)) path = folder + nolt::toWide(alternative) + u".tcb";
  }
  auto codec = std::make_unique<CompressCanHuff>();
  codec->init(path, decodeOnlyCodebooks_);
  // The cache entry is made only after init has returned. If init throws, no entry with a null
  // codec is left behind for the lookup above to dereference.
  Codebook& entry = codebooks_[key];
  entry.codec = std::move(codec);
  entry.path = path;
  entry.loaded = true;
  return *entry.codec;
}

}  // namespace tie_engine
