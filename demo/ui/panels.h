// The two drawn panels of the trading page: the quote board of the current instrument and the
// account panel. The board draws the figures the instrument desk gives it, the account panel the
// desk's account; the panel keeps the investor and the trading day it shows. Window thread only.
#pragma once

#include <QWidget>
#include <functional>

#include "ThostFtdcUserApiStruct.h"
#include "demo/core/client_view.h"
#include "demo/core/trading_math.h"

namespace orvex::client::ui {

class QuoteBoard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 175;
  static constexpr int kHeight = 215;
  using Source = std::function<BoardFigures()>;
  explicit QuoteBoard(Source figures, QWidget* parent = nullptr);

  BoardFigures Figures() const { return figures_(); }
  // The title as drawn: the code and the last price whole, the name shortened or left out.
  QString DrawnTitle() const { return drawnTitle_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawTitle(QPainter& p, const BoardFigures& f);
  int DrawDepth(QPainter& p, const BoardFigures& f, int y);
  int DrawPrices(QPainter& p, const BoardFigures& f, int y);
  void DrawTrading(QPainter& p, const BoardFigures& f, int y);

  Source figures_;
  QString drawnTitle_;
};

class AccountPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 347;
  static constexpr int kHeight = 215;
  using Source = std::function<const CThostFtdcTradingAccountField&()>;
  explicit AccountPanel(Source account, QWidget* parent = nullptr);

  void TakeInvestor(const InvestorInfo& investor);
  void TakeLogin(const CThostFtdcRspUserLoginField& login);
  const CThostFtdcTradingAccountField& Account() const { return account_(); }
  AccountFigures Figures() const { return AccountPanelFigures(account_()); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InvestorInfo investor_;
  QString tradingDay_;
  Source account_;
};

}  // namespace orvex::client::ui
