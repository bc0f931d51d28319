// The account as the client shows it against the simulated front: the quote board's limits
// against the front's own answers, the account panel against the day's statement, the session's
// start, end and new start, and what a new user is told.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include "demo/ui/tests/e2e_fixture.h"

namespace orvex::client::ui {
namespace {

using testing::Choose;
using testing::Click;
using testing::Find;
using testing::Type;
using testing::WaitFor;

class AccountE2E : public ClientOnFront {
 protected:
  // Makes `code` the current instrument and waits until the board has its market, the broker's
  // margin rate and the account.
  bool MakeCurrent(const std::string& code) {
    Type(&W(), "编辑框_限价名称代码", QString::fromStdString(code));
    Click(&W(), "按钮_报限价合约设定");
    return WaitFor([&] {
      const BoardInputs& board = W().Core().Desk().Board();
      return FieldText(board.market.InstrumentID) == code && board.marginRate && board.account.Available > 0;
    });
  }
  // The front's own largest opening volume for the account, asked by another program.
  int FrontMaxOpen(orvex::test::Client& other, const std::string& code, char direction) {
    CThostFtdcQryMaxOrderVolumeField q{};
    std::snprintf(q.BrokerID, sizeof q.BrokerID, "9999");
    std::snprintf(q.InvestorID, sizeof q.InvestorID, "100001");
    std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "%s", code.c_str());
    q.Direction = direction;
    q.OffsetFlag = '0';
    q.HedgeFlag = '1';
    const auto answer =
        other.Call([&](auto* api, int id) { return api->ReqQryMaxOrderVolume(&q, id); }, "OnRspQryMaxOrderVolume");
    return answer && !answer->empty() ? answer->front().As<CThostFtdcQryMaxOrderVolumeField>().MaxVolume : -1;
  }
  // A money figure of the statement text ("期末结存 Balance c/f：   1000000.00").
  static std::optional<double> StatementFigure(const QString& text, const QString& label) {
    const QRegularExpression re(QRegularExpression::escape(label) + "\\s+(-?[0-9]+\\.[0-9]{2})");
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toDouble();
  }
};

// What 开多 and 开空 show is what the front lets the account open, on every kind of contract.
TEST_F(AccountE2E, QuoteBoardLimitsAreTheFrontsAnswers) {
  StartClient();
  LogInAndConfirm();
  QTemporaryDir flow;
  orvex::test::Client other(front_.address(), flow.path().toStdString() + "/");
  ASSERT_TRUE(other.Open());
  struct Case {
    const char* product;
    const char* kind;
  };
  const Case cases[] = {{"rb", "SHFE future"}, {"m", "DCE future"},  {"SA", "CZCE future"}, {"sc", "INE future"},
                        {"IF", "index future"}, {"IO", "index option"}};
  for (const Case& c : cases) {
    const std::string code = Listed(c.product);
    ASSERT_FALSE(code.empty()) << c.kind;
    ASSERT_TRUE(MakeCurrent(code)) << c.kind;
    const BoardFigures f = W().Quote()->Figures();
    ASSERT_TRUE(f.openLongLimit && f.openShortLimit) << c.kind;
    EXPECT_EQ(*f.openLongLimit, FrontMaxOpen(other, code, '0')) << c.kind << " " << code;
    EXPECT_EQ(*f.openShortLimit, FrontMaxOpen(other, code, '1')) << c.kind << " " << code;
    EXPECT_GT(f.longMarginPerLot, 0) << c.kind;
  }
}

// A position at a loss: the panel's dynamic equity is the balance the front settles the day
// with, and the next day's static equity starts from it.
TEST_F(AccountE2E, AccountPanelAgreesWithTheStatement) {
  StartClient();
  LogInAndConfirm();
  const std::string code = client_->Current();
  ASSERT_TRUE(BuyAtOpposite(code, 2));
  const double tick = W().Core().Desk().Board().instrument.PriceTick;
  const double fallen = W().Core().Desk().Board().market.LastPrice - 20 * tick;
  const std::string p = PlainNumber(fallen);
  ASSERT_EQ(front_.Ctl({"quote", "--instrument", code, "--last", p, "--bid", p, "--ask", PlainNumber(fallen + tick)})
                .exit_code,
            0);
  ASSERT_TRUE(WaitFor([&] { return W().Account()->Account().PositionProfit < 0; }));
  ASSERT_TRUE(WaitFor([&] { return W().Core().Desk().Board().market.LastPrice == fallen; }));
  // Let one more account answer in, priced at the fallen market.
  testing::Pump(1500);
  const AccountFigures before = W().Account()->Figures();
  EXPECT_EQ(before.table[1][0].value.rfind('-', 0), 0u) << "a loss shows its minus sign: " << before.table[1][0].value;
  // The one position holds the margin the account counts, broker's add-on included.
  ASSERT_EQ(List(kPositionsList).Count(), 1);
  EXPECT_EQ(Cell(kPositionsList, 1, 9), TwoDecimals(W().Account()->Account().CurrMargin));

  const std::string day = W().Core().State().CurrentLogin().tradingDay;
  ASSERT_EQ(front_.Ctl({"settle"}).exit_code, 0);
  ASSERT_TRUE(WaitFor([&] { return W().Core().State().CurrentLogin().tradingDay != day; }, 30000));
  W().Tabs()->setCurrentIndex(TradingTabs::kSettlement);
  auto* text = Find<QPlainTextEdit>(&W(), "编辑框_结算单信息");
  ASSERT_TRUE(Click(&W(), "按钮_请求接口结算单"));
  ASSERT_TRUE(WaitFor([&] { return text->toPlainText().contains("Balance c/f"); }));
  const auto carried = StatementFigure(text->toPlainText(), "期末结存 Balance c/f：");
  ASSERT_TRUE(carried);
  EXPECT_EQ(before.dynamicEquity.value, TwoDecimals(*carried));
  EXPECT_TRUE(WaitFor([&] { return W().Account()->Figures().table[0][0].value == TwoDecimals(*carried); }))
      << W().Account()->Figures().table[0][0].value;
}

// 退出登录 ends the session and brings the login window back; logging in again works.
TEST_F(AccountE2E, LogoutAndLoginAgain) {
  StartClient();
  LogInAndConfirm();
  ASSERT_TRUE(W().Core().Poller().Running());
  W().Tabs()->setCurrentIndex(TradingTabs::kConfig);
  ASSERT_TRUE(Click(&W(), "按钮_退出登录"));
  ASSERT_TRUE(WaitFor([&] { return W().Login() != nullptr; }));
  EXPECT_FALSE(W().Core().Poller().Running());
  EXPECT_EQ(W().StatusText(), "已退出登录");
  EXPECT_EQ(List(kPositionsList).Count(), 0);
  ASSERT_TRUE(client_->LogIn(orvex::test::kDemoPassword));
  EXPECT_TRUE(WaitFor([&] { return W().Core().Poller().Running() && client_->WaitMarket(); }));
  EXPECT_TRUE(WaitFor([&] { return client_->Confirmed(); }));  // the front kept the day's confirmation
}

// A first login on an unconfirmed day is told where to confirm, once.
// A login whose statement is not confirmed shows the statement itself, with 确认 in the same
// window; confirming there lets orders go out. Nothing else pops up.
TEST_F(AccountE2E, UnconfirmedStatementIsShownToConfirm) {
  StartClient();
  ASSERT_TRUE(client_->LogIn(orvex::test::kDemoPassword));
  auto& prompts = client_->Prompts();
  ASSERT_TRUE(WaitFor([&] { return !prompts.statements.empty(); }, 15000));
  EXPECT_TRUE(prompts.statements.back().contains("Settlement Statement"));
  EXPECT_TRUE(WaitFor([&] { return client_->Confirmed(); }));
  testing::Pump(500);
  EXPECT_EQ(prompts.statements.size(), 1u);
  EXPECT_TRUE(prompts.informs.empty());
}

// A new settings file: a listed contract of the default product, a product class the front
// answers, today's statement day and query boxes holding a code that works.
TEST_F(AccountE2E, NewSettingsFileGetsWorkingDefaults) {
  StartClient();
  LogInAndConfirm();
  const std::string current = client_->Current();
  EXPECT_EQ(current.rfind("SA", 0), 0u) << current;
  EXPECT_FALSE(W().StatusText().contains("不在合约文件中"));
  EXPECT_EQ(Find<QComboBox>(&W(), "组合框_品种类型")->currentIndex(), 0);
  EXPECT_EQ(Find<QLineEdit>(&W(), "编辑框_查询结算单交易日")->text().toStdString(),
            W().Core().State().CurrentLogin().tradingDay);
  EXPECT_TRUE(WaitFor([&] {
    return Find<QLineEdit>(&W(), "编辑框_取接口成交记录条件")->text().toStdString() == current;
  }));
  // A query that finds nothing says so; the default product class finds products.
  Type(&W(), "编辑框_查询品种信息品种代码", "ZZ");
  ASSERT_TRUE(Click(&W(), "接口取品种信息"));
  EXPECT_TRUE(WaitFor([&] { return W().StatusText().contains("查询没有返回记录"); }));
  ASSERT_TRUE(Click(&W(), "接口取全部品种"));
  EXPECT_TRUE(WaitFor([&] { return List(kProductsList).Count() > 0; }));
}

// The kept password belongs to the account that logged in, whatever account the settings name.
TEST_F(AccountE2E, ChangedPasswordIsKeptForTheLoggedInAccount) {
  {
    Settings settings(QDir(work_.path()).filePath("OrvexSystem.ini"));
    settings.Write(setting::kInvestorId, "100009");
    settings.Write(setting::kSavePassword, "1");
  }
  StartClient();
  Type(W().Login(), "编辑框_交易账户", "100001");
  LogInAndConfirm();
  auto& prompts = client_->Prompts();
  ASSERT_TRUE(WaitFor([&] { return List(kConfigOutputList).Count() >= 2 || !prompts.informs.empty(); }));
  prompts.answers.push_back({true, "NewPass-1357"});
  ASSERT_TRUE(Click(&W(), "按钮_修改账户密码"));
  ASSERT_TRUE(WaitFor([this] { return W().StatusText() == "交易账户密码修改成功"; }));
  EXPECT_EQ(client_->Secrets().secrets["9999:100001"], "NewPass-1357");
  EXPECT_EQ(client_->Secrets().secrets.count("9999:100009"), 0u);
}

}  // namespace
}  // namespace orvex::client::ui
