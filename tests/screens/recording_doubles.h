// Doubles the screens' tests drive: a search back end whose page the test
// sets and an application interface, both writing each call they get into
// one shared journal as a line of text.
#ifndef AMBREL_TESTS_SCREENS_RECORDING_DOUBLES_H_
#define AMBREL_TESTS_SCREENS_RECORDING_DOUBLES_H_

#include <string>
#include <vector>

#include "app/recording_application.h"
#include "mapdata/MpvData.h"
#include "platform_gui/dialogs.h"
#include "platform/text_codec.h"
#include "search/ASearchWizard.h"

namespace screenstest {

using Journal = std::vector<std::string>;

// Joins the four parts with slashes, so MpvIds{1, 78, 1300, 7} reads "1/78/1300/7" in an expected
// journal.
inline std::string idsText(const magma::MpvIds& ids) {
  return std::to_string(ids.category) + "/" + std::to_string(ids.sheet) + "/" + std::to_string(ids.plot) + "/" +
         std::to_string(ids.entity);
}

// A routing point's name as " [name]"; nothing for none.
inline std::string nameText(const std::u16string& name) {
  // The space in front belongs to the suffix, so callers append it directly and a call without a
  // name leaves no trailing blank.
  return name.empty() ? std::string() : " [" + platform::utf16ToUtf8(name) + "]";
}

// No space after the comma: {1, 2} gives "1,2".
inline std::string pointText(TmPoint<int> point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// The queries answer from the public fields, which the test sets before or between calls, and the
// commands append a line to the journal. No command moves the wizard to another page: choosing a
// row or firing an event leaves `kind`, `rows` and `key` as the test set them.
class RecordingWizard : public ASearchWizard {
 public:
  // Kept by reference, so the journal must outlive the wizard; other doubles can write to the same
  // one, which puts their calls in one order.
  explicit RecordingWizard(Journal& journal) : journal_(journal) {}

  int32_t kind = kPageListWithText;
  int32_t status = 10;
  std::vector<SearchRow> rows;
  std::string key;
  // What currentRecord() hands out by reference; typedText() changes its text.
  SearchStep step;
  bool selection = false;
  bool icons = false;
  SearchResult result;

  int32_t pageKind() override { return kind; }
  std::u16string title() override { return u"Agip"; }
  int32_t statusCode() override { return status; }
  // Taken from `result`, so the text and resultRecord() cannot disagree.
  std::u16string resultText() override { return result.text; }
  std::vector<SearchRow> pageRows() override { return rows; }
  std::string currentKey() override { return key; }
  const SearchStep& currentRecord() override { return step; }
  bool hasSelection() override { return selection; }
  // Every action is allowed whatever its number, so a test cannot see one disabled through this
  // double.
  bool canDo(int32_t) override { return true; }
  SearchResult resultRecord() override { return result; }
  bool canProceed(const std::string&) override { return true; }
  // Answers the `icons` field, which is off unless the test turns it on.
  bool featureFlag() override { return icons; }
  // Just the text id is recorded; the translator passed in is ignored.
  void setTranslator(localisation::ATranslator*, uint32_t textId) override {
    journal_.push_back("setTranslator " + std::to_string(textId));
  }
  bool isUkPostcodeDb() override { return false; }
  void fireEventWithKey(int32_t event) override { journal_.push_back("event " + std::to_string(event)); }
  void chooseRow(const std::string& chosen) override { journal_.push_back("choose " + chosen); }
  // Unlike the other commands this one also changes state: the text goes into `step`, so a screen
  // that reads currentRecord() afterwards finds what was typed.
  void typedText(const std::u16string& text) override {
    journal_.push_back("typed " + platform::utf16ToUtf8(text));
    step.text = text;
  }
  // The same record as resultRecord(); building it leaves no line in the journal.
  SearchResult buildResult() override { return result; }
  // Each of the six page-size setters writes its own word, so a journal line tells which list was
  // sized and to how many rows.
  void setListPageSize(int32_t n) override { journal_.push_back("list " + std::to_string(n)); }
  void setHouseNumberPageSize(int32_t n) override { journal_.push_back("house " + std::to_string(n)); }
  void setPostcodePageSize(int32_t n) override { journal_.push_back("postcode " + std::to_string(n)); }
  void setPoiPageSize(int32_t n) override { journal_.push_back("poi " + std::to_string(n)); }
  void setDetailsPageSize(int32_t n) override { journal_.push_back("details " + std::to_string(n)); }
  void setPoiDetailsPageSize(int32_t n) override { journal_.push_back("poiDetails " + std::to_string(n)); }

 private:
  Journal& journal_;
};

// Notes with each call whether the screens in `watched` have ended.
class JournalApplication : public apptest::RecordingApplication {
 public:
  explicit JournalApplication(Journal& journal) : journal_(journal) {}

  // Empty at first, and while it is empty no line gets " ended". A test fills it once the windows
  // exist.
  std::vector<platform::WindowHandle> watched;
  // What setting a routing point answers.
  bool placeable = true;

  void closeActiveDialog() override { note("closeActiveDialog"); }
  void showGotoPoint(TmPoint<int> point, const std::u16string& text, bool flag) override {
    // to_string() turns the flag into 0 or 1, so false ends the line with " 0".
    note("showGotoPoint " + pointText(point) + " " + platform::utf16ToUtf8(text) + " " + std::to_string(flag));
  }
  // Writes the first id alone, and front() needs the vector to hold at least one.
  std::uint32_t showSearchResults(const std::vector<magma::MpvIds>& ids) override {
    note("showSearchResults " + idsText(ids.front()));
    return 0;
  }
  // The line is written before the answer is given, so a refused call shows in the journal just
  // like an accepted one.
  bool setRoutingPointAt(TmPoint<int> point, int kind, bool centre, const std::u16string& name) override {
    note("setRoutingPointAt " + pointText(point) + " " + std::to_string(kind) + " " + std::to_string(centre) +
         nameText(name));
    return placeable;
  }
  bool setRoutingPointHere(const magma::MpvIds& ids, int kind, bool centre, const std::u16string& name) override {
    // Has the same layout as setRoutingPointAt with ids in place of the point, for example
    // "setRoutingPointHere 1/78/1300/7 2 1 [Vaduz, Städtle]".
    note("setRoutingPointHere " + idsText(ids) + " " + std::to_string(kind) + " " + std::to_string(centre) +
         nameText(name));
    return placeable;
  }
  // Answers from the same flag as the two setters but writes nothing, so asking first does not
  // change the expected journal.
  bool canPlaceRoutingPoint(TmPoint<int>, const std::vector<magma::MpvIds>&) override { return placeable; }
  void addFavourite(platform::WindowHandle window, const std::u16string& name, TmPoint<int> point,
                    const std::vector<magma::MpvIds>& ids) override {
    // A handle's value differs between runs, so the line says just whether there was one; the ids
    // are given by their number.
    note("addFavourite " + std::string(window != platform::kNoWindow ? "window " : "none ") +
         platform::utf16ToUtf8(name) + " " + pointText(point) + " " + std::to_string(ids.size()));
  }

 private:
  // " ended" when every watched screen is gone or ending.
  void note(const std::string& call) {
    // Starts false for an empty `watched`; otherwise one window still visible is enough to make it
    // false. The state is read at the moment of the call, so the journal shows the order of
    // closing and calling.
    bool ended = !watched.empty();
    for (platform::WindowHandle w : watched) ended = ended && !platform::isWindowVisible(w);
    journal_.push_back(call + (ended ? " ended" : ""));
  }

  Journal& journal_;
};

}  // namespace screenstest

#endif  // AMBREL_TESTS_SCREENS_RECORDING_DOUBLES_H_
