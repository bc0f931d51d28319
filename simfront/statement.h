// The daily settlement statement (客户交易结算日报) in the layout brokers send: GBK text.
#pragma once

#include <string>

namespace orvex::sim {

struct StatementInput {
  std::string broker_name;  // GBK
  std::string investor;
  std::string investor_name;  // GBK
  std::string trading_day;
  std::string creation_date;
  double balance_bf = 0;  // balance brought forward
  double deposit = 0;
  double withdraw = 0;
};

std::string BuildStatement(const StatementInput& in);

}  // namespace orvex::sim
