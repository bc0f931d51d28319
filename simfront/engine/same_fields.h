// Copies between CTP structures of the fields they share by name. Used inside a function whose
// parameters are named `to` and `from`; a field whose size differs between the two does not
// compile.
#pragma once

#include <cstring>

#define ORVEX_COPY_SAME_FIELD(F)                                                  \
  static_assert(sizeof(to.F) == sizeof(from.F), "field " #F " differs in size"); \
  std::memcpy(&to.F, &from.F, sizeof(to.F));

// The terms of an order, shared by the input order, the order, the parked order and the error
// of a conditional order.
#define ORVEX_ORDER_TERMS(X)                                                                       \
  X(BrokerID) X(InvestorID) X(UserID) X(OrderPriceType) X(Direction) X(CombOffsetFlag) X(CombHedgeFlag) \
  X(LimitPrice) X(TimeCondition) X(VolumeCondition) X(MinVolume) X(StopPrice) X(ForceCloseReason)

namespace orvex::sim {

template <class To, class From>
void CopyOrderTerms(To& to, const From& from) {
  ORVEX_ORDER_TERMS(ORVEX_COPY_SAME_FIELD)
}

}  // namespace orvex::sim
