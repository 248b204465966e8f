// A label layer that writes down every call it gets, one line each, for the
// tests of the label text drawers and of the frame core.
#ifndef AMBREL_TESTS_RENDER_RECORDING_LABEL_LAYER_H_
#define AMBREL_TESTS_RENDER_RECORDING_LABEL_LAYER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/MpvData.h"
#include "platform/text_codec.h"
#include "render/label_layer.h"

namespace rendertest {

// Each override appends its own name and its arguments, separated by spaces, to calls, so a test
// can compare order and values in one go. Nothing is placed or drawn; a test steers the caller
// through acceptClasses.
class RecordingLabelLayer : public crust::LabelLayer {
 public:
  void setMode(std::int32_t mode) override { record("setMode " + std::to_string(mode)); }
  void reset() override { record("reset"); }
  void beginFrame(const geometry::Box& r) override {
    record("beginFrame " + std::to_string(r.minX) + " " + std::to_string(r.minY) + " " + std::to_string(r.maxX) +
           " " + std::to_string(r.maxY));
  }
  bool beginClass(std::uint16_t category, std::uint8_t modelClass, std::int32_t zoom) override {
    record("beginClass " + std::to_string(category) + " " + std::to_string(modelClass) + " " + std::to_string(zoom));
    return acceptClasses;
  }
  // Answers 1 for the first candidate of a class, then 2, and so on. The count starts over in
  // endClass, so numbers repeat from class to class.
  std::int32_t pushCandidate(const magma::MpvData& entity) override {
    record("pushCandidate " + std::to_string(entity.category) + " " + std::to_string(entity.entity));
    return ++candidates;
  }
  void endClass() override {
    record("endClass");
    candidates = 0;
  }
  void endFrame() override { record("endFrame"); }
  void draw() override { record("draw"); }
  void selectDrawer(crust::PaverDrawer* drawer) override {
    selected = drawer;
    record(drawer == nullptr ? "selectDrawer none" : "selectDrawer");
  }
  // A text "Abc" at (3, 4) with direction (1, 0) is kept as "drawText Abc 3,4 1,0".
  void drawText(std::u16string_view text, TmPoint<int> start, TmPoint<int> direction) override {
    record("drawText " + platform::utf16ToUtf8(text) + " " + std::to_string(start.x) + "," + std::to_string(start.y) +
           " " + std::to_string(direction.x) + "," + std::to_string(direction.y));
  }

  // What beginClass answers.
  bool acceptClasses = true;
  std::int32_t candidates = 0;
  // The drawer selected last, not owned, and null after "selectDrawer none". The recorded line
  // does not tell one drawer from another, so a test compares this pointer.
  crust::PaverDrawer* selected = nullptr;
  std::vector<std::string> calls;

 private:
  void record(std::string line) { calls.push_back(std::move(line)); }
};

}  // namespace rendertest

#endif  // AMBREL_TESTS_RENDER_RECORDING_LABEL_LAYER_H_
