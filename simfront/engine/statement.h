// The daily settlement statement (客户交易结算日报) in the layout brokers send: GBK text.
#pragma once

#include <string>
#include <vector>

namespace orvex::sim {

struct StatementTrade {
  std::string date;
  std::string exchange;
  std::string product;  // GBK name
  std::string instrument;
  char direction = '0';
  char hedge = '1';
  char offset = '0';
  double price = 0;
  int volume = 0;
  double turnover = 0;
  double fee = 0;
  double realized = 0;
};

struct StatementPosition {
  std::string product;  // GBK name
  std::string instrument;
  int long_volume = 0;
  double long_price = 0;  // average open price
  int short_volume = 0;
  double short_price = 0;
  double prev_settle = 0;
  double settle = 0;
  double mtm = 0;
  double margin = 0;
  char hedge = '1';
};

struct StatementInput {
  std::string broker_name;  // GBK
  std::string investor;
  std::string investor_name;  // GBK
  std::string trading_day;
  std::string creation_date;
  double balance_bf = 0;  // balance brought forward
  double deposit = 0;
  double withdraw = 0;
  double realized = 0;  // close profit
  double mtm = 0;       // position profit at the settlement prices
  double commission = 0;
  double margin = 0;
  std::vector<StatementTrade> trades;
  std::vector<StatementPosition> positions;
};

// A statement of `investor` for `trading_day`, made now, with its broker's name and no figures yet.
StatementInput StatementHeading(const std::string& investor, const std::string& investor_name,
                                const std::string& trading_day);

std::string BuildStatement(const StatementInput& in);

}  // namespace orvex::sim
