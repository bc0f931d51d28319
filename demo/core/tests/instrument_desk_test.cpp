// The instrument desk: which requests each event of the session sends, how refreshes are
// coalesced, how the waits for a market end, and what a reversal opens.
#include "demo/core/instrument_desk.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <utility>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/tests/core_testing.h"
#include "demo/core/tests/fake_service.h"
#include "trader/orvex_ctp.h"

namespace orvex::client {
namespace {

using test::Set;

// Jobs as the lane would take them; run by hand, so that a test decides what has been sent.
class RecordingSink : public RequestSink {
 public:
  void Post(std::vector<LaneStep> steps, bool urgent) override { jobs.push_back({std::move(steps), urgent}); }
  // Runs every waiting job, urgent ones first, as the lane would: a step turned away as busy
  // (-2, -3) is called again, after `whileRetrying`.
  void RunAll() {
    while (!jobs.empty()) {
      auto at = std::find_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.urgent; });
      if (at == jobs.end()) at = jobs.begin();
      Job job = std::move(*at);
      jobs.erase(at);
      for (LaneStep& step : job.steps) {
        std::int32_t r = step.call();
        for (; r == -2 || r == -3; r = step.call()) {
          if (whileRetrying) whileRetrying();
        }
        if (r != 0 && step.failed) step.failed(r);
      }
    }
  }
  void DropWaiting() override {
    jobs.clear();
    ++drops;
  }
  struct Job {
    std::vector<LaneStep> steps;
    bool urgent;
  };
  std::vector<Job> jobs;
  std::function<void()> whileRetrying;
  int drops = 0;
};

// Time by hand.
class ManualClock : public DeskClock {
 public:
  void After(int ms, std::function<void()> fn) override { timers.emplace(now + ms, std::move(fn)); }
  void Advance(int ms) {
    now += ms;
    while (!timers.empty() && timers.begin()->first <= now) {
      auto fn = std::move(timers.begin()->second);
      timers.erase(timers.begin());
      fn();
    }
  }
  long long now = 0;
  std::multimap<long long, std::function<void()>> timers;
};

CThostFtdcInstrumentField Future(const char* id, const char* exchange, const char* product, const char* expire) {
  CThostFtdcInstrumentField i{};
  Set(i.InstrumentID, id);
  Set(i.ExchangeID, exchange);
  Set(i.ProductID, product);
  Set(i.ExpireDate, expire);
  i.ProductClass = THOST_FTDC_PC_Futures;
  i.PriceTick = 1;
  i.VolumeMultiple = 20;
  i.MaxLimitOrderVolume = 1000;
  return i;
}

CThostFtdcDepthMarketDataField Market(const char* id, double bid, double ask, double openInterest = 0) {
  CThostFtdcDepthMarketDataField m{};
  Set(m.InstrumentID, id);
  m.LastPrice = bid;
  m.BidPrice1 = bid;
  m.AskPrice1 = ask;
  m.UpperLimitPrice = 4000;
  m.LowerLimitPrice = 3000;
  m.OpenInterest = openInterest;
  return m;
}

CThostFtdcTradeField TradeOf(const char* id, const char* ref = "1", int volume = 1, const char* sysId = "") {
  CThostFtdcTradeField t{};
  Set(t.InstrumentID, id);
  Set(t.ExchangeID, "CZCE");
  Set(t.OrderRef, ref);
  Set(t.OrderSysID, sysId);
  t.Volume = volume;
  return t;
}

// A desk on a fake library, with its sink, clock and lists.
struct DeskRig {
  DeskRig() {
    fake_.Library().instruments = {Future("SA701", "CZCE", "SA", "20270115"),
                                   Future("SA705", "CZCE", "SA", "20270515"),
                                   Future("SA709", "CZCE", "SA", "20270915"),
                                   Future("rb2701", "SHFE", "rb", "20270115")};
    CThostFtdcProductField soda{};
    Set(soda.ProductID, "SA");
    Set(soda.ProductName, "纯碱");
    fake_.Library().products = {soda};
    settings_.Write(setting::kOrderCode, "SA701");
    desk_ = std::make_unique<InstrumentDesk>(InstrumentDesk::Deps{lib_, sink_, clock_, queue_, state_, lists_, names_,
                                                                  refs_, settings_, messages_});
    desk_->startPolling = [this] { ++pollingStarts_; };
    desk_->refused = [this](const Refusal& r) { refusals_.push_back(r.text); };
  }

  void LogIn(const char* day = "20261214") {
    CThostFtdcRspUserLoginField login{};
    Set(login.TradingDay, day);
    login.FrontID = 1;
    login.SessionID = 7;
    state_.SetLogin({"9999", "100001", day});
    state_.settlementConfirmed = true;
    desk_->LoggedIn(login);
  }
  // Sends what waits, and hands the window thread what the sending posted: the library's calls
  // since the last look, those made at once (a connection) included.
  std::vector<std::string> Sent() {
    sink_.RunAll();
    queue_.Drain(std::chrono::seconds(1));
    const auto calls = fake_.Library().Calls();
    const auto from = calls.begin() + static_cast<std::ptrdiff_t>(std::exchange(seen_, calls.size()));
    return {from, calls.end()};
  }
  // A logged-in desk whose first requests have gone out.
  void Started() {
    LogIn();
    Sent();
  }

  test::FakeService fake_;
  LibraryWrapper lib_{fake_.Object()};
  RecordingSink sink_;
  ManualClock clock_;
  EventQueue queue_;
  SessionState state_;
  ClientLists lists_;
  ProductNames names_{lib_};
  OrderRefGenerator refs_{[] { return 34215; }};
  QTemporaryDir dir_;
  Settings settings_{dir_.filePath("OrvexSystem.ini")};
  MessageLog messages_{lists_.messages, [] { return std::string("09:30:15"); }};
  std::unique_ptr<InstrumentDesk> desk_;
  std::size_t seen_ = 0;
  int pollingStarts_ = 0;
  std::vector<std::string> refusals_;
};

class DeskTest : public ::testing::Test, public DeskRig {};

const std::vector<std::string> kSessionQueries{"ReqQryInvestor", "ReqQryTradingAccount", "ReqQryInvestorPosition ",
                                               "ReqQryBrokerTradingParams"};
std::vector<std::string> InstrumentQueriesOf(const std::string& id, bool closeToday = false) {
  std::vector<std::string> q{"ReqQryInstrument ,," + id, "ReqQryMaxOrderVolume " + id + ",00",
                             "ReqQryMaxOrderVolume " + id + ",01", "ReqQryMaxOrderVolume " + id + ",11"};
  if (closeToday) {
    q.push_back("ReqQryMaxOrderVolume " + id + ",03");
    q.push_back("ReqQryMaxOrderVolume " + id + ",13");
  }
  for (const char* s : {"ReqQryInstrumentCommissionRate ", "ReqQryInstrumentMarginRate ", "ReqQryDepthMarketData "}) {
    q.push_back(s + id);
  }
  return q;
}
std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<std::string> kCloseLimits{"ReqQryMaxOrderVolume SA701,01", "ReqQryMaxOrderVolume SA701,11"};

// Each event of the session, and the requests that go out for it.
TEST_F(DeskTest, EventsAndTheRequestsTheySend) {
  struct Case {
    const char* event;
    bool started;  // logged in and the first requests sent before the event
    std::function<void(DeskRig&)> happen;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"first login: the session, then the stored contract", false, [](DeskRig& t) { t.LogIn(); },
       Then(kSessionQueries, InstrumentQueriesOf("SA701"))},
      {"first login of a new data folder: the files first", false,
       [](DeskRig& t) {
         t.fake_.Library().instruments.clear();
         t.fake_.Library().products.clear();
         t.LogIn();
       },
       Then({"ReqQryProduct ,0,", "ReqQryInstrument ,,"}, kSessionQueries)},
      {"a relogin after a reconnection asks nothing again", true, [](DeskRig& t) { t.LogIn(); }, {}},
      {"a trade of the current contract", true, [](DeskRig& t) { t.desk_->TradeArrived(TradeOf("SA701")); },
       Then(kCloseLimits, {"ReqQryTradingAccount", "ReqQryInvestorPosition "})},
      {"1,000 trades of the current contract: one refresh of each kind", true,
       [](DeskRig& t) {
         for (int i = 0; i < 1000; ++i) t.desk_->TradeArrived(TradeOf("SA701"));
       },
       Then(kCloseLimits, {"ReqQryTradingAccount", "ReqQryInvestorPosition "})},
      {"a trade of another contract: no close limits", true,
       [](DeskRig& t) { t.desk_->TradeArrived(TradeOf("rb2701")); },
       {"ReqQryTradingAccount", "ReqQryInvestorPosition "}},
      {"a cancelled close of the current contract frees lots and money", true,
       [](DeskRig& t) {
         CThostFtdcOrderField o{};
         Set(o.InstrumentID, "SA701");
         o.CombOffsetFlag[0] = THOST_FTDC_OF_Close;
         o.OrderStatus = THOST_FTDC_OST_Canceled;
         t.desk_->OrderArrived(o);
       },
       Then(kCloseLimits, {"ReqQryTradingAccount"})},
      {"a new contract", true, [](DeskRig& t) { t.desk_->SetCurrent("rb2701"); }, InstrumentQueriesOf("rb2701", true)},
      {"a contract typed in the other case", true, [](DeskRig& t) { t.desk_->SetCurrent("RB2701"); },
       InstrumentQueriesOf("rb2701", true)},
      {"a contract the files do not list", true, [](DeskRig& t) { t.desk_->SetCurrent("XX999"); }, {}},
      {"the details page, twice before its query went", true,
       [](DeskRig& t) {
         t.desk_->PageShown(DeskPage::Details);
         t.desk_->PageShown(DeskPage::Details);
       },
       {"ReqQryInvestorPositionDetail "}},
      {"the working and conditional orders pages share their query", true,
       [](DeskRig& t) {
         t.desk_->PageShown(DeskPage::Pending);
         t.desk_->PageShown(DeskPage::Conditional);
       },
       {"ReqQryOrder ,,,"}},
      {"the parked and configuration pages", true,
       [](DeskRig& t) {
         t.desk_->PageShown(DeskPage::Parked);
         t.desk_->PageShown(DeskPage::Config);
         t.desk_->PageShown(DeskPage::Settlement);
       },
       {"ReqQryParkedOrder ", "ReqQryExchange "}},
      {"another contract's market for a close", true,
       [](DeskRig& t) { t.desk_->WhenQuote("rb2701", [](const Quote&) {}); }, {"ReqQryDepthMarketData rb2701"}},
      {"the current contract's market is known already", true,
       [](DeskRig& t) {
         t.desk_->TakeMarket(Market("SA701", 3539, 3541));
         t.desk_->WhenQuote("SA701", [](const Quote&) {});
       },
       {}},
      {"全部撤单: each cancel, then the list again", true,
       [](DeskRig& t) {
         t.desk_->Cancel({CancelTicket{"CZCE", "1001", 0}, CancelTicket{"SA701", "3421501", 7}}, kPendingList);
       },
       {"ReqOrderAction CZCE,1001,0", "ReqOrderAction SA701,3421501,7", "ReqQryOrder ,,,"}},
      {"取交易所信息", true, [](DeskRig& t) { t.desk_->AskConfig(ConfigQuery::Exchanges); }, {"ReqQryExchange "}},
      {"经纪交易参数", true, [](DeskRig& t) { t.desk_->AskConfig(ConfigQuery::BrokerParams); },
       {"ReqQryBrokerTradingParams"}},
      {"经纪交易算法", true, [](DeskRig& t) { t.desk_->AskConfig(ConfigQuery::BrokerAlgos); },
       {"ReqQryBrokerTradingAlgos "}},
      {"取交易编码", true, [](DeskRig& t) { t.desk_->AskConfig(ConfigQuery::TradingCodes); }, {"ReqQryTradingCode 0,0"}},
      {"取账户行情", true, [](DeskRig& t) { t.desk_->AskConfig(ConfigQuery::AgentAccount); },
       {"ReqQrySecAgentTradingAccount"}},
      {"修改资金密码 with the passwords typed", true,
       [](DeskRig& t) { t.desk_->ChangeAccountPassword("fund-old", "fund-new"); },
       {"ReqTradingAccountPasswordUpdate fund-old,fund-new"}},
      {"修改账户密码 from the login password", true,
       [](DeskRig& t) {
         t.state_.SetPassword("login-1");
         t.desk_->ChangeLoginPassword("login-2");
       },
       {"ReqUserPasswordUpdate login-1,login-2"}},
      {"请求接口结算单", true, [](DeskRig& t) { t.desk_->AskStatement(); }, {"ReqQrySettlementInfo"}},
      {"结算单确认: the day's statement", true, [](DeskRig& t) { t.desk_->ConfirmStatement(); },
       {"ReqSettlementInfoConfirm 0"}},
      {"the statement read in its window, by its ID", true, [](DeskRig& t) { t.desk_->ConfirmReviewed(7); },
       {"ReqSettlementInfoConfirm 7"}},
      {"删除预埋单, then the list again", true,
       [](DeskRig& t) {
         ParkedRecord row;
         Set(row.parked.InstrumentID, "SA701");
         Set(row.parked.ParkedOrderID, "       12");
         t.desk_->RemoveParked(*t.desk_->RemovalOf(row));
       },
       {"ReqRemoveParkedOrder        12", "ReqQryParkedOrder "}},
      {"查询当日委托: every order of the day", true,
       [](DeskRig& t) { t.desk_->LookUp(Lookup::TodayOrders, LookupBy::All, "ignored"); }, {"ReqQryOrder ,,,"}},
      {"取报单编号记录: the number typed", true,
       [](DeskRig& t) { t.desk_->LookUp(Lookup::TodayOrders, LookupBy::Number, " 1001 "); }, {"ReqQryOrder ,1001,,"}},
      {"取合约成交记录: the instrument typed", true,
       [](DeskRig& t) { t.desk_->LookUp(Lookup::TodayTrades, LookupBy::Instrument, "SA701"); },
       {"ReqQryTrade SA701,,,"}},
      {"取成交编号记录 with an empty box: nothing", true,
       [](DeskRig& t) { t.desk_->LookUp(Lookup::TodayTrades, LookupBy::Number, " \t"); }, {}},
      {"接口取全部品种 of the class chosen", true,
       [](DeskRig& t) { t.desk_->LookUp(Lookup::Products, LookupBy::All, "", true, THOST_FTDC_PC_Options); },
       {"ReqQryProduct ,50,"}},
      {"接口取市场品种", true,
       [](DeskRig& t) { t.desk_->LookUp(Lookup::Products, LookupBy::Exchange, "CZCE", true, THOST_FTDC_PC_Futures); },
       {"ReqQryProduct CZCE,49,"}},
      {"接口取品种信息 with an empty box: not every product", true,
       [](DeskRig& t) { t.desk_->LookUp(Lookup::Products, LookupBy::Product, "", true, THOST_FTDC_PC_Futures); }, {}},
      {"接口取合约信息", true, [](DeskRig& t) { t.desk_->LookUp(Lookup::Instruments, LookupBy::Instrument, "SA701"); },
       {"ReqQryInstrument ,,SA701"}},
      {"接口取品种合约", true, [](DeskRig& t) { t.desk_->LookUp(Lookup::Instruments, LookupBy::Product, "SA"); },
       {"ReqQryInstrument ,SA,"}},
      {"接口取市场合约", true, [](DeskRig& t) { t.desk_->LookUp(Lookup::Instruments, LookupBy::Exchange, "CZCE"); },
       {"ReqQryInstrument CZCE,,"}},
      {"接口取市场合约 with an empty box: not every instrument", true,
       [](DeskRig& t) { t.desk_->LookUp(Lookup::Instruments, LookupBy::Exchange, ""); }, {}},
      {"接口取全部合约", true, [](DeskRig& t) { t.desk_->LookUp(Lookup::Instruments, LookupBy::All, ""); },
       {"ReqQryInstrument ,,"}},
      {"缓存取合约信息 and 取合约成交记录: the files, not the front", true,
       [](DeskRig& t) {
         t.desk_->LookUp(Lookup::Instruments, LookupBy::Instrument, "SA701", false);
         t.desk_->LookUp(Lookup::CachedTrades, LookupBy::Instrument, "SA701");
       },
       {}},
      {"用户登录: the library connects to the front and account typed", false,
       [](DeskRig& t) { EXPECT_EQ(t.desk_->LogIn("tcp://127.0.0.1:40001", "100001", "pw"), std::nullopt); },
       {"Connect tcp://127.0.0.1:40001,retfcz_isvbbp_vhwx,5829173640281937,9999,100001"}},
      {"用户登录 while that connection stands: the login alone", true,
       [](DeskRig& t) {
         t.state_.SetConnection({"tcp://127.0.0.1:40001", "100001"});
         t.state_.frontReady = true;
         t.desk_->LogIn("tcp://127.0.0.1:40001", "100001", "pw");
       },
       {"ReqUserLogin pw"}},
      {"用户登录 to another account: a fresh session connects", true,
       [](DeskRig& t) {
         t.state_.SetConnection({"tcp://127.0.0.1:40001", "100001"});
         t.state_.frontReady = true;
         t.desk_->LogIn("tcp://127.0.0.1:40001", "100002", "pw");
       },
       {"Connect tcp://127.0.0.1:40001,retfcz_isvbbp_vhwx,5829173640281937,9999,100002"}},
      {"退出登录: what waited is dropped, the logout goes", true,
       [](DeskRig& t) {
         t.state_.frontReady = true;
         t.desk_->TradeArrived(TradeOf("SA701"));
         EXPECT_TRUE(t.desk_->Logout());
       },
       {"ReqUserLogout"}},
      {"退出登录 without a front: nothing to send", true,
       [](DeskRig& t) {
         t.state_.frontReady = false;
         EXPECT_FALSE(t.desk_->Logout());
       },
       {}},
  };
  for (const Case& c : cases) {
    DeskRig t;
    if (c.started) t.Started();
    c.happen(t);
    EXPECT_EQ(t.Sent(), c.sent) << c.event;
  }
}

// What the pages' buttons decide beyond the request: the list's columns, the texts shown, the
// settings kept, and the end of a session.
TEST_F(DeskTest, ThePagesButtonsShowAndKeepWhatTheyAskFor) {
  Started();
  desk_->AskConfig(ConfigQuery::BrokerAlgos);
  EXPECT_EQ(lists_.output.Kind(), OutputKind::BrokerAlgos);
  desk_->AskConfig(ConfigQuery::AgentAccount);  // answered in the account panel
  EXPECT_EQ(lists_.output.Kind(), OutputKind::BrokerAlgos);
  desk_->ConfirmStatement();
  EXPECT_EQ(lists_.output.Kind(), OutputKind::Confirmation);

  desk_->ChangeLoginPassword("login-2");
  EXPECT_EQ(state_.TakePendingPassword(), "login-2");  // the kept one changes once the front agrees

  fake_.Library().statements["20261211"] = Utf8ToGbk("结算单 20261211");
  std::vector<std::string> said;
  desk_->status = [&](const std::string& text) { said.push_back(text); };
  EXPECT_EQ(desk_->StatementOfDay(" 20261211 "), "结算单 20261211");
  EXPECT_EQ(settings_.Read(setting::kSettlementDay), "20261211");
  EXPECT_EQ(desk_->StatementOfDay("20261210"), "没有找到指定交易日的结算单信息！");
  EXPECT_EQ(desk_->StatementOfDay(" "), std::nullopt);
  EXPECT_EQ(said, (std::vector<std::string>{"请输入要查看的结算单交易日"}));
  EXPECT_EQ(fake_.Library().Count("File_GetSettlementText"), 2u);  // not without a day
  EXPECT_EQ(settings_.Read(setting::kSettlementDay), "20261210");

  ParkedRecord unnumbered;
  EXPECT_FALSE(desk_->RemovalOf(unnumbered));
  ParkedRecord row;
  Set(row.parked.InstrumentID, "SA701");
  Set(row.parked.ParkedOrderID, "12");
  EXPECT_EQ(desk_->RemovalOf(row)->question, "是否立即删除预埋单？\r\nSA701 预埋单 12");

  // A login to another front starts a fresh library session first; a refusal of either says so
  // and keeps the connection the session had.
  state_.SetConnection({"tcp://127.0.0.1:40001", "100001"});
  state_.frontReady = true;
  int restarts = 0;
  desk_->restartLibrary = [&] { return ++restarts == 1 ? -1 : 0; };
  EXPECT_EQ(desk_->LogIn("tcp://127.0.0.1:30001", "100001", "pw"), "交易接口初始化失败，返回值：-1");
  EXPECT_TRUE(state_.frontReady.load());
  fake_.Library().results[ORVEX_SLOT_CONNECT] = {-3};
  EXPECT_EQ(desk_->LogIn("tcp://127.0.0.1:30001", "100001", "pw"), "连接交易前置失败，返回值：-3");
  EXPECT_FALSE(state_.frontReady.load());
  EXPECT_EQ(state_.CurrentConnection().front, "tcp://127.0.0.1:40001");
  EXPECT_EQ(desk_->LogIn("tcp://127.0.0.1:30001", "100001", "pw-2"), std::nullopt);
  EXPECT_EQ(state_.CurrentConnection().front, "tcp://127.0.0.1:30001");
  EXPECT_EQ(state_.Password(), "pw-2");  // the dispatcher's login sends it once the front is ready
  EXPECT_EQ(restarts, 3);

  // Without a front to answer the logout, the session ends at once.
  int stops = 0;
  desk_->stopPolling = [&] { ++stops; };
  state_.frontReady = false;
  EXPECT_FALSE(desk_->Logout());
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(sink_.drops, 1);
  EXPECT_EQ(desk_->LinkState(), Link::LoggedOut);
}

// What a query page's lookup does to its list, the status line and the box's setting: a box left
// empty changes none of them; a front's lookup empties the list for its answers, and says so
// when none came; a file's fills it at once.
TEST_F(DeskTest, TheQueryPagesLookupsFillTheirListsAndKeepTheirBoxes) {
  struct Case {
    const char* click;
    Lookup list;
    LookupBy by;
    const char* typed;
    bool fromFront;
    int rows;             // the list's after the lookup (it held one before)
    const char* said;     // the status line ("" when nothing)
    const SettingKey* kept;  // the box's setting, which then holds the text typed
  };
  const Case cases[] = {
      {"取报单编号记录", Lookup::TodayOrders, LookupBy::Number, " 1001 ", true, 0, "查询没有返回记录：查询报单",
       &setting::kOrderIf},
      {"取合约成交记录, box empty", Lookup::TodayTrades, LookupBy::Instrument, "", true, 1,
       "请先输入成交编号或合约代码", nullptr},
      {"查询当日成交", Lookup::TodayTrades, LookupBy::All, "", true, 0, "查询没有返回记录：查询成交", nullptr},
      {"接口取品种信息", Lookup::Products, LookupBy::Product, "SA", true, 0, "查询没有返回记录：查询品种",
       &setting::kProductCode},
      {"缓存取市场品种", Lookup::Products, LookupBy::Exchange, "CZCE", false, 2, "", &setting::kProductMarket},
      {"缓存取品种信息, box empty", Lookup::Products, LookupBy::Product, " ", false, 1, "请先输入品种代码", nullptr},
      {"缓存取品种合约: futures only while options are hidden", Lookup::Instruments, LookupBy::Product, "SA", false, 4,
       "", &setting::kInstrumentProduct},
      {"缓存取市场合约, box empty", Lookup::Instruments, LookupBy::Exchange, "", false, 1, "请先输入市场标识", nullptr},
      {"接口取合约信息", Lookup::Instruments, LookupBy::Instrument, "SA705", true, 0, "查询没有返回记录：查询合约",
       &setting::kInstrumentCode},
      {"取交易日报单: none in the files", Lookup::CachedOrders, LookupBy::Day, "20261211", false, 0,
       "缓存中没有符合条件的记录", &setting::kCacheOrderIf},
      {"取全部成交记录", Lookup::CachedTrades, LookupBy::All, "", false, 0, "缓存中没有符合条件的记录", nullptr},
      {"取成交编号记录, box empty", Lookup::CachedTrades, LookupBy::Number, "", false, 1,
       "请先输入报单编号、合约代码或交易日", nullptr},
  };
  const std::pair<Lookup, int> lists[] = {{Lookup::TodayOrders, kTodayOrdersList}, {Lookup::TodayTrades, kTodayTradesList},
                                          {Lookup::Products, kProductsList},       {Lookup::Instruments, kInstrumentsList},
                                          {Lookup::CachedOrders, kCachedOrdersList}, {Lookup::CachedTrades, kCachedTradesList}};
  for (const Case& c : cases) {
    DeskRig t;
    t.Started();
    CThostFtdcInstrumentField option = Future("SA705C3000", "CZCE", "SA", "20270415");
    option.ProductClass = THOST_FTDC_PC_Options;
    t.fake_.Library().instruments.push_back(option);
    CThostFtdcProductField glass{};
    Set(glass.ProductID, "FG");
    t.fake_.Library().products.push_back(glass);
    t.desk_->ShowOptions(false);
    t.lists_.todayOrders.Put(OrderRecord{CThostFtdcOrderField{}, ""});
    t.lists_.todayTrades.Put(TradeRecord{CThostFtdcTradeField{}, ""});
    t.lists_.products.Put(CThostFtdcProductField{});
    t.lists_.instruments.Put(CThostFtdcInstrumentField{});
    t.lists_.cachedOrders.Put(OrderRecord{CThostFtdcOrderField{}, ""});
    t.lists_.cachedTrades.Put(TradeRecord{CThostFtdcTradeField{}, ""});
    std::string said;
    t.desk_->status = [&](const std::string& text) { said = text; };
    t.desk_->LookUp(c.list, c.by, c.typed, c.fromFront, THOST_FTDC_PC_Futures);
    t.Sent();
    t.clock_.Advance(InstrumentDesk::kAnswerWaitMs);
    const int id = std::find_if(std::begin(lists), std::end(lists), [&](const auto& l) { return l.first == c.list; })->second;
    EXPECT_EQ(t.lists_.Find(id)->Count(), c.rows) << c.click;
    EXPECT_EQ(said, c.said) << c.click;
    for (const SettingKey* key : {&setting::kOrderIf, &setting::kTradeIf, &setting::kProductCode,
                                  &setting::kProductMarket, &setting::kInstrumentCode, &setting::kInstrumentProduct,
                                  &setting::kExchangeId, &setting::kCacheOrderIf, &setting::kCacheTradeIf}) {
      const bool same = c.kept && key->section == c.kept->section && key->key == c.kept->key;  // two boxes share one
      EXPECT_EQ(t.settings_.Has(*key), same) << c.click << ": " << key->key;
    }
    if (c.kept) {
      EXPECT_EQ(t.settings_.Read(*c.kept), std::string(Trimmed(c.typed))) << c.click;
    }
    EXPECT_EQ(t.settings_.Read(setting::kIsViewContract), "0");
  }
}

// A refresh waiting on the lane takes in every reason to refresh; once sent, the next reason
// asks again, so the last answer is never older than the last trade.
TEST_F(DeskTest, ARefreshWaitsOnceAndIsAskedAgainAfterItWent) {
  Started();
  desk_->TradeArrived(TradeOf("SA701"));
  desk_->TradeArrived(TradeOf("SA701"));
  EXPECT_EQ(sink_.jobs.size(), 3u);  // close limits, account, positions
  EXPECT_EQ(Sent().size(), 4u);
  desk_->TradeArrived(TradeOf("SA701"));
  EXPECT_EQ(Sent(), Then(kCloseLimits, {"ReqQryTradingAccount", "ReqQryInvestorPosition "}));
}

// While the SDK turns a refresh away as busy, the lane asks again; trades arriving meanwhile
// ask for one more refresh, not one more for each attempt (a burst piled them up behind each
// other, and the market and positions waited behind the pile).
TEST_F(DeskTest, ARefreshTurnedAwayAsBusyStillWaitsOnce) {
  Started();
  fake_.Library().results[ORVEX_SLOT_REQ_QRY_MAX_ORDER_VOLUME] = {-2, -3, -2};
  sink_.whileRetrying = [&] { desk_->TradeArrived(TradeOf("SA701")); };
  desk_->TradeArrived(TradeOf("SA701"));
  const std::string busy = kCloseLimits.front();
  // The close limits go ahead of the paced money and positions queries.
  EXPECT_EQ(Sent(), Then({busy, busy, busy},
                         Then(kCloseLimits, Then(kCloseLimits, {"ReqQryTradingAccount", "ReqQryInvestorPosition "}))));
}

// A logout drops what waited on the lane, refreshes too: the next session still refreshes.
TEST_F(DeskTest, RefreshesDroppedAtALogoutAreAskedInTheNextSession) {
  Started();
  desk_->TradeArrived(TradeOf("SA701"));
  desk_->LoggedOut();
  sink_.jobs.clear();  // the lane dropped them
  LogIn();
  Sent();
  desk_->TradeArrived(TradeOf("SA701"));
  EXPECT_EQ(Sent(), Then(kCloseLimits, {"ReqQryTradingAccount", "ReqQryInvestorPosition "}));
}

// Without the stored contract in the files, the most active future of its product: the largest
// open interest the front answers, not the nearest expiry.
TEST_F(DeskTest, TheDefaultContractIsTheMostActiveOfItsProduct) {
  settings_.Write(setting::kOrderCode, "SA609");
  LogIn();
  const auto surveyed = Sent();
  EXPECT_EQ(surveyed, Then(kSessionQueries, {"ReqQryDepthMarketData SA701", "ReqQryDepthMarketData SA705",
                                             "ReqQryDepthMarketData SA709"}));
  EXPECT_TRUE(state_.InSurvey("SA705"));
  EXPECT_EQ(pollingStarts_, 0);
  desk_->TakeSurveyMarket(Market("SA701", 1300, 1301, 120000));
  desk_->TakeSurveyMarket(Market("SA705", 1310, 1311, 480000));
  desk_->TakeSurveyMarket(Market("SA709", 1320, 1321, 9000));
  EXPECT_EQ(desk_->CurrentId(), "SA705");
  EXPECT_EQ(settings_.Read(setting::kOrderCode), "SA705");
  EXPECT_EQ(Sent(), InstrumentQueriesOf("SA705"));
  EXPECT_EQ(pollingStarts_, 1);
  EXPECT_FALSE(state_.InSurvey("SA705"));
}

TEST_F(DeskTest, ASurveyWithoutAnswersTakesTheNearestAfterItsWait) {
  settings_.Write(setting::kOrderCode, "SA609");
  LogIn();
  Sent();
  desk_->TakeSurveyMarket(Market("SA709", 1320, 1321, 9000));
  clock_.Advance(InstrumentDesk::kSurveyWaitMs);
  EXPECT_EQ(desk_->CurrentId(), "SA709");  // the only one answered
  settings_.Write(setting::kOrderCode, "SA609");
  desk_->LoggedOut();
  LogIn();
  Sent();
  clock_.Advance(InstrumentDesk::kSurveyWaitMs);
  EXPECT_EQ(desk_->CurrentId(), "SA701");  // none answered: the nearest expiry
}

// The wait for another contract's market ends with its market, or empty once its query has been
// out for the wait's length; the wait counts from the sending, not from the asking.
TEST_F(DeskTest, AWaitEndsWithTheMarketOrAfterItsTime) {
  Started();
  std::vector<Quote> got;
  desk_->WhenQuote("rb2701", [&](const Quote& q) { got.push_back(q); });
  EXPECT_EQ(state_.ClosingInstrument(), "rb2701");
  clock_.Advance(10 * InstrumentDesk::kQuoteWaitMs);  // not sent yet: still waiting
  EXPECT_TRUE(got.empty());
  Sent();
  desk_->TakeClosingMarket(Market("rb2701", 3539, 3541));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bid, 3539);
  EXPECT_EQ(got[0].ask, 3541);

  desk_->WhenQuote("rb2701", [&](const Quote& q) { got.push_back(q); });
  desk_->WhenQuote("SA705", [&](const Quote& q) { got.push_back(q); });
  Sent();
  clock_.Advance(InstrumentDesk::kQuoteWaitMs - 1);
  EXPECT_EQ(got.size(), 1u);
  clock_.Advance(1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[1].bid || got[1].ask);  // nothing came: no opposite price
  EXPECT_EQ(Sent(), (std::vector<std::string>{"ReqQryDepthMarketData SA705"}));  // the next wait
  EXPECT_EQ(state_.ClosingInstrument(), "SA705");
  EXPECT_TRUE(desk_->Waiting());
}

// 反手 opens only what its close fills: a close that rests or is cancelled opens nothing.
TEST_F(DeskTest, AReversalOpensOnlyWhatItsCloseFilled) {
  Started();
  Ticket close{Ticket::Kind::Limit, "SA701", "", Side::Buy, Offset::Close, 3541, 3};
  Ticket open{Ticket::Kind::Limit, "SA701", "", Side::Buy, Offset::Open, 3541, 3};
  ASSERT_TRUE(desk_->ExecuteReverse(Decision{{close, open}, std::nullopt}));
  const auto sent = Sent();
  ASSERT_EQ(fake_.Library().orders.size(), 1u);  // the close only
  EXPECT_EQ(fake_.Library().orders[0].offset, THOST_FTDC_OF_Close);
  const std::string ref = fake_.Library().orders[0].orderRef;

  // The close rests: its order return opens nothing.
  CThostFtdcOrderField o{};
  Set(o.InstrumentID, "SA701");
  Set(o.ExchangeID, "CZCE");
  Set(o.OrderSysID, "1001");
  Set(o.OrderRef, ref);
  o.FrontID = 1;
  o.SessionID = 7;
  o.VolumeTotalOriginal = 3;
  o.CombOffsetFlag[0] = THOST_FTDC_OF_Close;
  o.OrderStatus = THOST_FTDC_OST_NoTradeQueueing;
  desk_->OrderArrived(o);
  Sent();
  EXPECT_EQ(fake_.Library().orders.size(), 1u);

  // Two lots fill: two lots open, at the close's price. Another order's fill opens nothing,
  // nor does the same fill again (a login's replay of the day).
  desk_->TradeArrived(TradeOf("SA701", "999", 1, "2002"));
  CThostFtdcTradeField fill = TradeOf("SA701", ref.c_str(), 2, "1001");
  Set(fill.TradeID, "77");
  desk_->TradeArrived(fill);
  desk_->TradeArrived(fill);
  Sent();
  ASSERT_EQ(fake_.Library().orders.size(), 2u);
  EXPECT_EQ(fake_.Library().orders[1].offset, THOST_FTDC_OF_Open);
  EXPECT_EQ(fake_.Library().orders[1].direction, THOST_FTDC_D_Buy);
  EXPECT_EQ(fake_.Library().orders[1].volume, 2);
  EXPECT_EQ(fake_.Library().orders[1].limitPrice, 3541);

  // The rest is cancelled: the third lot never opens, and the trader is told.
  o.OrderStatus = THOST_FTDC_OST_Canceled;
  o.VolumeTraded = 2;
  desk_->OrderArrived(o);
  desk_->TradeArrived(TradeOf("SA701", ref.c_str(), 1, "1001"));
  Sent();
  EXPECT_EQ(fake_.Library().orders.size(), 2u);
  ASSERT_EQ(messages_.Unseen().size(), 1u);
  EXPECT_NE(messages_.Unseen()[0].text.find("1 手未成交"), std::string::npos) << messages_.Unseen()[0].text;
}

// Without the refused record (an SDK that gave none), the front's order of answers has to do:
// a refusal belongs to the oldest order not yet answered, and says which it was until the
// trader has seen it. The copy pushed to every session only joins the list.
TEST_F(DeskTest, ARefusalNamesItsOrderAndStaysUntilSeen) {
  Started();
  Ticket first{Ticket::Kind::Limit, "rb2701", "", Side::Sell, Offset::CloseToday, 3539, 2};
  Ticket second{Ticket::Kind::Limit, "SA701", "", Side::Buy, Offset::Open, 1301, 1};
  desk_->Execute(Decision{{first, second}, std::nullopt});
  Sent();
  desk_->RequestRefused(NOTIFY_ORDER_INSERT, "报单录入错误：50 原因：平今仓位不足");
  EXPECT_TRUE(messages_.Unseen().empty());  // its record may still come
  desk_->RequestRefused(NOTIFY_ORDER_INSERT_ERROR, "报单录入错误通知错误：50 原因：平今仓位不足");
  clock_.Advance(InstrumentDesk::kRecordWaitMs);
  ASSERT_EQ(messages_.Unseen().size(), 1u);
  const Message& m = messages_.Unseen()[0];
  EXPECT_EQ(m.code, 50);
  EXPECT_EQ(m.kind, MessageKind::Refusal);
  EXPECT_NE(m.text.find("rb2701 卖平今 2手"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("平今仓位不足"), std::string::npos) << m.text;
  EXPECT_EQ(lists_.messages.Count(), 2);
  messages_.MarkSeen();
  EXPECT_TRUE(messages_.Unseen().empty());
  EXPECT_EQ(lists_.messages.Count(), 2);  // the day's list keeps them
  // A cancel refused names the cancel.
  desk_->Cancel({CancelTicket{"CZCE", "1001", 0}});
  Sent();
  desk_->RequestRefused(NOTIFY_ORDER_ACTION, "报单操作请求响应错误：26 原因：报单已全成交或已撤销，不能再撤");
  clock_.Advance(InstrumentDesk::kRecordWaitMs);
  ASSERT_EQ(messages_.Unseen().size(), 1u);
  EXPECT_NE(messages_.Unseen()[0].text.find("撤单被拒：CZCE 1001"), std::string::npos) << messages_.Unseen()[0].text;
}

RefusedRecord RefusedOrder(const std::string& ref, const char* description = "SA701 买开仓 1手 @1301") {
  return {NOTIFY_REFUSED_ORDER, 50, ref, "SA701", "CZCE", "", 0, description, ""};
}
RefusedRecord RefusedCancel(std::int32_t code, const char* sysId) {
  return {code, 26, "", "SA701", "CZCE", sysId, 7, "", ""};
}
const char* const kOrderReport = "报单录入错误：50 原因：平今仓位不足";
const char* const kOrderErrorReturn = "报单录入错误通知错误：50 原因：平今仓位不足";
const char* const kCancelReport = "报单操作请求响应错误：26 原因：报单已全成交或已撤销，不能再撤";
const char* const kCancelErrorReturn = "报单操作错误回报错误：26 原因：报单已全成交或已撤销，不能再撤";

// The refused record after each report ties the refusal to its request by reference, whatever
// else is in flight; each refusal is one entry, though the front both answers it and pushes it.
TEST_F(DeskTest, ARefusalIsTiedToItsRequestByTheRecordThatFollows) {
  struct Case {
    const char* what;
    // The desk's two orders (rb2701 卖平今 2手 @3539, SA701 买开仓 1手 @1301) are out; their
    // references, and the cancels of CZCE 1001 and 1002 are out too.
    std::function<void(DeskRig&, const std::string& first, const std::string& second)> happen;
    std::vector<std::string> banner;  // the refusals the trader is shown, oldest first
    int listed;                       // entries in the day's list
  };
  const auto refuse = [](DeskRig& t, std::int32_t code, const char* text, const RefusedRecord& record) {
    t.desk_->RequestRefused(code, text);
    t.desk_->RefusedRecordArrived(record);
  };
  const Case cases[] = {
      {"the later order refused: named by its reference, once",
       [&](DeskRig& t, const std::string&, const std::string& second) {
         refuse(t, NOTIFY_ORDER_INSERT, kOrderReport, RefusedOrder(second));
         refuse(t, NOTIFY_ORDER_INSERT_ERROR, kOrderErrorReturn, RefusedOrder(second));
       },
       {"报单被拒：SA701 买开仓 1手 @1301 —— 平今仓位不足"},
       1},
      {"the error return before the answer",
       [&](DeskRig& t, const std::string& first, const std::string&) {
         refuse(t, NOTIFY_ORDER_INSERT_ERROR, kOrderErrorReturn, RefusedOrder(first));
         refuse(t, NOTIFY_ORDER_INSERT, kOrderReport, RefusedOrder(first));
       },
       {"报单被拒：rb2701 卖平今 2手 @3539 —— 平今仓位不足"},
       1},
      {"an order the front took, refused when it triggers (the error return only)",
       [&](DeskRig& t, const std::string&, const std::string& second) {
         CThostFtdcOrderField o{};
         Set(o.InstrumentID, "SA701");
         Set(o.OrderRef, second);
         o.FrontID = 1;
         o.SessionID = 7;
         o.OrderStatus = THOST_FTDC_OST_NotTouched;
         t.desk_->OrderArrived(o);
         refuse(t, NOTIFY_ORDER_INSERT_ERROR, kOrderErrorReturn, RefusedOrder(second));
       },
       {"报单被拒：SA701 买开仓 1手 @1301 —— 平今仓位不足"},
       1},
      {"a conditional order refused when it triggered: its own record, no report",
       [&](DeskRig& t, const std::string& first, const std::string&) {
         RefusedRecord r = RefusedOrder(first);
         r.code = NOTIFY_CONDITIONAL_ORDER_ERROR;
         r.reason = "CTP:平仓量超过持仓量";
         t.desk_->RefusedRecordArrived(r);
       },
       {"触发后被拒：rb2701 卖平今 2手 @3539 —— CTP:平仓量超过持仓量"},
       1},
      {"another session's refusal: listed once, also when the login replays it",
       [&](DeskRig& t, const std::string&, const std::string&) {
         refuse(t, NOTIFY_ORDER_INSERT_ERROR, kOrderErrorReturn, RefusedOrder("77", "SA705 卖开仓 3手 @1299"));
         refuse(t, NOTIFY_ORDER_INSERT_ERROR, kOrderErrorReturn, RefusedOrder("77", "SA705 卖开仓 3手 @1299"));
       },
       {},
       1},
      {"the later cancel refused: named by its order's number, once",
       [&](DeskRig& t, const std::string&, const std::string&) {
         refuse(t, NOTIFY_ORDER_ACTION, kCancelReport, RefusedCancel(NOTIFY_REFUSED_ACTION, "1002"));
         refuse(t, NOTIFY_ORDER_ACTION_ERROR, kCancelErrorReturn, RefusedCancel(NOTIFY_REFUSED_ACTION_RETURN, "1002"));
       },
       {"撤单被拒：CZCE 1002 —— 报单已全成交或已撤销，不能再撤"},
       1},
      {"a report whose record never comes: the oldest of its kind, after the wait",
       [&](DeskRig& t, const std::string&, const std::string&) {
         t.desk_->RequestRefused(NOTIFY_ORDER_INSERT, kOrderReport);
         t.clock_.Advance(InstrumentDesk::kRecordWaitMs);
       },
       {"报单被拒：rb2701 卖平今 2手 @3539 —— 平今仓位不足"},
       1},
  };
  for (const Case& c : cases) {
    DeskRig t;
    t.Started();
    t.desk_->Execute(Decision{{Ticket{Ticket::Kind::Limit, "rb2701", "", Side::Sell, Offset::CloseToday, 3539, 2},
                               Ticket{Ticket::Kind::Limit, "SA701", "", Side::Buy, Offset::Open, 1301, 1}},
                              std::nullopt});
    t.desk_->Cancel({CancelTicket{"CZCE", "1001", 0}, CancelTicket{"CZCE", "1002", 0}});
    t.Sent();
    c.happen(t, t.fake_.Library().orders.at(0).orderRef, t.fake_.Library().orders.at(1).orderRef);
    std::vector<std::string> banner;
    for (const Message& m : t.messages_.Unseen()) banner.push_back(m.text);
    EXPECT_EQ(banner, c.banner) << c.what;
    EXPECT_EQ(t.lists_.messages.Count(), c.listed) << c.what;
  }
  DeskRig t;
  t.Started();
  refuse(t, NOTIFY_ORDER_INSERT_ERROR, kOrderErrorReturn, RefusedOrder("77", "SA705 卖开仓 3手 @1299"));
  ASSERT_EQ(t.lists_.messages.Count(), 1);
  EXPECT_EQ(t.lists_.messages.Records().front().text,
            "其他会话或此前的报单被拒：SA705 卖开仓 3手 @1299（报单引用 77）—— 平今仓位不足");
}

// What was not sent is said where it stays: an order only when the lane gave up on it (one the
// rate limit turned away goes on the next attempt), a cancel that never went out too, since
// its order is still working.
TEST_F(DeskTest, OnlyRequestsThatNeverWentOutAreToldAsNotSent) {
  Started();
  const Ticket buy{Ticket::Kind::Limit, "SA701", "", Side::Buy, Offset::Open, 1301, 1};
  fake_.Library().results[ORVEX_SLOT_REQ_ORDER_INSERT] = {-3, -3};
  desk_->Execute(Decision{{buy}, std::nullopt});
  Sent();
  EXPECT_EQ(fake_.Library().orders.size(), 3u);
  EXPECT_EQ(lists_.messages.Count(), 0);
  fake_.Library().results[ORVEX_SLOT_REQ_ORDER_INSERT] = {-1};
  fake_.Library().results[ORVEX_SLOT_REQ_ORDER_ACTION] = {-1};
  desk_->Execute(Decision{{buy}, std::nullopt});
  desk_->Cancel({CancelTicket{"CZCE", "1001", 0}});
  Sent();
  std::vector<std::string> told;
  for (const Message& m : messages_.Unseen()) told.push_back(m.text);
  EXPECT_EQ(told, (std::vector<std::string>{"报单未发出：SA701 买开仓 1手 @1301（返回值 -1）",
                                            "撤单未发出：CZCE 1001（返回值 -1），报单仍在委托中"}));
}

// The status line follows the trader's own orders, not every order of the account.
TEST_F(DeskTest, TheStatusLineFollowsOwnOrderReturns) {
  Started();
  std::vector<std::string> said;
  desk_->status = [&](const std::string& text) { said.push_back(text); };
  CThostFtdcOrderField o{};
  Set(o.InstrumentID, "SA701");
  o.Direction = THOST_FTDC_D_Buy;
  o.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
  o.LimitPrice = 1301;
  o.VolumeTotalOriginal = 1;
  o.ContingentCondition = THOST_FTDC_CC_Immediately;
  o.OrderStatus = THOST_FTDC_OST_NoTradeQueueing;
  o.FrontID = 1;
  o.SessionID = 7;
  desk_->OrderArrived(o);
  o.SessionID = 8;  // another session's
  desk_->OrderArrived(o);
  EXPECT_EQ(said, (std::vector<std::string>{"报单 SA701 买开仓 1手 @1301：已挂单，未成交"}));
  // An exchange's refusal in an order return reaches the banner, once.
  o.SessionID = 7;
  o.OrderStatus = THOST_FTDC_OST_Canceled;
  o.OrderSubmitStatus = THOST_FTDC_OSS_InsertRejected;
  Set(o.StatusMsg, "价格超出涨跌停板");
  desk_->OrderArrived(o);
  desk_->OrderArrived(o);
  ASSERT_EQ(messages_.Unseen().size(), 1u);
  EXPECT_EQ(messages_.Unseen()[0].text, "报单被拒：SA701 买开仓 1手 @1301 —— 价格超出涨跌停板");
}

// What the board shows while the connection is not live is greyed; the indicator follows it.
TEST_F(DeskTest, TheLinkFollowsTheSession) {
  EXPECT_EQ(desk_->LinkState(), Link::LoggedOut);
  Started();
  desk_->TakeMarket(Market("SA701", 1300, 1301));
  EXPECT_EQ(desk_->LinkState(), Link::Live);
  EXPECT_EQ(desk_->LastMarketTime(), "09:30:15");
  EXPECT_NE(desk_->Figures().depth[0].tone, Tone::Grey);
  desk_->Disconnected();
  EXPECT_EQ(desk_->LinkState(), Link::Reconnecting);
  EXPECT_EQ(desk_->Figures().depth[0].tone, Tone::Grey);
  LogIn();
  EXPECT_EQ(desk_->LinkState(), Link::Live);
  desk_->LoggedOut();
  EXPECT_EQ(desk_->LinkState(), Link::LoggedOut);
}

// A statement still unconfirmed some seconds after a login is told once, for that login only.
TEST_F(DeskTest, AnUnconfirmedStatementIsToldOncePerLogin) {
  int told = 0;
  desk_->statementUnconfirmed = [&] { ++told; };
  LogIn();
  state_.settlementConfirmed = false;
  clock_.Advance(InstrumentDesk::kStatementHintMs);
  EXPECT_EQ(told, 1);
  LogIn();  // confirmed at once this time
  clock_.Advance(InstrumentDesk::kStatementHintMs);
  EXPECT_EQ(told, 1);
  // A new trading day logs in again by itself: said in the list and told.
  LogIn("20261215");
  state_.settlementConfirmed = false;
  clock_.Advance(InstrumentDesk::kStatementHintMs);
  EXPECT_EQ(told, 2);
  ASSERT_GE(lists_.messages.Count(), 1);
  EXPECT_NE(lists_.messages.Records().front().text.find("新交易日 20261215"), std::string::npos);
}

}  // namespace
}  // namespace orvex::client
