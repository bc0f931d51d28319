// What the window side does with the session's events. Called on the window thread only, in
// the order the library raised the notifications.
#pragma once

#include <string>

#include "ThostFtdcUserApiStruct.h"

namespace orvex::client {

struct InvestorInfo {
  std::string investorId;
  std::string brokerId;
  std::string name;
};

class ClientView {
 public:
  virtual ~ClientView() = default;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
  // Login refused (wrong password, refused authentication): the login window takes it.
  virtual void LoginRefused(const std::string& text) = 0;
  virtual void LoggedIn(const CThostFtdcRspUserLoginField& login) = 0;
  virtual void Disconnected() = 0;
  // The logout was answered: the session is over, the login window comes back.
  virtual void LoggedOut() = 0;
  // Lot rows of the details list arrived (the lists themselves are updated before this).
  virtual void DetailsArrived() = 0;
  // A trade return (today's trades list already holds it).
  virtual void TradeArrived(const CThostFtdcTradeField& trade) = 0;
  virtual void ShowSettlement(const std::string& text) = 0;
  virtual void TakeInvestor(const InvestorInfo& investor) = 0;
  virtual void TakeAccount(const CThostFtdcTradingAccountField& account) = 0;
  virtual void TakeInstrument(const CThostFtdcInstrumentField& instrument) = 0;
  virtual void TakeMarket(const CThostFtdcDepthMarketDataField& market) = 0;
  virtual void TakeClosingMarket(const CThostFtdcDepthMarketDataField& market) = 0;
  virtual void TakeCommission(const CThostFtdcInstrumentCommissionRateField& rate) = 0;
  virtual void TakeMaxVolume(const CThostFtdcQryMaxOrderVolumeField& volume) = 0;
  virtual void TakeMarginRate(const CThostFtdcInstrumentMarginRateField& rate) = 0;
  // The login password was changed; the new one is already the session's.
  virtual void LoginPasswordChanged(const std::string& newPassword) = 0;
  // The library rewrote its product or instrument file.
  virtual void ReferenceFilesUpdated() = 0;
};

}  // namespace orvex::client
