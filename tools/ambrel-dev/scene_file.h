// Scene files of the map-render command: JSON written by
// tools/fixtures/gen_scene.py.
//
//   {"width": W, "height": H,
//    "categories": [{"id": C, "kind": K,
//                    "entities": [{"class": N, "sheet": S,
//                                  "points": [[x, y], ...], "text": "...",
//                                  "name": "...", "number": "...",
//                                  "houses": ["...", "...", "...", "..."],
//                                  "label": "..."}]}],
//    "arrows": [{"points": [[x, y], ...], "width": W, "colour": "RRGGBB",
//                "opacity": A}]}
//
// Categories come in drawing order, each with its geometry kind (1 text,
// 2 icon, 3 line, 4 area). Points are screen pixels for the paint mode.
// "name" (street name), "number" (road number), "houses" (up to four house
// numbers: two at the line's start, two at its end) and "label" (the text
// beside a point) are the entity's label texts. Everything but "class" and
// "points" may be left out.
#ifndef AMBREL_TOOLS_AMBREL_DEV_SCENE_FILE_H_
#define AMBREL_TOOLS_AMBREL_DEV_SCENE_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "render/label_text_table.h"

namespace magma {
class MpvEntities;
}

namespace ambrel_dev {

struct SceneEntity {
  std::int32_t modelClass = 0;
  std::int32_t sheet = 1;
  std::vector<TmPoint<int>> points;
  std::u16string text;
  crust::LabelTextTable::EntityTexts labels;
};

struct SceneCategory {
  std::int32_t id = 0;
  std::int32_t kind = 0;
  std::vector<SceneEntity> entities;
};

struct SceneArrow {
  std::vector<TmPoint<int>> points;
  std::int32_t width = 26;
  std::uint32_t colour = 0xC06000;
  std::int32_t opacity = 120;
};

struct SceneFile {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<SceneCategory> categories;
  std::vector<SceneArrow> arrows;
};

// Reads a scene; false with a message in `error` for text that is no
// scene (bad JSON, missing or out-of-range values).
bool readScene(const std::string& text, SceneFile& scene, std::string& error);

// Adds the category's entities to `store` as records of its id and kind,
// numbered from 1 in scene order; their points and texts are copied. With
// `labels`, the entities' label texts go there under the same ids.
void addSceneEntities(SceneCategory& category, magma::MpvEntities& store, crust::LabelTextTable* labels = nullptr);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_SCENE_FILE_H_
