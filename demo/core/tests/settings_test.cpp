// The settings file: defaults, the file layout stored files rely on, and round trips.
#include "demo/core/settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace orvex::client {
namespace {

namespace s = setting;

TEST(Settings, FirstStartReadsTheDefaults) {
  QTemporaryDir dir;
  // The directory is new and empty, so there is no file and each value read below is a default.
  Settings settings(dir.filePath("OrvexSystem.ini"));
  EXPECT_TRUE(settings.Flag(s::kIfCacheOrderTrades));
  EXPECT_TRUE(settings.Flag(s::kIfCacheTradeLog));
  EXPECT_TRUE(settings.Flag(s::kIsViewContract));
  EXPECT_FALSE(settings.Flag(s::kIfSteerwise));
  EXPECT_FALSE(settings.Flag(s::kSaveInvestor));
  EXPECT_EQ(settings.Read(s::kOrderCode), "SA609");
  EXPECT_EQ(settings.Number(s::kOrderIfType), 53);
  EXPECT_EQ(settings.Number(s::kFrontAddr), 0);  // empty reads as 0
  EXPECT_EQ(settings.Read(s::kInvestorId), "100001");
  // These two settings share one key in the file but have defaults of their own, so they differ
  // until that key is written.
  EXPECT_EQ(settings.Read(s::kProductCode), "SA");
  EXPECT_EQ(settings.Read(s::kInstrumentProduct), "SH");
  EXPECT_FALSE(QFile::exists(settings.Path()));  // reading never creates the file
}

TEST(Settings, WritesReachTheFileInItsSectionsAtOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath("OrvexSystem.ini");
  {
    // The inner block ends this object's life before the second one is made, so the values read
    // back further down come from the file.
    Settings settings(path);
    settings.WriteFlag(s::kIfSteerwise, true);
    settings.Write(s::kProductCode, "FG");
    settings.Write(s::kTradeIf, "SA610");
    settings.Write(s::kSaveInvestor, "0");
    settings.Write(s::kInvestorId, "");
    // On disk before anything else happens.
    QFile file(path);
    // Read while settings is still alive, so the lines cannot owe their presence to its
    // destructor.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // These section and key names are the layout of files already stored, odd spellings included.
    // Renaming one would leave the stored value unread and bring back the default.
    for (const char* line : {"[SystemSet]", "IfSteerwise=1", "[SelcetSet]", "SelectProductCode=FG", "[SelcetTrade]",
                             "GetCTPTradeIf=SA610", "[TraderUser]", "IsSaveInvesterID=0", "InvesterID="}) {
      EXPECT_TRUE(text.contains(line)) << line;
    }
  }
  Settings again(path);
  EXPECT_TRUE(again.Flag(s::kIfSteerwise));
  // Both boxes read the one key.
  EXPECT_EQ(again.Read(s::kProductCode), "FG");
  EXPECT_EQ(again.Read(s::kInstrumentProduct), "FG");
  EXPECT_EQ(again.Read(s::kInvestorId), "");  // written empty is not the default
}

TEST(Settings, NumbersThatAreNotNumbersReadAsZero) {
  QTemporaryDir dir;
  Settings settings(dir.filePath("OrvexSystem.ini"));
  // The whole text must be a number that fits an int: "7x" is not read as 7, and 99999999999 is
  // beyond the 32-bit range.
  for (const char* text : {"abc", "", "7x", "99999999999"}) {
    settings.Write(s::kFrontAddr, text);
    EXPECT_EQ(settings.Number(s::kFrontAddr), 0) << text;
  }
  settings.Write(s::kFrontAddr, "3");
  EXPECT_EQ(settings.Number(s::kFrontAddr), 3);
}

}  // namespace
}  // namespace orvex::client
