// The session's message list: newest first, one box at a time, refusals until seen.
#include "demo/core/messages.h"

#include <gtest/gtest.h>

namespace orvex::client {
namespace {

TEST(MessageLog, OneBoxAtATimeTheRestWaitInTheList) {
  ListModel<Message> list{MessagesTable()};
  MessageLog log(list, [] { return std::string("09:30:15"); });
  std::vector<std::string> boxes;
  log.openBox = [&](const Message& m) { boxes.push_back(m.text); };
  // A burst of errors while a box is open: one box, every error in the list.
  for (int i = 0; i < 500; ++i) log.Post("CTP错误通知", 90, "查询未就绪 " + std::to_string(i), MessageKind::Error);
  EXPECT_EQ(boxes, std::vector<std::string>{"查询未就绪 0"});
  EXPECT_EQ(list.Count(), 500);
  EXPECT_EQ(list.At(1)->text, "查询未就绪 499");  // newest first
  log.BoxClosed();
  log.Post("CTP错误通知", 0, "结算确认错误", MessageKind::Error);
  EXPECT_EQ(boxes.size(), 2u);
  // Notes never open a box; refusals wait until seen.
  log.BoxClosed();
  log.Post("接口", 90, "查询未就绪", MessageKind::Note);
  log.Post("报单", 50, "报单被拒：rb2701 卖平今 2手", MessageKind::Refusal);
  EXPECT_EQ(boxes.size(), 2u);
  ASSERT_EQ(log.Unseen().size(), 1u);
  EXPECT_EQ(log.Unseen()[0].time, "09:30:15");
  log.MarkSeen();
  EXPECT_TRUE(log.Unseen().empty());
  // The day's messages stay until another trading day begins.
  log.StartDay("20261214");
  EXPECT_EQ(list.Count(), 503);
  log.StartDay("20261215");
  EXPECT_EQ(list.Count(), 0);
}

TEST(MessageLog, ErrorNumbersAndReasonsFromTheLibrarysTexts) {
  struct Case {
    const char* text;
    int number;
    const char* reason;
  };
  const Case cases[] = {{"报单录入错误：50 原因：平今仓位不足", 50, "平今仓位不足"},
                        {"查询持仓错误：90 原因：CTP:查询未就绪，请稍后重试", 90, "CTP:查询未就绪，请稍后重试"},
                        {"错误编号：0\r\n结算确认错误：9006", 9006, "错误编号：0\r\n结算确认错误：9006"},
                        {"连接已断开", 0, "连接已断开"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorNumberIn(c.text), c.number) << c.text;
    EXPECT_EQ(ErrorReasonIn(c.text), c.reason) << c.text;
  }
}

}  // namespace
}  // namespace orvex::client
