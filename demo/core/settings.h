// The client's settings file "OrvexSystem.ini": every user setting and remembered input, in
// five sections, each write on disk before the call returns. A missing file, section or key
// reads as the key's default.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

namespace orvex::client {

struct SettingKey {
  std::string_view section;
  std::string_view key;
  std::string_view fallback;
};

namespace setting {
// Section "SystemSet"
inline constexpr SettingKey kIfCacheOrderTrades{"SystemSet", "IfCacheOrderTrades", "1"};
inline constexpr SettingKey kIfCacheTradeLog{"SystemSet", "IfCacheTradeLog", "1"};
inline constexpr SettingKey kIsViewContract{"SystemSet", "IsViewContract", "1"};
inline constexpr SettingKey kIfSteerwise{"SystemSet", "IfSteerwise", "0"};
inline constexpr SettingKey kIfSteerwiseAOutOrder{"SystemSet", "IfSteerwiseAOutOrder", "0"};
inline constexpr SettingKey kAppId{"SystemSet", "APPID", "retfcz_isvbbp_vhwx"};
inline constexpr SettingKey kAuthCode{"SystemSet", "CTPAutoCode", "5829173640281937"};
inline constexpr SettingKey kBrokerId{"SystemSet", "BrokerID", "9999"};
// Section "PrepareOrder"
inline constexpr SettingKey kOrderType{"PrepareOrder", "NowTradeOrderType", "1"};
inline constexpr SettingKey kOrderIfType{"PrepareOrder", "NowTradeOrderIfType", "53"};
inline constexpr SettingKey kOrderCode{"PrepareOrder", "NowTradeOrderCode", "SA609"};
// How far a triggered stop-loss goes to fill: 0 the day's limit, else ticks through its price.
inline constexpr SettingKey kStopLossSlip{"PrepareOrder", "StopLossSlipTicks", "0"};
// Section "SelcetSet" (sic: stored files use this spelling)
inline constexpr SettingKey kProductClassId{"SelcetSet", "SelectProductClassID", "2"};
inline constexpr SettingKey kProductMarket{"SelcetSet", "SelectProductSichang", "CZCE"};
// Two boxes read this one key, each with its own default.
inline constexpr SettingKey kProductCode{"SelcetSet", "SelectProductCode", "SA"};
inline constexpr SettingKey kInstrumentProduct{"SelcetSet", "SelectProductCode", "SH"};
inline constexpr SettingKey kInstrumentCode{"SelcetSet", "SelectInstrumentCode", "SH609"};
inline constexpr SettingKey kExchangeId{"SelcetSet", "SelectExchangeID", "CZCE"};
inline constexpr SettingKey kSettlementDay{"SelcetSet", "CacheSettlementTradeDay", "20260312"};
inline constexpr SettingKey kCacheOrderIf{"SelcetSet", "CacheOrderIf", "SH609"};
inline constexpr SettingKey kCacheTradeIf{"SelcetSet", "CacheTradeIf", "SH610"};
// Section "SelcetTrade"
inline constexpr SettingKey kTradeIf{"SelcetTrade", "GetCTPTradeIf", "SH609"};
inline constexpr SettingKey kOrderIf{"SelcetTrade", "GetCTPOrderIf", "SH609"};
// Section "TraderUser" ("InvesterID" sic)
inline constexpr SettingKey kFrontAddr{"TraderUser", "FrontAddr", ""};
inline constexpr SettingKey kSaveInvestor{"TraderUser", "IsSaveInvesterID", ""};
inline constexpr SettingKey kSavePassword{"TraderUser", "IsSavePassword", ""};
inline constexpr SettingKey kInvestorId{"TraderUser", "InvesterID", "100001"};
// Only ever read to move an old clear-text password into the secret store and erase it.
inline constexpr SettingKey kLegacyPassword{"TraderUser", "Password", ""};
}  // namespace setting

class Settings {
 public:
  explicit Settings(const QString& path);

  std::string Read(const SettingKey& key) const;
  // The file holds the key (a new settings file holds none).
  bool Has(const SettingKey& key) const;
  // A flag is on when its value is exactly "1".
  bool Flag(const SettingKey& key) const { return Read(key) == "1"; }
  // A value that is not a number (the empty text included) reads as 0.
  int Number(const SettingKey& key) const;
  void Write(const SettingKey& key, const std::string& value);
  void WriteFlag(const SettingKey& key, bool on) { Write(key, on ? "1" : "0"); }
  void Remove(const SettingKey& key);
  const QString& Path() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QSettings> file_;
};

// Beside the program when its folder is writable (a portable client), else in the user's
// configuration folder (an installed client).
QString SettingsPath(const QString& programDir);

}  // namespace orvex::client
