// Built-in defaults of the session. The application ID and authentication code are keys handed
// to the front at authentication: they live here, in one place, and Connect overrides them.
#pragma once

namespace orvex::trader::config {

inline constexpr const char* kDefaultFrontAddress = "tcp://127.0.0.1:10130";
inline constexpr const char* kDefaultAppId = "retfcz_isvbbp_vhwx";
inline constexpr const char* kDefaultAuthCode = "5829173640281937";
inline constexpr const char* kDefaultBrokerId = "9999";
inline constexpr const char* kDefaultInvestorId = "100001";
inline constexpr const char* kDefaultDataDir = ".//TraderData";
inline constexpr const char* kLibraryVersion = "V2.19.8088 20260308";

}  // namespace orvex::trader::config
