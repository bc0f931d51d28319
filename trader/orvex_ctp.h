/* Public interface of liborvex_ctp for hosts written in C or C++.
 *
 * A host resolves CreateTuObject and DeleteTuObject, creates a service object and calls its
 * operations through the object's table: slot N of the table is called with the object pointer
 * as first argument, followed by the operation's arguments (see OrvexSlot below).
 * All texts are NUL-terminated GBK strings. */
#ifndef ORVEX_CTP_H
#define ORVEX_CTP_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(ORVEX_BUILDING_LIBRARY)
#define ORVEX_EXPORT __declspec(dllexport)
#elif defined(__GNUC__) && !defined(_WIN32)
#define ORVEX_EXPORT __attribute__((visibility("default")))
#else
#define ORVEX_EXPORT
#endif

/* The one function through which every notification reaches the host; called on the CTP
 * callback thread. `info` is a marker (1 / 0), an ErrorID, or a pointer to a GBK string or CTP
 * structure; `data` is a GBK text or a byte record, valid only during the call, except the
 * byte-mode market data record (97304), which the host owns and releases with slot 56. */
typedef void (*NotificationCallback)(int32_t code, int32_t isLast, intptr_t info, void* data);

/* Tags (`info`) of NOTIFY_STATUS notes a host may act on, in GBK bytes: a lost connection
 * ("CTP连接"), the library's note of each answer it handled ("调试："), and the product and
 * instrument files rewritten ("品种信息", "合约信息"). */
#define ORVEX_STATUS_TAG_DISCONNECTED "CTP\xC1\xAC\xBD\xD3"
#define ORVEX_STATUS_TAG_DEBUG "\xB5\xF7\xCA\xD4\xA3\xBA"
#define ORVEX_STATUS_TAG_PRODUCTS "\xC6\xB7\xD6\xD6\xD0\xC5\xCF\xA2"
#define ORVEX_STATUS_TAG_INSTRUMENTS "\xBA\xCF\xD4\xBC\xD0\xC5\xCF\xA2"

/* ReqOrderInsert's goodForDay: nonzero other than this is good for the day, 0 fill-or-kill
 * (immediate, all or nothing), this value fill-and-kill (immediate, any volume). */
#define ORVEX_FILL_AND_KILL 2

/* Shows a message to the user (the library's "message box"): text and caption, GBK. */
typedef void (*OrvexMessageHandler)(const char* text, const char* caption);

/* Takes a line the library would write to the console: the file code's lines ("[品种文件] ...",
 * "[结算文件] ...") and the standard-error line of each message ("[提示：] ..."). `stream` says
 * where it would have gone; `line` is GBK, whole, without its line feed. */
typedef void (*OrvexConsoleHandler)(int32_t stream, const char* line);
#define ORVEX_CONSOLE_STDOUT 1
#define ORVEX_CONSOLE_STDERR 2

enum OrvexNotification {
  NOTIFY_STATUS = 97100,
  NOTIFY_FRONT_READY = 97101,
  NOTIFY_AUTHENTICATE = 97102,
  NOTIFY_LOGIN = 97103,
  NOTIFY_SETTLEMENT_INFO = 97104,
  NOTIFY_SETTLEMENT_CONFIRM = 97105,
  NOTIFY_HEARTBEAT_WARNING = 97106,
  NOTIFY_ERROR = 97107,
  NOTIFY_DISCONNECTED = 97108,
  NOTIFY_LOGOUT = 97109,
  NOTIFY_BULLETIN = 97110,
  NOTIFY_QRY_SETTLEMENT_CONFIRM = 97111,
  NOTIFY_QRY_INVESTOR = 97201,
  NOTIFY_QRY_TRADING_CODE = 97202,
  NOTIFY_QRY_TRADING_ACCOUNT = 97203,
  NOTIFY_QRY_POSITION = 97204,
  NOTIFY_QRY_POSITION_DETAIL = 97205,
  NOTIFY_QRY_COMBINED_POSITION_DETAIL = 97206,
  NOTIFY_QRY_ORDER = 97207,
  NOTIFY_QRY_TRADE = 97208,
  NOTIFY_QRY_PARKED_ORDER = 97209,
  NOTIFY_QRY_PARKED_ORDER_ACTION = 97210,
  NOTIFY_QRY_SEC_AGENT_ACCOUNT = 97211,
  NOTIFY_QRY_TRANSFER_BANK = 97212,
  NOTIFY_QRY_TRANSFER_SERIAL = 97213,
  NOTIFY_QRY_ACCOUNT_REGISTER = 97214,
  NOTIFY_QRY_CONTRACT_BANK = 97215,
  NOTIFY_QRY_BROKER_TRADING_PARAMS = 97216,
  NOTIFY_QRY_BROKER_TRADING_ALGOS = 97217,
  NOTIFY_USER_PASSWORD_UPDATE = 97218,
  NOTIFY_ACCOUNT_PASSWORD_UPDATE = 97219,
  NOTIFY_BANK_TO_FUTURE = 97220,
  NOTIFY_FUTURE_TO_BANK = 97221,
  NOTIFY_BANK_BALANCE = 97222,
  NOTIFY_QRY_EXCHANGE = 97301,
  NOTIFY_QRY_PRODUCT = 97302,
  NOTIFY_QRY_INSTRUMENT = 97303,
  NOTIFY_QRY_DEPTH_MARKET_DATA = 97304,
  NOTIFY_QRY_MARGIN_RATE = 97305,
  NOTIFY_QRY_COMMISSION_RATE = 97306,
  NOTIFY_QRY_EXCHANGE_MARGIN_RATE = 97307,
  NOTIFY_QRY_EXCHANGE_MARGIN_RATE_ADJUST = 97308,
  NOTIFY_QRY_ORDER_COMM_RATE = 97309,
  NOTIFY_QRY_MAX_ORDER_VOLUME = 97801,
  NOTIFY_ORDER_INSERT = 97802,
  NOTIFY_ORDER_ACTION = 97803,
  NOTIFY_ORDER_ACTION_ERROR = 97804,
  NOTIFY_BATCH_ORDER_ACTION = 97805,
  NOTIFY_PARKED_ORDER_INSERT = 97806,
  NOTIFY_PARKED_ORDER_ACTION = 97807,
  NOTIFY_REMOVE_PARKED_ORDER = 97808,
  NOTIFY_REMOVE_PARKED_ORDER_ACTION = 97809,
  NOTIFY_RTN_ORDER = 97810,
  NOTIFY_RTN_TRADE = 97811,
  NOTIFY_QRY_TRADING_NOTICE = 97812,
  NOTIFY_TRADING_NOTICE = 97813,
  NOTIFY_INSTRUMENT_STATUS = 97814,
  NOTIFY_ORDER_INSERT_ERROR = 97815,
  NOTIFY_CONDITIONAL_ORDER_ERROR = 97816,
  /* Added to the CTP-era codes (no label, never an error report):
   * 97817 after each successful login, once the front's replay of the day's flows has been
   *       delivered: info 1 and data "私有流回放完毕". With an SDK that cannot tell where the
   *       replay ends (the vendor's), raised right after the login answer with info 0 and data
   *       "无法判断回放结束": the host then judges for itself (the Python package waits for a
   *       quiet flow).
   * 97818-97820 right after the error report of a refused order request, the refused record
   *       itself (text or byte record, as the mode says) with info = the ErrorID, so that the
   *       refusal can be tied to its order by the reference it carries: 97818 the input order
   *       after 97802 or 97815, 97819 the input order action after 97803, 97820 the order
   *       action after 97804. */
  NOTIFY_CAUGHT_UP = 97817,
  NOTIFY_REFUSED_ORDER = 97818,
  NOTIFY_REFUSED_ACTION = 97819,
  NOTIFY_REFUSED_ACTION_RETURN = 97820
};

/* The service object's operations, one row each, in slot order (slot N of the object's table).
 * This list is the only place they are written: the slot numbers below and the library's own
 * class are both made from it, and the library checks at compile time that the numbers follow
 * the list. Hosts may expand it too (a table of typed slots, say).
 *
 * X(slot, NAME, Method, Result, (parameters after the object), Runs)
 *
 * Runs says on which thread the operation runs and whether it blocks. Every operation runs on
 * the caller's thread; answers and pushes come later through the notification callback on the
 * CTP callback thread.
 *   CALLER_AT_ONCE      returns without waiting: a request returns once it is handed to the CTP
 *                       API (its result), never waiting for the answer
 *   CALLER_SLEEPS_200MS sleeps 200 ms on the caller's thread before sending, which keeps a burst
 *                       of queries under the front's limits
 *   CALLER_READS_FILES  reads the data directory (disk time only)
 *   CALLER_SERIALISED   waits for another Initialize or DeleteTuObject to finish; replacing an
 *                       earlier instance waits until its callback thread has stopped
 * ReqUserLogin before authentication and Initialize without a callback also call the message
 * handler (OrvexSetMessageHandler) on the caller's thread. */
#define ORVEX_SLOTS(X)                                                                                              \
  X(0, RESERVED0, Reserved0, void, (void), CALLER_AT_ONCE)                                                          \
  X(1, RESERVED1, Reserved1, void, (void), CALLER_AT_ONCE)                                                          \
  X(2, INITIALIZE, Initialize, int32_t,                                                                             \
    (const char* flowPath, const char* dataDir, NotificationCallback callback, uint8_t recordFiles,                 \
     uint8_t textMode, uint8_t tradeLog),                                                                           \
    CALLER_SERIALISED)                                                                                              \
  X(3, CONNECT, Connect, int32_t,                                                                                   \
    (const char* frontAddress, const char* appId, const char* authCode, const char* brokerId,                      \
     const char* investorId),                                                                                       \
    CALLER_AT_ONCE)                                                                                                 \
  X(4, REQ_USER_LOGIN, ReqUserLogin, int32_t, (const char* password), CALLER_AT_ONCE)                               \
  X(5, REQ_QRY_SETTLEMENT_INFO_CONFIRM, ReqQrySettlementInfoConfirm, int32_t, (void), CALLER_AT_ONCE)               \
  X(6, REQ_QRY_SETTLEMENT_INFO, ReqQrySettlementInfo, int32_t, (void), CALLER_AT_ONCE)                              \
  X(7, REQ_SETTLEMENT_INFO_CONFIRM, ReqSettlementInfoConfirm, int32_t, (int32_t settlementId), CALLER_AT_ONCE)      \
  X(8, REQ_USER_LOGOUT, ReqUserLogout, int32_t, (void), CALLER_AT_ONCE)                                             \
  X(9, REQ_QRY_INVESTOR, ReqQryInvestor, int32_t, (void), CALLER_AT_ONCE)                                           \
  X(10, REQ_QRY_TRADING_CODE, ReqQryTradingCode, int32_t, (int32_t unused1, int32_t unused2), CALLER_AT_ONCE)       \
  X(11, REQ_QRY_TRADING_ACCOUNT, ReqQryTradingAccount, int32_t, (void), CALLER_SLEEPS_200MS)                        \
  X(12, REQ_QRY_INVESTOR_POSITION, ReqQryInvestorPosition, int32_t, (const char* instrumentId),                     \
    CALLER_SLEEPS_200MS)                                                                                            \
  X(13, REQ_QRY_INVESTOR_POSITION_DETAIL, ReqQryInvestorPositionDetail, int32_t, (const char* instrumentId),        \
    CALLER_SLEEPS_200MS)                                                                                            \
  X(14, REQ_QRY_INVESTOR_POSITION_COMBINE_DETAIL, ReqQryInvestorPositionCombineDetail, int32_t,                     \
    (const char* combInstrumentId), CALLER_SLEEPS_200MS)                                                            \
  X(15, REQ_QRY_ORDER, ReqQryOrder, int32_t,                                                                        \
    (const char* instrumentId, const char* orderSysId, const char* insertTimeStart, const char* insertTimeEnd),     \
    CALLER_SLEEPS_200MS)                                                                                            \
  X(16, REQ_QRY_TRADE, ReqQryTrade, int32_t,                                                                        \
    (const char* instrumentId, const char* tradeId, const char* tradeTimeStart, const char* tradeTimeEnd),          \
    CALLER_SLEEPS_200MS)                                                                                            \
  X(17, REQ_QRY_PARKED_ORDER, ReqQryParkedOrder, int32_t, (const char* instrumentId), CALLER_SLEEPS_200MS)          \
  X(18, REQ_QRY_PARKED_ORDER_ACTION, ReqQryParkedOrderAction, int32_t, (const char* instrumentId),                  \
    CALLER_SLEEPS_200MS)                                                                                            \
  X(19, REQ_QRY_SEC_AGENT_TRADING_ACCOUNT, ReqQrySecAgentTradingAccount, int32_t, (void), CALLER_SLEEPS_200MS)      \
  X(20, REQ_QRY_TRANSFER_BANK, ReqQryTransferBank, int32_t, (void), CALLER_AT_ONCE)                                 \
  X(21, REQ_QRY_TRANSFER_SERIAL, ReqQryTransferSerial, int32_t, (void), CALLER_AT_ONCE)                             \
  X(22, REQ_QRY_ACCOUNTREGISTER, ReqQryAccountregister, int32_t, (void), CALLER_AT_ONCE)                            \
  X(23, REQ_QRY_CONTRACT_BANK, ReqQryContractBank, int32_t, (void), CALLER_AT_ONCE)                                 \
  X(24, REQ_QRY_BROKER_TRADING_PARAMS, ReqQryBrokerTradingParams, int32_t, (void), CALLER_SLEEPS_200MS)             \
  X(25, REQ_QRY_BROKER_TRADING_ALGOS, ReqQryBrokerTradingAlgos, int32_t, (const char* instrumentId),                \
    CALLER_SLEEPS_200MS)                                                                                            \
  X(26, REQ_USER_PASSWORD_UPDATE, ReqUserPasswordUpdate, int32_t, (const char* oldPassword, const char* newPassword), \
    CALLER_AT_ONCE)                                                                                                 \
  X(27, REQ_TRADING_ACCOUNT_PASSWORD_UPDATE, ReqTradingAccountPasswordUpdate, int32_t,                              \
    (const char* oldPassword, const char* newPassword), CALLER_AT_ONCE)                                             \
  X(28, REQ_FROM_BANK_TO_FUTURE_BY_FUTURE, ReqFromBankToFutureByFuture, int32_t, (void), CALLER_AT_ONCE)            \
  X(29, REQ_FROM_FUTURE_TO_BANK_BY_FUTURE, ReqFromFutureToBankByFuture, int32_t, (void), CALLER_AT_ONCE)            \
  X(30, REQ_QUERY_BANK_ACCOUNT_MONEY_BY_FUTURE, ReqQueryBankAccountMoneyByFuture, int32_t, (void), CALLER_AT_ONCE)  \
  X(31, REQ_QRY_MAX_ORDER_VOLUME, ReqQryMaxOrderVolume, int32_t,                                                    \
    (const char* instrumentId, const char* exchangeId, int32_t direction, int32_t offsetFlag), CALLER_AT_ONCE)      \
  X(32, REQ_ORDER_INSERT, ReqOrderInsert, int32_t,                                                                  \
    (const char* instrumentId, const char* exchangeId, const char* orderRef, const char* investUnitId,              \
     int32_t direction, double limitPrice, int32_t volume, int32_t offsetFlag, int32_t goodForDay,                  \
     int32_t priceType, int32_t contingentCondition, double stopPrice),                                             \
    CALLER_AT_ONCE)                                                                                                 \
  X(33, REQ_ORDER_ACTION, ReqOrderAction, int32_t, (const char* firstKey, const char* secondKey, int32_t sessionId), \
    CALLER_AT_ONCE)                                                                                                 \
  X(34, RESERVED34, Reserved34, int32_t, (int32_t unused1, int32_t unused2), CALLER_AT_ONCE)                        \
  X(35, REQ_PARKED_ORDER_INSERT, ReqParkedOrderInsert, int32_t,                                                     \
    (const char* instrumentId, const char* exchangeId, const char* businessUnit, double limitPrice,                 \
     int32_t volume, int32_t direction, int32_t offsetFlag),                                                        \
    CALLER_AT_ONCE)                                                                                                 \
  X(36, REQ_PARKED_ORDER_ACTION, ReqParkedOrderAction, int32_t,                                                     \
    (const char* firstKey, const char* secondKey, int32_t byExchange), CALLER_AT_ONCE)                              \
  X(37, REQ_REMOVE_PARKED_ORDER, ReqRemoveParkedOrder, int32_t, (const char* parkedOrderId), CALLER_AT_ONCE)        \
  X(38, REQ_REMOVE_PARKED_ORDER_ACTION, ReqRemoveParkedOrderAction, int32_t, (const char* parkedOrderActionId),     \
    CALLER_AT_ONCE)                                                                                                 \
  X(39, REQ_QRY_EXCHANGE, ReqQryExchange, int32_t, (const char* exchangeId), CALLER_AT_ONCE)                        \
  X(40, REQ_QRY_PRODUCT, ReqQryProduct, int32_t,                                                                    \
    (const char* exchangeId, int32_t productClass, const char* productId), CALLER_AT_ONCE)                          \
  X(41, REQ_QRY_INSTRUMENT, ReqQryInstrument, int32_t,                                                              \
    (const char* exchangeId, const char* productId, const char* instrumentId), CALLER_AT_ONCE)                      \
  X(42, REQ_QRY_DEPTH_MARKET_DATA, ReqQryDepthMarketData, int32_t, (const char* instrumentId), CALLER_AT_ONCE)      \
  X(43, REQ_QRY_INSTRUMENT_MARGIN_RATE, ReqQryInstrumentMarginRate, int32_t, (const char* instrumentId),            \
    CALLER_AT_ONCE)                                                                                                 \
  X(44, REQ_QRY_INSTRUMENT_COMMISSION_RATE, ReqQryInstrumentCommissionRate, int32_t, (const char* instrumentId),    \
    CALLER_AT_ONCE)                                                                                                 \
  X(45, REQ_QRY_EXCHANGE_MARGIN_RATE, ReqQryExchangeMarginRate, int32_t, (const char* instrumentId),                \
    CALLER_AT_ONCE)                                                                                                 \
  X(46, REQ_QRY_EXCHANGE_MARGIN_RATE_ADJUST, ReqQryExchangeMarginRateAdjust, int32_t, (const char* instrumentId),   \
    CALLER_AT_ONCE)                                                                                                 \
  X(47, REQ_QRY_INSTRUMENT_ORDER_COMM_RATE, ReqQryInstrumentOrderCommRate, int32_t, (const char* instrumentId),     \
    CALLER_AT_ONCE)                                                                                                 \
  X(48, GET_CACHED_PRODUCTS, GetCachedProducts, int32_t,                                                            \
    (const char* exchangeId, const char* productId, void** result), CALLER_READS_FILES)                             \
  X(49, GET_CACHED_INSTRUMENTS, GetCachedInstruments, int32_t,                                                      \
    (const char* exchangeId, const char* productId, const char* instrumentId, void** result), CALLER_READS_FILES)   \
  X(50, GET_CACHED_ORDERS, GetCachedOrders, int32_t,                                                                \
    (const char* tradingDay, const char* instrumentId, const char* orderSysId, void** result), CALLER_READS_FILES)  \
  X(51, GET_CACHED_TRADES, GetCachedTrades, int32_t,                                                                \
    (const char* tradingDay, const char* instrumentId, const char* tradeId, void** result), CALLER_READS_FILES)     \
  X(52, FILE_GET_SETTLEMENT_TEXT, File_GetSettlementText, bool, (const char* tradingDay, char** result),            \
    CALLER_READS_FILES)                                                                                             \
  X(53, GET_TRADING_DAY, GetTradingDay, const char*, (void), CALLER_AT_ONCE)                                        \
  X(54, GET_API_VERSION, GetApiVersion, const char*, (void), CALLER_AT_ONCE)                                        \
  X(55, GET_LIBRARY_VERSION, GetLibraryVersion, const char*, (void), CALLER_AT_ONCE)                                \
  /* Releases a block the library handed over for good: a byte-mode market data record, a lookup  */               \
  /* result array or a settlement text copy. Null is ignored.                                      */               \
  X(56, RELEASE_BLOCK, ReleaseBlock, void, (void* block), CALLER_AT_ONCE)

/* Slot numbers of the service object's operation table. */
#define ORVEX_SLOT_ENUMERATOR(slot, NAME, Method, Result, Params, Runs) ORVEX_SLOT_##NAME = slot,
enum OrvexSlot { ORVEX_SLOTS(ORVEX_SLOT_ENUMERATOR) };
#undef ORVEX_SLOT_ENUMERATOR

/* Exported entry points, both on the caller's thread. CreateTuObject returns a new handle to the
 * process's one session at once. DeleteTuObject releases the CTP API instance, waiting until its
 * callback thread has stopped, then the callback handler and the handle; like Initialize, it
 * waits for another Initialize or DeleteTuObject to finish. */
ORVEX_EXPORT void* CreateTuObject(void);
ORVEX_EXPORT void DeleteTuObject(void* object);

/* Installs (or, with null, removes) the handler that shows the library's messages to the user.
 * Without one the messages go to standard error only. */
ORVEX_EXPORT void OrvexSetMessageHandler(OrvexMessageHandler handler);

/* Installs (or, with null, removes) the handler that takes the library's console lines instead
 * of standard output and standard error (a host that logs them, or keeps its standard output to
 * itself). It is called on the thread that writes the line: the CTP callback thread for the files
 * that answers and returns write, the caller's thread for lookups and messages. The trade log's
 * echo in text mode stays on standard output. */
ORVEX_EXPORT void OrvexSetConsoleHandler(OrvexConsoleHandler handler);

#ifdef __cplusplus
}
#endif

#endif /* ORVEX_CTP_H */
