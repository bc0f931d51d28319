/*
 * Supplies the CTP factory function with a version that builds a recording fake, so code calling
 * CreateFtdcTraderApi gets an object the test can inspect. The factory notes the flow path, counts
 * the instance and publishes it as the current one; Release undoes the last two and deletes it.
 * The switches and counters are process-wide atomics shared by all tests, with a mutex for the
 * path string.
 */
#include "trader/tests/fake_trader_api.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace orvex::testing {

namespace {
std::atomic<FakeTraderApi*> g_current{nullptr};
std::atomic<int> g_alive{0};
std::atomic<bool> g_failNext{false};
std::atomic<bool> g_slowRegister{false};
std::mutex g_pathMutex;
std::string g_lastFlowPath;
}  // namespace

FakeTraderApi* FakeTraderApi::Current() { return g_current.load(); }
int FakeTraderApi::Alive() { return g_alive.load(); }
void FakeTraderApi::FailNextCreate(bool fail) { g_failNext.store(fail); }
std::string FakeTraderApi::LastFlowPath() {
  std::lock_guard lock(g_pathMutex);
  return g_lastFlowPath;
}

void FakeTraderApi::Release() {
  FakeTraderApi* self = this;
  // Clears the current pointer only if it is still this instance: after creating A then B,
  // releasing A leaves B current. The local copy is needed because a failed exchange overwrites
  // it.
  g_current.compare_exchange_strong(self, nullptr);
  --g_alive;
  delete this;
}

void FakeTraderApi::SlowRegisterSpi(bool slow) { g_slowRegister.store(slow); }

void FakeTraderApi::RegisterSpi(CThostFtdcTraderSpi* s) {
  if (g_slowRegister.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  spi = s;
}

void FakeTraderApi::Init() { ++initCalls; }

void FakeTraderApi::RegisterFront(char* address) { fronts.emplace_back(address); }

std::vector<SentRequest> FakeTraderApi::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<SentRequest> FakeTraderApi::RequestsNamed(const std::string& name) const {
  std::lock_guard lock(mutex_);
  std::vector<SentRequest> out;
  for (const auto& r : requests_) {
    if (r.name == name) out.push_back(r);
  }
  return out;
}

void FakeTraderApi::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace orvex::testing

CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* flowPath, const bool) {
  {
    std::lock_guard lock(orvex::testing::g_pathMutex);
    orvex::testing::g_lastFlowPath = flowPath != nullptr ? flowPath : "";
  }
  // The exchange resets the switch, so one creation fails and the next succeeds. The path is
  // stored beforehand and is known even for the refused one.
  if (orvex::testing::g_failNext.exchange(false)) return nullptr;
  auto* api = new orvex::testing::FakeTraderApi();
  ++orvex::testing::g_alive;
  orvex::testing::g_current.store(api);
  return api;
}

const char* CThostFtdcTraderApi::GetApiVersion() { return "fake-api-1.0"; }
