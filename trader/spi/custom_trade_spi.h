// The library's CTP callback handler: turns every CTP callback into notifications of the host,
// trade-log lines and record-file appends. All callbacks run on the CTP API's one callback
// thread; the host's callback is called synchronously from there.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "trader/orvex_ctp.h"
#include "trader/storage/record_file.h"

namespace orvex::trader {

struct SpiSettings {
  NotificationCallback callback = nullptr;
  bool textMode = false;
  bool recordFiles = false;
};

// When a byte-mode record is followed by the 1 ms pause that spreads long answers over time.
enum class Pace {
  None,
  NonLastByteRecord,   // after a byte record that is not the last of its answer
  EveryByteRecord,     // after every byte record, the last included
  NonLastRecord,       // after a record that is not the last, in both modes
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
  void SetProductFileRefresh(bool on) { products_.refresh.store(on); }
  void SetInstrumentFileRefresh(bool on) { instruments_.refresh.store(on); }

  // Status note (97100) when a callback is registered.
  void NotifyStatus(const char* tag, const char* message);
  // Reports the error a response carries, if any (notification on `code` and a log line).
  bool ReportRspError(const CThostFtdcRspInfoField* info, std::int32_t code);

  // Session
  void OnFrontConnected() override;
  void OnFrontDisconnected(int nReason) override;
  void OnHeartBeatWarning(int nTimeLapse) override;
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspUserLogin(CThostFtdcRspUserLoginField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspUserLogout(CThostFtdcUserLogoutField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, CThostFtdcRspInfoField* info, int id,
                                     bool last) override;
  void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* p, CThostFtdcRspInfoField* info, int id,
                              bool last) override;
  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, CThostFtdcRspInfoField* info, int id,
                                  bool last) override;
  void OnRspError(CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRtnBulletin(CThostFtdcBulletinField* p) override;

  // Orders and trades
  void OnRspOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnErrRtnOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* info) override;
  void OnRtnOrder(CThostFtdcOrderField* p) override;
  void OnRtnTrade(CThostFtdcTradeField* p) override;
  void OnRspOrderAction(CThostFtdcInputOrderActionField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnErrRtnOrderAction(CThostFtdcOrderActionField* p, CThostFtdcRspInfoField* info) override;
  void OnRspQryOrder(CThostFtdcOrderField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryTrade(CThostFtdcTradeField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryMaxOrderVolume(CThostFtdcQryMaxOrderVolumeField* p, CThostFtdcRspInfoField* info, int id,
                              bool last) override;

  // Parked, conditional and batch orders
  void OnRspParkedOrderInsert(CThostFtdcParkedOrderField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspParkedOrderAction(CThostFtdcParkedOrderActionField* p, CThostFtdcRspInfoField* info, int id,
                              bool last) override;
  void OnRspRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* p, CThostFtdcRspInfoField* info, int id,
                              bool last) override;
  void OnRspRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField* p, CThostFtdcRspInfoField* info, int id,
                                    bool last) override;
  void OnRspQryParkedOrder(CThostFtdcParkedOrderField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryParkedOrderAction(CThostFtdcParkedOrderActionField* p, CThostFtdcRspInfoField* info, int id,
                                 bool last) override;
  void OnRtnErrorConditionalOrder(CThostFtdcErrorConditionalOrderField* p) override;
  void OnRspBatchOrderAction(CThostFtdcInputBatchOrderActionField* p, CThostFtdcRspInfoField* info, int id,
                             bool last) override;

  // Positions, funds, banks, passwords
  void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* p, CThostFtdcRspInfoField* info, int id,
                                bool last) override;
  void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* p, CThostFtdcRspInfoField* info, int id,
                                      bool last) override;
  void OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* p,
                                             CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryTradingAccount(CThostFtdcTradingAccountField* p, CThostFtdcRspInfoField* info, int id,
                              bool last) override;
  void OnRspQrySecAgentTradingAccount(CThostFtdcTradingAccountField* p, CThostFtdcRspInfoField* info, int id,
                                      bool last) override;
  void OnRspQryTransferBank(CThostFtdcTransferBankField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryTransferSerial(CThostFtdcTransferSerialField* p, CThostFtdcRspInfoField* info, int id,
                              bool last) override;
  void OnRspQryAccountregister(CThostFtdcAccountregisterField* p, CThostFtdcRspInfoField* info, int id,
                               bool last) override;
  void OnRspQryContractBank(CThostFtdcContractBankField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* p) override;
  void OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* p) override;
  void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* p) override;
  void OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField* p, CThostFtdcRspInfoField* info) override;
  void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* p, CThostFtdcRspInfoField* info, int id,
                               bool last) override;
  void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* p, CThostFtdcRspInfoField* info,
                                         int id, bool last) override;

  // Reference data
  void OnRspQryExchange(CThostFtdcExchangeField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryProduct(CThostFtdcProductField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryInstrument(CThostFtdcInstrumentField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* p, CThostFtdcRspInfoField* info, int id,
                               bool last) override;
  void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* p, CThostFtdcRspInfoField* info, int id,
                                    bool last) override;
  void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* p, CThostFtdcRspInfoField* info,
                                        int id, bool last) override;
  void OnRspQryExchangeMarginRate(CThostFtdcExchangeMarginRateField* p, CThostFtdcRspInfoField* info, int id,
                                  bool last) override;
  void OnRspQryExchangeMarginRateAdjust(CThostFtdcExchangeMarginRateAdjustField* p, CThostFtdcRspInfoField* info,
                                        int id, bool last) override;
  void OnRspQryInstrumentOrderCommRate(CThostFtdcInstrumentOrderCommRateField* p, CThostFtdcRspInfoField* info,
                                       int id, bool last) override;
  void OnRspQryInvestor(CThostFtdcInvestorField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryTradingCode(CThostFtdcTradingCodeField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspQryBrokerTradingParams(CThostFtdcBrokerTradingParamsField* p, CThostFtdcRspInfoField* info, int id,
                                   bool last) override;
  void OnRspQryBrokerTradingAlgos(CThostFtdcBrokerTradingAlgosField* p, CThostFtdcRspInfoField* info, int id,
                                  bool last) override;
  void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* p, CThostFtdcRspInfoField* info, int id,
                             bool last) override;
  void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* p) override;
  void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* p) override;

 private:
  bool Active() const { return settings_.callback != nullptr; }
  void Notify(std::int32_t code, bool isLast, intptr_t info, const void* data) const;
  void DebugNote(const char* event) { NotifyStatus("调试：", event); }

  // Delivers one record in the configured mode under `code`, with `key` as info.
  template <class S>
  void Deliver(std::int32_t code, const S& record, bool isLast, intptr_t key, Pace pace);
  // Response delivery: callback and record required, error report first.
  template <class S, std::size_t N>
  void Standard(std::int32_t code, const S* record, const CThostFtdcRspInfoField* info, bool isLast,
                const char (S::*keyField)[N], Pace pace);
  void WriteOrderRequestLine(const CThostFtdcInputOrderField& order, const CThostFtdcRspInfoField* info);

  // Product or instrument answers: their file records, collected until the last record of an
  // answer; only an unfiltered query (the refresh flag) writes them to the information file.
  struct Batch {
    std::mutex mutex;
    std::vector<std::uint8_t> records;
    std::atomic<bool> refresh{false};
  };
  template <class S, std::size_t N, class OnError, class OnComplete>
  void DeliverBatchRecord(std::int32_t code, const S* record, const CThostFtdcRspInfoField* info, bool last,
                          const char (S::*keyField)[N], Batch& batch, OnError onError, OnComplete onComplete);

  SpiSettings settings_;

  std::string text_;  // reused text delivery buffer; grows for records longer than usual

  std::mutex settlementMutex_;
  std::string settlementText_;
  Batch products_;     // 301-byte product file records
  Batch instruments_;  // 599-byte instrument file records

  // Own orders and first fills, each recorded once however often the front sends them again.
  storage::RecordAppender orderRecords_{storage::RecordKind::Order};
  storage::RecordAppender tradeRecords_{storage::RecordKind::Trade};
};

}  // namespace orvex::trader
