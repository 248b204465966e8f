// Screens against their budgets: a message box from showModal to its first
// composed 800 x 480 frame (headless; budget 10 ms), and the on-screen
// keyboard's paint of the 600 x 240 letters layout (budget 2 ms) beside
// cairo drawing the same 32 key fills, edge lines and labels (DejaVu Sans
// Bold at the same sizes) on an ARGB surface. The list view's paint of a
// full page of nine 60-character rows (budget 3 ms) beside cairo filling
// the same slots and showing the same texts, and 10,000 rows appended to a
// list that shows its first page (budget 20 ms). The favourites' group
// list filled with 2,000 groups, sorted in the locale's order (budget
// 20 ms), beside std::sort of the same names with the locale comparison
// alone; the recent searches' history loaded, added to and saved with 10
// records (budget 2 ms). The traffic message list filled with 1,000
// messages at random distances from the map centre: measured, ordered and
// their rows built, without paint (budget 5 ms).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tests/support/services_key.h"
#include "app/Dialog.h"
#include "app/KeyboardLayout.h"
#include "app/ListView.h"
#include "app/MenuListPage.h"
#include "app/MessageDialog.h"
#include "app/OnScreenKeyboard.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/recording_application.h"
#include "app/TranslatorRC.h"
#include "foundation/map_data_sets.h"
#include "foundation/unit_convertor.h"
#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/skin_library.h"
#include "platform/text_codec.h"
#include "scratch_folder.h"
#include "screens/FavouriteGroupList.h"
#include "screens/SearchScreenHistory.h"
#include "screens/TmcDialog.h"
#include "screens/camera_objects_double.h"
#include "support/step_queue_backend.h"

namespace {

using testsupport::StepQueueBackend;

intptr_t plainProcedure(platform::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return platform::defaultWindowProcedure(w, m, wp, lp);
}

// The build's VGA skin and a context over it, an 800 x 480 screen at 96
// dpi and a main window.
struct Screens {
  Screens() {
    korvane::setWorkArea(platform::Rect{0, 0, 800, 480}, false);
    korvane::setScreenDpi(96, 96);
    std::string error;
    skin = platform::SkinLibrary::open(std::string(AMBREL_PROGRAM_DIR) + "/gfxVGA", error);
    context.servicesForTests(kServicesTestKey).skinLibrary = skin.get();
    context.servicesForTests(kServicesTestKey).translator = &translator;
    platform::setMessageBackend(&backend);
    platform::registerClass(platform::WindowClass{u"bench_owner", plainProcedure, 0, 0, platform::Cursor::kArrow});
    platform::CreateParameters p;
    p.className = u"bench_owner";
    p.style = platform::kWsVisible;
    p.rect = platform::Rect{0, 0, 800, 480};
    owner = platform::createWindow(p);
  }
  ~Screens() {
    platform::destroyWindow(owner);
    platform::setMessageBackend(nullptr);
  }

  std::unique_ptr<platform::SkinLibrary> skin;
  korvane::TranslatorRC translator{nullptr};
  korvane::ResourceContainer context;
  StepQueueBackend backend;
  platform::WindowHandle owner;
};

void BM_MessageDialogFirstFrame(benchmark::State& state) {
  Screens screens;
  std::vector<uint32_t> frame(800 * 480);
  for (auto _ : state) {
    korvane::MessageDialog dialog(screens.context, korvane::Dialog::kNextAndClose, 0);
    dialog.setTexts(u"Warning", u"Do not operate the navigation while driving.");
    screens.backend.steps.push_back([&] {
      platform::compose(frame.data(), 800, 480, 800);
      platform::endDialog(dialog.hostWindow(), 0);
    });
    dialog.showModal(screens.owner);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_MessageDialogFirstFrame)->Unit(benchmark::kMillisecond);

// The letters keyboard in a window of 600 x 240.
struct KeyboardScreen : Screens {
  KeyboardScreen() {
    platform::registerControlClasses();
    platform::CreateParameters p;
    p.className = u"static";
    p.style = platform::kWsChild | platform::kWsVisible;
    p.rect = platform::Rect{100, 190, 700, 430};
    p.parent = owner;
    p.id = 1076;
    keyboard.setBuiltInLayouts(true);
    keyboard.attach(platform::createWindow(p), true);
  }
  korvane::OnScreenKeyboard keyboard{context};
};

void BM_KeyboardPaint(benchmark::State& state) {
  KeyboardScreen screen;
  platform::Bitmap bitmap(600, 240);
  platform::Dc dc;
  dc.selectBitmap(&bitmap);
  screen.keyboard.paint(&dc);  // fills the glyph caches
  for (auto _ : state) {
    screen.keyboard.paint(&dc);
    benchmark::DoNotOptimize(bitmap.pixels());
  }
}
BENCHMARK(BM_KeyboardPaint)->Unit(benchmark::kMicrosecond);

void setSource(cairo_t* cr, uint32_t gdi) {
  cairo_set_source_rgb(cr, (gdi & 0xFF) / 255.0, (gdi >> 8 & 0xFF) / 255.0, (gdi >> 16 & 0xFF) / 255.0);
}

// The same keys drawn by cairo: fill, the two edge lines, the label
// centred (the space, delete and shift labels too, where the keyboard
// blends an icon).
void BM_CairoKeyboard(benchmark::State& state) {
  const korvane::KeyboardLayout layout = korvane::buildKeyboardLayout(
      korvane::kLettersLayout, false, true, 600, 240, u"abcdefghijklmnopqrstuvwxyz", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  std::vector<std::string> labels;
  for (const korvane::KeyboardKey& key : layout.keys) labels.push_back(platform::utf16ToUtf8(key.alternate));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 240);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_line_width(cr, 1);
  // The em sizes of 32 and 26 pixel DejaVu Sans cells (kinds 1 and 2).
  constexpr double kCharacterEm = 27.5;
  constexpr double kSwitchEm = 22.3;
  for (auto _ : state) {
    setSource(cr, 0x845100);
    cairo_paint(cr);
    for (size_t i = 0; i < layout.keys.size(); ++i) {
      const platform::Rect& r = layout.keys[i].rect;
      setSource(cr, i == 0 ? 0xF7CF83 : 0x845100);
      cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
      cairo_fill(cr);
      setSource(cr, 0x939698);
      cairo_move_to(cr, r.right - 0.5, r.top + 0.5);
      cairo_line_to(cr, r.left + 0.5, r.top + 0.5);
      cairo_line_to(cr, r.left + 0.5, r.bottom - 0.5);
      cairo_stroke(cr);
      setSource(cr, 0x363838);
      cairo_move_to(cr, r.left + 0.5, r.bottom - 0.5);
      cairo_line_to(cr, r.right - 0.5, r.bottom - 0.5);
      cairo_line_to(cr, r.right - 0.5, r.top - 0.5);
      cairo_stroke(cr);
      const int type = layout.keys[i].type;
      const bool switchKey = type >= korvane::kNational1Key && type <= korvane::kLettersKey;
      cairo_set_font_size(cr, switchKey ? kSwitchEm : kCharacterEm);
      cairo_text_extents_t extents;
      cairo_text_extents(cr, labels[i].c_str(), &extents);
      setSource(cr, switchKey ? 0x0080FF : 0xFFFFFF);
      cairo_move_to(cr, r.left + (r.width() - extents.x_advance) / 2, r.top + r.height() / 2 + 10);
      cairo_show_text(cr, labels[i].c_str());
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoKeyboard)->Unit(benchmark::kMicrosecond);

// A list of 800 x 380 (rows of 739 x 40, 388 high with the slack) in
// display mode 0.
struct ListScreen : Screens {
  ListScreen() {
    platform::registerControlClasses();
    platform::CreateParameters p;
    p.className = u"static";
    p.style = platform::kWsChild | platform::kWsVisible;
    p.parent = owner;
    p.rect = platform::Rect{0, 50, 800, 430};
    p.id = 1056;
    list.create(platform::createWindow(p));
  }
  korvane::ListView list{context};
};

// A 60-character row text.
std::u16string rowText(int n) {
  std::u16string text = u"Row " + platform::utf8ToUtf16(std::to_string(n)) + u" ";
  while (text.size() < 60) text += u"Ambrel Street ";
  return text.substr(0, 60);
}

void BM_ListPaint(benchmark::State& state) {
  ListScreen screen;
  for (int n = 0; n < 9; ++n) screen.list.addRow(rowText(n), std::to_string(n), u"", 0, 0, {});
  screen.list.paint();  // fills the glyph caches
  for (auto _ : state) screen.list.paint();
}
BENCHMARK(BM_ListPaint)->Unit(benchmark::kMicrosecond);

// The same nine slots filled and their texts shown by cairo.
void BM_CairoList(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int n = 0; n < 9; ++n) texts.push_back(platform::utf16ToUtf8(rowText(n)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 739, 388);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 27.5);  // the em of a 32 pixel cell
  for (auto _ : state) {
    setSource(cr, 0xDFE5C7);
    cairo_paint(cr);
    for (int slot = 0; slot < 9; ++slot) {
      setSource(cr, slot % 2 == 0 ? 0xDFE5C7 : 0xC5C7A9);
      cairo_rectangle(cr, 1, slot * 40 + 1, 738, 40);
      cairo_fill(cr);
      setSource(cr, 0x000000);
      cairo_move_to(cr, 6, slot * 40 + 31);
      cairo_show_text(cr, texts[slot].c_str());
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoList)->Unit(benchmark::kMicrosecond);

void BM_ListAppend10000(benchmark::State& state) {
  ListScreen screen;
  std::vector<std::string> keys;
  for (int n = 0; n < 10000; ++n) keys.push_back(std::to_string(n));
  const std::u16string text = rowText(0);
  for (auto _ : state) {
    state.PauseTiming();
    screen.list.clear();
    state.ResumeTiming();
    for (const std::string& key : keys) screen.list.addRow(text, key, u"", 0, 0, {});
  }
}
BENCHMARK(BM_ListAppend10000)->Unit(benchmark::kMillisecond);

// 2,000 group names of mixed case and accents, in no order.
usr::FavouriteCategories manyGroups() {
  static const char16_t* const kStems[] = {u"Group", u"alpha", u"Öl", u"zug", u"Écoles", u"beta", u"Gamma"};
  usr::FavouriteCategories groups;
  for (uint32_t n = 0; n < 2000; ++n) {
    groups.push_back({std::u16string(kStems[n % 7]) + u" " +
                          platform::utf8ToUtf16(std::to_string((n * 7919) % 2000)),
                      n, false});
  }
  return groups;
}

// A screen of one group list page, running while `body` runs.
class GroupPageScreen : public korvane::Dialog {
 public:
  explicit GroupPageScreen(korvane::ResourceContainer& context) : Dialog(context, kNextAndClose) {}
  void createPages() override {
    auto page = std::make_unique<korvane::MenuListPage>(context());
    page_ = page.get();
    addPage(std::move(page));
  }
  korvane::MenuListPage* page_ = nullptr;
};

void BM_FavouriteGroupsFill2000(benchmark::State& state) {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  Screens screens;
  const usr::FavouriteCategories groups = manyGroups();
  GroupPageScreen screen(screens.context);
  screens.backend.steps.push_back([&] {
    for (auto _ : state) korvane::showFavouriteGroups(*screen.page_, groups);
    if (screen.page_->list().rows().size() != groups.size()) state.SkipWithError("rows missing");
    platform::endDialog(screen.hostWindow(), 0);
  });
  screen.showModal(screens.owner);
}
BENCHMARK(BM_FavouriteGroupsFill2000)->Unit(benchmark::kMillisecond);

void BM_SortGroupNamesLocale2000(benchmark::State& state) {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  const usr::FavouriteCategories groups = manyGroups();
  for (auto _ : state) {
    usr::FavouriteCategories sorted = groups;
    korvane::sortByLocaleName(sorted);
    benchmark::DoNotOptimize(sorted.data());
  }
}
BENCHMARK(BM_SortGroupNamesLocale2000)->Unit(benchmark::kMillisecond);

void BM_SearchHistoryLoadAddSave10(benchmark::State& state) {
  benchsupport::ScratchFolder folder;
  const std::u16string file = folder.wide() + u"search_history.xml";
  SearchResult record;
  record.ids = {magma::MpvIds{1, nolt::mapSetId("switzerland_ta"), 1327, 0}};
  {
    korvane::SearchHistory history(file);
    for (uint16_t n = 0; n < 10; ++n) {
      record.ids[0].entity = n;
      record.title = u"Place " + platform::utf8ToUtf16(std::to_string(n));
      record.text = record.title + u", Vaduz";
      history.add(record);
    }
    history.save();
  }
  uint16_t next = 0;
  for (auto _ : state) {
    korvane::SearchHistory history(file);
    record.ids[0].entity = next++ % 12;
    history.add(record);
    history.save();
  }
}
BENCHMARK(BM_SearchHistoryLoadAddSave10)->Unit(benchmark::kMicrosecond);

// A board of messages whose first road element is entity n (n = 1, 2, ...).
class MessageBoard : public rdstmc::ATmcMessageBoard {
 public:
  std::vector<TmcMessageRecord> currentMessages() override { return messages; }
  TmcMessageRecord findMessage(int) override { return {}; }
  void addListener(AMessageEvent*) override {}
  void removeListener(AMessageEvent*) override {}
  void attachSource(rdstmc::ARdsTmcSource*) override {}

  std::vector<TmcMessageRecord> messages;
};

struct VaduzCentre : apptest::RecordingApplication {
  void mapCentre(TmPoint<int>& centre) override { centre = kCentre; }
  static constexpr TmPoint<int> kCentre{34281198, 169699872};
};

void BM_TmcMessageListFill1000(benchmark::State& state) {
  Screens screens;
  VaduzCentre application;
  screenstest::CameraObjects roads;
  nolt::UnitConvertor units;
  units.selectSystem(nolt::UnitConvertor::kMetric);
  screens.context.servicesForTests(kServicesTestKey).application = &application;
  screens.context.servicesForTests(kServicesTestKey).userObjects = &roads;
  screens.context.servicesForTests(kServicesTestKey).unitConvertor = &units;
  MessageBoard board;
  std::mt19937 random(97);
  // Up to about 50 km away in each direction.
  std::uniform_int_distribution<int> offset(-1600000, 1600000);
  for (uint16_t n = 1; n <= 1000; ++n) {
    TmcMessageRecord record;
    record.id = n;
    record.locationText = u"Vaduz - Schaan";
    record.text = u"queuing traffic";
    record.durationText = u"for two hours";
    record.urgency = n % 4;
    record.updateClass = n % 32;
    record.location.kind = kTmcLocationFound;
    record.location.roadElements = {{1, 2, n}};
    board.messages.push_back(record);
    roads.positions[n] = {VaduzCentre::kCentre.x + offset(random), VaduzCentre::kCentre.y + offset(random)};
  }
  korvane::TmcDialog screen(screens.context, board);
  screens.backend.steps.push_back([&] {
    for (auto _ : state) screen.fillList();
    if (screen.entries().size() != board.messages.size()) state.SkipWithError("rows missing");
    platform::endDialog(screen.hostWindow(), 0);
  });
  screen.doModal(screens.owner);
}
BENCHMARK(BM_TmcMessageListFill1000)->Unit(benchmark::kMillisecond);

}  // namespace
