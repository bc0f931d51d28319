// The two drawn panels of the trading page: the quote board of the current instrument and the
// account panel. Both keep copies of the records they show and redraw after every update;
// they are fed on the window thread only.
#pragma once

#include <QWidget>

#include "ThostFtdcUserApiStruct.h"
#include "demo/core/client_view.h"

namespace orvex::client::ui {

class QuoteBoard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 175;
  static constexpr int kHeight = 215;
  explicit QuoteBoard(QWidget* parent = nullptr);

  // The current instrument's record and the display name of its product ("" when unknown).
  void SetInstrument(const CThostFtdcInstrumentField& instrument, const QString& productName);
  void TakeInstrument(const CThostFtdcInstrumentField& instrument);
  void TakeMarket(const CThostFtdcDepthMarketDataField& market);
  void TakeCommission(const CThostFtdcInstrumentCommissionRateField& rate);
  void TakeMaxVolume(const CThostFtdcQryMaxOrderVolumeField& volume);
  void TakeAccount(const CThostFtdcTradingAccountField& account);

  const CThostFtdcDepthMarketDataField& Market() const { return market_; }
  const CThostFtdcInstrumentField& Instrument() const { return instrument_; }
  QString Title() const;
  double MarginPerLot() const;
  double CommissionPerLot() const;
  int CloseLongLimit() const { return closeLong_; }
  int CloseShortLimit() const { return closeShort_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CThostFtdcInstrumentField instrument_{};
  QString displayName_ = "未知";
  CThostFtdcDepthMarketDataField market_{};
  CThostFtdcInstrumentCommissionRateField commission_{};
  CThostFtdcTradingAccountField account_{};
  int closeLong_ = 0;
  int closeShort_ = 0;
};

class AccountPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 347;
  static constexpr int kHeight = 215;
  explicit AccountPanel(QWidget* parent = nullptr);

  void TakeInvestor(const InvestorInfo& investor);
  void TakeLogin(const CThostFtdcRspUserLoginField& login);
  void TakeAccount(const CThostFtdcTradingAccountField& account);
  const CThostFtdcTradingAccountField& Account() const { return account_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InvestorInfo investor_;
  QString tradingDay_;
  CThostFtdcTradingAccountField account_{};
};

}  // namespace orvex::client::ui
