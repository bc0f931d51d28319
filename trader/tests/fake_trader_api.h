// A recording stand-in for the CTP API, linked into the tests instead of the SDK: every request
// is kept (name, request ID, the structure's bytes) and answered with a chosen result, and the
// registered handler can be driven directly.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ThostFtdcTraderApi.h"

namespace orvex::testing {

// One recorded call. The bytes are a copy, because the caller's structure is often a local that is
// gone when the test looks.
struct SentRequest {
  std::string name;
  int requestId = 0;
  std::vector<unsigned char> bytes;

  // F must be the structure type that was passed to this request; nothing here checks it against
  // `name`. It must also be plain data, as it is filled by memcpy.
  template <class F>
  F As() const {
    F f;
    // Zeroing first gives defined contents to whatever the copy does not reach: 10 recorded bytes
    // read as a 16-byte F leave the last 6 at zero. Copying the smaller of the two sizes keeps
    // within both buffers.
    std::memset(&f, 0, sizeof f);
    std::memcpy(&f, bytes.data(), bytes.size() < sizeof f ? bytes.size() : sizeof f);
    return f;
  }
};

// Instances come from CThostFtdcTraderApi::CreateFtdcTraderApi and end in Release, which keeps
// Current and Alive right; a direct new or delete would bypass both. mutex_ guards just the
// request list, so set the public fields while no other thread is using the object.
class FakeTraderApi final : public CThostFtdcTraderApi {
 public:
  // The instance most recently created by CreateFtdcTraderApi (null after its Release).
  static FakeTraderApi* Current();
  // Number of instances alive.
  static int Alive();
  // When set, CreateFtdcTraderApi returns null.
  static void FailNextCreate(bool fail);
  // The path given to the latest creation attempt, returned as a copy; a null path is stored as an
  // empty string.
  static std::string LastFlowPath();
  // When set, RegisterSpi takes a few milliseconds, as a real SDK may: it widens the window in
  // which a concurrent Initialize can interleave.
  static void SlowRegisterSpi(bool slow);

  // Deletes the object, so a test's own pointer to it dangles afterwards, along with the requests
  // it recorded. Copy what is needed before the code under test releases the API.
  void Release() override;
  void Init() override;
  // Returns at once: the fake starts no thread that could be waited for.
  int Join() override { return 0; }
  // The pointer stays valid until tradingDay is next changed or the object is released.
  const char* GetTradingDay() override { return tradingDay.c_str(); }
  void RegisterFront(char* address) override;
  void RegisterSpi(CThostFtdcTraderSpi* s) override;
  void SubscribePrivateTopic(THOST_TE_RESUME_TYPE t) override { privateTopic = t; }
  void SubscribePublicTopic(THOST_TE_RESUME_TYPE t) override { publicTopic = t; }
  // Each request method passes its own name as the key under which RequestsNamed finds it, so the
  // text must match the method name exactly. No answer follows a request; a test delivers one by
  // calling the handler through `spi`.
  int ReqAuthenticate(CThostFtdcReqAuthenticateField* f, int id) override { return Record("ReqAuthenticate", f, id); }
  int ReqUserLogin(CThostFtdcReqUserLoginField* f, int id) override { return Record("ReqUserLogin", f, id); }
  int ReqUserLogout(CThostFtdcUserLogoutField* f, int id) override { return Record("ReqUserLogout", f, id); }
  int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* f, int id) override { return Record("ReqUserPasswordUpdate", f, id); }
  int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* f, int id) override { return Record("ReqTradingAccountPasswordUpdate", f, id); }
  int ReqOrderInsert(CThostFtdcInputOrderField* f, int id) override { return Record("ReqOrderInsert", f, id); }
  int ReqParkedOrderInsert(CThostFtdcParkedOrderField* f, int id) override { return Record("ReqParkedOrderInsert", f, id); }
  int ReqParkedOrderAction(CThostFtdcParkedOrderActionField* f, int id) override { return Record("ReqParkedOrderAction", f, id); }
  int ReqOrderAction(CThostFtdcInputOrderActionField* f, int id) override { return Record("ReqOrderAction", f, id); }
  int ReqQryMaxOrderVolume(CThostFtdcQryMaxOrderVolumeField* f, int id) override { return Record("ReqQryMaxOrderVolume", f, id); }
  int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* f, int id) override { return Record("ReqSettlementInfoConfirm", f, id); }
  int ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* f, int id) override { return Record("ReqRemoveParkedOrder", f, id); }
  int ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField* f, int id) override { return Record("ReqRemoveParkedOrderAction", f, id); }
  int ReqBatchOrderAction(CThostFtdcInputBatchOrderActionField* f, int id) override { return Record("ReqBatchOrderAction", f, id); }
  int ReqQryOrder(CThostFtdcQryOrderField* f, int id) override { return Record("ReqQryOrder", f, id); }
  int ReqQryTrade(CThostFtdcQryTradeField* f, int id) override { return Record("ReqQryTrade", f, id); }
  int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* f, int id) override { return Record("ReqQryInvestorPosition", f, id); }
  int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* f, int id) override { return Record("ReqQryTradingAccount", f, id); }
  int ReqQryInvestor(CThostFtdcQryInvestorField* f, int id) override { return Record("ReqQryInvestor", f, id); }
  int ReqQryTradingCode(CThostFtdcQryTradingCodeField* f, int id) override { return Record("ReqQryTradingCode", f, id); }
  int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* f, int id) override { return Record("ReqQryInstrumentMarginRate", f, id); }
  int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* f, int id) override { return Record("ReqQryInstrumentCommissionRate", f, id); }
  int ReqQryExchange(CThostFtdcQryExchangeField* f, int id) override { return Record("ReqQryExchange", f, id); }
  int ReqQryProduct(CThostFtdcQryProductField* f, int id) override { return Record("ReqQryProduct", f, id); }
  int ReqQryInstrument(CThostFtdcQryInstrumentField* f, int id) override { return Record("ReqQryInstrument", f, id); }
  int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* f, int id) override { return Record("ReqQryDepthMarketData", f, id); }
  int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* f, int id) override { return Record("ReqQrySettlementInfo", f, id); }
  int ReqQryTransferBank(CThostFtdcQryTransferBankField* f, int id) override { return Record("ReqQryTransferBank", f, id); }
  int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* f, int id) override { return Record("ReqQryInvestorPositionDetail", f, id); }
  int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField* f, int id) override { return Record("ReqQrySettlementInfoConfirm", f, id); }
  int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField* f, int id) override { return Record("ReqQryInvestorPositionCombineDetail", f, id); }
  int ReqQryExchangeMarginRate(CThostFtdcQryExchangeMarginRateField* f, int id) override { return Record("ReqQryExchangeMarginRate", f, id); }
  int ReqQryExchangeMarginRateAdjust(CThostFtdcQryExchangeMarginRateAdjustField* f, int id) override { return Record("ReqQryExchangeMarginRateAdjust", f, id); }
  // Uses the same structure type as ReqQryTradingAccount, so the recorded name is the one thing
  // that tells the two apart.
  int ReqQrySecAgentTradingAccount(CThostFtdcQryTradingAccountField* f, int id) override { return Record("ReqQrySecAgentTradingAccount", f, id); }
  int ReqQryInstrumentOrderCommRate(CThostFtdcQryInstrumentOrderCommRateField* f, int id) override { return Record("ReqQryInstrumentOrderCommRate", f, id); }
  int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* f, int id) override { return Record("ReqQryTransferSerial", f, id); }
  int ReqQryAccountregister(CThostFtdcQryAccountregisterField* f, int id) override { return Record("ReqQryAccountregister", f, id); }
  int ReqQryContractBank(CThostFtdcQryContractBankField* f, int id) override { return Record("ReqQryContractBank", f, id); }
  int ReqQryParkedOrder(CThostFtdcQryParkedOrderField* f, int id) override { return Record("ReqQryParkedOrder", f, id); }
  int ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField* f, int id) override { return Record("ReqQryParkedOrderAction", f, id); }
  int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* f, int id) override { return Record("ReqQryTradingNotice", f, id); }
  int ReqQryBrokerTradingParams(CThostFtdcQryBrokerTradingParamsField* f, int id) override { return Record("ReqQryBrokerTradingParams", f, id); }
  int ReqQryBrokerTradingAlgos(CThostFtdcQryBrokerTradingAlgosField* f, int id) override { return Record("ReqQryBrokerTradingAlgos", f, id); }
  // Both transfer directions share one structure type; here too the name alone shows which was
  // requested.
  int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* f, int id) override { return Record("ReqFromBankToFutureByFuture", f, id); }
  int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* f, int id) override { return Record("ReqFromFutureToBankByFuture", f, id); }
  int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* f, int id) override { return Record("ReqQueryBankAccountMoneyByFuture", f, id); }

  std::vector<SentRequest> Requests() const;
  // Matches keep the order in which they were sent, so back() is the latest. The comparison is for
  // the whole name: "ReqQryOrder" does not find "ReqQryParkedOrder".
  std::vector<SentRequest> RequestsNamed(const std::string& name) const;
  // Empties the request list only; result, fronts, initCalls and the topics keep their values.
  void ClearRequests();

  // A non-zero value imitates a send the API refuses. The request is recorded all the same, so a
  // test can check both what was attempted and how the refusal was handled.
  int result = 0;  // returned by every request
  std::string tradingDay;
  // Addresses in the order of registration, duplicates included.
  std::vector<std::string> fronts;
  // Init does nothing but count. No connection follows, so a test has to call the handler's
  // connection callback itself.
  int initCalls = 0;
  // The handler last registered, not owned: Release leaves it alone. It is null before the first
  // RegisterSpi and again if null is registered.
  CThostFtdcTraderSpi* spi = nullptr;
  // -1 means not subscribed yet; the SDK's resume types start at 0, so it cannot be mistaken for
  // one of them.
  int privateTopic = -1;
  int publicTopic = -1;

 private:
  // F is deduced from each caller's pointer, so sizeof *f is the size of that request's own
  // structure. The pointer must not be null, as the whole structure is read.
  template <class F>
  int Record(const char* name, F* f, int id) {
    // Held to the end, so requests sent from several threads are stored whole and one after
    // another.
    std::lock_guard lock(mutex_);
    SentRequest r{name, id, {}};
    r.bytes.assign(reinterpret_cast<const unsigned char*>(f), reinterpret_cast<const unsigned char*>(f) + sizeof *f);
    requests_.push_back(std::move(r));
    return result;
  }

  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<SentRequest> requests_;
};

}  // namespace orvex::testing
