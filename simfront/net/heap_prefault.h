// The heap's growth, faulted in ahead of use. On the virtual machines we run on, a page touched
// for the first time costs several microseconds, and the engine's day grows by about a kilobyte
// an order: left alone, one order in three would take a fault on its way. The heap grows in large
// steps instead, faulted in after the batch that made it grow has been sent, a slice per turn of
// the loop: a whole step at once held the loop for over a millisecond.
#pragma once

#include <cstdint>

namespace orvex::sim {

class HeapPrefault {
 public:
  HeapPrefault();
  // Faults in the next slice of what the heap grew by. True while more is left for a later call.
  bool Run();

 private:
  std::uintptr_t done_ = 0;  // the heap is faulted in up to here
  bool on_ = true;           // off where the kernel cannot do it
};

}  // namespace orvex::sim
