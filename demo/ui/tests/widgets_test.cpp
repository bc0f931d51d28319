// The client's widgets, offscreen: the list grid, the login window and the main window, on the
// null service (no library file) unless said otherwise.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <numeric>

#include "demo/core/lists.h"
#include "demo/core/tests/core_testing.h"
#include "demo/ui/list_grid.h"
#include "demo/ui/main_window.h"
#include "demo/ui/prompts.h"
#include "demo/ui/style.h"
#include "demo/ui/testing/client_driver.h"
#include "trader/orvex_ctp.h"

namespace orvex::client::ui {
namespace {

using testing::Click;
using testing::Find;

// ---- list grid ----------------------------------------------------------------------------------

struct Reported {
  // `row` counts from 1. A click below the last row is reported with -1 and an empty `text`.
  int list, event, row;
  std::string text;
};

// Tests put orders straight into the model and read the result back through the grid. Mouse and
// wheel events are sent synchronously, so `reported_` is up to date as soon as Press returns.
class ListGridTest : public ::testing::Test {
 protected:
  // The height fixes the page at ten rows, a number the wheel and sideways scrolling tests count
  // on.
  void SetUp() override {
    // A body of exactly ten rows, wide enough for every column.
    grid_.resize(kWide, ListGrid::kHeaderHeight + 10 * ListGrid::kRowHeight);
    // The grid has to be shown: in Qt a child such as the scroll bar reports isVisible() as true
    // only while its parents are visible too.
    grid_.show();
    grid_.SetCallback([this](int l, int e, int r, const std::string& t) { reported_.push_back({l, e, r, t}); });
  }
  // Sends a press at height `y` of the grid, header included; x stays at 60. With `twice` a double
  // click event follows the press, so a test for the double click looks at the last report, not at
  // the first.
  void Press(int y, bool twice = false) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, y), QPointF(60, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&grid_, &press);
    if (twice) {
      QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(60, y), QPointF(60, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
      QApplication::sendEvent(&grid_, &dbl);
    }
  }
  // `delta` is the vertical angle in Qt's units: 120 is one notch away from the user, towards the
  // earlier rows, and -120 one notch back.
  void Wheel(int delta) {
    QWheelEvent wheel(QPointF(60, 60), QPointF(60, 60), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&grid_, &wheel);
  }
  // A working order of the pending list; `sysId` is its number, `status` its text.
  void PutOrder(const std::string& sysId, const std::string& status = "未成交") {
    // Zeroed first, so that the text fields left unset read as empty strings.
    CThostFtdcOrderField o{};
    // Exchange and number together make the row's key: "CZCE" and "1" give "CZCE_1". Putting the
    // same `sysId` again therefore updates its row instead of adding one.
    test::Set(o.ExchangeID, "CZCE");
    test::Set(o.OrderSysID, sysId);
    test::Set(o.StatusMsg, status);
    o.CombOffsetFlag[0] = '0';  // open: "开" in red
    model_.Put(OrderRecord{o, "纯碱"});
  }
  // Counts the pixels of exactly this colour between `top` (included) and `bottom` (excluded) over
  // the full width. Smoothed edges of letters have blended colours and don't count, which is why
  // the tests ask for more than 10 and not for an exact number.
  int PixelsOf(const QColor& color, int top, int bottom) {
    const QImage image = grid_.grab().toImage();
    int n = 0;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = top; y < bottom; ++y) n += image.pixelColor(x, y) == color ? 1 : 0;
    }
    return n;
  }
  // Must stay above the sum of the column widths plus the vertical bar; the sideways scrolling
  // test asserts this before it narrows the grid.
  static constexpr int kWide = 1600;
  // Declared ahead of `grid_`, which is built on it: members are constructed in this order and
  // destroyed in reverse, so the model outlives the grid.
  ListModel<OrderRecord> model_{OrdersTable(kPendingList)};
  ListGrid grid_{model_};
  std::vector<Reported> reported_;
};

// Three puts give two rows, because the second has the key of the first. Order "2" goes after it,
// so row 1 is still "CZCE_1".
TEST_F(ListGridTest, TheGridShowsItsModelsRows) {
  PutOrder("1");
  PutOrder("1", "全部成交");
  PutOrder("2");
  ASSERT_EQ(grid_.Count(), 2);
  EXPECT_EQ(grid_.Store().KeyAt(1), "CZCE_1");
  // The cell colour of the row text: "开" in red.
  EXPECT_GT(PixelsOf(QColor(254, 48, 47), ListGrid::kHeaderHeight, ListGrid::kHeaderHeight + ListGrid::kRowHeight), 10);
}

// Columns are at least their table width and as wide as their title and what they show.
TEST_F(ListGridTest, ColumnsGrowToTheirContent) {
  // Taken while the list is empty, so these widths come from the table and the titles alone.
  const std::vector<int> before = grid_.Widths();
  PutOrder("1", "已撤单：报单被交易所拒绝，价格超出涨跌停范围");
  // Paints the grid once, so that growth settled during painting is in the widths read next.
  grid_.grab();
  const std::vector<int> after = grid_.Widths();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_GT(after.back(), before.back());
  const QFontMetrics metrics(UiFont(9));
  EXPECT_GE(after.back(), metrics.horizontalAdvance("已撤单：报单被交易所拒绝，价格超出涨跌停范围"));
  // The status column is the last one and was checked above; the others may not shrink to make
  // room for it. `k + 1 < size` avoids the wrap-around that `size - 1` would have on an empty
  // vector.
  for (std::size_t k = 0; k + 1 < after.size(); ++k) EXPECT_GE(after[k], before[k]) << k;
}

// Each press builds on the state left by the one before: a row is selected first, so that the
// header has a selection to clear.
TEST_F(ListGridTest, ClicksOnTheHeaderAndBelowTheLastRow) {
  PutOrder("1");
  // Five pixels below the header is inside row 1.
  Press(ListGrid::kHeaderHeight + 5);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].row, 1);
  EXPECT_STREQ(model_.Selected()->order.OrderSysID, "1");
  Press(5);  // the header clears the selection and reports nothing
  EXPECT_EQ(reported_.size(), 1u);
  EXPECT_EQ(grid_.Store().Selected(), -1);
  // Five row heights down is where row 6 begins, and the list has one row: the click is still
  // reported, but with row -1.
  Press(ListGrid::kHeaderHeight + 5 * ListGrid::kRowHeight);
  ASSERT_EQ(reported_.size(), 2u);
  EXPECT_EQ(reported_[1].event, ListGrid::kClick);
  EXPECT_EQ(reported_[1].row, -1);
  EXPECT_EQ(reported_[1].text, "");
  Press(ListGrid::kHeaderHeight + 5, true);
  EXPECT_EQ(reported_.back().event, ListGrid::kDoubleClick);
  EXPECT_EQ(reported_.back().row, 1);
}

// Position() is the number of the last row in view. With 30 rows and a page of 10 it runs from 10
// (rows 1 to 10) to 30 (rows 21 to 30).
TEST_F(ListGridTest, WheelStopsAtThePageAndAtTheLastRow) {
  for (int i = 1; i <= 30; ++i) PutOrder(std::to_string(i));
  // Rows added at the end pull the view along, so it starts at the last row.
  EXPECT_EQ(grid_.Store().Position(), 30);
  // The way is 20 rows, so 50 notches reach the end even at one row a notch, and the rest push
  // against the stop.
  for (int i = 0; i < 50; ++i) Wheel(120);
  EXPECT_EQ(grid_.Store().Position(), 10);
  for (int i = 0; i < 50; ++i) Wheel(-120);
  EXPECT_EQ(grid_.Store().Position(), 30);
}

// Columns wider than the grid scroll sideways: a bar appears at the bottom (the page of rows
// loses the row it covers) and moves the columns; it goes once they fit again.
TEST_F(ListGridTest, ColumnsWiderThanTheGridScrollSideways) {
  PutOrder("1");
  grid_.grab();
  QApplication::processEvents();
  const int total = std::accumulate(grid_.Widths().begin(), grid_.Widths().end(), 0);
  // Precondition of the checks that follow: at the wide size the columns fit beside the vertical
  // bar.
  ASSERT_LT(total, kWide - ListGrid::kScrollBarWidth);
  EXPECT_FALSE(grid_.AcrossBar()->isVisible());
  EXPECT_EQ(grid_.Store().PageSize(), 10);

  // `canvas` is the width left for columns once the vertical bar has its strip.
  const int narrow = 300, canvas = narrow - ListGrid::kScrollBarWidth;
  grid_.resize(narrow, grid_.height());
  ASSERT_TRUE(grid_.AcrossBar()->isVisible());
  // At this maximum the right edge of the last column meets the right edge of the canvas; a larger
  // value would scroll into empty space.
  EXPECT_EQ(grid_.AcrossBar()->maximum(), total - canvas);
  EXPECT_EQ(grid_.Store().PageSize(), 9);
  // The picture at offset 0, kept for comparison with the one at the far right.
  const QImage left = grid_.grab().toImage();
  // With Shift held the vertical wheel moves the columns; a negative delta moves the view to the
  // right.
  QWheelEvent shiftWheel(QPointF(60, 60), QPointF(60, 60), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&grid_, &shiftWheel);
  EXPECT_GT(grid_.ScrolledAcross(), 0);
  grid_.AcrossBar()->setValue(grid_.AcrossBar()->maximum());
  EXPECT_EQ(grid_.ScrolledAcross(), total - canvas);
  EXPECT_NE(grid_.grab().toImage(), left) << "the columns are drawn where the bar put them";

  // Widening must also take the offset back to 0: with the bar gone, nothing would be left to
  // bring the first columns into view again.
  grid_.resize(kWide, grid_.height());
  EXPECT_FALSE(grid_.AcrossBar()->isVisible());
  EXPECT_EQ(grid_.ScrolledAcross(), 0);
  EXPECT_EQ(grid_.Store().PageSize(), 10);

  // Narrow from the start.
  ListModel<OrderRecord> other{OrdersTable(kPendingList)};
  // This grid gets its narrow size before it is first shown, so the bar has to come without a
  // change from wide to narrow.
  ListGrid narrowGrid{other};
  narrowGrid.resize(narrow, grid_.height());
  narrowGrid.show();
  EXPECT_TRUE(narrowGrid.AcrossBar()->isVisible());
}

// Nothing is put into the model here. The text's colour is looked for in the whole body below the
// header, since the text need not lie in the first row.
TEST_F(ListGridTest, EmptyListShowsItsEmptyText) {
  EXPECT_EQ(grid_.EmptyText(), "无挂单记录！");
  EXPECT_GT(PixelsOf(QColor(223, 186, 9), ListGrid::kHeaderHeight, grid_.height()), 10);
  EXPECT_EQ(grid_.Titles().front(), "序号");
}

// ---- windows on the null service ---------------------------------------------------------------

class NullServiceTest : public ::testing::Test {
 protected:
  // Starts the client on the test's folder. `before` can fill the settings file first; its
  // Settings object is gone again before the client is built. Two front addresses are given, so
  // the valid indexes of the address box are 0 and 1.
  void Open(const std::function<void(Settings&)>& before = {}) {
    if (before) {
      Settings settings(dir_.filePath("OrvexSystem.ini"));
      before(settings);
    }
    // The library path doesn't exist, which is what puts the client on the null service. The new
    // driver is built before the assignment destroys an old one, so a test that opens twice resets
    // `client_` in between.
    client_ = std::make_unique<testing::ClientDriver>("/nonexistent/liborvex_ctp.so", dir_.path(),
                                                      QStringList{"tcp://127.0.0.1:1", "tcp://127.0.0.1:2"});
  }
  MainWindow& Window() { return client_->Window(); }
  // Dereferences the pointer: use it only while the login window exists.
  LoginWindow& Login() { return *Window().Login(); }
  // Reads the file from disk, not the client's state. A file that can't be opened gives an empty
  // string, which contains nothing, so a check that some text is absent also passes when there is
  // no file.
  QString Ini() {
    QFile file(dir_.filePath("OrvexSystem.ini"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
  }
  // Declared before `client_`, so that the client is destroyed first and the folder removed after
  // it.
  QTemporaryDir dir_;
  std::unique_ptr<testing::ClientDriver> client_;
};

// No settings file has been written at this point, so these are the built-in defaults.
TEST_F(NullServiceTest, FirstStartState) {
  Open();
  LoginWindow& login = Login();
  EXPECT_EQ(login.windowTitle(), "期货交易接口-登录");
  EXPECT_EQ(login.size(), QSize(357, 276));
  EXPECT_EQ(Find<QComboBox>(&login, "组合框_前置地址")->currentIndex(), 0);
  EXPECT_FALSE(Find<QCheckBox>(&login, "选择框_保存账户")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(&login, "选择框_保存密码")->isChecked());
  EXPECT_EQ(Find<QLineEdit>(&login, "编辑框_交易账户")->text(), "100001");
  auto* password = Find<QLineEdit>(&login, "编辑框_交易密码");
  EXPECT_EQ(password->text(), "");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  // Without the library the versions are empty.
  EXPECT_EQ(Find<QLabel>(&Window(), "标签_当前版本")->text(), "CTP版本：");
}

// No answer ever comes from the null service, so the login stays pending: the button remains
// disabled and the window is still there after 200 ms.
TEST_F(NullServiceTest, LoginWithoutTheLibraryWaits) {
  Open();
  Find<QLineEdit>(&Login(), "编辑框_交易密码")->setText("pw");
  ASSERT_TRUE(Click(&Login(), "按钮_用户登录"));
  EXPECT_FALSE(Find<QPushButton>(&Login(), "按钮_用户登录")->isEnabled());
  EXPECT_EQ(Login().StatusText(), "正在登录，请等待……");
  testing::Pump(200);
  EXPECT_NE(Window().Login(), nullptr);
}

TEST_F(NullServiceTest, SavedPasswordGoesToTheSecretStoreOnly) {
  Open();
  LoginWindow& login = Login();
  // Ticked before the login button is clicked, as the password is saved with that click.
  Find<QCheckBox>(&login, "选择框_保存密码")->click();
  Find<QLineEdit>(&login, "编辑框_交易密码")->setText("secret-pw-1");
  Click(&login, "按钮_用户登录");
  // The key ends in the account number, the one the box holds at first start.
  EXPECT_EQ(client_->Secrets().secrets["9999:100001"], "secret-pw-1");
  const QString ini = Ini();
  EXPECT_TRUE(ini.contains("IsSavePassword=1"));
  EXPECT_FALSE(ini.contains("secret-pw-1"));
  EXPECT_FALSE(ini.contains("InvesterID"));  // only the password was to be saved
}

// When the store can't take the password, the login window says so, unticks the box and writes 0
// to the file; the password doesn't fall back to the settings file.
TEST_F(NullServiceTest, WithoutASecretServiceSavingIsRefused) {
  Open();
  client_->Secrets().available = false;
  LoginWindow& login = Login();
  Find<QCheckBox>(&login, "选择框_保存密码")->click();
  Find<QLineEdit>(&login, "编辑框_交易密码")->setText("secret-pw-1");
  Click(&login, "按钮_用户登录");
  EXPECT_TRUE(login.StatusText().contains("无法保存密码"));
  EXPECT_FALSE(Find<QCheckBox>(&login, "选择框_保存密码")->isChecked());
  EXPECT_FALSE(Ini().contains("secret-pw-1"));
  EXPECT_TRUE(Ini().contains("IsSavePassword=0"));
}

TEST_F(NullServiceTest, ClearTextPasswordOfAnOldFileMovesToTheSecretStore) {
  Open([](Settings& s) {
    s.Write(setting::kSavePassword, "1");
    s.Write(setting::kLegacyPassword, "old-clear-1");
    s.Write(setting::kFrontAddr, "7");  // beyond the list: the last entry
  });
  // The move happens while the client starts: no login is needed for the password to leave the
  // file, and the box is filled with it all the same.
  EXPECT_EQ(client_->Secrets().secrets["9999:100001"], "old-clear-1");
  EXPECT_FALSE(Ini().contains("old-clear-1"));
  EXPECT_EQ(Find<QLineEdit>(&Login(), "编辑框_交易密码")->text(), "old-clear-1");
  EXPECT_EQ(Find<QComboBox>(&Login(), "组合框_前置地址")->currentIndex(), 1);
}

TEST_F(NullServiceTest, UncheckingSaveAccountForgetsTheAccount) {
  Open([](Settings& s) {
    s.Write(setting::kSaveInvestor, "1");
    s.Write(setting::kInvestorId, "100009");
  });
  EXPECT_EQ(Find<QLineEdit>(&Login(), "编辑框_交易账户")->text(), "100009");
  // The box starts ticked because of the setting, so this click unticks it; the file changes at
  // once, without a login.
  Find<QCheckBox>(&Login(), "选择框_保存账户")->click();
  EXPECT_TRUE(Ini().contains("IsSaveInvesterID=0"));
  // A fresh Settings on the same file shows what was written, not what the window still holds.
  Settings settings(dir_.filePath("OrvexSystem.ini"));
  EXPECT_EQ(settings.Read(setting::kInvestorId), "");
}

TEST_F(NullServiceTest, CancellingOrClosingTheLoginEndsTheProgram) {
  Open();
  EXPECT_FALSE(client_->Ended());
  Click(&Login(), "按钮_取消登录");
  EXPECT_TRUE(client_->Ended());
  // The first client must be gone before Open builds the second in the same folder.
  client_.reset();
  Open();
  Login().close();
  EXPECT_TRUE(client_->Ended());
}

TEST_F(NullServiceTest, MainWindowSizeNavigationAndConfigurationTab) {
  Open();
  MainWindow& w = Window();
  w.resize(600, 300);
  EXPECT_GE(w.width(), MainWindow::kMinWidth);
  EXPECT_GE(w.height(), MainWindow::kMinHeight);
  // "关于ORVEX" is the fourth entry of the navigation column.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 3 * NavColumn::kEntryHeight + 10), QPointF(), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // The press lies 10 pixels into the entry with index 3, counted from 0; the entry's index is
  // also the index of its page.
  QApplication::sendEvent(w.Nav(), &press);
  EXPECT_EQ(w.Nav()->Selected(), 3);
  EXPECT_EQ(w.Pages()->currentIndex(), 3);
  // Switching to "交易配置" gives list 106 the exchange columns.
  ListGrid* output = w.List(kConfigOutputList);
  // The list gets other columns and one row first, so that the change of tab has something to
  // replace and to clear.
  w.Core().Lists().output.Show(OutputKind::Confirmation);
  w.Core().Lists().output.Put(OutputRecord{CThostFtdcSettlementInfoConfirmField{}});
  ASSERT_EQ(output->Count(), 1);
  w.Tabs()->setCurrentIndex(TradingTabs::kConfig);
  EXPECT_EQ(output->Count(), 0);
  EXPECT_EQ(output->Titles(), QStringList({"交易所名称", "交易所代码", "属性"}));
  // At the window's least size every option of the page shows whole.
  w.Pages()->setCurrentIndex(0);
  // Layouts are settled for visible widgets, so the window is shown and its events are handled
  // before positions are measured.
  w.show();
  QApplication::processEvents();
  QWidget* page = w.Tabs()->widget(TradingTabs::kConfig);
  const auto boxes = page->findChildren<QCheckBox*>();
  EXPECT_EQ(boxes.size(), 4);
  for (const QCheckBox* box : boxes) {
    // Mapped into the page's coordinates, since a box may sit inside other widgets of the page.
    const QRect at(box->mapTo(page, QPoint(0, 0)), box->size());
    EXPECT_TRUE(page->rect().contains(at)) << box->text().toStdString();
    // Narrower than its size hint, a box would cut its label even while lying inside the page.
    EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
  }
}

// The refusals come in order: the missing settlement confirmation is reported before price and
// volume are looked at.
TEST_F(NullServiceTest, OrderButtonsRefuseWithoutConfirmationOrPriceOrVolume) {
  Open();
  MainWindow& w = Window();
  auto& prompts = client_->Prompts();
  Click(&w, "报单_开多");
  ASSERT_EQ(prompts.informs.size(), 1u);
  EXPECT_EQ(prompts.informs.back().text, "未进行结算确认，不能报单！");
  // Set directly in the state, as no front is there to confirm anything.
  w.Core().State().settlementConfirmed = true;
  // 涨停价 before any market data: a price of 0, and the box is disabled.
  testing::Choose(&w, "组合框_限价价格类别", "涨停价");
  EXPECT_EQ(Find<QLineEdit>(&w, "编辑框_限价报单价格")->text(), "--");
  EXPECT_FALSE(Find<QLineEdit>(&w, "编辑框_限价报单价格")->isEnabled());
  Click(&w, "报单_开多");
  EXPECT_EQ(prompts.informs.back().text, "请输入报单价格或报单数量！");
  testing::Choose(&w, "组合框_限价价格类别", "限价");
  // None of these is a whole number of at least 1. A valid price is typed each time, so the volume
  // is the one reason left to refuse.
  for (const char* volume : {"0", "-2", "abc", "0.5"}) {
    testing::Type(&w, "编辑框_限价报单价格", "3500");
    testing::Type(&w, "编辑框_限价报单数量", volume);
    const std::size_t before = prompts.informs.size();
    Click(&w, "报单_开多");
    // Exactly one more box for each click; the assertion also guards the back() below.
    ASSERT_EQ(prompts.informs.size(), before + 1) << volume;
    EXPECT_EQ(prompts.informs.back().title, "错误提示：") << volume;
  }
  // "-" on a volume of 1 leaves it at 1.
  testing::Type(&w, "编辑框_限价报单数量", "1");
  Click(&w, "按钮_报单数量减");
  EXPECT_EQ(Find<QLineEdit>(&w, "编辑框_限价报单数量")->text(), "1");
}

// An empty query box does nothing to its list (a product or instrument query would list
// everything), writes nothing to the settings file, and says what is missing.
TEST_F(NullServiceTest, EmptyQueryBoxesSayWhatIsMissing) {
  Open();
  MainWindow& w = Window();
  ClientLists& lists = w.Core().Lists();
  // One row in each list the buttons work on: a count that stays at 1 shows that the list was
  // neither cleared nor filled.
  lists.todayOrders.Put(OrderRecord{CThostFtdcOrderField{}, ""});
  lists.todayTrades.Put(TradeRecord{CThostFtdcTradeField{}, ""});
  lists.cachedTrades.Put(TradeRecord{CThostFtdcTradeField{}, ""});
  lists.products.Put(CThostFtdcProductField{});
  lists.instruments.Put(CThostFtdcInstrumentField{});
  // `box` is emptied, `button` is clicked, and `list` is the number of the list that must stay as
  // it was. Several buttons share a box.
  struct Case {
    const char* box;
    const char* button;
    int list;
  };
  const Case cases[] = {{"编辑框_取接口成交记录条件", "按钮_成交编号取成交记录", kTodayTradesList},
                        {"编辑框_取接口成交记录条件", "按钮_合约代码取成交记录", kTodayTradesList},
                        {"编辑框_取接口委托记录条件", "按钮_报单编号取委托记录", kTodayOrdersList},
                        {"编辑框_取缓存成交条件", "取成交编号记录", kCachedTradesList},
                        {"编辑框_查询品种信息品种代码", "接口取品种信息", kProductsList},
                        {"编辑框_查询品种信息品种代码", "缓存取品种信息", kProductsList},
                        {"编辑框_查询品种信息市场标识", "接口取市场品种", kProductsList},
                        {"编辑框_查询合约信息合约代码", "接口取合约信息", kInstrumentsList},
                        {"编辑框_查询合约信息品种标识", "缓存取品种合约", kInstrumentsList},
                        {"编辑框_查询合约信息市场标识", "接口取市场合约", kInstrumentsList}};
  const QString iniBefore = Ini();
  for (const Case& c : cases) {
    testing::Type(&w, c.box, "");
    ASSERT_TRUE(Click(&w, c.button)) << c.button;
    EXPECT_EQ(lists.Find(c.list)->Count(), 1) << c.button;
    EXPECT_TRUE(w.StatusText().startsWith("请先输入")) << c.button << ": " << w.StatusText().toStdString();
  }
  EXPECT_EQ(Ini(), iniBefore);
}

// Errors that need no answer go to the message list, never to a box; of the errors that do get
// a box, one is open at a time. A refused order stays in a banner until the trader has seen it.
TEST_F(NullServiceTest, ErrorsGoToTheListAndOneBoxAtATime) {
  Open();
  MainWindow& w = Window();
  auto& prompts = client_->Prompts();
  // Boxes now stay open until CloseBoxes, as they do while a user hasn't answered.
  prompts.holdBoxes = true;
  // The client expects notification texts in GBK, so the tests convert their UTF-8 literals first.
  const std::string busy = Utf8ToGbk("CTP:查询未就绪，请稍后重试");
  for (int i = 0; i < 600; ++i) {
    ClientCore::OnNotification(NOTIFY_ERROR, 1, 90, const_cast<char*>(busy.c_str()));
  }
  const std::string failed = Utf8ToGbk("结算确认错误：9006");
  for (int i = 0; i < 3; ++i) {
    ClientCore::OnNotification(NOTIFY_SETTLEMENT_CONFIRM, 1, 0, const_cast<char*>(failed.c_str()));
  }
  // Notifications take effect through the event loop, so the test waits. 600 busy errors and 3
  // failed confirmations make 603 messages, yet one box: the busy errors open none, and the later
  // failures find one open.
  ASSERT_TRUE(testing::WaitFor([&] { return w.Core().Lists().messages.Count() == 603; }));
  EXPECT_EQ(prompts.informs.size(), 1u);
  EXPECT_EQ(w.Core().Lists().messages.At(1)->code, 9006);  // newest first
  prompts.CloseBoxes();
  // With the first box closed, the same error may open a box again, the second in total.
  ClientCore::OnNotification(NOTIFY_SETTLEMENT_CONFIRM, 1, 0, const_cast<char*>(failed.c_str()));
  ASSERT_TRUE(testing::WaitFor([&] { return prompts.informs.size() == 2u; }));

  EXPECT_TRUE(w.BannerText().isEmpty());
  const std::string refused = Utf8ToGbk("报单录入错误：50 原因：平今仓位不足");
  ClientCore::OnNotification(NOTIFY_ORDER_INSERT, 1, 0, const_cast<char*>(refused.c_str()));
  ASSERT_TRUE(testing::WaitFor([&] { return !w.BannerText().isEmpty(); }));
  EXPECT_TRUE(w.BannerText().contains("平今仓位不足")) << w.BannerText().toStdString();
  testing::Pump(300);
  EXPECT_FALSE(w.BannerText().isEmpty()) << "the banner stays";
  // The title says 1 with more than 600 messages in the list, so it doesn't count messages as
  // such; clicking the banner clears the number.
  EXPECT_EQ(w.Tabs()->tabText(TradingTabs::kMessages), "消息(1)");
  ASSERT_TRUE(Click(&w, "横幅_报单被拒"));
  EXPECT_TRUE(w.BannerText().isEmpty());
  EXPECT_EQ(w.Tabs()->tabText(TradingTabs::kMessages), "消息");
  // Still the two boxes from before: the refused order was shown in the banner without a box.
  EXPECT_EQ(prompts.informs.size(), 2u);
  EXPECT_EQ(w.LinkText().trimmed(), "● 未登录");
}

// Each order button shows the price it sends: 开多 the ask, 开空 the bid at 对手价, whatever
// the close type; 平仓 its close side's.
TEST_F(NullServiceTest, EachOrderButtonShowsItsOwnPrice) {
  Open();
  MainWindow& w = Window();
  // The answers below carry this code, because the board shows the current instrument.
  const std::string current = w.Core().Desk().CurrentId();
  CThostFtdcInstrumentField instrument{};
  test::Set(instrument.InstrumentID, current);
  test::Set(instrument.ExchangeID, "CZCE");
  // A tick of 1 makes the expected prices easy to follow: 超一价 is one tick past the opposite price,
  // 1294 + 1 to buy and 1292 - 1 to sell.
  instrument.PriceTick = 1;
  instrument.VolumeMultiple = 20;
  auto bytes = test::Pack(instrument);
  ClientCore::OnNotification(NOTIFY_QRY_INSTRUMENT, 1, reinterpret_cast<intptr_t>(current.c_str()), bytes.data());
  CThostFtdcDepthMarketDataField m{};
  test::Set(m.InstrumentID, current);
  m.LastPrice = 1293;
  m.BidPrice1 = 1292;
  m.AskPrice1 = 1294;
  m.UpperLimitPrice = 1406;
  m.LowerLimitPrice = 1222;
  // The null service gives no block back: the test does once it is read.
  void* block = test::MarketBlock(m);
  ClientCore::OnNotification(NOTIFY_QRY_DEPTH_MARKET_DATA, 1, reinterpret_cast<intptr_t>(current.c_str()), block);
  std::free(block);
  // The block is already freed here: its content was copied during the call, while the board is
  // updated later through the event loop.
  ASSERT_TRUE(testing::WaitFor([&] { return w.Core().Desk().Board().market.LastPrice == 1293; }));
  testing::Choose(&w, "组合框_限价价格类别", "对手价");
  testing::Choose(&w, "组合框_限价平仓类型", "平空");
  struct Case {
    const char* type;
    QString buy, sell;
  };
  // 最新价 and 涨停价 don't depend on the side, so both buttons show the same price.
  const Case cases[] = {{"对手价", "1294", "1292"}, {"超一价", "1295", "1291"}, {"最新价", "1293", "1293"},
                        {"涨停价", "1406", "1406"}};
  OrderEntry* entry = w.Entry();
  for (const Case& c : cases) {
    testing::Choose(&w, "组合框_限价价格类别", c.type);
    EXPECT_EQ(entry->ButtonPrice(EntryButton::BuyOpen).toStdString(), c.buy.toStdString()) << c.type;
    EXPECT_EQ(entry->ButtonPrice(EntryButton::SellOpen).toStdString(), c.sell.toStdString()) << c.type;
  }
  testing::Choose(&w, "组合框_限价价格类别", "对手价");
  EXPECT_EQ(entry->ButtonPrice(EntryButton::Close), "1294");  // 平空 buys
  testing::Choose(&w, "组合框_限价平仓类型", "平多");
  // 平多 sells, so the close button changes from the ask to the bid.
  EXPECT_EQ(entry->ButtonPrice(EntryButton::Close), "1292");
  // A typed limit off the tick: each button rounds toward its passive side.
  testing::Choose(&w, "组合框_限价价格类别", "限价");
  testing::Type(&w, "编辑框_限价报单价格", "1293.4");
  // 1293.4 lies between the ticks 1293 and 1294: buying rounds down and selling rounds up, so
  // neither order is sent at a worse price than the one typed.
  EXPECT_EQ(entry->ButtonPrice(EntryButton::BuyOpen).toStdString(), "1293");
  EXPECT_EQ(entry->ButtonPrice(EntryButton::SellOpen).toStdString(), "1294");
}

// The quote board's title keeps the code and the last price whole: a name too long for the
// room left is cut to what fits, and left out rather than cut to one character; a long
// option code pushes the change out instead of running into the last price.
TEST(QuoteBoardTitle, TheCodeAndTheLastPriceStayWhole) {
  struct Case {
    const char* name;
    const char* code;
    bool nameShown;
    bool nameWhole;
  };
  // One case for each outcome: the name fits, the name is cut, and the code is so long that the
  // name is left out.
  const Case cases[] = {{"螺纹钢", "rb2701", true, true},
                        {"沪深300股指期货主力连续合约", "IF2612", true, false},
                        {"白糖", "SR701C6200", false, false}};
  for (const Case& c : cases) {
    BoardInputs in;
    test::Set(in.instrument.InstrumentID, c.code);
    in.instrument.PriceTick = 0.2;
    test::Set(in.market.InstrumentID, c.code);
    in.market.LastPrice = 3963.2;
    // Gives the change used below: (3963.2 - 3900) / 3900 is 1.62%.
    in.market.PreSettlementPrice = 3900;
    const std::string name = c.name;
    // The lambda holds `in` and `name` by reference; both are declared before the board and so
    // outlive it.
    QuoteBoard board([&] { return QuoteBoardFigures(in, name); });
    // DrawnTitle() is what the last paint put on the board, so the board has to be painted first.
    board.grab();
    const QString title = board.DrawnTitle();
    const QString code = QString("[%1]").arg(c.code);
    EXPECT_TRUE(title.endsWith(code)) << title.toStdString();
    // What stands before the code is the name as drawn, whole, cut or empty.
    const QString shown = title.chopped(code.size());
    EXPECT_EQ(!shown.isEmpty(), c.nameShown) << title.toStdString();
    EXPECT_EQ(shown == c.name, c.nameWhole) << title.toStdString();
    if (!shown.isEmpty() && !c.nameWhole) {
      EXPECT_GE(shown.size(), 3) << "cut to one character";
    }
    // The title ends before the last price begins.
    const QFontMetrics metrics(UiFont(10));
    // Plans the title again from the same widths, to learn where the last price ends.
    const TitlePlan plan = PlanTitle(board.width(), metrics.horizontalAdvance(code),
                                     metrics.horizontalAdvance("3963.2"),
                                     QFontMetrics(UiFont(8)).horizontalAdvance("1.62%"));
    // `lastRight` is the right edge of the last price, so taking off the price's width gives its
    // left edge. The 2 is the title's left margin.
    EXPECT_LE(2 + metrics.horizontalAdvance(title), plan.lastRight - metrics.horizontalAdvance("3963.2"))
        << title.toStdString();
  }
}

// The standard boxes' buttons speak Chinese.
TEST(QtTexts, StandardButtonsInChinese) {
  // Needs the application object to exist. The texts are checked with contains, as a translation
  // may carry a shortcut mark as well.
  ASSERT_TRUE(SpeakChinese(*QCoreApplication::instance()));
  EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "&Yes").contains("是"));
  EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "Cancel").contains("取消"));
}

// The null service finds no instrument, so the typed code is dropped: the state keeps the earlier
// one, the box goes back to it, and a message asks for another code.
TEST_F(NullServiceTest, UnknownInstrumentKeepsThePreviousOne) {
  Open();
  MainWindow& w = Window();
  const std::string before = w.Core().State().CurrentInstrument();
  testing::Type(&w, "编辑框_限价名称代码", "XX999");
  Click(&w, "按钮_报限价合约设定");
  EXPECT_EQ(w.Core().State().CurrentInstrument(), before);
  EXPECT_EQ(Find<QLineEdit>(&w, "编辑框_限价名称代码")->text().toStdString(), before);
  // Stops here if no box was opened, since back() on an empty vector is undefined.
  ASSERT_FALSE(client_->Prompts().informs.empty());
  EXPECT_TRUE(client_->Prompts().informs.back().text.startsWith("查询指定的合约信息失败！"));
  EXPECT_TRUE(client_->Prompts().informs.back().text.contains("请重新输入合约代码"));
}

}  // namespace
}  // namespace orvex::client::ui
