/*
 * Builds the main window, starts the session core behind it and turns the core's notifications
 * into widget updates. Wakes from the core's queue are posted to the window thread, where
 * DrainEvents runs the queue and the ClientView methods pass the data to the panels, lists and
 * tabs. Construction order matters: core, context and actions come first, then the lists and
 * panels, and the frame last, because its pages use them. LoggedIn runs FirstActivation once per
 * session, which sends the starting queries and settles the current instrument; LoggedOut clears
 * that state and brings the login window back.
 */
#include "demo/ui/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "demo/core/cached_files.h"
#include "demo/core/gbk.h"
#include "demo/core/lists.h"
#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;

// resizeEvent places the frame by hand from these sizes; kTitleHeight is also the height of the
// strip that drags the window.
constexpr int kTitleHeight = 40;
constexpr int kStatusHeight = 26;
constexpr int kNavWidth = 181;
// Indexed by page number, so the order must match the addWidget calls in BuildFrame.
constexpr const char* kPageNames[] = {"期货交易", "交易查询", "合约缓存", "关于ORVEX"};
constexpr int kPauseMs = 200;
const QColor kActiveTitle(35, 35, 35);
const QColor kInactiveTitle(200, 200, 200);

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The library takes folder paths of at most 99 characters; a deeper working folder is passed
// relative to the current directory, which the program sets to it.
std::string LibraryPath(const QString& workDir, const char* folder) {
  // The size counts UTF-8 bytes, so one Chinese character in the path takes three. With a working
  // folder of 82 bytes, "ApiTradeingData" gives 82 + 1 + 15 + 1 = 99 and stays absolute, while the
  // one letter longer "UserTardeingData" gives 100 and becomes relative; the two folders are
  // decided separately.
  const std::string full = QDir(workDir).filePath(folder).toStdString() + "/";
  return full.size() <= 99 ? full : std::string(folder) + "/";
}

void Colour(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

// ---- NavColumn --------------------------------------------------------------------------------

NavColumn::NavColumn(QWidget* parent) : QWidget(parent), version_(new QLabel(this)) {
  setObjectName("工具栏");
  version_->setObjectName("标签_ORVEX版本");
  version_->setWordWrap(true);
  version_->setFont(UiFont(8));
}

void NavColumn::SetVersion(const QString& text) { version_->setText(text); }

// Only marks the entry and does not call onSelect, so SelectPage can call it in answer to a click
// without a loop.
void NavColumn::Select(int page) {
  selected_ = page;
  update();
}

void NavColumn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(230, 230, 230));
  p.setPen(QColor(200, 200, 200));
  p.drawLine(width() - 1, 0, width() - 1, height());
  for (int i = 0; i < 4; ++i) {
    const bool selected = i == selected_;
    // In a column 181 pixels wide the border line lies at x = 180: the selected entry fills up to
    // it, the others stop one pixel short.
    const QRect entry(0, i * kEntryHeight, selected ? 180 : 179, kEntryHeight);
    p.fillRect(entry, selected ? QColor(240, 240, 240) : QColor(230, 230, 230));
    p.setPen(QColor(210, 210, 210));
    p.drawLine(0, entry.bottom(), 178, entry.bottom());
    p.setFont(UiFont(11, selected));
    p.setPen(selected ? QColor(20, 90, 180) : QColor(60, 60, 60));
    p.drawText(entry, Qt::AlignCenter, kPageNames[i]);
  }
  // Placed while painting so that the label follows the column's height; setting an unchanged
  // geometry causes no further repaint.
  version_->setGeometry(10, height() - 44, width() - 20, 40);
}

void NavColumn::mousePressEvent(QMouseEvent* event) {
  // A press at y = 120 gives 120 / 50 = 2, the third entry; from y = 200 down the result is above
  // 3 and the press is ignored.
  const int entry = static_cast<int>(event->position().y()) / kEntryHeight;
  if (entry < 0 || entry > 3) return;
  Select(entry);
  if (onSelect) onSelect(entry);
}

// ---- MainWindow --------------------------------------------------------------------------------

MainWindow::MainWindow(MainWindowOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window),
      options_(std::move(options)),
      settings_(options_.settingsPath) {
  setObjectName("主界面");
  setWindowTitle("期货交易接口（ORVEX）演示");
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kMinWidth, kMinHeight);
  setFont(UiFont(9));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(245, 245, 245));
  setPalette(palette);

  // Receiver of the queued wake calls. It lives on the window thread, so DrainEvents runs there
  // whichever thread posts the wake, and Qt drops calls still waiting when it is destroyed.
  drainer_ = new QObject(this);
  // The core takes the library over: options_.library is empty from here on, and the wrapper is
  // reached through core_->Lib().
  core_ = std::make_unique<ClientCore>(std::move(options_.library), *this);
  core_->Queue().SetWake([this] {
    QMetaObject::invokeMethod(
        drainer_, [this] { DrainEvents(); }, Qt::QueuedConnection);
  });
  ctx_ = std::make_unique<ClientContext>(*core_, settings_, *options_.prompts);
  ctx_->window = this;
  // status_ is still null here and is read only when the lambda runs, so nothing may call
  // showStatus before BuildFrame has made the label.
  ctx_->showStatus = [this](const QString& text) { status_->setText(text); };
  ctx_->sessionEnded = [this] { LoggedOut(); };
  actions_ = std::make_unique<TradingActions>(*ctx_, this);

  InitializeLibrary();
  BuildLists();
  // Both panels start without a parent and must exist before BuildFrame: TradingPage puts the
  // account panel in its layout, and OrderEntry makes the quote board its child.
  ctx_->account = new AccountPanel;
  ctx_->quote = new QuoteBoard;
  BuildFrame();
}

MainWindow::~MainWindow() {
  // Polling, requests and the library stop before any window goes.
  core_.reset();
  // The QPointer is already null if the login window deleted itself on closing. One still open
  // goes here, because ~QWidget would delete it only after the settings, secrets and prompts it
  // was given are destroyed.
  if (login_) delete login_;
}

void MainWindow::InitializeLibrary() {
  const std::int32_t r = core_->Initialize(LibraryPath(options_.workDir, "ApiTradeingData"),
                                           LibraryPath(options_.workDir, "UserTardeingData"),
                                           settings_.Flag(s::kIfCacheOrderTrades), settings_.Flag(s::kIfCacheTradeLog));
  // Only these two results are reported. The constructor also calls this before the frame exists,
  // so the message is queued and the box opens once the event loop runs.
  if (r == -1 || r == -2) {
    QMetaObject::invokeMethod(
        this, [this, r] { ShowMessage("交易接口初始化失败，返回值：" + std::to_string(r), "错误："); },
        Qt::QueuedConnection);
  }
}

void MainWindow::BuildLists() {
  for (const ListSpec& spec : kListSpecs) {
    // The result of Find is dereferenced unchecked: each id in kListSpecs must have a model in the
    // core's lists.
    auto* list = new ListGrid(*core_->Lists().Find(spec.id));
    list->SetCallback([this](int id, int event, int row, const std::string&) {
      // The lists are made before the tabs, so an event that comes before TradingPage has set
      // tabs_ is dropped.
      if (tabs_ != nullptr) tabs_->OnListEvent(id, event, row);
    });
    ctx_->lists[spec.id] = list;
  }
}

void MainWindow::BuildFrame() {
  title_ = new QLabel("期货交易接口（ORVEX）演示", this);
  title_->setObjectName("软件标题");
  title_->setFont(UiFont(12, true));
  apiVersion_ = new QLabel("CTP版本：" + Q(core_->Lib().GetApiVersion()), this);
  apiVersion_->setObjectName("标签_当前版本");
  Colour(apiVersion_, QColor(120, 120, 120));
  minimize_ = new QLabel("━", this);
  minimize_->setObjectName("最小化");
  close_ = new QLabel("×", this);
  close_->setObjectName("关闭");
  // The two labels serve as buttons: a QLabel leaves the press unhandled, so it passes to
  // MainWindow::mousePressEvent, which tells them apart by their geometry.
  for (QLabel* l : {minimize_, close_}) {
    l->setAlignment(Qt::AlignCenter);
    l->setFont(UiFont(12, true));
    l->setCursor(Qt::PointingHandCursor);
  }
  nav_ = new NavColumn(this);
  nav_->SetVersion("ORVEX版本：\n" + Q(core_->Lib().GetLibraryVersion()));
  nav_->onSelect = [this](int page) { SelectPage(page); };
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("选择夹_系统");
  // The order of these four calls sets the stack index, and SelectPage uses one number for both
  // the stack and the navigation column.
  pages_->addWidget(TradingPage());
  pages_->addWidget(tradeQueries_ = new TradeQueryPage(*ctx_));
  pages_->addWidget(cache_ = new CachePage(*ctx_));
  pages_->addWidget(AboutPage());
  status_ = new QLabel(this);
  status_->setObjectName("状态条1");
  status_->setIndent(8);
  status_->setAutoFillBackground(true);
  QPalette palette = status_->palette();
  palette.setColor(QPalette::Window, QColor(225, 225, 225));
  status_->setPalette(palette);
  Colour(title_, kActiveTitle);
}

QWidget* MainWindow::TradingPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  top->addWidget(ctx_->account);
  // Must come before the tabs, whose constructor takes *entry_.
  entry_ = new OrderEntry(*ctx_, *actions_);
  top->addWidget(entry_);
  top->addStretch();
  layout->addLayout(top);
  tabs_ = new TradingTabs(*ctx_, *actions_, *entry_);
  layout->addWidget(tabs_, 1);
  return page;
}

QWidget* MainWindow::AboutPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* features = new QLabel(
      "期货交易接口（ORVEX）把CTP交易接口封装为一个服务对象，任何语言的程序都可以通过它完成一次完整的交易会话：\n\n"
      "1. 连接交易前置，客户端认证，用户登录与登出；\n"
      "2. 结算单查询与确认，结算单按交易日保存为文件；\n"
      "3. 限价、条件单、预埋单的报单与撤单；\n"
      "4. 资金、持仓、持仓明细、委托、成交、银行与参考数据查询；\n"
      "5. 品种与合约信息文件、报单与成交记录文件，以及从文件查询；\n"
      "6. 以文本记录或字节记录送达全部回报，并写交易日志。");
  features->setWordWrap(true);
  auto* disclaimer = new QLabel(
      "本程序为演示客户端，默认连接本机的仿真交易前置，所用账户与资金均为模拟数据。"
      "连接真实经纪商前置进行交易前，请确认您理解每一项操作的后果；因使用本程序产生的任何损失，开发者不承担责任。");
  disclaimer->setWordWrap(true);
  Colour(disclaimer, QColor(150, 60, 60));
  layout->addWidget(features);
  layout->addWidget(disclaimer);
  layout->addStretch();
  return page;
}

// The resize() in the constructor reaches this only when the window is shown, since Qt holds the
// event back for a hidden widget; by then BuildFrame has made the children used here.
void MainWindow::resizeEvent(QResizeEvent*) {
  const int w = width();
  const int h = height();
  title_->setGeometry(12, 8, 300, 26);
  apiVersion_->setGeometry(330, 12, std::max(100, w - 400), 20);
  minimize_->setGeometry(w - 55, 6, 24, 24);
  close_->setGeometry(w - 30, 6, 24, 24);
  // At the minimum height of 550 the column ends at 40 + 486 = 526, two pixels under the status
  // bar that starts at 524, while the pages end at 40 + 482 = 522, two pixels above it. The status
  // bar is created later and so covers the overlap.
  nav_->setGeometry(0, kTitleHeight, kNavWidth, h - kTitleHeight - kStatusHeight + 2);
  pages_->setGeometry(kNavWidth + 3, kTitleHeight, w - kNavWidth - 5, h - kTitleHeight - kStatusHeight - 2);
  status_->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
}

void MainWindow::SelectPage(int page) {
  nav_->Select(page);
  pages_->setCurrentIndex(page);
}

void MainWindow::changeEvent(QEvent* event) {
  // title_ is null until BuildFrame, and change events can arrive while the constructor is still
  // setting font and palette.
  if (event->type() == QEvent::ActivationChange && title_ != nullptr) {
    Colour(title_, isActiveWindow() ? kActiveTitle : kInactiveTitle);
  }
  QWidget::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!ending_ && options_.endProgram) {
    // Set before the call, so a further close event, even one caused by endProgram itself, does
    // not end the program twice.
    ending_ = true;
    options_.endProgram();
  }
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // The two buttons lie inside the title strip, so they are tested before the strip; otherwise a
  // press on them would start a drag.
  if (close_->geometry().contains(at)) {
    close();
  } else if (minimize_->geometry().contains(at)) {
    showMinimized();
  } else if (at.y() < kTitleHeight) {
    // Keeps the pointer's offset from the window corner. With the window at (100, 100) and a press
    // at (400, 110) it is (300, 10); moving the pointer to (450, 130) then puts the window at
    // (150, 120).
    dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && !dragFrom_.isNull()) move(event->globalPosition().toPoint() - dragFrom_);
}

void MainWindow::OpenLogin() {
  LoginDeps deps{*core_,
                 settings_,
                 *options_.secrets,
                 *options_.prompts,
                 options_.fronts,
                 options_.helpPage,
                 options_.endProgram,
                 [this] {
                   // Reads the cache flags at the time of the call, so initializing again from the
                   // login window uses the settings as they are then.
                   return core_->Initialize(LibraryPath(options_.workDir, "ApiTradeingData"),
                                            LibraryPath(options_.workDir, "UserTardeingData"),
                                            settings_.Flag(s::kIfCacheOrderTrades),
                                            settings_.Flag(s::kIfCacheTradeLog));
                 }};
  login_ = new LoginWindow(std::move(deps), this);
  login_->setWindowModality(Qt::ApplicationModal);
  // The window deletes itself on closing and the QPointer login_ then turns null, which the other
  // methods read as no login window.
  login_->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, unlike exec(); the outcome arrives later through LoggedIn or
  // LoginRefused.
  login_->open();
}

void MainWindow::DrainEvents() {
  // The test covers a queued call that would run after the destructor has reset core_.
  if (core_) core_->Queue().Drain(std::chrono::milliseconds(4));
}

// ---- ClientView --------------------------------------------------------------------------------

void MainWindow::ShowStatus(const std::string& text) { status_->setText(Q(text)); }

void MainWindow::ShowMessage(const std::string& text, const std::string& title) {
  // The title alone picks the icon: "错误：" contains the word and shows the error icon, "提示：" shows
  // the information icon.
  const bool error = title.find("错误") != std::string::npos;
  ctx_->Inform(Q(text), Q(title), error ? Prompts::Icon::Error : Prompts::Icon::Information);
}

void MainWindow::LoginRefused(const std::string& text) {
  // A login can also be refused with no login window open, as after a reconnection; the text then
  // goes to a message box.
  if (login_) {
    login_->LoginRefused(Q(text));
  } else {
    ctx_->Inform(Q(text), "错误：", Prompts::Icon::Error);
  }
}

void MainWindow::LoggedIn(const CThostFtdcRspUserLoginField& login) {
  ctx_->account->TakeLogin(login);
  // A login (also after a reconnection) starts from what the front says now: a position that
  // ended with the last trading day is in no answer, so its row would stay.
  ClientLists& lists = core_->Lists();
  lists.positions.Clear();
  lists.details.Clear();
  const std::string day = FieldText(login.TradingDay);
  // After a reconnection on the same trading day the order and trade lists stay; only a different
  // day empties them.
  if (day != lastTradingDay_) {
    for (ListModelBase* list : std::initializer_list<ListModelBase*>{&lists.pending, &lists.conditional, &lists.parked,
                                                                     &lists.todayOrders, &lists.todayTrades}) {
      list->Clear();
    }
    lastTradingDay_ = day;
  }
  // Must be read before login_ is cleared below: the statement hint is meant for a login from the
  // window, not for a reconnection.
  const bool fromLoginWindow = login_ != nullptr;
  if (login_) {
    login_->accept();
    // accept() closes the window, but its deletion may come later; clearing the pointer now keeps
    // a later logout from taking the closing window for an open one.
    login_ = nullptr;
  }
  // activated_ stays set across reconnections, so the starting queries run once until LoggedOut
  // resets it.
  if (!activated_) FirstActivation();
  if (fromLoginWindow) {
    const int login = ++loginCount_;
    // The confirmation query goes out two seconds after the login; its answer needs a moment.
    constexpr int kHintAfterMs = Dispatcher::kConfirmQueryDelayMs + 4000;
    // The first login's timer holds 1. A logout before it fires raises loginCount_ to 2 and the
    // next login to 3, so the old timer finds no match and does nothing.
    QTimer::singleShot(kHintAfterMs, this, [this, login] {
      if (login == loginCount_) HintStatementIfUnconfirmed();
    });
  }
}

void MainWindow::HintStatementIfUnconfirmed() {
  if (core_->State().settlementConfirmed.load() || login_ != nullptr) return;
  const QString hint =
      "今日结算单尚未确认，确认之前不能报单。\r\n请在“期货交易”页下方的“结算单”标签中查看结算单，"
      "然后点击“结算单确认”。";
  // The status bar keeps the hint after the box is closed, until another status text replaces it.
  status_->setText("今日结算单尚未确认：请在“结算单”标签中点击“结算单确认”");
  ctx_->Inform(hint, "结算单确认：");
}

// A lost connection leaves lists and figures on screen; LoggedIn or LoggedOut clears them later.
void MainWindow::Disconnected() {}

// The session is over: no polling, no account's figures left on screen, the login window back.
void MainWindow::LoggedOut() {
  // Polling stops before the lists are emptied, so it does not go on asking for the figures being
  // removed.
  core_->Poller().Stop();
  ++loginCount_;
  ClientLists& lists = core_->Lists();
  for (ListModelBase* list :
       std::initializer_list<ListModelBase*>{&lists.positions, &lists.details, &lists.pending, &lists.conditional,
                                             &lists.parked, &lists.todayOrders, &lists.todayTrades}) {
    list->Clear();
  }
  // An empty day differs from the one the next login brings, so that login records its day afresh.
  lastTradingDay_.clear();
  // A zeroed account record overwrites the figures in both places that show them.
  ctx_->account->TakeAccount(CThostFtdcTradingAccountField{});
  ctx_->quote->TakeAccount(CThostFtdcTradingAccountField{});
  // Lets the next login run FirstActivation again, which sends the starting queries and restarts
  // polling.
  activated_ = false;
  status_->setText("已退出登录");
  if (!login_) OpenLogin();
}

void MainWindow::DetailsArrived() { tabs_->Details()->DetailsArrived(); }

// A trade of the current instrument changes what may be closed.
void MainWindow::TradeArrived(const CThostFtdcTradeField& trade) {
  const std::string instrument = FieldText(trade.InstrumentID);
  if (instrument != core_->State().CurrentInstrument()) return;
  std::vector<LaneStep> steps;
  LibraryWrapper& lib = core_->Lib();
  for (Request& r : CloseLimitQueries(actions_->FactsOrCode(instrument))) {
    // The step holds the call and a reference to the wrapper, not this window, so running it
    // touches no widget.
    steps.push_back(LaneStep{std::move(r.name), [call = std::move(r.call), &lib] { return call(lib); }});
  }
  core_->Lane().Post(std::move(steps));
}

void MainWindow::ShowSettlement(const std::string& text) { tabs_->Settlement()->ShowSettlement(Q(text)); }

void MainWindow::TakeInvestor(const InvestorInfo& investor) { ctx_->account->TakeInvestor(investor); }

void MainWindow::TakeAccount(const CThostFtdcTradingAccountField& account) {
  ctx_->account->TakeAccount(account);
  ctx_->quote->TakeAccount(account);
}

void MainWindow::TakeInstrument(const CThostFtdcInstrumentField& instrument) {
  ctx_->quote->TakeInstrument(instrument);
}

void MainWindow::TakeMarket(const CThostFtdcDepthMarketDataField& market) {
  // An answer still on its way when the instrument changed is not the current one's.
  if (FieldText(market.InstrumentID) != core_->State().CurrentInstrument()) return;
  // Set before TakeMarket, so the board takes the new prices with the margin price type now in
  // force.
  ctx_->quote->SetMarginPriceType(core_->State().marginPriceType.load());
  ctx_->quote->TakeMarket(market);
  // Comes after the board has the market, because OrderEntry reads its prices back from the board.
  entry_->MarketUpdated();
}

void MainWindow::TakeClosingMarket(const CThostFtdcDepthMarketDataField& market) {
  // Unlike TakeMarket, this does not compare the contract with the current instrument before
  // passing the market on.
  actions_->TakeClosingMarket(market);
}

void MainWindow::TakeCommission(const CThostFtdcInstrumentCommissionRateField& rate) {
  ctx_->quote->TakeCommission(rate);
}

void MainWindow::TakeMaxVolume(const CThostFtdcQryMaxOrderVolumeField& volume) { ctx_->quote->TakeMaxVolume(volume); }

void MainWindow::TakeMarginRate(const CThostFtdcInstrumentMarginRateField& rate) { ctx_->quote->TakeMarginRate(rate); }

// The kept password belongs to the account logged in, whatever the settings file names.
void MainWindow::LoginPasswordChanged(const std::string& newPassword) {
  if (settings_.Flag(s::kSavePassword)) {
    const SessionState::Login login = core_->State().CurrentLogin();
    std::string error;
    // The key joins broker and investor, so broker 1000 and investor 42 give "1000:42", and each
    // account keeps its own entry.
    options_.secrets->Save(login.brokerId + ":" + login.investorId, newPassword, &error);
  }
  status_->setText("交易账户密码修改成功");
}

void MainWindow::ReferenceFilesUpdated() {
  // resolvePending_ is tested first, so once an instrument is settled, later file updates do not
  // change the trader's choice.
  if (resolvePending_ && ResolveCurrentInstrument()) {
    resolvePending_ = false;
    CurrentInstrumentResolved();
  }
}

// ---- first activation ----------------------------------------------------------------------------

void MainWindow::FirstActivation() {
  activated_ = true;
  status_->setText("欢迎使用期货交易接口（ORVEX）演示，祝交易顺利！");
  LibraryWrapper& lib = core_->Lib();
  // A new data folder has no product or instrument file yet: fetch them once.
  const bool haveProducts = !CachedProducts(lib, "", "").empty();
  const bool haveInstruments = !CachedInstruments(lib, "", "", "").empty();
  if (!haveProducts) core_->Query("查询品种", [](LibraryWrapper& l) { return l.ReqQryProduct("", 0, ""); });
  if (!haveInstruments) core_->Query("查询合约", [](LibraryWrapper& l) { return l.ReqQryInstrument("", "", ""); });
  // Each step but the last is followed by a pause of 200 ms, which spaces the queries out.
  core_->Lane().Post({LaneStep{"查询投资者", [&lib] { return lib.ReqQryInvestor(); }, kPauseMs},
                      LaneStep{"查询资金", [&lib] { return lib.ReqQryTradingAccount(); }, kPauseMs},
                      LaneStep{"查询持仓", [&lib] { return lib.ReqQryInvestorPosition(""); }, kPauseMs},
                      // The margin price type prices the quote board's margins.
                      LaneStep{"查询经纪交易参数", [&lib] { return lib.ReqQryBrokerTradingParams(); }}});
  tabs_->Settlement()->FillUnsetDay(core_->State().CurrentLogin().tradingDay);
  // Polling follows the current instrument once the instrument file confirms it.
  resolvePending_ = !haveInstruments || !ResolveCurrentInstrument();
  // Otherwise ReferenceFilesUpdated finishes this when the instrument file has arrived.
  if (!resolvePending_) CurrentInstrumentResolved();
}

void MainWindow::CurrentInstrumentResolved() {
  const std::string current = core_->State().CurrentInstrument();
  // With no instrument there is nothing to fill in, and polling does not start.
  if (current.empty()) return;
  tradeQueries_->FillUnsetBoxes(current);
  cache_->FillUnsetBoxes(current);
  core_->Poller().Start();
}

bool MainWindow::ResolveCurrentInstrument() {
  const std::string stored = settings_.Read(s::kOrderCode);
  // Both attempts pass false, so a missing contract opens no box. The attempt that succeeds also
  // writes its code to the settings, so a replacement becomes the stored contract.
  if (entry_->SetCurrentInstrument(Q(stored), false)) return true;
  const std::string chosen = NearestContract(core_->Lib(), stored, core_->State().CurrentLogin().tradingDay);
  if (chosen.empty() || !entry_->SetCurrentInstrument(Q(chosen), false)) return false;
  // A new settings file names no contract: nothing to tell the user then.
  if (settings_.Has(s::kOrderCode)) status_->setText(Q("合约 " + stored + " 不在合约文件中，已改用 " + chosen));
  return true;
}

}  // namespace orvex::client::ui
