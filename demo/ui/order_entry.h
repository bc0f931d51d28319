// The order work area beside the quote board: the contract box, six price types, price and
// volume steps, validity and sizing, and the three order buttons, each showing the price it will
// send. The current contract itself is the instrument desk's; this area shows it and forwards
// what the trader does.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <optional>

#include "demo/core/trading_model.h"
#include "demo/ui/context.h"

namespace orvex::client::ui {

// An order button with the price it will send under its caption.
class PriceButton : public QPushButton {
  Q_OBJECT
 public:
  PriceButton(const QString& caption, const QColor& color, QWidget* parent = nullptr);
  void SetPrice(const QString& price);
  QString Price() const { return price_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QColor color_;
  QString price_;
};

class OrderEntry : public QWidget {
  Q_OBJECT
 public:
  explicit OrderEntry(ClientContext& ctx, QWidget* parent = nullptr);

  // Asks the desk to make `code` current; a code the files do not list is said in a box and the
  // box shows the current contract again.
  bool SetCurrentInstrument(const QString& code);
  // The desk has a new current contract.
  void ContractChanged(const std::string& code);
  // The current contract's figures changed: the price box and the buttons follow the market.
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
  // The price each button sends now ("--" when there is none).
  QString ButtonPrice(EntryButton button) const;

 private:
  void Build();
  void Restore();
  void OnPriceType(int index);
  void OnSizing(Sizing sizing);
  void OnOrder(EntryButton button);
  void ApplyDerivedPrice();
  void ApplyStartingLimitPrice();
  void ShowButtonPrices();
  void StepPrice(bool up);
  void EnablePriceBox();
  EntryInput Input() const;

  ClientContext& ctx_;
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
  PriceButton* buyOpen_ = nullptr;
  PriceButton* sellOpen_ = nullptr;
  PriceButton* close_ = nullptr;
  int referenceVolume_ = 0;
  // A new contract was set: the limit box takes its price from the contract's first market.
  bool limitPriceDue_ = false;
};

}  // namespace orvex::client::ui
