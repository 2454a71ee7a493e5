/*
 * Tests the language resource table. Texts are GBK bytes keyed by section (ClassId) and ResID, and
 * 74 are built in. A lookup that misses learns the key with its first default. Keys match ignoring
 * ASCII case, but never across the bytes of a double-byte character. A .lng file is records of
 * three length-prefixed strings. Loading a file drops learned entries, keeps the file's texts,
 * adds the missing built-ins and sorts the table in byte order. A damaged file leaves the table as
 * it was. Saving writes the sorted records, and the language number comes from the file name.
 */
#include "USYSResources.h"

#include "UTextCodec.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// GBK bytes of the built-in texts the tests look at.
const std::string GbkUnknownError = "\xCE\xB4\xD6\xAA\xB5\xC4\xB4\xED\xCE\xF3."; // 未知的错误.
const std::string GbkLive = "\xD5\xE6\xCA\xB5\xD5\xCB\xBB\xA7"; // 真实账户
const std::string GbkSignOff = "\xC4\xE3\xC8\xB7\xB6\xA8\xCD\xCB\xB3\xF6 %s ?"; // 你确定退出 %s ?
const std::string GbkNetwork = "\xCD\xF8\xC2\xE7\xC1\xAC\xBD\xD3\xCE\xDE\xD0\xA7\xBB\xF2\xB2\xD9\xD7\xF7\xB3\xAC"
                               "\xCA\xB1"; // 网络连接无效或操作超时

// Reads the whole file in binary mode, so GBK bytes and zero bytes come back unchanged.
std::string ReadAll(const std::string& FileName)
{
    std::ifstream In(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

void WriteAll(const std::string& FileName, const std::string& Bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line runs.
    std::ofstream(FileName, std::ios::binary) << Bytes;
}

// One language-file record: ClassId, ResID, Resource, each an int32 length and the bytes.
std::string Record(const std::string& ClassId, const std::string& ResID, const std::string& Text)
{
    // The length is written byte by byte, low byte first, which makes the file little-endian
    // whatever the host order.
    std::string R;
    for (const std::string* S : { &ClassId, &ResID, &Text }) {
        const uint32_t N = static_cast<uint32_t>(S->size());
        R += static_cast<char>(N & 0xFF);
        R += static_cast<char>((N >> 8) & 0xFF);
        R += static_cast<char>((N >> 16) & 0xFF);
        R += static_cast<char>(N >> 24);
        R += *S;
    }
    return R;
}

class SYSResourcesTest : public ::testing::Test
{
protected:
    std::string Path(const char* Name) const { return FDir.filePath(Name).toStdString(); }
    // The temporary directory and every .lng file written into it are removed when each test ends.
    QTemporaryDir FDir;
};

TEST(ResItem, RecordBytesFollowTheFieldOrder)
{
    TResItem Item;
    Item.ClassId = "frmX";
    Item.ResID = "Caption";
    Item.Resource = "\xC8\xB7"; // 确
    // The lengths are 4, 7 and 2, and the explicit total keeps the zero bytes in the string.
    const std::string Expected("\x04\x00\x00\x00"
                               "frmX"
                               "\x07\x00\x00\x00"
                               "Caption"
                               "\x02\x00\x00\x00"
                               "\xC8\xB7",
                               4 + 4 + 4 + 7 + 4 + 2);
    char Buf[64];
    size_t Len = 0;
    ASSERT_TRUE(Item.WriteObjectToBuf(Buf, sizeof(Buf), Len));
    EXPECT_EQ(std::string(Buf, Len), Expected);

    TResItem Back;
    size_t Used = 0;
    // Used reports the bytes consumed, here the whole buffer, so a caller can step to the next
    // record.
    ASSERT_TRUE(Back.ReadObjectFromBuf(Expected.data(), Expected.size(), Used));
    EXPECT_EQ(Used, Expected.size());
    EXPECT_EQ(Back.ClassId, "frmX");
    EXPECT_EQ(Back.ResID, "Caption");
    EXPECT_EQ(Back.Resource, "\xC8\xB7");
}

TEST(SYSResources, BuiltInTextsInCodePageAndOrder)
{
    TSYSResources Res;
    // 29 keys and 45 error codes.
    ASSERT_EQ(Res.GetCount(), 74);
    // Built-ins keep the order they were added in: the 29 named keys first, then the error codes
    // under their numbers as text.
    EXPECT_EQ(Res.GetItem(0)->ResID, "PRACTICE");
    EXPECT_EQ(Res.GetItem(1)->Resource, GbkLive);
    EXPECT_EQ(Res.GetItem(28)->ResID, "RegistCustSuccess");
    EXPECT_EQ(Res.GetItem(29)->ResID, "10001");
    EXPECT_EQ(Res.GetItem(29)->Resource, GbkUnknownError);
    EXPECT_EQ(Res.GetItem(61)->ResID, "40001");
    EXPECT_EQ(Res.GetItem(62)->ResID, "30015");
    // The codes 60002 to 60009 have their own number as their text.
    EXPECT_EQ(Res.GetItem(73)->Resource, "60009");
    for (int I = 0; I < Res.GetCount(); ++I)
        EXPECT_EQ(Res.GetItem(I)->ClassId, "");

    // A stored text wins over the default, which is returned only for a missing key.
    EXPECT_EQ(Res.GetResById("", 10002, "whatever"), GbkNetwork);
    EXPECT_EQ(Res.GetRes("", "ResSigoffSysConfirmMessage", ""), GbkSignOff);
    EXPECT_EQ(Res.GetRes("", "AccountSimpleInfoShow", ""),
              "\xD5\xCB\xBB\xA7 <B>%s</B>  \xD3\xE0\xB6\xEE <B>%s</B> \xBE\xBB\xD6\xB5 <B>%s</B> "
              "\xB8\xA1\xB6\xAF\xD3\xAF\xBF\xF7 <B>%s</B> \xBF\xC9\xD3\xC3\xB1\xA3\xD6\xA4\xBD\xF0 <B>%s</B> "
              "\xB7\xE7\xCF\xD5\xC2\xCA <B>%s</B>");
    EXPECT_EQ(Res.GetRes("", "RegistCustSuccess", ""),
              "\xD7\xA2\xB2\xE1\xD5\xCB\xBB\xA7\xB3\xC9\xB9\xA6, \xB5\xC7\xC2\xBC\xC3\xFB: %s  "
              "\xC3\xDC\xC2\xEB: %s");
    EXPECT_EQ(Res.GetResById("", 30051, ""), "Account Register failed, please check AccountId.");
    // Looking up keys that already exist adds no entries.
    EXPECT_EQ(Res.GetCount(), 74);
}

// Every built-in text, key and code in the order they are added, as the code page holds them.
TEST(SYSResources, EveryBuiltInTextAsItStands)
{
    const std::pair<const char*, const char*> Expected[] = {
        { "PRACTICE", "模拟账户" },
        { "LIVE", "真实账户" },
        { "Bid", "卖价" },
        { "Ask", "买价" },
        { "Sell", "卖出" },
        { "Buy", "买入" },
        { "SellES", "卖出止损" },
        { "SellEL", "卖出限价" },
        { "BuyES", "买入止损" },
        { "BuyEL", "买入限价" },
        { "MarketBill", "市价订单" },
        { "PendingBill", "委托交易" },
        { "MarketClose", "市价平仓" },
        { "StopLimit", "止损止盈" },
        { "Low", "最低" },
        { "High", "最高" },
        { "Open", "开" },
        { "Close", "收" },
        { "Date", "时间" },
        { "SymbolCloseAll", "平仓所有开仓" },
        { "ConfirmSymbolCloseAll2", "平仓所有开仓%s%s仓位?" },
        { "ChangePasswordSucc", "修改密码成功。" },
        { "ResSigoffSysConfirmMessage", "你确定退出 %s ?" },
        { "AccountSimpleInfoShow",
          "账户 <B>%s</B>  余额 <B>%s</B> 净值 <B>%s</B> 浮动盈亏 <B>%s</B>"
          " 可用保证金 <B>%s</B> 风险率 <B>%s</B>" },
        { "Pricepanel", "交易面板-报价交易" },
        { "MarketCharting", "行情图表" },
        { "AccInfo", "账户信息" },
        { "RegistCustFailed", "注册账户失败,请稍后再试." },
        { "RegistCustSuccess", "注册账户成功, 登录名: %s  密码: %s" },
        { "10001", "未知的错误." },
        { "10002", "网络连接无效或操作超时" },
        { "10003", "对象序列化错误" },
        { "20002", "帐号为空，操作失败." },
        { "20003", "帐号不存在,操作失败" },
        { "20004", "帐号被禁用或过期,登录失败" },
        { "20005", "密码错误,登录失败" },
        { "20006", "修改密码失败" },
        { "20007", "设置账户规则失败。" },
        { "20100", "新建账户未知错误." },
        { "20101", "客户名称不能为空." },
        { "20102", "归属代理不能为空." },
        { "20103", "不允许注册模拟账户." },
        { "20104", "新建账户重复." },
        { "30000", "交易发生未知错误." },
        { "30001", "停止交易，操作不能完成." },
        { "30002", "未知的交易类型，操作失败." },
        { "30003", "未知的错误，交易无法进行." },
        { "30004", "订单号为空，操作失败." },
        { "30005", "无效的商品品种." },
        { "30006", "无效的交易帐号." },
        { "30007", "无效的交易数量." },
        { "30008", "交易保证金不足，交易失败." },
        { "30009", "无效的订单，操作失败." },
        { "30010", "无效的订单号，订单已经被平仓." },
        { "30011", "无效的订单号，订单已经被取消或生效." },
        { "30012", "该订单不能被取消." },
        { "30013", "操作被拒绝." },
        { "30014", "该订单不能被删除." },
        { "30030", "超过交易限制" },
        { "30051", "Account Register failed, please check AccountId." },
        { "40000", "Stop Trading" },
        { "40001", "System error." },
        { "30015", "价格已发生改变,操作失败." },
        { "50001", "拒绝操作" },
        { "50002", "系统拒绝登录" },
        { "60001", "价格发生变化,操作失败." },
        { "60002", "60002" },
        { "60003", "60003" },
        { "60004", "60004" },
        { "60005", "60005" },
        { "60006", "60006" },
        { "60007", "60007" },
        { "60008", "60008" },
        { "60009", "60009" },
    };
    TSYSResources Res;
    // The table must match the expected list in count and order. Each text is decoded from GBK to
    // compare it with its UTF-8 form.
    ASSERT_EQ(Res.GetCount(), int(std::size(Expected)));
    for (int I = 0; I < Res.GetCount(); ++I) {
        EXPECT_EQ(Res.GetItem(I)->ResID, Expected[I].first) << I;
        EXPECT_EQ(ToQString(Res.GetItem(I)->Resource), QString::fromUtf8(Expected[I].second)) << Expected[I].first;
    }
}

TEST(SYSResources, MissingKeyIsLearnedWithTheFirstDefault)
{
    TSYSResources Res;
    // The first default is stored, so the second call gets "first" even though the key was given
    // as a string. A negative id is stored as the text "-7". The two learned keys bring the count
    // to 76.
    EXPECT_EQ(Res.GetResById("", 12345, "first"), "first");
    EXPECT_EQ(Res.GetRes("", "12345", "second"), "first");
    EXPECT_EQ(Res.GetResById("", -7, "neg"), "neg");
    EXPECT_EQ(Res.GetItem(Res.GetCount() - 1)->ResID, "-7");
    EXPECT_EQ(Res.GetCount(), 76);
}

TEST(SYSResources, KeysMatchIgnoringCaseButNotInsideDoubleByteCharacters)
{
    TSYSResources Res;
    Res.AddRes("frmLoginX", "Caption", "Login", false);
    // Both the section and the id match ignoring case.
    EXPECT_EQ(Res.GetRes("FRMLOGINX", "caption", "x"), "Login");
    // 0x41 and 0x61 are trail bytes here: two different characters, two keys.
    Res.AddRes("frmLoginX", "k\x81\x41", "upper", false);
    Res.AddRes("frmLoginX", "K\x81\x61", "lower", false);
    // The leading "k" and "K" are folded together, but the trail bytes 0x41 and 0x61 are not, so
    // each lookup finds its own entry.
    EXPECT_EQ(Res.GetRes("frmloginx", "K\x81\x41", ""), "upper");
    EXPECT_EQ(Res.GetRes("frmloginx", "k\x81\x61", ""), "lower");
}

TEST(SYSResources, AddResOverwritesOnlyWhenAsked)
{
    TSYSResources Res;
    // Adding without overwrite leaves the existing text. "live" is the same key as "LIVE", so no
    // entry is added.
    Res.AddRes("", "live", "kept?", false);
    EXPECT_EQ(Res.GetRes("", "LIVE", ""), GbkLive);
    Res.AddResById("", 10001, "replaced", true);
    EXPECT_EQ(Res.GetResById("", 10001, ""), "replaced");
    // AddDefaults neither replaces the stored text nor duplicates the built-in keys, so the count
    // stays 74.
    Res.AddDefaults();
    EXPECT_EQ(Res.GetResById("", 10001, ""), "replaced");
    EXPECT_EQ(Res.GetCount(), 74);
}

TEST_F(SYSResourcesTest, LoadKeepsFileTextsAddsDefaultsAndSorts)
{
    // Of the five records, "LIVE" replaces the built-in text. The other four are new, and "a"/"y"
    // and "A"/"Y" are kept as two entries.
    WriteAll(Path("English.lng"),
             Record("B", "x", "1") + Record("a", "y", "2") + Record("", "LIVE", "Live") + Record("A", "z", "")
                 + Record("A", "Y", "3"));
    TSYSResources Res;
    // This learned entry is not in the file and is gone after the load.
    Res.GetRes("frmLearned", "lbl", "gone after the load");
    Res.FileName = Path("English.lng");
    ASSERT_TRUE(Res.LoadLanguageFile());
    EXPECT_EQ(Res.GetCount(), 74 + 4);
    EXPECT_EQ(Res.GetRes("", "live", ""), "Live");
    // An empty text from the file is a stored text, so the default is not returned.
    EXPECT_EQ(Res.GetRes("A", "z", "default"), "");
    // Byte order: the empty section first, then "A" (Y before z), "B", "a".
    const int N = Res.GetCount();
    EXPECT_EQ(Res.GetItem(0)->ClassId, "");
    EXPECT_EQ(Res.GetItem(N - 4)->ClassId + Res.GetItem(N - 4)->ResID, "AY");
    EXPECT_EQ(Res.GetItem(N - 3)->ClassId + Res.GetItem(N - 3)->ResID, "Az");
    EXPECT_EQ(Res.GetItem(N - 2)->ClassId, "B");
    EXPECT_EQ(Res.GetItem(N - 1)->ClassId, "a");
    for (int I = 1; I < N; ++I)
        EXPECT_LT(TSYSResources::CompareResItems(*Res.GetItem(I - 1), *Res.GetItem(I)), 0) << I;
    EXPECT_EQ(Res.GetLanguage(), 0);
}

TEST_F(SYSResourcesTest, MissingFileGivesTheBuiltInTexts)
{
    TSYSResources Res;
    Res.GetRes("frm", "lbl", "learned");
    Res.FileName = Path("Simplified.lng");
    // A missing file still counts as success, and the table becomes only the built-ins, sorted.
    EXPECT_TRUE(Res.LoadLanguageFile());
    EXPECT_EQ(Res.GetCount(), 74);
    EXPECT_EQ(Res.GetItem(0)->ResID, "10001"); // sorted: digits before letters
}

TEST_F(SYSResourcesTest, DamagedFileLeavesTheTextsInUse)
{
    // The second record's text claims 100 bytes but only 2 follow.
    std::string Damaged = Record("", "LIVE", "Live") + Record("", "Bid", "Bi");
    // Six bytes from the end is the low byte of the last text's length. Setting it to 100 makes
    // that record claim more bytes than the file holds.
    Damaged[Damaged.size() - 6] = 100;
    WriteAll(Path("Traditional.lng"), Damaged);
    TSYSResources Res;
    Res.AddRes("frm", "lbl", "mine", false);
    Res.FileName = Path("Traditional.lng");
    EXPECT_FALSE(Res.LoadLanguageFile());
    // The failed load keeps the 74 built-ins and the entry added before it, and the built-in
    // "LIVE" text is untouched.
    EXPECT_EQ(Res.GetCount(), 75);
    EXPECT_EQ(Res.GetRes("", "LIVE", ""), GbkLive);
    EXPECT_EQ(Res.GetRes("frm", "lbl", ""), "mine");
}

TEST_F(SYSResourcesTest, SaveAndLoadGiveTheSameSortedList)
{
    TSYSResources Res;
    Res.GetRes("frmMain", "actQuit", "Quit");
    Res.AddRes("frmMain", "Caption", "\xC8\xB7\xB6\xA8", false);
    Res.SortItems();
    Res.FileName = Path("Simplified.lng");
    ASSERT_TRUE(Res.SaveToFile());

    // The file is the sorted records back to back: the first is the lowest key, "10001".
    const std::string Bytes = ReadAll(Res.FileName);
    // The first record of the file must equal, byte for byte, the record built by hand for the
    // lowest key.
    EXPECT_EQ(Bytes.substr(0, Record("", "10001", GbkUnknownError).size()), Record("", "10001", GbkUnknownError));

    TSYSResources Back;
    Back.FileName = Res.FileName;
    ASSERT_TRUE(Back.LoadLanguageFile());
    ASSERT_EQ(Back.GetCount(), Res.GetCount());
    for (int I = 0; I < Res.GetCount(); ++I) {
        EXPECT_EQ(Back.GetItem(I)->ClassId, Res.GetItem(I)->ClassId);
        EXPECT_EQ(Back.GetItem(I)->ResID, Res.GetItem(I)->ResID);
        EXPECT_EQ(Back.GetItem(I)->Resource, Res.GetItem(I)->Resource);
    }
    // The language follows the file name, and "Simplified" gives 1.
    EXPECT_EQ(Back.GetLanguage(), 1);
}

TEST(SYSResources, LanguageFromTheFileName)
{
    // Only the last part of the path counts, and the match is case-sensitive. A name containing
    // "Simplified" gives 1, "English" gives 0, and anything else, including an empty name, gives
    // 2. A directory with one of these names does not count.
    const std::pair<const char*, int> Cases[] = {
        { "/opt/zub/Simplified.lng", 1 },
        { "/opt/zub/English.lng", 0 },
        { "/opt/zub/Traditional.lng", 2 },
        { "/opt/zub/simplified.lng", 2 },
        { "/opt/zub/english.lng", 2 },
        { "C:\\zub\\MySimplified.lng", 1 },
        { "/opt/Simplified/English.lng", 0 },
        { "", 2 },
        // 0x5C here is the second byte of a double-byte character, not a separator.
        { "C:\\zub\\Simplified\xB1\x5C.lng", 1 },
    };
    TSYSResources Res;
    for (const auto& [Name, Language] : Cases) {
        Res.FileName = Name;
        EXPECT_EQ(Res.GetLanguage(), Language) << Name;
    }
}

} // namespace
