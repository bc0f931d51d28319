// What the window side does with the session's events. Called on the window thread only, in
// the order the library raised the notifications.
#pragma once

#include <cstdint>
#include <string>

#include "ThostFtdcUserApiStruct.h"

namespace orvex::client {

struct InvestorInfo {
  std::string investorId;
  std::string brokerId;
  std::string name;
};

// The refused request the library raises right after the error report of a refused order or
// cancel, or a conditional order refused when it triggered: what ties the refusal to its request.
struct RefusedRecord {
  std::int32_t code = 0;  // NOTIFY_REFUSED_ORDER, _ACTION, _ACTION_RETURN, NOTIFY_CONDITIONAL_ORDER_ERROR
  int errorId = 0;
  std::string orderRef;
  std::string instrument;
  std::string exchange;
  std::string orderSysId;
  int sessionId = 0;
  std::string description;  // an order as the trader reads it; empty for a cancel
  std::string reason;       // the record's own error message, when it carries one
};

class ClientView {
 public:
  virtual ~ClientView() = default;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
  // An error report or library message on a record code (`code`: the notification's).
  virtual void Reported(std::int32_t /*code*/, const std::string& text) { ShowStatus(text); }
  // The front's error answer to a request it could not take (flow control, a query not ready).
  virtual void ErrorReported(int number, const std::string& text) {
    ShowMessage("错误编号：" + std::to_string(number) + "\r\n" + text, "CTP错误通知");
  }
  // Login refused (wrong password, refused authentication): the login window takes it.
  virtual void LoginRefused(const std::string& text) = 0;
  virtual void LoggedIn(const CThostFtdcRspUserLoginField& login) = 0;
  virtual void Disconnected() = 0;
  // The logout was answered: the session is over, the login window comes back.
  virtual void LoggedOut() = 0;
  // Lot rows of the details list arrived (the lists themselves are updated before this).
  virtual void DetailsArrived() = 0;
  // A trade return (today's trades list already holds it).
  virtual void TradeArrived(const CThostFtdcTradeField& /*trade*/) {}
  // The refused request that follows the error report of a refused order or cancel.
  virtual void RefusedRecordArrived(const RefusedRecord& /*record*/) {}
  // An order return (the order lists already hold it).
  virtual void OrderArrived(const CThostFtdcOrderField& /*order*/) {}
  // The whole statement, and the settlement ID that confirms it.
  virtual void ShowSettlement(const std::string& text, int settlementId) = 0;
  virtual void TakeInvestor(const InvestorInfo& investor) = 0;
  virtual void TakeAccount(const CThostFtdcTradingAccountField& account) = 0;
  // The records of the current and closing contracts (the client core gives them to its desk).
  virtual void TakeInstrument(const CThostFtdcInstrumentField& /*instrument*/) {}
  virtual void TakeMarket(const CThostFtdcDepthMarketDataField& /*market*/) {}
  virtual void TakeClosingMarket(const CThostFtdcDepthMarketDataField& /*market*/) {}
  // Market data of a contract the choice of the default contract waits for.
  virtual void TakeSurveyMarket(const CThostFtdcDepthMarketDataField& /*market*/) {}
  virtual void TakeCommission(const CThostFtdcInstrumentCommissionRateField& /*rate*/) {}
  virtual void TakeMaxVolume(const CThostFtdcQryMaxOrderVolumeField& /*volume*/) {}
  virtual void TakeMarginRate(const CThostFtdcInstrumentMarginRateField& /*rate*/) {}
  // The login password was changed; the new one is already the session's.
  virtual void LoginPasswordChanged(const std::string& newPassword) = 0;
  // The library rewrote its product or instrument file.
  virtual void ReferenceFilesUpdated() = 0;
};

}  // namespace orvex::client
