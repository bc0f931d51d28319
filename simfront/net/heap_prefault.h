// The heap's growth, faulted in ahead of use. On the virtual machines we run on, a page touched
// for the first time costs several microseconds, and the engine's day grows by about a kilobyte
// an order: left alone, one order in three would take a fault on its way. The heap grows in large
// steps instead, each faulted in with one call, after the batch that made it grow has been sent.
#pragma once

#include <cstdint>

namespace orvex::sim {

class HeapPrefault {
 public:
  HeapPrefault();
  // Faults in what the heap grew by since the last call.
  void Run();

 private:
  std::uintptr_t done_ = 0;  // the heap is faulted in up to here
  bool on_ = true;           // off where the kernel cannot do it
};

}  // namespace orvex::sim
