// The order work area beside the quote board: the current instrument, six price types,
// price and volume steps, validity and sizing, and the three order buttons. It owns the
// current instrument that the quote board, the polling and the conditional orders follow.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <optional>

#include "demo/core/trading_model.h"
#include "demo/ui/context.h"
#include "demo/ui/trading_actions.h"

namespace orvex::client::ui {

class OrderEntry : public QWidget {
  Q_OBJECT
 public:
  OrderEntry(ClientContext& ctx, TradingActions& actions, QWidget* parent = nullptr);

  // Makes `code` the current instrument when the instrument file lists it, and asks the front
  // for its details. `interactive`: a failure says so in a box and puts the previous code back.
  bool SetCurrentInstrument(const QString& code, bool interactive);
  // A market update of the current instrument: the price box follows it (all types but 限价).
  void MarketUpdated();
  // From a double click on a position: close side, reference volume and the sized volume.
  void PrepareClose(bool closeLong, int referenceVolume);

  client::PriceType PriceType() const;
  client::CloseType CloseType() const;
  bool Immediate() const;
  // The boxes as typed.
  std::string PriceText() const;
  std::string VolumeText() const;
  void SetVolume(int volume);
  Sizing CheckedSizing() const;
  // The current instrument's facts and market, as the quote board holds them.
  InstrumentFacts Current() const;
  Quote CurrentQuote() const;

 private:
  void Build();
  void Restore();
  void OnPriceType(int index);
  void OnSizing(Sizing sizing);
  void OnOrder(EntryButton button);
  void ApplyDerivedPrice();
  void ApplyStartingLimitPrice();
  void StepPrice(bool up);
  void EnablePriceBox();

  ClientContext& ctx_;
  TradingActions& actions_;
  QLineEdit* code_ = nullptr;
  QComboBox* priceType_ = nullptr;
  QComboBox* closeType_ = nullptr;
  QRadioButton* goodForDay_ = nullptr;
  QRadioButton* immediate_ = nullptr;
  QLineEdit* price_ = nullptr;
  QPushButton* priceDown_ = nullptr;
  QPushButton* priceUp_ = nullptr;
  QLineEdit* volume_ = nullptr;
  QRadioButton* full_ = nullptr;
  QRadioButton* half_ = nullptr;
  QRadioButton* third_ = nullptr;
  int referenceVolume_ = 0;
  // A new contract was set: the limit box takes its price from the contract's first market.
  bool limitPriceDue_ = false;
};

}  // namespace orvex::client::ui
