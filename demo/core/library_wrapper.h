// The client's one way to the trading library: loads liborvex_ctp.so, creates the service
// object and calls its operations by slot. Without the library (or its factory) every method
// works on the null service: it does nothing and returns 0, false or the empty text.
//
// One method per slot of ORVEX_SLOTS, made from the list itself: a slot added there reaches the
// client with no other edit. Texts are the client's UTF-8; they reach the library as
// NUL-terminated GBK strings, an empty text as "" (never null), and texts it returns come back
// as UTF-8. Methods hold no changing state and may be called from any thread; the library's own
// rules apply.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "demo/core/gbk.h"
#include "trader/orvex_ctp.h"

namespace orvex::client {

class LibraryWrapper;

namespace wrapper_detail {

// A text argument converted for the call; it lives until the call's end.
struct GbkArgument {
  std::string gbk;
  operator const char*() const { return gbk.c_str(); }  // NOLINT: passed where the slot takes a text
};

// How a parameter of the C operation looks to the client, and how it is passed on.
template <class T>
struct Parameter {
  using Host = T;
  static T Pass(T v) { return v; }
};
template <>
struct Parameter<const char*> {
  using Host = const std::string&;
  static GbkArgument Pass(const std::string& utf8) { return {Utf8ToGbk(utf8)}; }
};
template <>
struct Parameter<int32_t> {
  using Host = int;
  static int32_t Pass(int v) { return v; }
};
template <>
struct Parameter<uint8_t> {
  using Host = int;
  static uint8_t Pass(int v) { return static_cast<uint8_t>(v); }
};

// How a result looks to the client; what the null service returns.
template <class R>
struct Result {
  using Host = R;
  static R From(R r) { return r; }
  static R None() { return R{}; }
};
template <>
struct Result<void> {
  using Host = void;
};
template <>
struct Result<const char*> {
  using Host = std::string;
  static std::string From(const char* gbk) { return gbk == nullptr ? std::string() : GbkToUtf8(gbk); }
  static std::string None() { return {}; }
};

// An out argument is cleared where the null service leaves it unset.
template <class T>
void ClearOut(T) {}
template <class T>
void ClearOut(T** out) {
  if (out != nullptr) *out = nullptr;
}

void* ServiceObject(const LibraryWrapper& lib);

// The method of slot `Slot`, whose C operation has the signature `Sig`.
template <int Slot, class Sig>
class SlotMethod;
template <int Slot, class R, class... A>
class SlotMethod<Slot, R(A...)> {
 public:
  explicit SlotMethod(const LibraryWrapper* lib) : lib_(lib) {}
  typename Result<R>::Host operator()(typename Parameter<A>::Host... args) const {
    void* object = ServiceObject(*lib_);
    if (object == nullptr) {
      (ClearOut(args), ...);
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        return Result<R>::None();
      }
    }
    using Fn = R (*)(void*, A...);
    const auto fn = reinterpret_cast<Fn>((*static_cast<void***>(object))[Slot]);
    if constexpr (std::is_void_v<R>) {
      fn(object, Parameter<A>::Pass(args)...);
    } else {
      return Result<R>::From(fn(object, Parameter<A>::Pass(args)...));
    }
  }

 private:
  const LibraryWrapper* lib_;
};

}  // namespace wrapper_detail

class LibraryWrapper {
 public:
  // Loads the library file at `path` (UTF-8) and binds it; the null service when that fails.
  explicit LibraryWrapper(const std::string& path);
  // The library's file name on this system ("liborvex_ctp.so", "orvex_ctp.dll"), for the
  // program's folder.
  static std::string FileName();
  // Binds an object that has the service object's operation table, without a library to load
  // or unload (tests give a recording table here). Null gives the null service.
  explicit LibraryWrapper(void* serviceObject);
  // Releases the service object (DeleteTuObject), then unloads the library.
  ~LibraryWrapper();
  LibraryWrapper(const LibraryWrapper&) = delete;
  LibraryWrapper& operator=(const LibraryWrapper&) = delete;

  bool Bound() const { return object_ != nullptr; }
  // The library's message handler export, when it has one (null otherwise).
  using SetMessageHandlerFn = void (*)(OrvexMessageHandler);
  SetMessageHandlerFn MessageHandlerExport() const { return setMessageHandler_; }

  // The operations, by slot: lib.ReqQryOrder("", "", "", ""), lib.GetApiVersion(), ...
#define ORVEX_WRAPPER_METHOD(slot, NAME, Method, Result, Params, Runs) \
  const wrapper_detail::SlotMethod<ORVEX_SLOT_##NAME, Result Params> Method{this};
  ORVEX_SLOTS(ORVEX_WRAPPER_METHOD)
#undef ORVEX_WRAPPER_METHOD

  using Text = std::string;
  // The order forms of the client's buttons; `immediate` 1 sends the order fill-and-kill.
  std::int32_t BuyOpen(const Text& instrument, const Text& exchange, const Text& orderRef, const Text& investUnit,
                       double price, int volume, int immediate) const;
  std::int32_t SellOpen(const Text& instrument, const Text& exchange, const Text& orderRef, const Text& investUnit,
                        double price, int volume, int immediate) const;
  std::int32_t BuyClose(const Text& instrument, const Text& exchange, const Text& orderRef, const Text& investUnit,
                        double price, int volume, int immediate) const;
  std::int32_t SellClose(const Text& instrument, const Text& exchange, const Text& orderRef, const Text& investUnit,
                         double price, int volume, int immediate) const;
  // Close at the exchange's close-today or close-yesterday flag (SHFE and INE keep them apart).
  std::int32_t CloseWithOffset(const Text& instrument, const Text& exchange, const Text& orderRef,
                               const Text& investUnit, int direction, int offsetFlag, double price, int volume,
                               int immediate) const;
  std::int32_t StopLossOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                             const Text& investUnit, double price, int volume, int direction) const;
  std::int32_t TakeProfitOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                               const Text& investUnit, double price, int volume, int direction) const;
  std::int32_t ConditionalOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                                const Text& investUnit, double limitPrice, int volume, int direction, int offsetFlag,
                                int contingentCondition, double stopPrice) const;

  // The stored statement of a trading day as text; false when there is none. The library's
  // copy is given back at once.
  bool SettlementText(const Text& tradingDay, std::string* text) const;

 private:
  friend void* wrapper_detail::ServiceObject(const LibraryWrapper& lib);

  void* handle_ = nullptr;  // the loaded library, null without one
  void* object_ = nullptr;  // the service object, null for the null service
  void (*deleteObject_)(void*) = nullptr;
  SetMessageHandlerFn setMessageHandler_ = nullptr;
};

}  // namespace orvex::client
