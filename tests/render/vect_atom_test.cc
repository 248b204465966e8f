#include "render/vect_atom.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/layer_canvas.h"
#include "render/renderer.h"
#include "support/test_support.h"

namespace ptolemaios {
namespace {

using P = TmPoint<int>;

std::string script(const char* name) { return testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR "/") + name); }

// Random convex polygons, each filled alone, against Cairo's rasteriser:
// differences may only come from exact ties at the outline, which the two
// break on opposite sides.
TEST(VectAtomPolygonTest, RandomConvexPolygonsMatchCairo) {
  const int w = 64, h = 48;
  std::string polygons = testsupport::runPython(script("cairo_polygons.py"), "generate 300 34 64 48\n");
  std::istringstream in(polygons);
  std::string comparison = "64 48\n";
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream numbers(line);
    std::vector<P> points;
    for (int x, y; numbers >> x >> y;) points.push_back({x, y});
    LayerCanvas canvas(w, h);
    canvas.polygon(points);
    canvas.atom.flush();
    comparison += line + "\n" + canvas.mask() + "\n";
    ++count;
  }
  ASSERT_EQ(count, 300);
  std::string verdict = testsupport::runPython(script("cairo_polygons.py"), comparison);
  EXPECT_EQ(verdict.find("far"), std::string::npos) << verdict;
  int filled = 0, differing = 0;
  ASSERT_EQ(std::sscanf(verdict.substr(verdict.rfind("filled")).c_str(), "filled %d differing %d", &filled,
                        &differing),
            2)
      << verdict;
  EXPECT_GT(filled, 10000);
  EXPECT_LE(differing * 50, filled) << verdict;
}

TEST(VectAtomPolygonTest, ExactFills) {
  struct Case {
    const char* name;
    std::vector<std::vector<P>> polygons;  // added before one flush
    std::vector<P> expected;
  };
  std::vector<P> square{{1, 1}, {4, 1}, {4, 4}, {1, 4}};
  std::vector<P> squarePixels;
  for (int y = 1; y < 4; ++y) {
    for (int x = 1; x < 4; ++x) squarePixels.push_back({x, y});
  }
  std::vector<Case> cases{
      // Overlapping squares (2..4 x 2..4 shared) leave their overlap empty.
      {"even-odd overlap",
       {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{2, 2}, {6, 2}, {6, 6}, {2, 6}}},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {4, 2}, {5, 2},
        {0, 3}, {1, 3}, {4, 3}, {5, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      // A closed ring gets no second closing edge (which would cancel a span).
      {"last point repeats the first", {{{1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}}}, squarePixels},
      {"open ring", {square}, squarePixels},
      // Its horizontal top edge is dropped; the two others bound the rows.
      {"triangle with a horizontal edge",
       {{{0, 0}, {6, 0}, {0, 3}}},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}}},
      // On rows 0-3 both crossings round to column 2: nothing is written
      // there.
      {"spans of one rounded column", {{{2, 0}, {3, 8}, {2, 8}}}, {{2, 4}, {2, 5}, {2, 6}, {2, 7}}},
      {"degenerate ring", {{{1, 1}, {5, 1}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerCanvas canvas(8, 8);
    for (const auto& p : c.polygons) canvas.polygon(p);
    canvas.atom.flush();
    EXPECT_EQ(pixelText(canvas.setPixels()), pixelText(c.expected));
  }
}

TEST(VectAtomPolygonTest, PolygonsReachingOutsideTheBufferAreCut) {
  LayerCanvas canvas(4, 3);
  canvas.polygon({{-100, -50}, {100, -50}, {100, 100}, {-100, 100}});
  canvas.atom.flush();
  EXPECT_EQ(canvas.setPixels().size(), 12u);
  // Edges collected in another mode are dropped at the flush.
  LayerCanvas idle(4, 3, Renderer::kIdle);
  idle.polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  idle.atom.flush();
  idle.renderer.mode = Renderer::kIndexMode;
  idle.atom.setLayer(0);
  idle.atom.flush();
  EXPECT_TRUE(idle.blank());
}

// fillPolygon walks the sides of a polygon whose rows each cross two edges
// and collects the edges of any other: either way the bytes are those of
// addPolygon and flush, in both modes, wherever the polygon lies.
TEST(VectAtomPolygonTest, FillPolygonEqualsCollectedFill) {
  struct Case {
    const char* name;
    std::vector<P> points;
  };
  const std::vector<Case> cases = {
      {"wide-line quadrilateral", {{3, 20}, {1, 17}, {30, 2}, {32, 5}}},
      {"square", {{4, 4}, {20, 4}, {20, 20}, {4, 20}}},
      {"closed by its first point again", {{4, 4}, {20, 4}, {12, 20}, {4, 4}}},
      {"flat top and bottom", {{2, 3}, {9, 3}, {14, 9}, {14, 15}, {9, 22}, {2, 22}, {-3, 12}}},
      {"five corners of a bevelled join", {{10, 10}, {18, 6}, {26, 12}, {22, 26}, {12, 22}}},
      {"not convex but monotone", {{10, 2}, {30, 10}, {14, 14}, {30, 24}, {6, 30}}},
      {"zigzag", {{2, 2}, {10, 20}, {18, 2}, {26, 20}, {34, 2}, {34, 28}, {2, 28}}},
      {"self-crossing", {{2, 2}, {30, 24}, {30, 2}, {2, 24}}},
      {"one row", {{2, 5}, {20, 5}, {11, 5}}},
      {"two points", {{2, 5}, {20, 15}}},
      {"above and left of the buffer", {{-40, -30}, {12, -20}, {8, 9}, {-20, 6}}},
      {"below and right of the buffer", {{30, 20}, {70, 18}, {80, 70}, {35, 60}}},
      {"across the whole buffer", {{-100, -90}, {140, -80}, {150, 120}, {-90, 130}}},
      {"beyond the 16-bit rows", {{5, 2}, {25, 40000}, {10, 70000}}},
      {"more corners than walked", {{16, 0}, {24, 3}, {30, 9}, {32, 16}, {30, 23}, {24, 29}, {16, 32}, {8, 29}, {2, 23}, {0, 16}, {2, 9}, {8, 3}}},
  };
  for (const Case& c : cases) {
    for (int mode : {Renderer::kIndexMode, Renderer::kMaskMode}) {
      SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
      LayerCanvas collected(40, 32, mode, 1);
      collected.polygon(c.points);
      collected.atom.flush();
      LayerCanvas walked(40, 32, mode, 1);
      walked.atom.fillPolygon(c.points.data(), static_cast<int>(c.points.size()));
      EXPECT_EQ(walked.bytes(), collected.bytes());
    }
  }
  // Edges collected before are filled together with the polygon, even-odd.
  LayerCanvas together(40, 32);
  together.polygon({{2, 2}, {20, 2}, {20, 20}, {2, 20}});
  together.atom.fillPolygon(std::vector<P>{{10, 10}, {30, 10}, {30, 30}, {10, 30}}.data(), 4);
  EXPECT_EQ(together.at(5, 5), 1);
  EXPECT_EQ(together.at(15, 15), 0);
  EXPECT_EQ(together.at(25, 25), 1);
}

// A shape far larger than the buffer costs its clipped extent: drawn at once
// and covering every byte.
TEST(VectAtomRoundTest, HugeDiscsAndEllipsesFillTheBuffer) {
  LayerCanvas disc(800, 480);
  disc.atom.fillDisc({400, 240}, 1 << 30);
  EXPECT_EQ(disc.setPixels().size(), 800u * 480u);
  LayerCanvas ellipse(800, 480);
  ellipse.atom.fillEllipse({400, 240}, {1 << 30, 1 << 29});
  EXPECT_EQ(ellipse.setPixels().size(), 800u * 480u);
}

TEST(VectAtomRoundTest, DiscsAndEllipsesMatchTheirInequalities) {
  // The worked numbers first.
  LayerCanvas two(12, 12);
  two.atom.fillDisc({5, 5}, 2);
  EXPECT_EQ(pixelText(two.setPixels()), "4,4 5,4 4,5 5,5");
  LayerCanvas one(12, 12);
  one.atom.fillDisc({5, 5}, 1);
  EXPECT_TRUE(one.blank());

  // Centred, and cut by the buffer's corner.
  const int w = 48, h = 40;
  std::string shapes;
  std::vector<std::string> drawn;
  for (P centre : {P{24, 20}, P{3, 2}}) {
    for (int d = 1; d <= 40; ++d) {
      LayerCanvas canvas(w, h);
      canvas.atom.fillDisc(centre, d);
      shapes += "disc 48 40 " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " " + std::to_string(d) + "\n";
      drawn.push_back(pixelText(canvas.setPixels()));
    }
  }
  for (int ew = 1; ew <= 30; ++ew) {
    for (int eh = 1; eh <= 30; ++eh) {
      LayerCanvas canvas(w, h);
      canvas.atom.fillEllipse({24, 20}, {ew, eh});
      shapes += "ellipse 48 40 24 20 " + std::to_string(ew) + " " + std::to_string(eh) + "\n";
      drawn.push_back(pixelText(canvas.setPixels()));
    }
  }
  std::istringstream expected(testsupport::runPython(script("round_shapes.py"), shapes));
  std::istringstream names(shapes);
  for (const std::string& ours : drawn) {
    std::string theirs, name;
    std::getline(expected, theirs);
    std::getline(names, name);
    EXPECT_EQ(ours, theirs) << name;
  }
}

// Discs of the diameter drawn last reuse its rows: a run of discs of mixed
// diameters, some cut by the buffer's edges, draws what each disc draws on
// a buffer of its own.
TEST(VectAtomRoundTest, DiscsAfterDiscsDrawAsAlone) {
  struct Disc {
    P centre;
    int diameter;
  };
  const std::vector<Disc> discs = {{{20, 16}, 7}, {{2, 3}, 7},   {{39, 31}, 7},   {{20, 16}, 8}, {{-2, 16}, 8},
                                   {{20, 16}, 7}, {{20, 0}, 1},  {{20, 16}, 2},   {{41, 16}, 8}, {{20, 16}, 300},
                                   {{5, 5}, 256}, {{6, 6}, 256}, {{20, 16}, 257}, {{20, 40}, 9}};
  for (int mode : {Renderer::kIndexMode, Renderer::kMaskMode}) {
    LayerCanvas shared(40, 32, mode);
    for (const Disc& disc : discs) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " disc " << disc.centre.x << "," << disc.centre.y << " "
                                      << disc.diameter);
      LayerCanvas alone(40, 32, mode);
      alone.atom.fillDisc(disc.centre, disc.diameter);
      const std::vector<int> own = alone.bytes();
      const std::vector<int> before = shared.bytes();
      shared.atom.fillDisc(disc.centre, disc.diameter);
      const std::vector<int> drawn = shared.bytes();
      for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], before[i] | own[i]) << i;
    }
  }
}

TEST(VectAtomStrokeTest, BrushesAndClipping) {
  struct Case {
    const char* name;
    std::vector<P> points;
    int brush;
    std::string expected;
  };
  std::vector<Case> cases{
      {"brush 3, its fifth pixel above-right", {{10, 10}, {11, 10}}, 3, "10,9 11,9 12,9 9,10 10,10 11,10 10,11 11,11"},
      {"brush 2", {{5, 5}, {6, 5}}, 2, "4,4 5,4 6,4 4,5 5,5 6,5"},
      {"equal points", {{10, 10}, {10, 10}}, 1, ""},
      {"one point", {{10, 10}}, 1, ""},
      // A segment lying on the clip rectangle's border is not visible.
      {"on the top row", {{2, 0}, {6, 0}}, 1, ""},
      {"one row lower", {{2, 1}, {6, 1}}, 1, "2,1 3,1 4,1 5,1 6,1"},
      {"across the buffer", {{-5, 3}, {30, 3}}, 1,
       "0,3 1,3 2,3 3,3 4,3 5,3 6,3 7,3 8,3 9,3 10,3 11,3 12,3 13,3 14,3 15,3"},
      {"steep, both ends", {{3, 2}, {4, 7}}, 1, "3,2 3,3 3,4 4,5 4,6 4,7"},
      {"a polyline's corner is drawn once per segment", {{1, 1}, {3, 1}, {3, 3}}, 1, "1,1 2,1 3,1 3,2 3,3"},
      {"an unknown brush", {{2, 2}, {6, 2}}, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerCanvas canvas(16, 14);
    canvas.stroke(c.points, c.brush);
    EXPECT_EQ(pixelText(canvas.setPixels()), c.expected);
  }
}

// On buffers smaller than a brush's rectangle, brush pixels outside the
// buffer are dropped instead of spilling into the next row.
TEST(VectAtomStrokeTest, SmallBuffersKeepBrushesInside) {
  LayerCanvas canvas(2, 2);
  canvas.stroke({{0, 0}, {1, 1}}, 3);
  EXPECT_EQ(pixelText(canvas.setPixels()), "0,0 1,0 0,1 1,1");
  LayerCanvas row(5, 1);
  row.stroke({{0, 0}, {4, 0}}, 2);
  EXPECT_TRUE(row.blank());  // lies on the border of its one-row rectangle
  LayerCanvas column(1, 3);
  column.stroke({{0, 0}, {0, 2}}, 3);
  EXPECT_TRUE(column.blank());
}

TEST(VectAtomStrokeTest, RandomThinLinesStayWithinHalfAPixel) {
  const int w = 60, h = 40;
  std::mt19937 random(34);
  std::uniform_int_distribution<int> xs(1, w - 2), ys(1, h - 2);
  std::string input;
  for (int i = 0; i < 2000; ++i) {
    P a{xs(random), ys(random)}, b{xs(random), ys(random)};
    if (a == b) {
      --i;
      continue;
    }
    LayerCanvas canvas(w, h);
    canvas.stroke({a, b}, 1);
    std::string pixels = pixelText(canvas.setPixels());
    input += std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(b.x) + " " +
             std::to_string(b.y) + " : " + pixels + "\n";
  }
  EXPECT_EQ(testsupport::runPython(script("thin_lines.py"), input), "checked 2000\n");
}

TEST(VectAtomLayerTest, ModesAndLayerValues) {
  // Mask mode ORs the layer bits; index mode overwrites.
  LayerCanvas mask(8, 8, Renderer::kMaskMode, 0);
  mask.atom.fillDisc({4, 4}, 4);
  mask.atom.setLayer(2);
  mask.stroke({{1, 4}, {6, 4}}, 1);
  EXPECT_EQ(mask.atom.value(), 4);
  EXPECT_EQ(mask.at(4, 4), 5);
  EXPECT_EQ(mask.at(1, 4), 4);
  LayerCanvas index(8, 8, Renderer::kIndexMode, 0);
  index.atom.fillDisc({4, 4}, 4);
  index.atom.setLayer(2);
  index.stroke({{1, 4}, {6, 4}}, 1);
  EXPECT_EQ(index.at(4, 4), 3);
  EXPECT_EQ(index.at(3, 3), 1);

  // A layer the byte cannot hold draws nothing (it would collide with the
  // flag bits) until a layer that fits is selected.
  struct Case {
    int mode;
    int layer;
    int expected;  // at the centre; 0 nothing drawn
  };
  for (Case c : {Case{Renderer::kIndexMode, 62, 63}, Case{Renderer::kIndexMode, 63, 0},
                 Case{Renderer::kMaskMode, 5, 32}, Case{Renderer::kMaskMode, 6, 0}, Case{Renderer::kIdle, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " layer " << c.layer);
    LayerCanvas canvas(8, 8, c.mode, c.layer);
    canvas.atom.fillEllipse({4, 4}, {4, 4});
    canvas.atom.fillDisc({4, 4}, 4);
    canvas.stroke({{1, 4}, {6, 4}}, 2);
    canvas.polygon({{2, 2}, {6, 2}, {6, 6}});
    canvas.atom.flush();
    EXPECT_EQ(canvas.at(4, 4), c.expected);
    if (c.expected == 0) {
      EXPECT_TRUE(canvas.blank());
    }
  }
}

// Drawn onto pixels, every primitive stores its colour exactly where it
// would write a layer byte, in either mode and up to the buffer's edges
// (buffers smaller than a brush test each brush pixel), and leaves the
// buffer untouched.
TEST(VectAtomPixelsTest, PixelsWhereTheBytesWouldBe) {
  using Draw = void (*)(VectAtom&);
  struct Case {
    const char* name;
    Draw draw;
  };
  const std::vector<Case> cases = {
      {"collected polygons, even-odd",
       [](VectAtom& a) {
         const P one[] = {{-6, 2}, {20, -3}, {30, 25}, {4, 30}};
         const P two[] = {{8, 8}, {44, 10}, {40, 40}};
         a.addPolygon(one, 4);
         a.addPolygon(two, 3);
         a.flush();
       }},
      {"walked polygon over the edges",
       [](VectAtom& a) {
         const P quad[] = {{-10, 20}, {-6, 14}, {50, 2}, {46, 26}};
         a.fillPolygon(quad, 4);
       }},
      {"many-edged polygon", [](VectAtom& a) {
         const P zigzag[] = {{2, 2}, {10, 20}, {18, 2}, {26, 20}, {34, 2}, {34, 28}, {2, 28}};
         a.fillPolygon(zigzag, 7);
       }},
      {"brushes 1 to 3", [](VectAtom& a) {
         const P line[] = {{-4, 3}, {20, 9}, {38, 30}, {3, 29}, {0, 0}};
         for (int brush = 1; brush <= 3; ++brush) a.strokePolyline(line, 5, brush);
       }},
      {"spans of every length up to 13", [](VectAtom& a) {
         for (int d = 2; d <= 13; ++d) a.fillDisc({(d % 4) * 10 + 5, (d / 4) * 9 + 2}, d);
       }},
      {"discs and ellipses cut by the edges", [](VectAtom& a) {
         a.fillDisc({1, 2}, 9);
         a.fillDisc({20, 16}, 8);
         a.fillDisc({39, 31}, 300);
         a.fillEllipse({38, 4}, {11, 6});
       }},
  };
  const std::uint32_t colour = 0x00A05010, ground = 0x00FFFFFF;
  for (const Case& c : cases) {
    for (int mode : {Renderer::kIndexMode, Renderer::kMaskMode}) {
      for (P size : {P{40, 32}, P{2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode << ", " << size.x << " x " << size.y);
        LayerCanvas bytes(size.x, size.y, mode, 1);
        c.draw(bytes.atom);
        LayerCanvas direct(size.x, size.y, mode, 1);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.x) * size.y, ground);
        direct.atom.drawOnto(pixels.data());
        direct.atom.setColour(colour);
        c.draw(direct.atom);
        EXPECT_TRUE(direct.blank());
        EXPECT_TRUE(direct.renderer.isClear());
        const std::vector<int> written = bytes.bytes();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
          ASSERT_EQ(pixels[i], written[i] != 0 ? colour : ground) << i % size.x << "," << i / size.x;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ptolemaios
