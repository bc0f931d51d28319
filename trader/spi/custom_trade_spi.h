// The library's CTP callback handler: turns every CTP callback into notifications of the host,
// trade-log lines and record-file appends. The record callbacks are declared from their list
// (record_callbacks.h); how each is delivered is its row in delivery_table.h. All callbacks run
// on the CTP API's one callback thread; the host's callback is called synchronously from there.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "trader/orvex_ctp.h"
#include "trader/spi/record_callbacks.h"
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

  // Link events and the answers that carry no record of their own.
  void OnFrontConnected() override;
  void OnFrontDisconnected(int nReason) override;
  void OnHeartBeatWarning(int nTimeLapse) override;
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField* p, CThostFtdcRspInfoField* info, int id, bool last) override;
  void OnRspError(CThostFtdcRspInfoField* info, int id, bool last) override;
#ifdef ORVEX_STANDIN_FLOW_MARKS
  // Our SDK stand-in's mark of a login's replay end (the vendor's SDK has none).
  void OnRtnFlowCaughtUp() override;
#endif

  // The record callbacks, one per entry of the list.
#define ORVEX_DECLARE_CALLBACK(callback, Record, shape, row, code, label, body) \
  ORVEX_CALLBACK_SIGNATURE_##shape(callback, Record) override;
  ORVEX_RECORD_CALLBACKS(ORVEX_DECLARE_CALLBACK)
#undef ORVEX_DECLARE_CALLBACK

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
  // The refused record under the row's refusal code, after the refusal's error report.
  template <class S>
  void DeliverRefused(std::int32_t code, const S& record, std::int32_t errorId);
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
