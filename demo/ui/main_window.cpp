/*
 * Assembles the client's main window and connects the session core to what is on screen.
 * Notifications wait in the core's queue, whose wake posts a call to the window thread;
 * DrainEvents then works them off, and the handlers under ClientView update panels, tabs, status
 * bar and login window. The desk and the message log report back through callbacks set in
 * WireDesk. Construction follows a strict order, core, context, lists, panels, frame, callbacks,
 * since the later parts use the earlier ones. The login window comes and goes with the session: it
 * is closed on a successful login and opened again after a logout.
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
#include <utility>

#include "demo/core/cached_files.h"
#include "demo/core/gbk.h"
#include "demo/core/lists.h"
#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;

constexpr int kTitleHeight = 40;
constexpr int kStatusHeight = 26;
constexpr int kNavWidth = 181;
// The order is shared with the pages added in BuildFrame: the index of a name is the index of its
// page.
constexpr const char* kPageNames[] = {"期货交易", "交易查询", "合约缓存", "关于ORVEX"};
const QColor kActiveTitle(35, 35, 35);
const QColor kInactiveTitle(200, 200, 200);

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The library takes folder paths of at most 99 characters; a deeper working folder is passed
// relative to the current directory, which the program sets to it.
std::string LibraryPath(const QString& workDir, const char* folder) {
  // The size counts UTF-8 bytes, closing slash included. "ApiTradeingData" with its two slashes
  // takes 17, so a working folder of 82 bytes still goes in full and one of 83 falls back to the
  // relative path.
  const std::string full = QDir(workDir).filePath(folder).toStdString() + "/";
  return full.size() <= 99 ? full : std::string(folder) + "/";
}

// Works on a copy of the label's own palette, so a background set earlier, as for the link label,
// is kept.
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

// Moves the highlight without calling onSelect, so SelectPage can call it without being called
// back.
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
    const QRect entry(0, i * kEntryHeight, selected ? 180 : 179, kEntryHeight);
    p.fillRect(entry, selected ? QColor(240, 240, 240) : QColor(230, 230, 230));
    p.setPen(QColor(210, 210, 210));
    p.drawLine(0, entry.bottom(), 178, entry.bottom());
    p.setFont(UiFont(11, selected));
    p.setPen(selected ? QColor(20, 90, 180) : QColor(60, 60, 60));
    p.drawText(entry, Qt::AlignCenter, kPageNames[i]);
  }
  version_->setGeometry(10, height() - 44, width() - 20, 40);
}

void NavColumn::mousePressEvent(QMouseEvent* event) {
  const int entry = static_cast<int>(event->position().y()) / kEntryHeight;
  // The column is taller than its entries; a press below the last one does nothing.
  if (entry < 0 || entry > 3) return;
  Select(entry);
  // The handler leads to SelectPage, which selects the same entry once more without harm.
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

  // Receives the queued calls that drain the notifications.
  drainer_ = new QObject(this);
  // The library is moved into the core, so options_.library is empty from here on. The window
  // passes itself as the view that gets the notifications.
  core_ = std::make_unique<ClientCore>(std::move(options_.library), *this, settings_);
  core_->Queue().SetWake([this] {
    // Queued, so the handlers run on the window thread from the event loop, whichever thread calls
    // the wake, and not inside that call.
    QMetaObject::invokeMethod(
        drainer_, [this] { DrainEvents(); }, Qt::QueuedConnection);
  });
  ctx_ = std::make_unique<ClientContext>(*core_, settings_, *options_.prompts);
  ctx_->window = this;
  ctx_->showStatus = [this](const QString& text) { status_->setText(text); };
  ctx_->sessionEnded = [this] { LoggedOut(); };

  // The library is started before BuildFrame, which asks it for the version texts.
  InitializeLibrary();
  // The grids must be in the context before the pages are made from it, and they need the core's
  // list models.
  BuildLists();
  ctx_->account =
      new AccountPanel([this]() -> const CThostFtdcTradingAccountField& { return core_->Desk().Account(); });
  ctx_->quote = new QuoteBoard([this] { return core_->Desk().Figures(); });
  BuildFrame();
  // Last, because these callbacks use the status bar, the order entry and the tabs without
  // checking that they exist.
  WireDesk();
}

MainWindow::~MainWindow() {
  // Polling, requests and the library stop before any window goes.
  core_.reset();
  // As a child the dialog would otherwise be deleted by the QWidget base, after settings_ and
  // options_, which it refers to, are gone.
  if (login_) delete login_;
}

// Also handed to the desk as restartLibrary, so a restart uses the same folders and reads the two
// cache flags afresh.
std::int32_t MainWindow::StartLibrary() {
  return core_->Initialize(LibraryPath(options_.workDir, "ApiTradeingData"),
                           LibraryPath(options_.workDir, "UserTardeingData"), settings_.Flag(s::kIfCacheOrderTrades),
                           settings_.Flag(s::kIfCacheTradeLog));
}

void MainWindow::InitializeLibrary() {
  const std::int32_t r = StartLibrary();
  if (r == -1 || r == -2) {
    // Posted for later because the message log gets its openBox handler in WireDesk, which has not
    // run yet at this point of the constructor.
    QMetaObject::invokeMethod(
        this, [this, r] { ShowMessage("交易接口初始化失败，返回值：" + std::to_string(r), "错误："); },
        Qt::QueuedConnection);
  }
}

// What the desk and the message list tell the window.
void MainWindow::WireDesk() {
  InstrumentDesk& desk = core_->Desk();
  // Runs on market changes; ShowLink is included because the link label carries the time of the
  // last quote.
  desk.boardChanged = [this] {
    ctx_->quote->update();
    entry_->MarketUpdated();
    ShowLink();
  };
  desk.contractChanged = [this](const std::string& code) {
    entry_->ContractChanged(code);
    tabs_->Conditional()->ContractChanged(code);
  };
  desk.refused = [this](const Refusal& r) {
    ctx_->Inform(Q(r.text), Q(r.title), r.error ? Prompts::Icon::Error : Prompts::Icon::Information);
  };
  desk.status = [this](const std::string& text) { status_->setText(Q(text)); };
  // Despite the name this does more than start the poller: it first fills the query boxes with the
  // current contract.
  desk.startPolling = [this] { CurrentInstrumentResolved(); };
  desk.statementUnconfirmed = [this] { ReviewStatement(); };
  desk.restartLibrary = [this] { return StartLibrary(); };
  MessageLog& messages = core_->Messages();
  messages.openBox = [this](const Message& m) {
    // A box counts as an error if its title contains "错误" or its code is not zero; either is
    // enough.
    const bool error = m.source.find("错误") != std::string::npos || m.code != 0;
    options_.prompts->Inform(this, Q(m.text), Q(m.source), error ? Prompts::Icon::Error : Prompts::Icon::Information,
                             [this] { core_->Messages().BoxClosed(); });
  };
  messages.changed = [this] { ShowBanner(); };
}

void MainWindow::BuildLists() {
  for (const ListSpec& spec : kListSpecs) {
    // The result of Find is used unchecked, so an entry added to kListSpecs needs a model in the
    // core's lists. The grids start without a parent and are handed out through the context.
    auto* list = new ListGrid(*core_->Lists().Find(spec.id));
    list->SetCallback([this](int id, int event, int row, const std::string&) {
      // The grids exist before the tabs do, hence the check. The row's text is dropped; the tabs
      // get the list, the event and the row number.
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
  // Plain labels that act as buttons: a QLabel lets the press through to its parent, and
  // mousePressEvent compares the position with their geometry.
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
  // Pages are added in the order of kPageNames; moving one here alone would open the wrong page
  // from the navigation column.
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
  link_ = new QLabel(this);
  link_->setObjectName("标签_连接状态");
  link_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  link_->setAutoFillBackground(true);
  // Set before ShowLink, whose Colour call changes just the text colour of this palette.
  link_->setPalette(palette);
  Colour(title_, kActiveTitle);
  ShowLink();
}

QWidget* MainWindow::TradingPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  top->addWidget(ctx_->account);
  // Created before the tabs, which take a reference to it.
  entry_ = new OrderEntry(*ctx_);
  top->addWidget(entry_);
  top->addStretch();
  layout->addLayout(top);
  // Refused orders and cancels stay in view until the trader has seen them.
  banner_ = new QPushButton;
  banner_->setObjectName("横幅_报单被拒");
  banner_->setFlat(true);
  banner_->setCursor(Qt::PointingHandCursor);
  banner_->setStyleSheet(
      "QPushButton { background: rgb(190,30,30); color: white; text-align: left; padding: 3px 8px; "
      "font-weight: bold; border: none; }");
  banner_->hide();
  // The click only marks the messages as seen; hiding the banner is left to ShowBanner when the
  // log reports the change.
  connect(banner_, &QPushButton::clicked, this, [this] { core_->Messages().MarkSeen(); });
  layout->addWidget(banner_);
  tabs_ = new TradingTabs(*ctx_, *entry_);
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

// The parts are placed by hand, without a layout. Qt holds back the event for the constructor's
// resize() until the window is shown, so the labels exist by the time this runs.
void MainWindow::resizeEvent(QResizeEvent*) {
  const int w = width();
  const int h = height();
  title_->setGeometry(12, 8, 300, 26);
  apiVersion_->setGeometry(330, 12, std::max(100, w - 400), 20);
  minimize_->setGeometry(w - 55, 6, 24, 24);
  close_->setGeometry(w - 30, 6, 24, 24);
  // The column reaches 2 pixels into the status bar: at a height of 700 it ends at 676 while the
  // bar starts at 674. The bar was created later, so it lies on top and covers the overlap.
  nav_->setGeometry(0, kTitleHeight, kNavWidth, h - kTitleHeight - kStatusHeight + 2);
  // At a width of 1000 the pages start at 184 and are 814 wide, which leaves 2 pixels free at the
  // right.
  pages_->setGeometry(kNavWidth + 3, kTitleHeight, w - kNavWidth - 5, h - kTitleHeight - kStatusHeight - 2);
  constexpr int kLinkWidth = 240;
  status_->setGeometry(0, h - kStatusHeight, w - kLinkWidth, kStatusHeight);
  link_->setGeometry(w - kLinkWidth, h - kStatusHeight, kLinkWidth, kStatusHeight);
}

// The one place that changes the page, so highlight and page stay together.
void MainWindow::SelectPage(int page) {
  nav_->Select(page);
  pages_->setCurrentIndex(page);
}

void MainWindow::changeEvent(QEvent* event) {
  // Change events can arrive before BuildFrame has made the title.
  if (event->type() == QEvent::ActivationChange && title_ != nullptr) {
    Colour(title_, isActiveWindow() ? kActiveTitle : kInactiveTitle);
  }
  QWidget::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // endProgram is called once, even if the window is closed again while the program is ending.
  if (!ending_ && options_.endProgram) {
    ending_ = true;
    options_.endProgram();
  }
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (close_->geometry().contains(at)) {
    close();
  } else if (minimize_->geometry().contains(at)) {
    showMinimized();
  } else if (at.y() < kTitleHeight) {
    // Keeps the distance from the window's corner to the pointer: a press at (300,110) with the
    // window at (200,100) stores (100,10), and moving the pointer to (350,130) then puts the
    // window at (250,120).
    dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && !dragFrom_.isNull()) move(event->globalPosition().toPoint() - dragFrom_);
}

void MainWindow::OpenLogin() {
  // The dialog receives references to this window's members, so it must not outlive them.
  LoginDeps deps{*core_,
                 settings_,
                 *options_.secrets,
                 *options_.prompts,
                 options_.fronts,
                 options_.helpPage,
                 options_.endProgram};
  login_ = new LoginWindow(std::move(deps), this);
  login_->setWindowModality(Qt::ApplicationModal);
  login_->setAttribute(Qt::WA_DeleteOnClose);
  // Returns at once and does not wait for the dialog; the outcome arrives through LoggedIn or
  // LoginRefused.
  login_->open();
}

void MainWindow::DrainEvents() {
  // core_ is null once the destructor has begun.
  if (core_) core_->Queue().Drain(std::chrono::milliseconds(4));
}

// ---- ClientView --------------------------------------------------------------------------------

void MainWindow::ShowStatus(const std::string& text) { status_->setText(Q(text)); }

void MainWindow::ShowMessage(const std::string& text, const std::string& title) {
  // Goes through the message log instead of opening a box directly; the number found in the text
  // becomes the message's code.
  core_->Messages().Post(title, ErrorNumberIn(text), text, MessageKind::Error);
}

void MainWindow::LoginRefused(const std::string& text) {
  // A refusal can also come when no login window is open; it then gets a box of its own.
  if (login_) {
    login_->LoginRefused(Q(text));
  } else {
    ctx_->Inform(Q(text), "错误：", Prompts::Icon::Error);
  }
}

void MainWindow::LoggedIn(const CThostFtdcRspUserLoginField& login) {
  ctx_->account->TakeLogin(login);
  if (login_) {
    login_->accept();
    // The dialog deletes itself on closing. Clearing the pointer also tells LoginRefused and
    // LoggedOut that no login window is open.
    login_ = nullptr;
  }
  // Skipped when the desk is already active, so a repeated login within the session does not bring
  // back the welcome text or touch the settlement day.
  if (!core_->Desk().Activated()) {
    status_->setText("欢迎使用期货交易接口（ORVEX）演示，祝交易顺利！");
    tabs_->Settlement()->FillUnsetDay(FieldText(login.TradingDay));
  }
  ShowLink();
}

void MainWindow::ReviewStatement() {
  status_->setText("今日结算单尚未确认：请阅读结算单并确认");
  // Marks the next statement as one to be reviewed. ShowSettlement takes the mark away, so
  // statements the trader asks for later just fill the tab.
  reviewPending_ = true;
  core_->Desk().AskStatementToReview();
}

void MainWindow::Disconnected() {
  ShowLink();
  status_->setText("与交易前置的连接已断开，正在重连……行情已停止更新");
}

// The session is over: no polling, no account's figures left on screen, the login window back.
void MainWindow::LoggedOut() {
  // Stopped first, so no further polling goes out for a session that has ended.
  core_->Poller().Stop();
  // A review still waiting belongs to the old session and must not open for the first statement of
  // the next.
  reviewPending_ = false;
  ctx_->account->update();  // the desk has let the account go
  status_->setText("已退出登录");
  ShowLink();
  // The login window may still be open, in which case it is used again.
  if (!login_) OpenLogin();
}

void MainWindow::DetailsArrived() { tabs_->Details()->DetailsArrived(); }

void MainWindow::ShowSettlement(const std::string& text, int settlementId) {
  tabs_->Settlement()->ShowSettlement(Q(text));
  // The exchange stands first so the mark is used up even when the settlement has been confirmed
  // in the meantime.
  if (!std::exchange(reviewPending_, false) || core_->State().settlementConfirmed.load()) return;
  // The statement window waits for the trader: not from inside the handling of notifications.
  QTimer::singleShot(0, this, [this, text = Q(text), settlementId] {
    if (options_.prompts->ReviewStatement(this, text)) {
      // Confirms the ID that came with the text shown, captured with it, not whichever statement
      // arrived last.
      core_->Desk().ConfirmReviewed(settlementId);
    } else {
      status_->setText("今日结算单尚未确认，确认之前不能报单：可在“结算单”标签中确认");
    }
  });
}

void MainWindow::TakeInvestor(const InvestorInfo& investor) { ctx_->account->TakeInvestor(investor); }

void MainWindow::TakeAccount(const CThostFtdcTradingAccountField&) { ctx_->account->update(); }

// The kept password belongs to the account logged in, whatever the settings file names.
void MainWindow::LoginPasswordChanged(const std::string& newPassword) {
  if (settings_.Flag(s::kSavePassword)) {
    // The same "broker:account" key as LoginWindow::SecretKey, so the next start finds the new
    // password.
    const SessionState::Login login = core_->State().CurrentLogin();
    std::string error;
    options_.secrets->Save(login.brokerId + ":" + login.investorId, newPassword, &error);
  }
  status_->setText("交易账户密码修改成功");
}

void MainWindow::ReferenceFilesUpdated() {}

void MainWindow::ShowLink() {
  // The desk's state may be asked for before BuildFrame has made the label.
  if (link_ == nullptr) return;
  const InstrumentDesk& desk = core_->Desk();
  QString text;
  QColor color;
  switch (desk.LinkState()) {
    case Link::Live:
      text = "● 已连接";
      color = QColor(0, 140, 60);
      // No quote time is shown until one has arrived. While reconnecting the same time is labelled
      // as the last one, so old prices are not taken for current ones.
      if (!desk.LastMarketTime().empty()) text += "  行情 " + Q(desk.LastMarketTime());
      break;
    case Link::Reconnecting:
      text = "● 连接中断，正在重连";
      color = QColor(210, 120, 0);
      if (!desk.LastMarketTime().empty()) text += "  最后行情 " + Q(desk.LastMarketTime());
      break;
    case Link::LoggedOut:
      text = "● 未登录";
      color = QColor(130, 130, 130);
      break;
  }
  link_->setText(text + "  ");
  Colour(link_, color);
}

// Runs on each change of the message log. The newest unseen message is shown in full and the
// others as a number: with three unseen, the text ends with a note of 2 more.
void MainWindow::ShowBanner() {
  const auto& unseen = core_->Messages().Unseen();
  // Passed on before the early return, so the tabs also learn of a count of zero.
  tabs_->ShowUnseen(static_cast<int>(unseen.size()));
  if (unseen.empty()) {
    banner_->hide();
    return;
  }
  QString text = "⚠ " + Q(unseen.back().time + "  " + unseen.back().text);
  if (unseen.size() > 1) text += QString("  （另有 %1 条，见“消息”）").arg(unseen.size() - 1);
  banner_->setText(text + "  —— 点击表示已看到");
  banner_->show();
}

// ---- the current contract ---------------------------------------------------------------------

void MainWindow::CurrentInstrumentResolved() {
  const std::string current = core_->Desk().CurrentId();
  // Without a current contract the boxes stay as they are and polling does not start.
  if (current.empty()) return;
  tradeQueries_->FillUnsetBoxes(current);
  cache_->FillUnsetBoxes(current);
  core_->Poller().Start();
}

}  // namespace orvex::client::ui
