// The real client, the real library and a simulated front of its own, offscreen.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "demo/core/cached_files.h"
#include "demo/core/gbk.h"
#include "demo/core/lists.h"
#include "demo/core/rows.h"
#include "demo/core/trading_model.h"
#include "demo/ui/testing/client_driver.h"
#include "simfront/tests/harness.h"

namespace orvex::client::ui {

class ClientOnFront : public ::testing::Test {
 protected:
  // Starts the front (still market unless `frontArgs` say otherwise) and the client.
  void StartClient(const std::vector<std::string>& frontArgs = {"--tick-ms", "0"}) {
    ASSERT_TRUE(front_.Start(frontArgs));
    client_ = std::make_unique<testing::ClientDriver>(ORVEX_CTP_LIBRARY, work_.path(),
                                                      QStringList{QString::fromStdString(front_.address())});
  }
  // Logs in, confirms the statement, and waits for the quote board of the current instrument.
  void LogInAndConfirm() {
    ASSERT_TRUE(client_->LogIn(orvex::test::kDemoPassword));
    ASSERT_TRUE(client_->ConfirmSettlement());
    ASSERT_TRUE(testing::WaitFor([this] { return !client_->Current().empty(); }));
    ASSERT_TRUE(client_->WaitMarket());
  }

  MainWindow& W() { return client_->Window(); }
  ListGrid& List(int id) { return client_->List(id); }
  // The first listed futures contract of a product, from the client's instrument file.
  std::string Listed(const std::string& product, std::size_t skip = 0) {
    std::string found;
    testing::WaitFor([&] {
      auto all = CachedInstruments(W().Core().Lib(), "", product, "");
      if (all.size() <= skip) return false;
      found = FieldText(all[skip].InstrumentID);
      return true;
    });
    return found;
  }
  // The text of cell `cell` (0-based) of row `row` as the list shows it (without the index).
  std::string Cell(int list, int row, std::size_t cell) {
    const Cells& cells = List(list).Store().At(row);
    return cells.size() > cell ? cells[cell].text : std::string();
  }
  // Rows of a list whose cell `cell` (0-based) shows `text`.
  int RowsWith(int list, std::size_t cell, const std::string& text) {
    int n = 0;
    for (int row = 1; row <= List(list).Count(); ++row) n += Cell(list, row, cell) == text ? 1 : 0;
    return n;
  }
  // The positions list's lots of an instrument on one side.
  int Lots(const std::string& instrument, bool isLong) {
    return HoldingOf(W().Core().Lists().positions.Records(), instrument, isLong).Total();
  }
  // Makes `code` current and buys `lots` at the opposite price; waits for the position.
  bool BuyAtOpposite(const std::string& code, int lots) {
    const int before = Lots(code, true);
    if (client_->Current() != code) {
      testing::Type(&W(), "编辑框_限价名称代码", QString::fromStdString(code));
      testing::Click(&W(), "按钮_报限价合约设定");
    }
    if (!client_->WaitMarket() || client_->Current() != code) return false;
    testing::Choose(&W(), "组合框_限价价格类别", "对手价");
    testing::Choose(&W(), "组合框_限价平仓类型", "平多");
    testing::Type(&W(), "编辑框_限价报单数量", QString::number(lots));
    testing::Click(&W(), "报单_开多");
    return testing::WaitFor([&] { return Lots(code, true) >= before + lots; });
  }

  QTemporaryDir dir_;
  QTemporaryDir work_;
  orvex::test::SimFront front_{QDir(dir_.path()).filePath("front").toStdString()};
  std::unique_ptr<testing::ClientDriver> client_;
};

}  // namespace orvex::client::ui
