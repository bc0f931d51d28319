// Settlement statements stored per trading day as "DSS_<day>.dat" in the data directory.
#pragma once

#include <string>
#include <string_view>

namespace orvex::storage {

// A trading day is exactly eight ASCII digits; it becomes part of a file name, so nothing
// else is ever accepted.
bool IsTradingDay(std::string_view tradingDay);

std::string SettlementFilePath(std::string_view dataDir, std::string_view tradingDay);

// Stores "[<update time>] " LF, the statement text, LF. Replaces an earlier file of that day.
bool WriteSettlementFile(std::string_view dataDir, std::string_view tradingDay,
                         std::string_view text);

// The stored statement with every line end as CR LF; empty when there is none or the day is
// refused. An unreadable file yields a short GBK notice instead of the statement.
std::string ReadSettlementFile(std::string_view dataDir, std::string_view tradingDay);

// Hands out a NUL-terminated copy allocated with malloc (the host releases it with free).
// False, with *out null, when no statement is stored or the arguments are refused.
bool GetSettlementText(std::string_view dataDir, const char* tradingDay, char** out);

}  // namespace orvex::storage
