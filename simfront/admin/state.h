// First-start set-up and accounts: the trading day, the universe's base day and seed, the demo
// account and the registered client applications.
#pragma once

#include <cstdint>
#include <string>

#include "simfront/base/log.h"
#include "simfront/base/options.h"
#include "simfront/store/store.h"

namespace orvex::sim {

inline constexpr const char* kDemoBroker = "9999";
inline constexpr const char* kDemoInvestor = "100001";
inline constexpr double kDemoBalance = 1000000.00;
inline constexpr const char* kDefaultAppId = "retfcz_isvbbp_vhwx";
inline constexpr const char* kDefaultAuthCode = "5829173640281937";

struct FrontState {
  std::string trading_day;
  std::string universe_day;  // the contract list counts its months from this day
  std::uint64_t seed = 0;    // seed the universe was made with
};

struct NewAccount {
  std::string broker;
  std::string investor;
  std::string name;  // GBK
  std::string password;
  double balance = 0;
  // Made beforehand (off the event loop); empty: hashed here.
  std::string password_hash;
  std::string fund_password_hash;
};

// Loads the state, creating it (demo account, client application) on a new store.
bool PrepareState(Store& store, const Options& options, Log& log, FrontState* state, std::string* error);
// Adds an investor with a statement for the previous trading day.
bool CreateAccount(Store& store, const NewAccount& account, const std::string& trading_day, unsigned kdf_iterations,
                   std::string* error);

}  // namespace orvex::sim
