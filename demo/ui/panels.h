// The two drawn panels of the trading page: the quote board of the current instrument and the
// account panel. Both keep copies of the records they show and redraw after every update;
// they are fed on the window thread only.
#pragma once

#include <QWidget>

#include "ThostFtdcUserApiStruct.h"
#include "demo/core/client_view.h"
#include "demo/core/trading_math.h"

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
  void TakeMarginRate(const CThostFtdcInstrumentMarginRateField& rate);
  void TakeAccount(const CThostFtdcTradingAccountField& account);
  void SetMarginPriceType(char type);

  const CThostFtdcDepthMarketDataField& Market() const { return in_.market; }
  const CThostFtdcInstrumentField& Instrument() const { return in_.instrument; }
  BoardFigures Figures() const { return QuoteBoardFigures(in_, displayName_); }
  bool HasMarginRate() const { return in_.marginRate.has_value(); }
  double Available() const { return in_.account.Available; }
  // The title as drawn: the name elided so that the code and the last price stay whole.
  QString DrawnTitle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawTitle(QPainter& p, const BoardFigures& f);
  int DrawDepth(QPainter& p, const BoardFigures& f, int y);
  int DrawPrices(QPainter& p, const BoardFigures& f, int y);
  void DrawTrading(QPainter& p, const BoardFigures& f, int y);

  BoardInputs in_;
  std::string displayName_;
  QString drawnTitle_;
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
  AccountFigures Figures() const { return AccountPanelFigures(account_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InvestorInfo investor_;
  QString tradingDay_;
  CThostFtdcTradingAccountField account_{};
};

}  // namespace orvex::client::ui
