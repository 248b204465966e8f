// tie_engine::driverTtr, the storage driver of relation files (kind "ttr"):
// knows where relation files (".ttr") and their index files (".thn", ".thf")
// lie, opens a relation with its indexes the first time it is asked for,
// creates and forgets relations, and hands out the text codecs of coded
// columns, loading each codebook (".tcb") once.
//
// It finds its files either in its search folder, listed once at setup, or,
// with no search folder, through the atlas of map sheets. A driver that is
// never registered with a base still serves codebooks and relations that are
// constructed with it directly.
#ifndef AMBREL_STORAGE_DRIVER_TTR_H_
#define AMBREL_STORAGE_DRIVER_TTR_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "query_core/storage_engine.h"
#include "storage/codebook_source.h"

class AtlasCategoriser;
class AtlasComposer;

namespace tie_engine {

class relationTtr2;

class driverTtr : public driver, public CodebookSource {
 public:
  // One search folder ".", registering nothing, codebooks with encoding tables.
  driverTtr();
  // One search folder (given with its trailing separator) under an empty prefix.
  driverTtr(std::u16string folder, bool registerFiles, bool decodeOnlyCodebooks);
  // No search folder: the files come from the atlas, which serves both the file
  // classification and the sheets. Neither is owned.
  driverTtr(const AtlasComposer& sheets, const AtlasCategoriser& files, bool registerFiles, bool decodeOnlyCodebooks);
  // closeAll.
  ~driverTtr() override;

  const std::string& kindName() const override;
  // Keeps the base and registers the relation and index files found (when
  // registering files is on); makes the null codec.
  void setup(tie::base& base) override;
  // Deletes every relation and codec and forgets their names; the registered
  // file paths and the search folders stay.
  void closeAll() override;
  // A new relation file in the folder for the name, named after the name in
  // lower case. Throws when the name is known.
  relation* createRelation(const std::string& name, const AttrInfoList& attributes,
                           const std::u16string* userName) override;
  // Deletes the relation object; its files stay, but the name is forgotten.
  void dropRelation(const std::string& name) override;
  // The relation of that name, opened with its index files on first use, or
  // null for an unknown name.
  relation* getRelation(const std::string& name) override;

  // The codec for a coded column's codec name under a relation's name prefix
  // (empty, or ending in "/"). Each codebook is loaded once; a load that fails
  // is tried again on the next lookup.
  ACompress& codebook(const std::string& codecName, const std::string& prefix) override;

  // getRelation and setPersistent(open) for every known relation whose name
  // begins with the prefix, in name order.
  void openRelationsWithPrefix(const std::string& prefix, bool open);
  // Opens the relation file at `path` under the name.
  relationTtr2* loadRelation(const std::string& name, const std::u16string& path);

  // Every relation name the driver knows, in name order.
  std::vector<std::string> relationNames() const;
  // The (index name, path) pairs registered for a relation, in registration
  // order; empty when none.
  std::vector<std::pair<std::string, std::u16string>> registeredIndexes(const std::string& relationName) const;

  // A second place to look for codebooks: <folder>/<key>.tcb, then
  // <folder>/<first part>_<last part>.tcb.
  void setCodebookFolder(std::u16string folder) { codebookFolder_ = std::move(folder); }
  const std::u16string& codebookFolder() const { return codebookFolder_; }

 private:
  struct RelationFile {
    std::vector<std::pair<std::string, std::u16string>> indexes;  // (index name, path)
    std::u16string path;
  };
  struct Codebook {
    std::unique_ptr<ACompress> codec;
    std::u16string path;
    bool loaded = false;
  };

  void setupFromAtlas();
  // The data set's name for a map id other than 0xFFFF that the data-set table
  // knows; otherwise the file name without its extension.
  static std::string relationNameFromFile(const std::u16string& path, std::uint16_t mapId);
  void registerRelationFile(const std::string& name, const std::u16string& path);
  // Finds the relation an index file belongs to by cutting its name at the
  // last "_", longest candidate first, among the relations known now.
  bool guessRelationName(const std::u16string& indexPath, const std::string& prefix, std::string& indexName,
                         std::string& relationName) const;
  void registerIndexFile(const std::string& relationName, const std::string& indexName, const std::u16string& path);
  std::u16string folderForRelation(const std::string& name) const;
  std::u16string codebookFolderFor(const std::string& prefix, const std::string& codecName) const;
  ACompress& nullCodec();

  std::map<std::string, std::unique_ptr<relationTtr2>> relations_;
  std::vector<std::pair<std::string, std::u16string>> searchFolders_;  // (prefix, folder)
  bool registerFiles_;
  std::map<std::string, RelationFile> relationFiles_;
  std::map<std::string, Codebook> codebooks_;
  bool decodeOnlyCodebooks_;
  std::u16string codebookFolder_;
  const AtlasComposer* sheets_ = nullptr;
  const AtlasCategoriser* files_ = nullptr;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_DRIVER_TTR_H_
