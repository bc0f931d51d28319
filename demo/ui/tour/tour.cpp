// The scripted client session that renders every window and page to PNG files: logs in to a
// front, confirms the statement, trades a little so that the lists have rows, and captures the
// login window, each main page and each trading tab.
//
//   orvex_demo_tour --front tcp://127.0.0.1:PORT --password PW --out DIR --workdir DIR
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTabWidget>
#include <cstdio>

#include "demo/core/lists.h"
#include "demo/ui/testing/client_driver.h"

using namespace orvex::client;
using namespace orvex::client::ui;
using namespace orvex::client::ui::testing;

namespace {

class Tour {
 public:
  Tour(ClientDriver& client, QString out) : client_(client), out_(std::move(out)) {}

  bool Save(QWidget* widget, const QString& name) {
    Pump(300);
    const QString path = QDir(out_).filePath(name + ".png");
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toLocal8Bit().constData());
    return ok;
  }
  void Step(const char* what, bool ok) {
    std::printf("%-44s %s\n", what, ok ? "ok" : "NOT DONE");
    ok_ = ok_ && ok;
  }
  bool Ok() const { return ok_; }

 private:
  ClientDriver& client_;
  QString out_;
  bool ok_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("orvex_demo");
  SpeakChinese(app);
  QCommandLineParser parser;
  QCommandLineOption front("front", "front address", "address");
  QCommandLineOption password("password", "demo password", "password");
  QCommandLineOption out("out", "folder of the PNG files", "dir");
  QCommandLineOption work("workdir", "client work folder", "dir");
  QCommandLineOption library("library", "liborvex_ctp.so", "path");
  for (auto* o : {&front, &password, &out, &work, &library}) parser.addOption(*o);
  parser.process(app);
  QDir().mkpath(parser.value(out));
  QDir().mkpath(parser.value(work));
  const QString lib = parser.isSet(library) ? parser.value(library)
                                            : QDir(QCoreApplication::applicationDirPath()).filePath("liborvex_ctp.so");

  ClientDriver client(lib.toStdString(), parser.value(work), {parser.value(front)});
  MainWindow& w = client.Window();
  Tour tour(client, parser.value(out));
  Pump(300);
  tour.Save(w.Login(), "01-login");

  tour.Step("log in", client.LogIn(parser.value(password)));
  tour.Step("account and quote board filled",
            WaitFor([&] { return w.Account()->Account().Balance > 0; }) && client.WaitMarket());
  tour.Step("statement requested and confirmed", [&] {
    w.Tabs()->setCurrentIndex(TradingTabs::kSettlement);
    return Click(&w, "按钮_请求接口结算单") && WaitFor([&] { return client.Confirmed(); });
  }());

  // A fill at the opposite price, a resting order far below the market, a conditional and a
  // parked order.
  const double last = w.Quote()->Market().LastPrice;
  const double tick = w.Quote()->Instrument().PriceTick;
  Choose(&w, "组合框_限价价格类别", "对手价");
  Choose(&w, "组合框_限价平仓类型", "平多");
  Click(&w, "报单_开多");
  tour.Step("fill at the opposite price", WaitFor([&] { return client.List(kTodayTradesList).Count() > 0; }));
  Choose(&w, "组合框_限价价格类别", "限价");
  Type(&w, "编辑框_限价报单价格", QString::number(last - 20 * tick, 'f', 2));
  Type(&w, "编辑框_限价报单数量", "2");
  Click(&w, "报单_开多");
  tour.Step("resting order", WaitFor([&] { return client.List(kPendingList).Count() > 0; }));
  Type(&w, "编辑框_条件单触发价", QString::number(last + 50 * tick, 'f', 2));
  Type(&w, "编辑框_限价报单价格", QString::number(last + 50 * tick, 'f', 2));
  Type(&w, "编辑框_限价报单数量", "1");
  Click(&w, "按钮_条件单委托");
  tour.Step("conditional order", WaitFor([&] { return client.List(kConditionalList).Count() > 0; }));
  w.Tabs()->setCurrentIndex(TradingTabs::kParked);
  Type(&w, "编辑框_预埋单委托价", QString::number(last - 10 * tick, 'f', 2));
  Click(&w, "按钮_预埋单委托");
  Pump(800);
  w.Tabs()->setCurrentIndex(TradingTabs::kParked);
  tour.Step("parked order", WaitFor([&] { return client.List(kParkedList).Count() > 0; }));

  const char* tabs[] = {"02-trading-positions", "03-trading-details",    "04-trading-pending", "05-trading-conditional",
                        "06-trading-parked",    "07-trading-settlement", "08-trading-config"};
  for (int i = 0; i < 7; ++i) {
    w.Tabs()->setCurrentIndex(i);
    if (i == TradingTabs::kSettlement) Click(&w, "按钮_请求接口结算单");
    WaitFor([] { return false; }, 1500);
    tour.Save(&w, tabs[i]);
  }
  // A cancelled order is what the order record file keeps.
  w.Tabs()->setCurrentIndex(TradingTabs::kPending);
  client.List(kPendingList).SelectRow(1);
  Click(&w, "按钮_选中撤单");
  tour.Step("resting order cancelled", WaitFor([&] { return client.List(kPendingList).Count() == 0; }));
  w.Nav()->Select(1);
  w.Pages()->setCurrentIndex(1);
  Click(&w, "按钮_查询当日委托");
  Pump(1000);
  Click(&w, "按钮_查询当日成交");
  Pump(1000);
  tour.Save(&w, "09-trade-queries");
  w.Nav()->Select(2);
  w.Pages()->setCurrentIndex(2);
  auto* cache = Find<QTabWidget>(&w, "选择夹_合约缓存");
  const struct {
    int tab;
    const char* button;
    const char* name;
  } cachePages[] = {{0, "缓存取全部品种", "10-cache-products"},
                    {1, "缓存取全部合约", "11-cache-instruments"},
                    {2, "取全部报单记录", "12-cache-orders"},
                    {3, "取全部成交记录", "13-cache-trades"}};
  for (const auto& c : cachePages) {
    cache->setCurrentIndex(c.tab);
    Click(&w, c.button);
    tour.Save(&w, c.name);
  }
  w.Nav()->Select(3);
  w.Pages()->setCurrentIndex(3);
  tour.Save(&w, "14-about");
  for (const auto& shown : client.Prompts().informs) {
    std::printf("message [%s] %s\n", shown.title.toLocal8Bit().constData(), shown.text.toLocal8Bit().constData());
  }
  return tour.Ok() ? 0 : 1;
}
