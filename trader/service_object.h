// The service object: a handle whose table of operations is the library's API. Its virtual
// functions are declared from the slot list of the public header (ORVEX_SLOTS), so the class and
// the slot numbers hosts call cannot disagree; the checks below keep it that way. New operations
// are appended to the list, never inserted. No virtual destructor: slots 0 and 1 are the reserved
// operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "trader/orvex_ctp.h"

class TraderServiceObject final {
 public:
#define ORVEX_DECLARE_OPERATION(slot, NAME, Method, Result, Params, Runs) virtual Result Method Params;
  ORVEX_SLOTS(ORVEX_DECLARE_OPERATION)
#undef ORVEX_DECLARE_OPERATION
};

namespace orvex::trader {

// How an operation runs, as the slot list's last column says.
enum class Runs { AtOnce, Sleeps200ms, ReadsFiles, Serialised };

// The list's own words for them.
namespace runs {
inline constexpr Runs CALLER_AT_ONCE = Runs::AtOnce;
inline constexpr Runs CALLER_SLEEPS_200MS = Runs::Sleeps200ms;
inline constexpr Runs CALLER_READS_FILES = Runs::ReadsFiles;
inline constexpr Runs CALLER_SERIALISED = Runs::Serialised;
}  // namespace runs

struct SlotRow {
  int slot;
  Runs runs;
};

inline constexpr SlotRow kSlotRows[] = {
#define ORVEX_SLOT_ROW(slot, NAME, Method, Result, Params, how) {slot, runs::how},
    ORVEX_SLOTS(ORVEX_SLOT_ROW)
#undef ORVEX_SLOT_ROW
};

// Slot N is the Nth virtual function: the numbers must run 0, 1, 2... in list order.
constexpr bool SlotsFollowTheList() {
  for (std::size_t i = 0; i < std::size(kSlotRows); ++i) {
    if (kSlotRows[i].slot != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(SlotsFollowTheList(), "ORVEX_SLOTS: slot numbers must follow the list order");
// Nothing but the table pointer: a host's slot N is the class's Nth virtual function.
static_assert(sizeof(TraderServiceObject) == sizeof(void*));
static_assert(!std::has_virtual_destructor_v<TraderServiceObject>);

constexpr Runs RunsOf(OrvexSlot slot) { return kSlotRows[slot].runs; }

}  // namespace orvex::trader
