// Filling a run of 32-bit words with one value, as clearing a whole frame
// does. On x86-64 this is the string store (`rep stosl`): over a frame that
// has left the core's cache it takes about two thirds of the time of vector
// stores or of copying a filled row down the frame (Zen 4, 800 x 480), and
// the fill and a pass over the frame after it still end sooner.
#ifndef AMBREL_RENDER_FILL_WORDS_H_
#define AMBREL_RENDER_FILL_WORDS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ptolemaios {

inline void fillWords(std::uint32_t* words, std::size_t count, std::uint32_t value) {
#if defined(__x86_64__)
  // The ABI keeps the direction flag clear at a call: the store ascends.
  asm volatile("rep stosl" : "+D"(words), "+c"(count) : "a"(value) : "memory");
#else
  std::fill_n(words, count, value);
#endif
}

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_FILL_WORDS_H_
