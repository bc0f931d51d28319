// The library's CTP callback handler: turns every CTP callback into notifications of the host,
// trade-log lines and record-file appends. How each record callback is delivered is its row in
// delivery_table.h. All callbacks run on the CTP API's one callback thread; the host's callback
// is called synchronously from there.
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

namespace delivery {
template <class S>
struct Row;
enum class Writes;
}  // namespace delivery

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

  // What a handler may do after Admit has looked at what CTP sent.
  enum class Admission {
    Skip,           // nothing more: no callback, no record, or another session's answer
    ErrorReported,  // the error block was reported; the record is not delivered
    EmptyAnswer,    // a null record was announced with the row's empty-answer text
    Deliver,
  };
  // The one order in which every record callback looks at what CTP sent, as its row says.
  template <class S>
  Admission Admit(const delivery::Row<S>& row, const S* record, const CThostFtdcRspInfoField* info, bool isLast);
  // Delivers one record in the configured mode; the only place where text and bytes part.
  // `packed` is the record's byte form when the handler already built it.
  template <class S>
  void Deliver(const delivery::Row<S>& row, const S& record, bool isLast, const std::uint8_t* packed = nullptr);
  // Admit, then deliver: a callback that does nothing but deliver.
  template <class S>
  void Respond(const delivery::Row<S>& row, const S* record, const CThostFtdcRspInfoField* info, bool isLast);

  void WriteOrderRequestLine(const CThostFtdcInputOrderField& order, const CThostFtdcRspInfoField* info);
  // A file the handler could not write: the storage code said why on standard error; the trade
  // log keeps that it happened.
  void LogIfNotWritten(delivery::Writes what, bool written, const std::string& path);

  // Product or instrument answers: their file records, collected until the last record of an
  // answer; only an unfiltered query (the refresh flag) writes them to the information file.
  struct Batch {
    std::mutex mutex;
    std::vector<std::uint8_t> records;
    std::atomic<bool> refresh{false};
  };
  template <class S, class OnError, class OnComplete>
  void CollectBatchRecord(const delivery::Row<S>& row, const S* record, const CThostFtdcRspInfoField* info,
                          bool last, Batch& batch, OnError onError, OnComplete onComplete);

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
