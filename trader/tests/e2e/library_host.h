// The real liborvex_ctp.so, loaded as a host loads it, and a notification
// collector that tests can wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/library.h"
#include "platform/text.h"
#include "trader/orvex_ctp.h"
#include <cstdint>

namespace orvex::e2e {

// One notification, with its text copied while the callback runs, since the library's buffers may
// not outlive the call. The field order matters: Callback fills this struct by position.
struct Event {
  int code = 0;
  int isLast = 0;
  intptr_t info = 0;
  std::string infoText;
  std::string data;  // text record or message; in byte mode the record's first text field
  void* raw = nullptr;  // valid after the call only for the blocks handed over (byte-mode market data)
};

class Events {
 public:
  static Events& Instance() {
    static Events e;
    return e;
  }
  static void Callback(int32_t code, int32_t isLast, intptr_t info, void* data) {
    Event e{code, isLast, info, {}, data != nullptr ? static_cast<const char*>(data) : "", data};
    if (info > 0xFFFF && code != NOTIFY_LOGIN) e.infoText = reinterpret_cast<const char*>(info);
    Instance().Add(std::move(e));
  }
  void Add(Event e) {
    std::lock_guard lock(mutex_);
    all_.push_back(std::move(e));
    changed_.notify_all();
  }
  // Waits until `pred` holds for the events so far.
  bool WaitFor(const std::function<bool(const std::vector<Event>&)>& pred, double seconds = 15) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return pred(all_); });
  }
  // Waits for an event of `code` (optionally the last of its answer) after index `from`.
  bool WaitCode(int code, std::size_t from = 0, bool last = false, double seconds = 15) {
    return WaitFor([&](const std::vector<Event>& all) {
      for (std::size_t i = from; i < all.size(); ++i) {
        if (all[i].code == code && (!last || all[i].isLast)) return true;
      }
      return false;
    }, seconds);
  }
  std::vector<Event> WithCode(int code) {
    std::lock_guard lock(mutex_);
    std::vector<Event> out;
    for (const auto& e : all_) {
      if (e.code == code) out.push_back(e);
    }
    return out;
  }
  std::vector<Event> All() {
    std::lock_guard lock(mutex_);
    return all_;
  }
  std::size_t Size() {
    std::lock_guard lock(mutex_);
    return all_.size();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    all_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> all_;
};

class LibraryHost {
 public:
  explicit LibraryHost(const char* path) {
    handle_ = platform::LoadSharedLibrary(path);
    if (handle_ == nullptr) return;
    create_ = reinterpret_cast<void* (*)()>(platform::FindSymbol(handle_, "CreateTuObject"));
    destroy_ = reinterpret_cast<void (*)(void*)>(platform::FindSymbol(handle_, "DeleteTuObject"));
    object_ = create_();
  }
  ~LibraryHost() {
    if (object_ != nullptr) destroy_(object_);
    platform::UnloadSharedLibrary(handle_);
  }
  LibraryHost(const LibraryHost&) = delete;
  LibraryHost& operator=(const LibraryHost&) = delete;

  bool loaded() const { return object_ != nullptr; }
  // DeleteTuObject: the API instance is released (its threads stop) and the object is gone.
  void Delete() {
    if (object_ != nullptr) destroy_(object_);
    // Nulling the pointer keeps the destructor from destroying the object a second time and makes
    // loaded() false. No slot may be called from here on.
    object_ = nullptr;
  }

  // Slot calls through the object's table, exactly as a host makes them.
  template <class R, class... A>
  R Call(int slot, A... args) {
    using Fn = R (*)(void*, A...);
    // The object's first word points to its function table; entry `slot` is called with the object
    // itself as the first argument, the place of `this`. R and A come from the call site and
    // nothing checks them against the real signature, so a literal 0 where the slot takes a double
    // would be passed as an int.
    return reinterpret_cast<Fn>((*reinterpret_cast<void***>(object_))[slot])(object_, args...);
  }

  using Text = const char*;
  std::int32_t Initialize(Text flow, Text data, NotificationCallback cb, std::uint8_t files, std::uint8_t text,
                          std::uint8_t log) {
    return Call<std::int32_t>(ORVEX_SLOT_INITIALIZE, flow, data, cb, files, text, log);
  }
  std::int32_t Connect(Text front, Text app, Text auth, Text broker, Text investor) {
    return Call<std::int32_t>(ORVEX_SLOT_CONNECT, front, app, auth, broker, investor);
  }
  std::int32_t ReqUserLogin(Text password) { return Call<std::int32_t>(ORVEX_SLOT_REQ_USER_LOGIN, password); }
  std::int32_t ReqUserLogout() { return Call<std::int32_t>(ORVEX_SLOT_REQ_USER_LOGOUT); }
  std::int32_t ReqQrySettlementInfoConfirm() { return Call<std::int32_t>(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO_CONFIRM); }
  std::int32_t ReqQrySettlementInfo() { return Call<std::int32_t>(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO); }
  std::int32_t ReqSettlementInfoConfirm(std::int32_t id) {
    return Call<std::int32_t>(ORVEX_SLOT_REQ_SETTLEMENT_INFO_CONFIRM, id);
  }
  std::int32_t NoArgs(int slot) { return Call<std::int32_t>(slot); }
  std::int32_t OneText(int slot, Text a) { return Call<std::int32_t>(slot, a); }
  // The two zeros are deduced as int, so they travel as 32-bit integers.
  std::int32_t ReqQryTradingCode() { return Call<std::int32_t>(ORVEX_SLOT_REQ_QRY_TRADING_CODE, 0, 0); }
  std::int32_t ReqQryProduct(Text exchange, std::int32_t productClass, Text product) {
    return Call<std::int32_t>(ORVEX_SLOT_REQ_QRY_PRODUCT, exchange, productClass, product);
  }
  std::int32_t ReqQryInstrument(Text exchange, Text product, Text instrument) {
    return Call<std::int32_t>(ORVEX_SLOT_REQ_QRY_INSTRUMENT, exchange, product, instrument);
  }
  // The declared parameter types do the conversions that Call would not: a caller may write 0 for
  // `stop` and the slot still receives the double 0.0.
  std::int32_t ReqOrderInsert(Text instrument, Text exchange, Text ref, Text unit, std::int32_t direction,
                              double price, std::int32_t volume, std::int32_t offset, std::int32_t gfd,
                              std::int32_t priceType, std::int32_t condition, double stop) {
    return Call<std::int32_t>(ORVEX_SLOT_REQ_ORDER_INSERT, instrument, exchange, ref, unit, direction, price, volume,
                              offset, gfd, priceType, condition, stop);
  }
  // Session 0 makes the first two texts an exchange and its order number; another session, such as
  // 99, makes them an instrument and an order reference.
  std::int32_t ReqOrderAction(Text first, Text second, std::int32_t session) {
    return Call<std::int32_t>(ORVEX_SLOT_REQ_ORDER_ACTION, first, second, session);
  }
  std::int32_t GetCachedProducts(Text exchange, Text product, void** out) {
    return Call<std::int32_t>(ORVEX_SLOT_GET_CACHED_PRODUCTS, exchange, product, out);
  }
  std::int32_t GetCachedInstruments(Text exchange, Text product, Text instrument, void** out) {
    return Call<std::int32_t>(ORVEX_SLOT_GET_CACHED_INSTRUMENTS, exchange, product, instrument, out);
  }
  bool File_GetSettlementText(Text day, char** out) {
    // Read as bool and not as int32_t: only the low byte of the returned value is meaningful.
    return Call<bool>(ORVEX_SLOT_FILE_GET_SETTLEMENT_TEXT, day, out);
  }
  Text GetTradingDay() { return Call<Text>(ORVEX_SLOT_GET_TRADING_DAY); }
  // Record blocks obtained from the library go back to it through this slot, as the replay host
  // does after GetCachedOrders and GetCachedTrades.
  void ReleaseBlock(void* block) { Call<void>(ORVEX_SLOT_RELEASE_BLOCK, block); }

 private:
  void* handle_ = nullptr;
  void* (*create_)() = nullptr;
  void (*destroy_)(void*) = nullptr;
  void* object_ = nullptr;
};

// The GBK form of a UTF-8 text (these tests are compiled as UTF-8; the library speaks GBK).
inline std::string Gbk(const char8_t* utf8) { return platform::Utf8ToGbk(reinterpret_cast<const char*>(utf8)); }

// Splits without dropping empty fields, so positions stay fixed: "a", tab, tab, "b" gives "a", "",
// "b". A trailing separator adds an empty last field, and an empty record gives one empty field.
// The separator must not be empty, since the search advances by its length.
inline std::vector<std::string> Fields(const std::string& record, const std::string& separator = "\t") {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = record.find(separator, start);
    out.push_back(record.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + separator.size();
  }
}

}  // namespace orvex::e2e
