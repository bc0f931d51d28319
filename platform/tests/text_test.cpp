// GBK <-> UTF-8 on either system: the same texts, the same replacements. Narrow literals here are
// GBK (compiled with -fexec-charset=GBK); u8 literals are UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace orvex::platform {
namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(Text, GbkToUtf8) {
  const struct {
    const char* what;
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"ASCII as it is", "tcp://127.0.0.1:10130", "tcp://127.0.0.1:10130"},
      {"Chinese", "[品种文件] 首次创建，批量写入", U8(u8"[品种文件] 首次创建，批量写入")},
      {"a lead byte without its trail byte", std::string("\x81 x"), U8(u8"\uFFFD x")},
      {"a character cut at the end", "报单" + std::string("\xB1"), U8(u8"报单\uFFFD")},
      {"a byte that starts nothing", std::string("a\xFF") + "b", U8(u8"a\uFFFDb")},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.what;
}

TEST(Text, Utf8ToGbk) {
  const struct {
    const char* what;
    std::string utf8;
    std::string gbk;
  } cases[] = {
      {"Chinese", U8(u8"客户端认证没有确认！"), "客户端认证没有确认！"},
      {"a character GBK lacks is one question mark", U8(u8"a\U0001F600b"), "a?b"},
      {"a byte that is not UTF-8", std::string("a\xC3") + "b", "a?b"},
      {"a character cut at the end", std::string("a\xE4\xB8"), "a??"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.what;
}

TEST(Text, RoundTripKeepsEveryTwoByteCharacterOfTheFirstBlock) {
  // The GB2312 block both conversions share: rows 0xB0-0xD7, columns 0xA1-0xFE.
  std::string gbk;
  for (int lead = 0xB0; lead <= 0xD7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      if (lead == 0xD7 && trail > 0xF9) break;  // the row's last five are unassigned
      gbk += static_cast<char>(lead);
      gbk += static_cast<char>(trail);
    }
  const std::string utf8 = GbkToUtf8(gbk);
  EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(Utf8ToGbk(utf8), gbk);
}

}  // namespace
}  // namespace orvex::platform
