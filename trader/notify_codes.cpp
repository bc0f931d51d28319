#include "trader/notify_codes.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "trader/orvex_ctp.h"
#include "trader/spi/record_callbacks.h"

namespace orvex::trader {

namespace {

// The codes that no record callback raises: status notes, the login flow, the link events.
constexpr CodeLabel kOtherLabels[] = {
    {NOTIFY_STATUS, "ORVEX通知"},           {NOTIFY_FRONT_READY, "准备就绪"}, {NOTIFY_AUTHENTICATE, "认证响应"},
    {NOTIFY_HEARTBEAT_WARNING, "心跳警告"}, {NOTIFY_ERROR, "错误通知"},       {NOTIFY_DISCONNECTED, "断开响应"},
};

// The record callbacks' codes, labelled where their entry gives a label.
constexpr CodeLabel kCallbackLabels[] = {
#define ORVEX_CALLBACK_LABEL(callback, Record, shape, row, code, label, body) {code, label},
    ORVEX_RECORD_CALLBACKS(ORVEX_CALLBACK_LABEL)
#undef ORVEX_CALLBACK_LABEL
};

constexpr bool HasLabel(const CodeLabel& e) { return e.label != nullptr; }

constexpr std::size_t kLabelCount =
    std::size(kOtherLabels) + static_cast<std::size_t>(std::ranges::count_if(kCallbackLabels, HasLabel));

// Both tables in one, sorted by code at compile time, so lookups are a binary search.
constexpr std::array<CodeLabel, kLabelCount> kLabels = [] {
  std::array<CodeLabel, kLabelCount> all{};
  const auto rest = std::ranges::copy(kOtherLabels, all.begin()).out;
  std::ranges::copy_if(kCallbackLabels, rest, HasLabel);
  std::ranges::sort(all, {}, &CodeLabel::code);
  return all;
}();

static_assert(std::ranges::adjacent_find(kLabels, {}, &CodeLabel::code) == kLabels.end(), "a code is labelled twice");
static_assert(std::ranges::none_of(kOtherLabels,
                                   [](const CodeLabel& other) {
                                     return std::ranges::count(kCallbackLabels, other.code, &CodeLabel::code) > 0;
                                   }),
              "a record callback's code is labelled with its entry in the callback list, not here");

}  // namespace

std::span<const CodeLabel> LabelTable() { return kLabels; }

const char* LabelOf(std::int32_t code) {
  auto it = std::ranges::lower_bound(kLabels, code, {}, &CodeLabel::code);
  return (it != kLabels.end() && it->code == code) ? it->label : nullptr;
}

}  // namespace orvex::trader
