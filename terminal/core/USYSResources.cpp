/*
 * Holds the user-interface texts, keyed by a class id and a resource id, where numeric codes are
 * stored as their decimal text; built-in defaults live under the empty class id. Lookups compare
 * both keys ignoring case and scan the whole list. GetRes records a missing key together with the
 * caller's default, so later lookups find it. Loading a language file replaces the list with the
 * file's items, adds built-in texts only for keys the file lacks, then sorts by the byte values of
 * class id and resource id.
 */
#include "USYSResources.h"

#include "UDbcs.h"
#include "UTextCodec.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct TDefaultKey
{
    const char* ResID;
    const char* Text; // UTF-8
};

struct TDefaultCode
{
    int32_t Code;
    const char* Text; // UTF-8
};

// In the order AddDefaults adds them.
constexpr TDefaultKey DefaultKeys[] = {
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
      "账户 <B>%s</B>  余额 <B>%s</B> 净值 <B>%s</B> 浮动盈亏 <B>%s</B> 可用保证金 <B>%s</B> "
      "风险率 <B>%s</B>" },
    { "Pricepanel", "交易面板-报价交易" },
    { "MarketCharting", "行情图表" },
    { "AccInfo", "账户信息" },
    { "RegistCustFailed", "注册账户失败,请稍后再试." },
    { "RegistCustSuccess", "注册账户成功, 登录名: %s  密码: %s" },
};

// 30015 comes after 40001, as it always has.
constexpr TDefaultCode DefaultCodes[] = {
    { 10001, "未知的错误." },
    { 10002, "网络连接无效或操作超时" },
    { 10003, "对象序列化错误" },
    { 20002, "帐号为空，操作失败." },
    { 20003, "帐号不存在,操作失败" },
    { 20004, "帐号被禁用或过期,登录失败" },
    { 20005, "密码错误,登录失败" },
    { 20006, "修改密码失败" },
    { 20007, "设置账户规则失败。" },
    { 20100, "新建账户未知错误." },
    { 20101, "客户名称不能为空." },
    { 20102, "归属代理不能为空." },
    { 20103, "不允许注册模拟账户." },
    { 20104, "新建账户重复." },
    { 30000, "交易发生未知错误." },
    { 30001, "停止交易，操作不能完成." },
    { 30002, "未知的交易类型，操作失败." },
    { 30003, "未知的错误，交易无法进行." },
    { 30004, "订单号为空，操作失败." },
    { 30005, "无效的商品品种." },
    { 30006, "无效的交易帐号." },
    { 30007, "无效的交易数量." },
    { 30008, "交易保证金不足，交易失败." },
    { 30009, "无效的订单，操作失败." },
    { 30010, "无效的订单号，订单已经被平仓." },
    { 30011, "无效的订单号，订单已经被取消或生效." },
    { 30012, "该订单不能被取消." },
    { 30013, "操作被拒绝." },
    { 30014, "该订单不能被删除." },
    { 30030, "超过交易限制" },
    { 30051, "Account Register failed, please check AccountId." },
    { 40000, "Stop Trading" },
    { 40001, "System error." },
    { 30015, "价格已发生改变,操作失败." },
    { 50001, "拒绝操作" },
    { 50002, "系统拒绝登录" },
    { 60001, "价格发生变化,操作失败." },
    { 60002, "60002" },
    { 60003, "60003" },
    { 60004, "60004" },
    { 60005, "60005" },
    { 60006, "60006" },
    { 60007, "60007" },
    { 60008, "60008" },
    { 60009, "60009" },
};

// Byte-wise over unsigned values, a prefix first.
int CompareBytes(std::string_view A, std::string_view B)
{
    // "ab" sorts before "abc", and a byte 0xB0 sorts after "z", because bytes compare unsigned.
    const size_t N = std::min(A.size(), B.size());
    for (size_t I = 0; I < N; ++I) {
        const unsigned char a = static_cast<unsigned char>(A[I]);
        const unsigned char b = static_cast<unsigned char>(B[I]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// After the last separator that is a whole character: a "\" byte can end a double-byte character.
std::string FileNamePart(const std::string& Path)
{
    size_t Start = 0;
    // Stepping by CharSizeAt means the second byte of a double-byte character is never tested as a
    // separator; a trailing separator gives an empty name.
    for (size_t I = 0; I < Path.size(); I += CharSizeAt(Path, I))
        if (Path[I] == '/' || Path[I] == '\\' || Path[I] == ':')
            Start = I + 1;
    return Path.substr(Start);
}

} // namespace

const TPropTable& TResItem::GetPropTable() const
{
    static const TPropTable Table {
        Prop("ClassId", &TResItem::ClassId),
        Prop("ResID", &TResItem::ResID),
        Prop("Resource", &TResItem::Resource),
    };
    return Table;
}

TSYSResources::TSYSResources()
{
    // The list is never empty of the built-in texts, even before any file is loaded.
    AddDefaults();
}

TResItem* TSYSResources::GetItem(int Index) const
{
    return Items(Index);
}

TResItem* TSYSResources::FindRes(const std::string& ClassId, const std::string& ResID) const
{
    // A linear scan that returns the first match.
    for (int I = 0; I < GetCount(); ++I) {
        TResItem* Item = Items(I);
        if (SameText(Item->ClassId, ClassId) && SameText(Item->ResID, ResID))
            return Item;
    }
    return nullptr;
}

std::string TSYSResources::GetRes(const std::string& ClassId, const std::string& ResID, const std::string& Default)
{
    if (const TResItem* Item = FindRes(ClassId, ResID))
        return Item->Resource;
    // The key is absent, so this adds a new item holding Default; a later call returns that text
    // even when it passes a different Default.
    AddRes(ClassId, ResID, Default, true);
    return Default;
}

std::string TSYSResources::GetResById(const std::string& ClassId, int32_t Code, const std::string& Default)
{
    // Code 30015 looks up ResID "30015"; a negative code keeps its minus sign.
    return GetRes(ClassId, std::to_string(Code), Default);
}

void TSYSResources::AddRes(const std::string& ClassId, const std::string& ResID, const std::string& Text,
                           bool Overwrite)
{
    // An existing key is changed only with Overwrite; since FindRes ignores case, adding "bid"
    // finds "Bid" and creates no duplicate.
    if (TResItem* Item = FindRes(ClassId, ResID)) {
        if (Overwrite)
            Item->Resource = Text;
        return;
    }
    TResItem* Item = Add();
    Item->ClassId = ClassId;
    Item->ResID = ResID;
    Item->Resource = Text;
}

void TSYSResources::AddResById(const std::string& ClassId, int32_t Code, const std::string& Text, bool Overwrite)
{
    AddRes(ClassId, std::to_string(Code), Text, Overwrite);
}

void TSYSResources::AddDefaults()
{
    // Overwrite is false, so defaults fill only keys that are still unset and texts from a
    // language file win.
    for (const TDefaultKey& D : DefaultKeys)
        AddRes({}, D.ResID, FromUtf8(D.Text), false);
    for (const TDefaultCode& D : DefaultCodes)
        AddResById({}, D.Code, FromUtf8(D.Text), false);
}

bool TSYSResources::LoadLanguageFile()
{
    // Read into a list of its own first, so a damaged file leaves the texts in use as they are.
    TCollectionExT<TResItem> Read;
    // A file that does not exist counts as empty: the list is reset to the defaults and true is
    // returned.
    if (std::filesystem::exists(FileName) && !TSerializerCollection().LoadCollectionFromFile(Read, FileName))
        return false;
    // Reached only after a successful read, so the items in use are replaced only by a complete
    // list.
    Clear();
    for (int I = 0; I < Read.GetCount(); ++I)
        Add()->Assign(*Read.Items(I));
    // Defaults are added before sorting, so they take their sorted places too.
    AddDefaults();
    SortItems();
    return true;
}

void TSYSResources::LoadFromFile()
{
    // The result of LoadLanguageFile is dropped.
    LoadLanguageFile();
}

void TSYSResources::SortItems()
{
    // Items are copied into fresh objects, sorted, then handed back after Clear; the stable sort
    // keeps equal keys in their previous order.
    std::vector<std::unique_ptr<TCollectionItemEx>> Sorted;
    Sorted.reserve(GetCount());
    for (int I = 0; I < GetCount(); ++I) {
        Sorted.push_back(NewItem());
        Sorted.back()->Assign(*Items(I));
    }
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const auto& A, const auto& B) {
        return CompareResItems(static_cast<const TResItem&>(*A), static_cast<const TResItem&>(*B)) < 0;
    });
    Clear();
    AddItems(std::move(Sorted));
}

int TSYSResources::GetLanguage() const
{
    const std::string Name = FileNamePart(FileName);
    // The search is case-sensitive and "Simplified" is tested first: "X_Simplified" gives 1,
    // "English" gives 0, and any other name gives 2.
    if (Name.find("Simplified") != std::string::npos)
        return 1;
    if (Name.find("English") != std::string::npos)
        return 0;
    return 2;
}

int TSYSResources::CompareResItems(const TResItem& A, const TResItem& B)
{
    // The class id decides first and the resource id only breaks ties; ("", "Zeta") comes before
    // ("A", "Ask") because an empty class id is a prefix of every other.
    const int R = CompareBytes(A.ClassId, B.ClassId);
    return R != 0 ? R : CompareBytes(A.ResID, B.ResID);
}
