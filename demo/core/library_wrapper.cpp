/*
 * Binds the trading library and turns the client's order forms into calls of one operation,
 * ReqOrderInsert. Construction looks up the exports and creates the service object, and
 * destruction undoes this in reverse. The order methods differ only in the direction, offset, time
 * condition, trigger and prices they fill in, and return that call's result unchanged. They write
 * no member, so the pointers set at construction are only read afterwards.
 */
#include "demo/core/library_wrapper.h"

#include "ThostFtdcUserApiDataType.h"
#include "platform/library.h"

namespace orvex::client {

// The slot methods are no friends of the wrapper, so they reach the private pointer through this
// function. They ask on each call and test the answer for null.
void* wrapper_detail::ServiceObject(const LibraryWrapper& lib) { return lib.object_; }

LibraryWrapper::LibraryWrapper(const std::string& path) {
  handle_ = platform::LoadSharedLibrary(path);
  if (handle_ == nullptr) return;
  auto create = reinterpret_cast<void* (*)()>(platform::FindSymbol(handle_, "CreateTuObject"));
  deleteObject_ = reinterpret_cast<void (*)(void*)>(platform::FindSymbol(handle_, "DeleteTuObject"));
  // An optional export: when it is absent the member stays null and the rest of the binding goes
  // on.
  setMessageHandler_ =
      reinterpret_cast<SetMessageHandlerFn>(platform::FindSymbol(handle_, "OrvexSetMessageHandler"));
  // Without the factory, handle_ is set while object_ stays null, and the destructor still unloads
  // the library.
  if (create != nullptr) object_ = create();
}

// handle_ stays null here, which makes the destructor leave the object alone: it still belongs to
// the caller.
LibraryWrapper::LibraryWrapper(void* serviceObject) : object_(serviceObject) {}

std::string LibraryWrapper::FileName() { return platform::SharedLibraryFileName("orvex_ctp"); }

LibraryWrapper::~LibraryWrapper() {
  if (handle_ == nullptr) return;
  // The code that deletes the object lives in the library, so this must come before the unload.
  if (object_ != nullptr && deleteObject_ != nullptr) deleteObject_(object_);
  platform::UnloadSharedLibrary(handle_);
}

namespace {

using I32 = std::int32_t;
// 即报即撤 is fill-and-kill: what can fill at once fills, the rest is cancelled.
int GoodForDay(int immediate) { return immediate == 1 ? ORVEX_FILL_AND_KILL : 1; }
constexpr int kLimit = THOST_FTDC_OPT_LimitPrice;
// Goes with a stop price of 0.0 in the forms that wait for no trigger.
constexpr int kNow = THOST_FTDC_CC_Immediately;

}  // namespace

// Only an `immediate` of exactly 1 gives fill-and-kill; 0 or 2 gives the time condition 1.
I32 LibraryWrapper::BuyOpen(const Text& instrument, const Text& exchange, const Text& orderRef,
                            const Text& investUnit, double price, int volume, int immediate) const {
  return ReqOrderInsert(instrument, exchange, orderRef, investUnit, THOST_FTDC_D_Buy, price, volume,
                        THOST_FTDC_OF_Open, GoodForDay(immediate), kLimit, kNow, 0.0);
}
I32 LibraryWrapper::SellOpen(const Text& instrument, const Text& exchange, const Text& orderRef,
                             const Text& investUnit, double price, int volume, int immediate) const {
  return ReqOrderInsert(instrument, exchange, orderRef, investUnit, THOST_FTDC_D_Sell, price, volume,
                        THOST_FTDC_OF_Open, GoodForDay(immediate), kLimit, kNow, 0.0);
}
I32 LibraryWrapper::BuyClose(const Text& instrument, const Text& exchange, const Text& orderRef,
                             const Text& investUnit, double price, int volume, int immediate) const {
  return ReqOrderInsert(instrument, exchange, orderRef, investUnit, THOST_FTDC_D_Buy, price, volume,
                        THOST_FTDC_OF_Close, GoodForDay(immediate), kLimit, kNow, 0.0);
}
I32 LibraryWrapper::SellClose(const Text& instrument, const Text& exchange, const Text& orderRef,
                              const Text& investUnit, double price, int volume, int immediate) const {
  return ReqOrderInsert(instrument, exchange, orderRef, investUnit, THOST_FTDC_D_Sell, price, volume,
                        THOST_FTDC_OF_Close, GoodForDay(immediate), kLimit, kNow, 0.0);
}
// direction and offsetFlag are character codes like the THOST_FTDC constants: a buy is '0', which
// is 48, not the number 0.
I32 LibraryWrapper::CloseWithOffset(const Text& instrument, const Text& exchange, const Text& orderRef,
                                    const Text& investUnit, int direction, int offsetFlag, double price, int volume,
                                    int immediate) const {
  return ReqOrderInsert(instrument, exchange, orderRef, investUnit, direction, price, volume, offsetFlag,
                        GoodForDay(immediate), kLimit, kNow, 0.0);
}
// One price serves twice: 3500 is both the trigger and the limit of the order sent once it is
// touched.
I32 LibraryWrapper::StopLossOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                                  const Text& investUnit, double price, int volume, int direction) const {
  return ReqOrderInsert(instrument, exchange, orderRef, investUnit, direction, price, volume, THOST_FTDC_OF_Close, 1,
                        kLimit, THOST_FTDC_CC_Touch, price);
}
I32 LibraryWrapper::TakeProfitOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                                    const Text& investUnit, double price, int volume, int direction) const {
  return ReqOrderInsert(instrument, exchange, orderRef, investUnit, direction, price, volume, THOST_FTDC_OF_Close, 1,
                        kLimit, THOST_FTDC_CC_TouchProfit, price);
}
// Here trigger and limit are separate, such as stopPrice 3500 with limitPrice 3505.
I32 LibraryWrapper::ConditionalOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                                     const Text& investUnit, double limitPrice, int volume, int direction,
                                     int offsetFlag, int contingentCondition, double stopPrice) const {
  return ReqOrderInsert(instrument, exchange, orderRef, investUnit, direction, limitPrice, volume, offsetFlag, 1,
                        kLimit, contingentCondition, stopPrice);
}

bool LibraryWrapper::SettlementText(const Text& tradingDay, std::string* text) const {
  char* block = nullptr;
  const bool found = File_GetSettlementText(tradingDay, &block);
  // Cleared before the test, so a caller never keeps an older day's statement.
  text->clear();
  if (block != nullptr) {
    *text = GbkToUtf8(block);
    // Only after the conversion, which reads the block.
    ReleaseBlock(block);
  }
  // The block is already released, so its pointer is only compared here, not read.
  return found && block != nullptr;
}

}  // namespace orvex::client
