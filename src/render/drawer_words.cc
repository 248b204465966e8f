/*
 * Maps the words of drawer values to their numbers. A null word ends each table because the extern
 * declarations carry no length, so a new entry has to go before it. The first entry repeats the
 * number of an ordinary word, except in kKind, whose 0 belongs to no other word.
 */
#include "render/drawer_words.h"

namespace ptolemaios::drawer_words {

const nolt::Tuple kKind[] = {{u"drawer_type", 0}, {u"text", 1}, {u"icon", 2}, {u"line", 3}, {u"area", 4},
                             {nullptr, 0}};
const nolt::Tuple kPurpose[] = {{u"purpose", 1},        {u"main", 1},           {u"streetname", 2},
                                {u"housenumber", 3},    {u"roadnumber", 4},     {u"horizontaltext", 5},
                                {nullptr, 0}};
const nolt::Tuple kStatus[] = {{u"status", 2}, {u"hidden", 0},   {u"loaded", 1},
                               {u"visible", 2}, {u"blinking", 3}, {nullptr, 0}};
const nolt::Tuple kJoin[] = {{u"join_type", 0}, {u"round", 0}, {u"bevel", 1}, {u"miter", 2}, {nullptr, 0}};
const nolt::Tuple kEnd[] = {{u"end_type", 0}, {u"round", 0},     {u"square", 1},
                            {u"trapezium", 2}, {u"flat", 3},     {nullptr, 0}};
// These numbers already sit inside kHorizontalMask, as those of the next two tables do in
// kVerticalMask and kSurroundMask. The masks share no bits, so one word of each can be joined with
// OR: center, bottom and box give 0x2E000000.
const nolt::Tuple kHorizontalAlign[] = {{u"horizontal_align", 0x01000000},
                                        {u"left", 0x01000000},
                                        {u"center", 0x02000000},
                                        {u"right", 0x03000000},
                                        {nullptr, 0}};
const nolt::Tuple kVerticalAlign[] = {{u"vertical_align", 0x08000000},
                                      {u"top", 0x04000000},
                                      {u"middle", 0x08000000},
                                      {u"bottom", 0x0C000000},
                                      {nullptr, 0}};
const nolt::Tuple kSurround[] = {{u"surround", 0x10000000}, {u"none", 0x10000000},    {u"box", 0x20000000},
                                 {u"outline", 0x30000000},  {u"bubble3D", 0x40000000}, {nullptr, 0}};
const nolt::Tuple kYesNo[] = {{u"yes_no", 0}, {u"no", 0}, {u"yes", 1}, {nullptr, 0}};

}  // namespace ptolemaios::drawer_words
