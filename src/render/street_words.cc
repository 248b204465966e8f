/*
 * Builds a table from street words to their short forms and uses it to shorten a street name by
 * one word per call. The constructor feeds the constant lists below, some of them respelled by
 * small helpers, into one sorted map, which is only read afterwards. lookup asks it for a single
 * word, while abbreviate walks a name from its end and replaces the first word the map knows. Both
 * match exact spellings, so each variant needs an entry of its own.
 */
#include "render/street_words.h"

#include <initializer_list>
#include <utility>

namespace laytext_engine {
namespace {

using Pair = std::pair<std::u16string_view, std::u16string_view>;

// British street words in upper case; the title-case forms are made from
// them.
constexpr Pair kBritish[] = {
    {u"ALLEY", u"ALL"},          {u"APPROACH", u"APP"},    {u"ARCADE", u"ARC"},       {u"AVENUE", u"AV"},
    {u"BACK", u"BK"},            {u"BOULEVARD", u"BOULEVD"}, {u"BRIDGE", u"BRI"},     {u"BROADWAY", u"B'WAY"},
    {u"BUILDINGS", u"BLDGS"},    {u"CARAVAN", u"CVN"},     {u"CENTRE", u"CEN"},       {u"CHURCH", u"CHU"},
    {u"CHURCHYARD", u"CHYD"},    {u"CIRCLE", u"CIRC"},     {u"CIRCUS", u"CIR"},       {u"CLOSE", u"CLO"},
    {u"COMMON", u"COMN"},        {u"COTTAGES", u"COTTS"},  {u"COURT", u"CT"},         {u"CRESCENT", u"CRES"},
    {u"CROFT", u"CFT"},          {u"DRIVE", u"DR"},        {u"EAST", u"E"},           {u"EMBANKMENT", u"EMBKMT"},
    {u"ESTATE", u"EST"},         {u"FIELD", u"FLD"},       {u"GARDENS", u"GDNS"},     {u"GARTH", u"GTH"},
    {u"GATE", u"GA"},            {u"GREAT", u"GT"},        {u"GREEN", u"GRN"},        {u"GROVE", u"GRO"},
    {u"HOUSE", u"HO"},           {u"INDUSTRIAL", u"IND"},  {u"INFORMATION", u"INFO"}, {u"JUNCTION", u"JUNCT"},
    {u"LANE", u"LA"},            {u"LITTLE", u"LIT"},      {u"LOWER", u"LWR"},        {u"MAC", u"MC"},
    {u"MANOR", u"MNR"},          {u"MANSIONS", u"MANS"},   {u"MARKET", u"MKT"},       {u"MEADOW", u"MDW"},
    {u"MEWS", u"M"},             {u"MOUNT", u"MT"},        {u"MUSEUM", u"MUS"},       {u"NORTH", u"N"},
    {u"PALACE", u"PAL"},         {u"PARADE", u"PDE"},      {u"PARK", u"PK"},          {u"PASSAGE", u"PAS"},
    {u"PLACE", u"PL"},           {u"QUADRANT", u"QUAD"},   {u"RESIDENTIAL", u"RES"},  {u"RISE", u"RI"},
    {u"ROAD", u"RD"},            {u"SHOPPING", u"SHOP"},   {u"SOUTH", u"S"},          {u"SQUARE", u"SQ"},
    {u"STATION", u"STA"},        {u"STREET", u"ST"},       {u"TERRACE", u"TER"},      {u"TRADING", u"TRAD"},
    {u"UPPER", u"UP"},           {u"VALE", u"VA"},         {u"VIEW", u"VW"},          {u"VILLAS", u"VS"},
    {u"VISITORS", u"VIS"},       {u"WALK", u"WLK"},        {u"WEST", u"W"},           {u"YARD", u"YD"},
};

// Stored only as written, unlike the British list: "PASEO" has no title-case entry, so "Paseo" is
// not found.
constexpr Pair kSpanish[] = {
    {u"Calle", u"c/"}, {u"Avenida", u"Avda."}, {u"CALLE", u"c/"}, {u"AVENIDA", u"AVDA."}, {u"PASEO", u"P"},
};

constexpr Pair kFrench[] = {{u"Rue", u"R"}, {u"RUE", u"R"}};

// Case counts here too: "vicinale" is known in lower case alone, and "Via" does not match "VIA".
constexpr Pair kItalian[] = {
    {u"Via", u"V."},           {u"San", u"S."},          {u"Viale", u"V.le"},       {u"Contrada", u"Contr."},
    {u"Piazza", u"P.zza"},     {u"Località", u"Loc."},   {u"Frazione", u"Fraz."},   {u"Corso", u"C.so"},
    {u"Santa", u"S.ta"},       {u"Monte", u"M.te"},      {u"Vicolo", u"Vic."},      {u"Provinciale", u"Prov.le"},
    {u"vicinale", u"vic.le"},  {u"Statale", u"Stat."},   {u"Fratelli", u"F.lli"},   {u"Piazzale", u"P.le"},
    {u"Ponte", u"P.te"},       {u"Nazionale", u"Naz.le"}, {u"Traversa", u"Trav."},
};

// German compounds with "straße", each abbreviated to its first part
// followed by "str.": common street names, then six named after people.
constexpr std::u16string_view kGermanStems[] = {
    u"Haupt",  u"Dorf",   u"Bahnhof", u"Schul",     u"Berg",      u"Land",     u"Garten",  u"Linden",
    u"Ring",   u"Wald",   u"Kirch",   u"Tal",       u"Feld",      u"Mühlen",   u"Orts",    u"Industrie",
    u"Friedhof", u"Wiesen", u"Post",  u"Bach",      u"Schloß",    u"Römer",    u"Brunnen", u"Burg",
    u"Mittel", u"Rosen",  u"Schützen", u"Blumen",   u"Park",      u"Markt",    u"Brücken", u"See",
    u"Heer",   u"Goethe", u"Schiller", u"Bismarck", u"Beethoven", u"Mozart",   u"Lessing",
};

constexpr Pair kCzech[] = {{u"náměstí", u"nám."}, {u"třída", u"tř."}, {u"nábřeží", u"nábř."}};

// Several words share a short form, as "Gata" and "Gatan" share "G.", so an abbreviation does not
// tell which word it came from.
constexpr Pair kSwedish[] = {
    {u"Väg", u"V."},     {u"Norra", u"N:a"},  {u"Södra", u"S:a"},  {u"Gamla", u"G:a"},       {u"Östra", u"Ö:a"},
    {u"väg", u"v."},     {u"Västra", u"V:a"}, {u"Vägen", u"V."},   {u"Gata", u"G."},         {u"Trafikplats", u"Tp."},
    {u"Stora", u"St."},  {u"Lilla", u"L:a"},  {u"Sankt", u"S:t"},  {u"vägen", u"v."},        {u"Gatan", u"G."},
};

// First unit kept, the others lowered (the British words are ASCII).
std::u16string titleCase(std::u16string_view upper) {
  std::u16string text(upper);
  // Starting at 1 keeps the first letter and also copes with an empty text. Units outside A to Z
  // pass through, so "B'WAY" becomes "B'way".
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] >= u'A' && text[i] <= u'Z') text[i] = static_cast<char16_t>(text[i] - u'A' + u'a');
  }
  return text;
}

// Every "ß" written "ss".
std::u16string withDoubleS(std::u16string_view text) {
  // A new string is built because each replacement makes the text one unit longer: "Schloß" has
  // six units, "Schloss" seven.
  std::u16string out;
  for (char16_t unit : text) {
    if (unit == u'ß') {
      out += u"ss";
    } else {
      out += unit;
    }
  }
  return out;
}

}  // namespace

dictionary::dictionary(std::u16string_view language) {
  auto set = [this](std::u16string_view word, std::u16string_view abbreviation) {
    words_.insert_or_assign(std::u16string(word), std::u16string(abbreviation));
  };
  for (const Pair& p : kBritish) set(p.first, p.second);
  for (const Pair& p : kBritish) set(titleCase(p.first), titleCase(p.second));
  for (const Pair& p : kSpanish) set(p.first, p.second);
  for (const Pair& p : kFrench) set(p.first, p.second);
  for (const Pair& p : kItalian) set(p.first, p.second);
  // The two German lists: as written, and with "ss" for every "ß".
  for (bool doubleS : {false, true}) {
    auto spell = [doubleS](std::u16string_view text) { return doubleS ? withDoubleS(text) : std::u16string(text); };
    set(spell(u"Straße"), u"Str.");
    set(u"Bahnhof", u"Bhf");
    // The second pass respells stem and ending together: "Schloßstraße" gives "Schloßstr.", then
    // "Schlossstrasse" gives "Schlossstr.". A mix such as "Schloßstrasse" gets no entry. For a
    // stem without "ß" both passes give the same short form.
    for (std::u16string_view stem : kGermanStems) set(spell(std::u16string(stem) + u"straße"), spell(stem) + u"str.");
  }
  for (const Pair& p : kCzech) set(p.first, p.second);
  if (language.empty() || language == u"sv") {
    for (const Pair& p : kSwedish) set(p.first, p.second);
  }
}

dictionary::~dictionary() = default;

std::u16string dictionary::lookup(std::u16string_view word) const {
  // The std::less<> in the map's type lets find take the view without building a string.
  auto found = words_.find(word);
  // No list holds an empty abbreviation, so an empty result can only mean an unknown word.
  return found == words_.end() ? std::u16string() : found->second;
}

std::u16string dictionary::abbreviate(std::u16string_view text) const {
  // Words are taken from the right; `end` is where the current word ends.
  std::size_t end = text.size();
  while (end > 0) {
    // Here end is above zero, so end - 1 cannot wrap. In "High Street " the trailing space first
    // yields an empty piece, which no key matches; the next round finds "Street" and the result is
    // "High St ".
    std::size_t space = text.rfind(u' ', end - 1);
    std::size_t begin = space == std::u16string_view::npos ? 0 : space + 1;
    auto found = words_.find(text.substr(begin, end - begin));
    if (found != words_.end()) {
      std::u16string out;
      // Enough for the result, because every listed abbreviation is shorter than its word.
      out.reserve(text.size());
      out.append(text.substr(0, begin)).append(found->second).append(text.substr(end));
      // Returning at once leaves other known words whole: "Great North Road" becomes "Great North
      // Rd", and a further call on that gives "Great N Rd".
      return out;
    }
    if (space == std::u16string_view::npos) break;
    end = space;
  }
  return std::u16string(text);
}

}  // namespace laytext_engine
