// Fixture for tests of the service object against the recording fake API: a fresh session,
// temporary flow and data directories, the trade log in a temporary file, and a callback that
// keeps every notification.
#pragma once

#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "trader/lifecycle.h"
#include "trader/service_object.h"
#include "trader/session_state.h"
#include "sdk/tests/temp_dir.h"
#include "trader/storage/trade_log.h"
#include "trader/tests/test_clock_text.h"
#include "trader/tests/fake_trader_api.h"

namespace orvex::testing {

struct Notification {
  int code = 0;
  int isLast = 0;
  intptr_t info = 0;
  std::string infoText;  // info as text when it pointed to one
  std::string data;      // data as text (up to its NUL), or the byte record's bytes
  void* rawData = nullptr;
};

class Notifications {
 public:
  static Notifications& Instance() {
    static Notifications n;
    return n;
  }
  static void Callback(int32_t code, int32_t isLast, intptr_t info, void* data) {
    Instance().Add(code, isLast, info, data);
  }
  void Add(int code, int isLast, intptr_t info, void* data) {
    std::lock_guard lock(mutex_);
    Notification n{code, isLast, info, {}, {}, data};
    if (info > 0xFFFF) n.infoText = reinterpret_cast<const char*>(info);
    auto size = byteSizes_.find(code);
    if (data != nullptr && size != byteSizes_.end()) {
      n.data.assign(static_cast<const char*>(data), size->second);
    } else if (data != nullptr) {
      n.data = static_cast<const char*>(data);
    }
    all_.push_back(std::move(n));
  }
  // In byte mode: how many bytes the record of `code` holds.
  void ExpectBytes(int code, size_t size) {
    std::lock_guard lock(mutex_);
    byteSizes_[code] = size;
  }
  std::vector<Notification> WithCode(int code) {
    std::lock_guard lock(mutex_);
    std::vector<Notification> out;
    for (const auto& n : all_) {
      if (n.code == code) out.push_back(n);
    }
    return out;
  }
  std::vector<Notification> All() {
    std::lock_guard lock(mutex_);
    return all_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    all_.clear();
    byteSizes_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<Notification> all_;
  std::map<int, size_t> byteSizes_;
};

class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    trader::ReleaseApiAndHandler();
    trader::TheSession().ResetForTesting();
    dir_ = temp_.path();
    logPath_ = dir_ + "/UserTradelog.log";
    storage::TradeLog::Instance().SetFilePathForTesting(logPath_);
    Notifications::Instance().Clear();
    object_ = new TraderServiceObject();
  }

  void TearDown() override {
    trader::ReleaseApiAndHandler();
    delete object_;
    std::filesystem::remove_all(dir_);
  }

  // Initialize with the fake API; returns the fake.
  FakeTraderApi* InitializeFake(bool textMode = true, bool tradeLog = true) {
    const std::string flow = dir_ + "/flow";
    const std::string data = dir_ + "/data";
    const int32_t r = object_->Initialize(flow.c_str(), data.c_str(), &Notifications::Callback, 1,
                                          textMode ? 1 : 0, tradeLog ? 1 : 0);
    EXPECT_NE(r, -1);
    EXPECT_NE(r, -2);
    return FakeTraderApi::Current();
  }

  std::string LogText() const {
    FILE* f = fopen(logPath_.c_str(), "rb");
    if (f == nullptr) return {};
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
  }

  TraderServiceObject* object_ = nullptr;
  test::TempDir temp_;
  std::string dir_;
  std::string logPath_;
};

}  // namespace orvex::testing
