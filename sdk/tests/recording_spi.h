// An SPI that records every callback it receives, for tests of the SDK stand-in and of the
// simulated front. Each callback is kept with its structure's bytes, error block, request ID,
// last flag and the thread it ran on; tests wait on conditions over the record.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "sdk/protocol/messages.h"

namespace orvex::test {

struct Callback {
  std::string name;
  int request_id = 0;
  bool last = false;
  bool has_info = false;
  int error_id = 0;
  std::string error_msg;
  std::string body;  // empty when the callback got a null structure
  int value = 0;     // reason or time lapse of the connection callbacks
  std::thread::id thread;

  template <class T>
  T As() const {
    T t{};
    if (body.size() == sizeof(T)) std::memcpy(&t, body.data(), sizeof(T));
    return t;
  }
  bool has_body() const { return !body.empty(); }
};

class RecordingSpi : public CThostFtdcTraderSpi {
 public:
  ~RecordingSpi() override = default;

  // Runs inside the callback, on the SDK's callback thread, after the callback is recorded.
  std::function<void(const Callback&)> hook;

  std::vector<Callback> Snapshot() {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_;
  }
  std::size_t Count(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    std::size_t n = 0;
    for (const auto& c : calls_) n += c.name == name;
    return n;
  }
  bool WaitFor(const std::function<bool(const std::vector<Callback>&)>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return pred(calls_); });
  }
  // Waits until `name` has been called `n` times in total.
  bool WaitCount(const std::string& name, std::size_t n,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return WaitFor(
        [&](const std::vector<Callback>& calls) {
          std::size_t k = 0;
          for (const auto& c : calls) k += c.name == name;
          return k >= n;
        },
        timeout);
  }
  // Every callback `name` with `request_id` up to the one flagged last; nullopt on timeout.
  std::optional<std::vector<Callback>> WaitAnswer(const std::string& name, int request_id,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    std::vector<Callback> out;
    bool ok = WaitFor(
        [&](const std::vector<Callback>& calls) {
          out.clear();
          for (const auto& c : calls) {
            if (c.name != name || c.request_id != request_id) continue;
            out.push_back(c);
            if (c.last) return true;
          }
          return false;
        },
        timeout);
    if (!ok) return std::nullopt;
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.clear();
  }

  void OnFrontConnected() override { Record("OnFrontConnected", nullptr, 0, nullptr, 0, false, 0); }
  void OnFrontDisconnected(int reason) override {
    Record("OnFrontDisconnected", nullptr, 0, nullptr, 0, false, reason);
  }
  void OnHeartBeatWarning(int lapse) override { Record("OnHeartBeatWarning", nullptr, 0, nullptr, 0, false, lapse); }
  void OnRspError(CThostFtdcRspInfoField* info, int id, bool last) override {
    Record("OnRspError", nullptr, 0, info, id, last, 0);
  }
#define ORVEX_RSP(n, Name, ReqT, RspT, IsQuery)                                         \
  void OnRsp##Name(RspT* p, CThostFtdcRspInfoField* info, int id, bool last) override { \
    Record("OnRsp" #Name, p, sizeof(RspT), info, id, last, 0);                           \
  }
  ORVEX_WIRE_REQUESTS(ORVEX_RSP)
#undef ORVEX_RSP
#define ORVEX_RTN(n, Callback, Struct) \
  void Callback(Struct* p) override { Record(#Callback, p, sizeof(Struct), nullptr, 0, true, 0); }
  ORVEX_WIRE_RETURNS(ORVEX_RTN)
#undef ORVEX_RTN
#define ORVEX_ERRRTN(n, Callback, Struct)                                  \
  void Callback(Struct* p, CThostFtdcRspInfoField* info) override {        \
    Record(#Callback, p, sizeof(Struct), info, 0, true, 0);                \
  }
  ORVEX_WIRE_ERROR_RETURNS(ORVEX_ERRRTN)
#undef ORVEX_ERRRTN

 private:
  void Record(const char* name, const void* p, std::size_t size, const CThostFtdcRspInfoField* info, int id,
              bool last, int value) {
    Callback c;
    c.name = name;
    c.request_id = id;
    c.last = last;
    c.value = value;
    c.thread = std::this_thread::get_id();
    if (p != nullptr) c.body.assign(static_cast<const char*>(p), size);
    if (info != nullptr) {
      c.has_info = true;
      c.error_id = info->ErrorID;
      c.error_msg = info->ErrorMsg;
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      calls_.push_back(c);
    }
    cv_.notify_all();
    if (hook) hook(c);
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Callback> calls_;
};

}  // namespace orvex::test
