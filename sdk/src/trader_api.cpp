// Our stand-in for the vendor's thosttraderapi_se library.
//
// This first cut has no network side: every request reports "not connected" (-1), which is what
// the vendor's SDK answers before a connection to a front exists.
#include "ThostFtdcTraderApi.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

constexpr const char* kApiVersion = "v6.7.2_orvex_standin";

// The flow folder must exist (it may be created, one level) and be writable.
bool UsableFlowPath(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (mkdir(path.c_str(), 0755) != 0) return false;
    if (stat(path.c_str(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

class TraderApi final : public CThostFtdcTraderApi {
 public:
  explicit TraderApi(std::string flowPath) : flowPath_(std::move(flowPath)) {}

  void Release() override { delete this; }
  void Init() override {}
  int Join() override { return 0; }
  const char* GetTradingDay() override { return tradingDay_.c_str(); }
  void RegisterFront(char*) override {}
  void RegisterSpi(CThostFtdcTraderSpi* spi) override { spi_ = spi; }
  void SubscribePrivateTopic(THOST_TE_RESUME_TYPE) override {}
  void SubscribePublicTopic(THOST_TE_RESUME_TYPE) override {}

  int ReqAuthenticate(CThostFtdcReqAuthenticateField*, int) override { return kNotConnected; }
  int ReqUserLogin(CThostFtdcReqUserLoginField*, int) override { return kNotConnected; }
  int ReqUserLogout(CThostFtdcUserLogoutField*, int) override { return kNotConnected; }
  int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField*, int) override { return kNotConnected; }
  int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField*, int) override { return kNotConnected; }
  int ReqOrderInsert(CThostFtdcInputOrderField*, int) override { return kNotConnected; }
  int ReqParkedOrderInsert(CThostFtdcParkedOrderField*, int) override { return kNotConnected; }
  int ReqParkedOrderAction(CThostFtdcParkedOrderActionField*, int) override { return kNotConnected; }
  int ReqOrderAction(CThostFtdcInputOrderActionField*, int) override { return kNotConnected; }
  int ReqQryMaxOrderVolume(CThostFtdcQryMaxOrderVolumeField*, int) override { return kNotConnected; }
  int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, int) override { return kNotConnected; }
  int ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField*, int) override { return kNotConnected; }
  int ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField*, int) override { return kNotConnected; }
  int ReqBatchOrderAction(CThostFtdcInputBatchOrderActionField*, int) override { return kNotConnected; }
  int ReqQryOrder(CThostFtdcQryOrderField*, int) override { return kNotConnected; }
  int ReqQryTrade(CThostFtdcQryTradeField*, int) override { return kNotConnected; }
  int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField*, int) override { return kNotConnected; }
  int ReqQryTradingAccount(CThostFtdcQryTradingAccountField*, int) override { return kNotConnected; }
  int ReqQryInvestor(CThostFtdcQryInvestorField*, int) override { return kNotConnected; }
  int ReqQryTradingCode(CThostFtdcQryTradingCodeField*, int) override { return kNotConnected; }
  int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField*, int) override { return kNotConnected; }
  int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField*, int) override { return kNotConnected; }
  int ReqQryExchange(CThostFtdcQryExchangeField*, int) override { return kNotConnected; }
  int ReqQryProduct(CThostFtdcQryProductField*, int) override { return kNotConnected; }
  int ReqQryInstrument(CThostFtdcQryInstrumentField*, int) override { return kNotConnected; }
  int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField*, int) override { return kNotConnected; }
  int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField*, int) override { return kNotConnected; }
  int ReqQryTransferBank(CThostFtdcQryTransferBankField*, int) override { return kNotConnected; }
  int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField*, int) override { return kNotConnected; }
  int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField*, int) override { return kNotConnected; }
  int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField*, int) override { return kNotConnected; }
  int ReqQryExchangeMarginRate(CThostFtdcQryExchangeMarginRateField*, int) override { return kNotConnected; }
  int ReqQryExchangeMarginRateAdjust(CThostFtdcQryExchangeMarginRateAdjustField*, int) override { return kNotConnected; }
  int ReqQrySecAgentTradingAccount(CThostFtdcQryTradingAccountField*, int) override { return kNotConnected; }
  int ReqQryInstrumentOrderCommRate(CThostFtdcQryInstrumentOrderCommRateField*, int) override { return kNotConnected; }
  int ReqQryTransferSerial(CThostFtdcQryTransferSerialField*, int) override { return kNotConnected; }
  int ReqQryAccountregister(CThostFtdcQryAccountregisterField*, int) override { return kNotConnected; }
  int ReqQryContractBank(CThostFtdcQryContractBankField*, int) override { return kNotConnected; }
  int ReqQryParkedOrder(CThostFtdcQryParkedOrderField*, int) override { return kNotConnected; }
  int ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField*, int) override { return kNotConnected; }
  int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField*, int) override { return kNotConnected; }
  int ReqQryBrokerTradingParams(CThostFtdcQryBrokerTradingParamsField*, int) override { return kNotConnected; }
  int ReqQryBrokerTradingAlgos(CThostFtdcQryBrokerTradingAlgosField*, int) override { return kNotConnected; }
  int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField*, int) override { return kNotConnected; }
  int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField*, int) override { return kNotConnected; }
  int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField*, int) override { return kNotConnected; }

 private:
  static constexpr int kNotConnected = -1;
  std::string flowPath_;
  std::string tradingDay_;
  CThostFtdcTraderSpi* spi_ = nullptr;
};

}  // namespace

CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* pszFlowPath, const bool) {
  std::string path = (pszFlowPath != nullptr && pszFlowPath[0] != '\0') ? pszFlowPath : ".";
  if (!UsableFlowPath(path)) return nullptr;
  return new TraderApi(std::move(path));
}

const char* CThostFtdcTraderApi::GetApiVersion() { return kApiVersion; }
