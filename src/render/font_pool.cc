/*
 * Keeps the stamp patterns and hands them out by index. The constructor parses the built-in table
 * first, so a built-in's table position is also its index; stampIndex then finds or appends
 * others.
 */
#include "render/font_pool.h"

namespace ptolemaios {

namespace {

struct BuiltInStamp {
  std::u16string_view name;
  std::u16string_view text;
};

// Order matters: stampIndex returns the table position as the stamp's index, and the identity must
// stay first because 0 is the fallback.
constexpr BuiltInStamp kBuiltInTable[FontPool::kBuiltInStamps] = {
    {u"solid", u"I"},
    {u"null", u"R,8,8,00000000000000000000000000000000"},
    {u"horizontal", u"R,8,8,11110000000000001111000000000000"},
    {u"vertical", u"R,8,8,60606060606060606060606060606060"},
    {u"fdiagonal", u"R,8,8,60602020060602026060202006060202"},
    {u"bdiagonal", u"R,8,8,06062020606002020606202060600202"},
    {u"cross", u"R,8,8,11116060606060601111606060606060"},
    {u"diagcross", u"R,8,8,66662020666602026666202066660202"},
    {u"75percent", u"R,8,8,11116666111122221111666611112222"},
    {u"50percent", u"R,8,8,66662222666622226666222266662222"},
    {u"25percent", u"R,8,8,66660000222200006666000022220000"},
    {u"pepito", u"R,8,8,11001100110011000011001100110011"},
    {u"dot", u"R,8,8,00000850413041304130085000000000"},
};

}  // namespace

FontPool::FontPool() {
  fonts.init();
  createBuiltInStamps(*this);
}

FontPool::~FontPool() {
  stamps_.clear();
  fonts.release();
}

std::int32_t FontPool::stampIndex(std::u16string_view text) {
  if (text.empty()) return 0;
  for (std::size_t i = 0; i < stamps_.size(); ++i) {
    if (stamps_[i]->name() == text) return static_cast<std::int32_t>(i);
  }
  // Names are tried before parsing, since "vertical" would otherwise be read as a vector text
  // because of its first letter.
  for (std::int32_t i = 0; i < kBuiltInStamps; ++i) {
    if (kBuiltInTable[i].name == text) return i;
  }
  auto stamp = std::make_unique<Embosser>();
  // An unknown first letter gives index 0, the identity, and stores nothing.
  if (!stamp->parse(text)) return 0;
  stamps_.push_back(std::move(stamp));
  return static_cast<std::int32_t>(stamps_.size() - 1);
}

void createBuiltInStamps(FontPool& pool) {
  for (const BuiltInStamp& stamp : kBuiltInTable) pool.stampIndex(stamp.text);
}

}  // namespace ptolemaios
