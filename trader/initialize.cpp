// Initialize: the host's directories, callback and switches; the CTP API instance and the
// callback handler. The API's threads start only at Connect.
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "ThostFtdcTraderApi.h"
#include "trader/lifecycle.h"
#include "trader/service_object.h"
#include "trader/session_state.h"
#include "platform/files.h"
#include "trader/spi/custom_trade_spi.h"
#include "trader/storage/message_box.h"
#include "trader/storage/trade_log.h"
#include "trader/text_copy.h"

using namespace orvex::trader;
using orvex::storage::TradeLog;

namespace {

// Used when no flow path was ever given: the CTP API keeps its flow files in the current directory.
constexpr const char* kCurrentDirectory = ".";

// The flow and data folders hold the investor's orders, trades and statements: owner-only.
void CreateOneLevel(const char* dir) {
  if (dir[0] != '\0' && !orvex::platform::IsDirectory(dir)) orvex::platform::MakeDirectory(dir);
}

// Initialize and DeleteTuObject replace or release the one API instance and handler. Two of
// them at once would each release the same old pair and one new pair would never be released.
std::mutex& LifecycleMutex() {
  static std::mutex mutex;  // a local static: std::mutex is not constant-initialised with winpthreads
  return mutex;
}

void ReleaseLocked() {
  SessionState& s = TheSession();
  if (CThostFtdcTraderApi* api = s.api.exchange(nullptr)) api->Release();
  std::unique_ptr<CustomTradeSpi> spi(s.spi.exchange(nullptr));
}

struct ApiReleaser {
  void operator()(CThostFtdcTraderApi* api) const { api->Release(); }
};
using ApiHandle = std::unique_ptr<CThostFtdcTraderApi, ApiReleaser>;

// The address as a non-zero 32-bit result distinct from the two failure codes.
std::int32_t AddressResult(const void* p) {
  const auto v = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p));
  return (v == 0 || v == -1 || v == -2) ? 1 : v;
}

}  // namespace

namespace orvex::trader {

void ReleaseApiAndHandler() {
  std::lock_guard lock(LifecycleMutex());
  ReleaseLocked();
}

}  // namespace orvex::trader

std::int32_t TraderServiceObject::Initialize(const char* flowPath, const char* dataDir, NotificationCallback callback,
                                             std::uint8_t recordFiles, std::uint8_t textMode, std::uint8_t tradeLog) {
  SessionState& s = TheSession();
  TradeLog& log = TradeLog::Instance();
  try {
    std::lock_guard lock(LifecycleMutex());
    log.SetSwitches(tradeLog != 0, textMode != 0);

    if (!Fits<sizeof s.flowPath>(flowPath) || !Fits<sizeof s.dataDir>(dataDir)) {
      log.WriteError("交易服务初始化异常", "异常信息：流水路径或数据目录超过99个字符");
      return -1;
    }
    if (flowPath != nullptr) CopyField(s.flowPath, flowPath);
    if (s.flowPath[0] == '\0') CopyField(s.flowPath, kCurrentDirectory);
    if (dataDir != nullptr) CopyField(s.dataDir, dataDir);
    CreateOneLevel(s.flowPath);
    CreateOneLevel(s.dataDir);

    ApiHandle api(CThostFtdcTraderApi::CreateFtdcTraderApi(s.flowPath, true));
    if (!api) {
      log.WriteError("创建CTP TradeApi失败", "交易接口流水路径错误。");
      return -2;
    }

    auto spi = std::make_unique<CustomTradeSpi>();
    if (callback == nullptr) {
      orvex::storage::ShowMessageBox("请正确设置ORVEX应用实例的回调函数！", "提示：");
    } else {
      spi->Configure(SpiSettings{callback, textMode != 0, recordFiles != 0});
      log.SetSwitches(tradeLog != 0, textMode != 0);
    }

    // A second Initialize replaces the first instance: release it before its handler goes.
    ReleaseLocked();
    api->RegisterSpi(spi.get());
    api->SubscribePublicTopic(THOST_TERT_RESTART);
    api->SubscribePrivateTopic(THOST_TERT_RESTART);
    const std::int32_t result = AddressResult(api.get());
    s.spi.store(spi.release());
    s.api.store(api.release());
    s.initialised.store(true);

    log.Write("接口配置", "交易服务初始化成功");
    return result;
  } catch (const std::exception& e) {
    log.WriteError("交易服务初始化异常", std::string("异常信息：") + e.what());
    return -1;
  } catch (...) {
    log.WriteError("交易服务初始化异常", "异常信息：未知异常");
    return -1;
  }
}
