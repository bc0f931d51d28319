// The scripted client session that renders every window and page to PNG files: logs in to a
// front, confirms the statement, trades a little so that the lists have rows, marks the
// position down to a loss, and captures the login window, each main page, each trading tab and
// the quote board of an index future.
//
//   orvex_demo_tour --front tcp://127.0.0.1:PORT --password PW --out DIR --workdir DIR
//                   [--simfront BIN --front-data DIR]   (moves the front's market through `ctl`)
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QProcess>
#include <QTabWidget>
#include <cstdio>

#include "demo/core/cached_files.h"
#include "demo/core/gbk.h"
#include "demo/core/lists.h"
#include "demo/ui/testing/client_driver.h"

using namespace orvex::client;
using namespace orvex::client::ui;
using namespace orvex::client::ui::testing;

namespace {

struct TourOptions {
  QString front, password, out, work, library;
  QString simfront, frontData;  // empty: the market is left to the front
};

class Tour {
 public:
  explicit Tour(const TourOptions& o)
      : options_(o), client_(o.library.toStdString(), o.work, {o.front}), w_(client_.Window()) {}

  int Run() {
    Pump(300);
    Save(w_.Login(), "01-login");
    LogIn();
    Trade();
    MarkDown();
    SaveTradingTabs();
    SaveRefusal();
    CancelResting();
    SaveQueryPages();
    SaveCachePages();
    SaveIndexFuture();
    SelectPage(3);
    Save(&w_, "14-about");
    for (const auto& shown : client_.Prompts().informs) {
      std::printf("message [%s] %s\n", shown.title.toLocal8Bit().constData(), shown.text.toLocal8Bit().constData());
    }
    return ok_ ? 0 : 1;
  }

 private:
  bool Save(QWidget* widget, const QString& name) {
    Pump(300);
    const QString path = QDir(options_.out).filePath(name + ".png");
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toLocal8Bit().constData());
    return ok;
  }
  void Step(const char* what, bool ok) {
    std::printf("%-44s %s\n", what, ok ? "ok" : "NOT DONE");
    ok_ = ok_ && ok;
  }
  // Runs `orvex_simfront ctl` on the tour's front; false without one.
  bool Ctl(const QStringList& args) {
    if (options_.simfront.isEmpty()) return false;
    return QProcess::execute(options_.simfront, QStringList{"ctl", "--data", options_.frontData} + args) == 0;
  }
  void SelectPage(int page) {
    w_.Nav()->Select(page);
    w_.Pages()->setCurrentIndex(page);
  }
  double Last() const { return w_.Core().Desk().Board().market.LastPrice; }
  double Tick() const { return w_.Core().Desk().Board().instrument.PriceTick; }
  QString Price(double ticksFromLast) const { return QString::number(Last() + ticksFromLast * Tick(), 'f', 2); }

  void LogIn() {
    Step("log in", client_.LogIn(options_.password));
    Step("account and quote board filled",
         WaitFor([&] { return w_.Account()->Account().Balance > 0; }) && client_.WaitMarket());
    w_.Tabs()->setCurrentIndex(TradingTabs::kSettlement);
    Step("statement requested and confirmed",
         Click(&w_, "按钮_请求接口结算单") && WaitFor([&] { return client_.Confirmed(); }));
  }

  // A fill at the opposite price, a resting order far below the market, a conditional and a
  // parked order.
  void Trade() {
    Choose(&w_, "组合框_限价价格类别", "对手价");
    Type(&w_, "编辑框_限价报单数量", "2");
    Click(&w_, "报单_开多");
    Step("fill at the opposite price", WaitFor([&] { return client_.List(kTodayTradesList).Count() > 0; }));
    Choose(&w_, "组合框_限价价格类别", "限价");
    Type(&w_, "编辑框_限价报单价格", Price(-20));
    Click(&w_, "报单_开多");
    Step("resting order", WaitFor([&] { return client_.List(kPendingList).Count() > 0; }));
    Type(&w_, "编辑框_条件单触发价", Price(50));
    Type(&w_, "编辑框_条件单委托价", Price(50));
    Click(&w_, "按钮_条件单委托");
    Step("conditional order", WaitFor([&] { return client_.List(kConditionalList).Count() > 0; }));
    w_.Tabs()->setCurrentIndex(TradingTabs::kParked);
    Type(&w_, "编辑框_预埋单委托价", Price(-10));
    Click(&w_, "按钮_预埋单委托");
    Pump(800);
    w_.Tabs()->setCurrentIndex(TradingTabs::kParked);
    Step("parked order", WaitFor([&] { return client_.List(kParkedList).Count() > 0; }));
  }

  // The market stops and falls below the fill: the position shows a loss.
  void MarkDown() {
    if (options_.simfront.isEmpty()) return;
    const QString code = QString::fromStdString(client_.Current());
    const bool moved = Ctl({"market", "--pause"}) &&
                       Ctl({"quote", "--instrument", code, "--last", Price(-15), "--bid", Price(-15), "--ask", Price(-14)});
    Step("position marked down to a loss",
         moved && WaitFor([&] { return w_.Account()->Account().PositionProfit < 0; }));
  }

  void SaveTradingTabs() {
    const char* tabs[] = {"02-trading-positions", "03-trading-details",    "04-trading-pending", "05-trading-conditional",
                          "06-trading-parked",    "07-trading-settlement", "08-trading-config"};
    for (int i = 0; i < 7; ++i) {
      w_.Tabs()->setCurrentIndex(i);
      if (i == TradingTabs::kSettlement) Click(&w_, "按钮_请求接口结算单");
      Pump(1500);
      Save(&w_, tabs[i]);
    }
  }

  // A close of lots the account does not hold: the front refuses it, the banner says so until
  // seen, and the 消息 tab lists it.
  void SaveRefusal() {
    w_.Tabs()->setCurrentIndex(TradingTabs::kPositions);
    Choose(&w_, "组合框_限价价格类别", "对手价");
    Choose(&w_, "组合框_限价平仓类型", "平空");
    Type(&w_, "编辑框_限价报单数量", "1");
    Click(&w_, "报单_平仓");
    Step("refused close in the banner", WaitFor([&] { return !w_.BannerText().isEmpty(); }));
    Save(&w_, "16-refusal-banner");
    w_.Tabs()->setCurrentIndex(TradingTabs::kMessages);
    Save(&w_, "17-trading-messages");
  }

  // A cancelled order is what the order record file keeps.
  void CancelResting() {
    w_.Tabs()->setCurrentIndex(TradingTabs::kPending);
    client_.List(kPendingList).SelectRow(1);
    Click(&w_, "按钮_选中撤单");
    Step("resting order cancelled", WaitFor([&] { return client_.List(kPendingList).Count() == 0; }));
  }

  void SaveQueryPages() {
    SelectPage(1);
    Click(&w_, "按钮_查询当日委托");
    Pump(1000);
    Click(&w_, "按钮_查询当日成交");
    Pump(1000);
    Save(&w_, "09-trade-queries");
  }

  void SaveCachePages() {
    SelectPage(2);
    auto* cache = Find<QTabWidget>(&w_, "选择夹_合约缓存");
    const struct {
      int tab;
      const char* button;
      const char* name;
    } pages[] = {{0, "缓存取全部品种", "10-cache-products"},
                 {1, "缓存取全部合约", "11-cache-instruments"},
                 {2, "取全部报单记录", "12-cache-orders"},
                 {3, "取全部成交记录", "13-cache-trades"}};
    for (const auto& p : pages) {
      cache->setCurrentIndex(p.tab);
      Click(&w_, p.button);
      Save(&w_, p.name);
    }
  }

  // The quote board of an index future: a long product name beside a large price.
  void SaveIndexFuture() {
    SelectPage(0);
    const auto listed = CachedInstruments(w_.Core().Lib(), "", "IF", "");
    const std::string code = listed.empty() ? std::string() : FieldText(listed.front().InstrumentID);
    Type(&w_, "编辑框_限价名称代码", QString::fromStdString(code));
    Click(&w_, "按钮_报限价合约设定");
    Step("index future on the quote board", !code.empty() && WaitFor([&] {
      return FieldText(w_.Core().Desk().Board().market.InstrumentID) == code && w_.Core().Desk().Board().marginRate.has_value();
    }));
    w_.Tabs()->setCurrentIndex(TradingTabs::kPositions);
    Save(&w_, "15-index-future");
  }

  TourOptions options_;
  ClientDriver client_;
  MainWindow& w_;
  bool ok_ = true;
};

TourOptions ParseOptions(QApplication& app) {
  QCommandLineParser parser;
  QCommandLineOption front("front", "front address", "address");
  QCommandLineOption password("password", "demo password", "password");
  QCommandLineOption out("out", "folder of the PNG files", "dir");
  QCommandLineOption work("workdir", "client work folder", "dir");
  QCommandLineOption library("library", "liborvex_ctp.so", "path");
  QCommandLineOption simfront("simfront", "orvex_simfront, to move the front's market", "path");
  QCommandLineOption frontData("front-data", "the front's data folder", "dir");
  for (auto* o : {&front, &password, &out, &work, &library, &simfront, &frontData}) parser.addOption(*o);
  parser.process(app);
  TourOptions o{parser.value(front),    parser.value(password), parser.value(out), parser.value(work),
                parser.value(library), parser.value(simfront), parser.value(frontData)};
  if (o.library.isEmpty()) o.library = QDir(QCoreApplication::applicationDirPath()).filePath("liborvex_ctp.so");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("orvex_demo");
  SpeakChinese(app);
  const TourOptions options = ParseOptions(app);
  QDir().mkpath(options.out);
  QDir().mkpath(options.work);
  Tour tour(options);
  return tour.Run();
}
