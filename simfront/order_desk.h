// Where orders, trades and positions will live. This desk has no matching engine: order
// requests are refused with kErrNotSupported and the order, trade and position queries answer
// with no records. A matching engine replaces this class without touching the session code.
#pragma once

#include "ThostFtdcUserApiStruct.h"
#include "sdk/protocol/errors.h"

namespace orvex::sim {

class OrderDesk {
 public:
  virtual ~OrderDesk() = default;
  // Error ID of the refusal, 0 when accepted (the desk then answers through its own frames).
  virtual int Insert(const CThostFtdcInputOrderField&) { return wire::kErrNotSupported; }
  virtual int Action(const CThostFtdcInputOrderActionField&) { return wire::kErrNotSupported; }
  virtual int BatchAction(const CThostFtdcInputBatchOrderActionField&) { return wire::kErrNotSupported; }
  virtual int ParkedInsert(const CThostFtdcParkedOrderField&) { return wire::kErrNotSupported; }
  virtual int ParkedAction(const CThostFtdcParkedOrderActionField&) { return wire::kErrNotSupported; }
  virtual int RemoveParked(const CThostFtdcRemoveParkedOrderField&) { return wire::kErrNotSupported; }
  virtual int RemoveParkedAction(const CThostFtdcRemoveParkedOrderActionField&) { return wire::kErrNotSupported; }
  virtual int MaxOrderVolume(CThostFtdcQryMaxOrderVolumeField*) { return wire::kErrNotSupported; }
};

}  // namespace orvex::sim
