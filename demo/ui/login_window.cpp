/*
 * Builds the login dialog, fills it from the settings and the secret store, and hands the entered
 * account to the instrument desk to start a login. A login that starts leaves the button disabled
 * until LoginRefused brings it back or the window is closed from outside. The latency test runs on
 * its own threads, which post what they find back to the window thread and touch no widget
 * themselves. Leaving the dialog by the cancel button or by closing it goes through reject(),
 * which ends the program.
 */
#include "demo/ui/login_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>
#include <vector>

#include "demo/core/front_probe.h"
#include "demo/core/trading_math.h"
#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;
constexpr int kProbeTimeoutMs = 2000;
const QString kWaiting = "正在登录，请等待……";

}  // namespace

QStringList DefaultFronts() {
  return {"tcp://127.0.0.1:40001", "tcp://127.0.0.1:30001", "tcp://127.0.0.1:30002", "tcp://127.0.0.1:30003"};
}

// Build comes first because Restore writes into the widgets it creates.
LoginWindow::LoginWindow(LoginDeps deps, QWidget* parent) : QDialog(parent), deps_(std::move(deps)) {
  setWindowTitle("期货交易接口-登录");
  setFixedSize(357, 276);
  setFont(UiFont(9));
  Build();
  Restore();
}

LoginWindow::~LoginWindow() {
  // The probes hold `this`, so they must finish while the window still exists; destroying a
  // joinable std::thread would also terminate the program.
  if (latency_.joinable()) latency_.join();
}

void LoginWindow::Build() {
  fronts_ = Place(this, "组合框_前置地址", 104, 17, 224, 24, new QComboBox);
  for (int i = 0; i < deps_.fronts.size(); ++i) fronts_->addItem(deps_.fronts[i], i + 1);
  latencyButton_ = Place(this, "按钮_优选前置地址", 208, 43, 120, 32, new QPushButton("优选前置地址"));
  investor_ = Place(this, "编辑框_交易账户", 104, 80, 224, 28, new QLineEdit);
  password_ = Place(this, "编辑框_交易密码", 104, 120, 224, 28, new QLineEdit);
  password_->setEchoMode(QLineEdit::Password);
  const struct {
    const char* text;
    int y, h;
  } labels[] = {{"前置地址：", 17, 24}, {"交易账户：", 80, 28}, {"交易密码：", 120, 28}};
  for (const auto& l : labels) Place(this, "透明标签2", 16, l.y, 80, l.h, new QLabel(l.text));
  auto* link = Place(this, "超级链接框_虚拟账号注册", 8, 152, 90, 24, new QLabel);
  link->setText("<a href=\"" + QUrl::fromLocalFile(deps_.helpPage).toString() + "\">虚拟账号注册</a>");
  link->setOpenExternalLinks(true);
  saveInvestor_ = Place(this, "选择框_保存账户", 104, 153, 120, 24, new QCheckBox("保存账户"));
  savePassword_ = Place(this, "选择框_保存密码", 232, 153, 120, 24, new QCheckBox("保存密码"));
  auto* registerButton = Place(this, "按钮_注册账号", 6, 187, 102, 32, new QPushButton("注册账号"));
  auto* cancelButton = Place(this, "按钮_取消登录", 116, 187, 102, 32, new QPushButton("取消登录"));
  loginButton_ = Place(this, "按钮_用户登录", 227, 187, 102, 32, new QPushButton("用户登录"));
  status_ =
      Place(this, "透明标签_提示", 8, 222, 336, 48, new QLabel("在测试本系统前，你需要拥有一个上期所的虚拟交易账户"));
  status_->setWordWrap(true);
  loginButton_->setDefault(true);

  // `activated` fires for a choice made by the user, not for setCurrentIndex, so Restore does not
  // write the setting back and FinishLatencyTest has to write it itself.
  connect(fronts_, &QComboBox::activated, this,
          [this](int index) { deps_.settings.Write(s::kFrontAddr, std::to_string(index)); });
  connect(latencyButton_, &QPushButton::clicked, this, &LoginWindow::OnLatencyTest);
  // `clicked` likewise stays silent on setChecked, so restoring the boxes neither rewrites the
  // flags nor erases anything.
  connect(saveInvestor_, &QCheckBox::clicked, this, &LoginWindow::OnSaveInvestor);
  connect(savePassword_, &QCheckBox::clicked, this, &LoginWindow::OnSavePassword);
  connect(registerButton, &QPushButton::clicked, this,
          [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(deps_.helpPage)); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
  connect(loginButton_, &QPushButton::clicked, this, &LoginWindow::OnLogin);
}

// Passwords are kept per broker and account: broker "1234" with account "u1" gives "1234:u1".
// MainWindow::LoginPasswordChanged builds the same form, and the two must stay alike or a changed
// password would be stored where Restore does not look.
std::string LoginWindow::SecretKey(const QString& investor) const {
  return deps_.settings.Read(s::kBrokerId) + ":" + investor.toStdString();
}

void LoginWindow::Restore() {
  // A stored index outside the list selects the nearest entry.
  const int count = std::max<int>(1, static_cast<int>(fronts_->count()));
  // With four fronts a stored 9 becomes 3 and a negative number becomes 0. The count is at least
  // 1, so the clamp keeps a valid range even for an empty list.
  fronts_->setCurrentIndex(std::clamp(deps_.settings.Number(s::kFrontAddr), 0, count - 1));
  saveInvestor_->setChecked(deps_.settings.Flag(s::kSaveInvestor));
  savePassword_->setChecked(deps_.settings.Flag(s::kSavePassword));
  // The account has to be in its box before the password steps below, as they build the secret's
  // key from it.
  investor_->setText(QString::fromStdString(deps_.settings.Read(s::kInvestorId)));

  // An old settings file may hold the password in clear: move it to the secret store, and never
  // leave it in the file.
  const std::string legacy = deps_.settings.Read(s::kLegacyPassword);
  if (!legacy.empty()) {
    deps_.settings.Remove(s::kLegacyPassword);
    password_->setText(QString::fromStdString(legacy));
    // On failure SavePassword has already cleared the box and shown its message; the password
    // stays in the field for this login.
    if (!SavePassword(investor_->text(), password_->text())) return;
  }
  // A password just moved over from the settings is not replaced by a stored one.
  if (savePassword_->isChecked() && password_->text().isEmpty()) {
    if (auto saved = deps_.secrets.Load(SecretKey(investor_->text())))
      password_->setText(QString::fromStdString(*saved));
  }
}

// Returns false when the store refuses. The flag is then switched off as well, and written here
// because setChecked does not run OnSavePassword.
bool LoginWindow::SavePassword(const QString& investor, const QString& password) {
  std::string error;
  if (deps_.secrets.Save(SecretKey(investor), password.toStdString(), &error)) return true;
  SetStatus("无法保存密码（" + QString::fromStdString(error) + "），密码不会写入配置文件");
  savePassword_->setChecked(false);
  deps_.settings.WriteFlag(s::kSavePassword, false);
  return false;
}

void LoginWindow::OnSaveInvestor(bool checked) {
  deps_.settings.WriteFlag(s::kSaveInvestor, checked);
  // Ticking the box stores no account yet, OnLogin does that; unticking clears the stored one at
  // once.
  if (!checked) deps_.settings.Write(s::kInvestorId, "");
}

void LoginWindow::OnSavePassword(bool checked) {
  deps_.settings.WriteFlag(s::kSavePassword, checked);
  // The key uses the account in the box at this moment.
  if (!checked) deps_.secrets.Erase(SecretKey(investor_->text()));
}

void LoginWindow::OnLogin() {
  // Disabled first, so a second click cannot start another login while this one is under way.
  loginButton_->setEnabled(false);
  SetStatus(kWaiting);
  const QString investor = investor_->text();
  const QString password = password_->text();
  // A value is the text of an immediate refusal; no value means the sequence has started and the
  // answer comes later through the main window.
  if (const auto refused =
          deps_.core.Desk().LogIn(fronts_->currentText().toStdString(), investor.toStdString(), password.toStdString())) {
    LoginRefused(QString::fromStdString(*refused));
    return;
  }
  if (saveInvestor_->isChecked()) deps_.settings.Write(s::kInvestorId, investor.toStdString());
  // The waiting text is set again after a successful save; after a failed one the message from
  // SavePassword stays in view.
  if (savePassword_->isChecked() && SavePassword(investor, password)) SetStatus(kWaiting);
}

// Serves refusals from OnLogin as well as those the main window passes on.
void LoginWindow::LoginRefused(const QString& text) {
  deps_.prompts.Inform(this, text, "错误：", Prompts::Icon::Error);
  loginButton_->setEnabled(true);
  SetStatus(text);
}

void LoginWindow::OnLatencyTest() {
  // A finished thread stays joinable until joined, and assigning over a joinable std::thread
  // terminates the program.
  if (latency_.joinable()) latency_.join();
  latencyButton_->setEnabled(false);
  testing_ = true;
  std::vector<std::string> fronts;
  // The addresses are copied out here because the workers must not read the combo box.
  for (int i = 0; i < fronts_->count(); ++i) fronts.push_back(fronts_->itemText(i).toStdString());
  // Worker threads measure; everything they show goes through the window thread.
  latency_ = std::thread([this, fronts] {
    // A probe writes just its own slot, so the vector needs no lock; -1 stands until a result is
    // in.
    std::vector<long long> millis(fronts.size(), -1);
    std::vector<std::thread> probes;
    for (std::size_t i = 0; i < fronts.size(); ++i) {
      // Capturing `fronts` and `millis` by reference holds because the probes are joined before
      // the outer function returns. They run side by side, so the test lasts about as long as the
      // slowest front, not the sum.
      probes.emplace_back([this, &fronts, &millis, i] {
        const QString text = QString::fromStdString(fronts[i]);
        QMetaObject::invokeMethod(
            this, [this, text] { SetStatus("正在测试：" + text + "……"); }, Qt::QueuedConnection);
        millis[i] = ConnectMillis(fronts[i], kProbeTimeoutMs);
        const long long ms = millis[i];
        QMetaObject::invokeMethod(
            this,
            [this, text, ms, i] {
              SetStatus(text + "耗时：" + QString::number(ms) + "MS");
              // The time replaces the entry's number set in Build.
              fronts_->setItemData(static_cast<int>(i), QVariant::fromValue(ms));
            },
            Qt::QueuedConnection);
      });
    }
    for (auto& t : probes) t.join();
    QMetaObject::invokeMethod(
        this, [this, millis] { FinishLatencyTest(millis); }, Qt::QueuedConnection);
  });
}

// The times are in the order of the combo box, so the index found selects the entry directly: 2
// picks the third front. A negative index keeps the present choice and setting.
void LoginWindow::FinishLatencyTest(std::vector<long long> millis) {
  const int best = FastestFront(millis);
  if (best >= 0) {
    fronts_->setCurrentIndex(best);
    deps_.settings.Write(s::kFrontAddr, std::to_string(best));
  }
  latencyButton_->setEnabled(true);
  testing_ = false;
  SetStatus("测试完毕！");
}

void LoginWindow::reject() {
  // closeEvent calls reject() too; the flag makes endProgram run once however the window is left.
  if (ending_) return;
  ending_ = true;
  QDialog::reject();
  if (deps_.endProgram) deps_.endProgram();
}

void LoginWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  reject();
}

}  // namespace orvex::client::ui
