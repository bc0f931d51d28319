// The library's CTP callback handler: turns every CTP callback into notifications of the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "trader/orvex_ctp.h"

namespace orvex::trader {

struct SpiSettings {
  NotificationCallback callback = nullptr;
  bool textMode = false;
  bool recordFiles = false;
};

class CustomTradeSpi : public CThostFtdcTraderSpi {
 public:
  CustomTradeSpi() = default;
  ~CustomTradeSpi() override = default;
  CustomTradeSpi(const CustomTradeSpi&) = delete;
  CustomTradeSpi& operator=(const CustomTradeSpi&) = delete;

  void Configure(const SpiSettings& settings) { settings_ = settings; }
  const SpiSettings& Settings() const { return settings_; }

  // Set by the product and instrument queries: only an unfiltered answer refreshes the files.
  void SetProductFileRefresh(bool on) { productFileRefresh_.store(on); }
  void SetInstrumentFileRefresh(bool on) { instrumentFileRefresh_.store(on); }
  bool ProductFileRefresh() const { return productFileRefresh_.load(); }
  bool InstrumentFileRefresh() const { return instrumentFileRefresh_.load(); }

 private:
  SpiSettings settings_;
  std::atomic<bool> productFileRefresh_{false};
  std::atomic<bool> instrumentFileRefresh_{false};
};

}  // namespace orvex::trader
