// The client's lists: their IDs, containers, empty texts and index columns. Their columns are in
// list_models.h, beside the records they are made from. The twelve of the screens' first design,
// and the session's message list.
#pragma once

#include <array>
#include <string_view>

namespace orvex::client {

enum ListId : int {
  kPositionsList = 101,
  kDetailsList = 102,
  kPendingList = 103,
  kConditionalList = 104,
  kParkedList = 105,
  kConfigOutputList = 106,
  kTodayOrdersList = 201,
  kTodayTradesList = 202,
  kProductsList = 302,
  kInstrumentsList = 303,
  kCachedOrdersList = 304,
  kCachedTradesList = 305,
  kMessagesList = 107,
};

struct ListSpec {
  ListId id;
  std::string_view container;
  std::string_view emptyText;
  bool indexColumn;
};

// In creation order.
inline constexpr std::array<ListSpec, 13> kListSpecs{{
    {kPositionsList, "外形框_账户持仓列表", "无账户持仓记录！", true},
    {kDetailsList, "外形框_持仓明细列表", "无持仓明细记录！", true},
    {kPendingList, "外形框_账户当前挂单", "无挂单记录！", true},
    {kConditionalList, "外形框_账户条件单", "无条件单记录！", true},
    {kParkedList, "外形框_预埋单列表", "无预埋单记录！", false},
    {kConfigOutputList, "外形框_交易配置查询列表", "无数据记录！", false},
    {kTodayOrdersList, "外形框_当日委托列表", "无当日委托记录！", true},
    {kTodayTradesList, "外形框_当日成交列表", "无当日成交记录！", true},
    {kProductsList, "外形框_品种信息列表", "无品种信息记录！", true},
    {kInstrumentsList, "外形框_合约信息列表", "无合约信息记录！", true},
    {kCachedOrdersList, "外形框_缓存报单列表", "无缓存报单记录！", true},
    {kCachedTradesList, "外形框_缓存成交列表", "无缓存成交记录！", true},
    {kMessagesList, "外形框_消息列表", "今日无消息！", false},
}};

const ListSpec* FindListSpec(int id);

}  // namespace orvex::client
