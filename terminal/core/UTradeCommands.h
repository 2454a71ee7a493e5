#pragma once
// The command numbers of the trading link, as the session sends them and the desk answers them.

#include <cstdint>

namespace TradeCmd {

constexpr uint16_t ChangePassword = 20;
constexpr uint16_t Ok = 101;
constexpr uint16_t Error = 102;
constexpr uint16_t LoginOk = 103;
constexpr uint16_t QueryOk = 106;
constexpr uint16_t ForcedLogout = 108;
constexpr uint16_t Customer = 301;
constexpr uint16_t Register = 303;
constexpr uint16_t Login = 306;
constexpr uint16_t Relogin = 307;
constexpr uint16_t CustomerRefresh = 323;
constexpr uint16_t Company = 2001;
constexpr uint16_t Products = 2012;
constexpr uint16_t SYSParams = 2041;
constexpr uint16_t CompParams = 2501;
constexpr uint16_t BillsChanged = 5105;
constexpr uint16_t PendBillsChanged = 5106;
constexpr uint16_t HistorysAdded = 5108;
constexpr uint16_t CancelPending = 5203;
constexpr uint16_t ModifyBill = 5205;
constexpr uint16_t NewBill = 5301;
// The four trade-result pushes: a new order, a close, a pending order, a close of all.
constexpr uint16_t ResultNew = 5302;
constexpr uint16_t ResultClose = 5303;
constexpr uint16_t CloseBill = 5304;
constexpr uint16_t ResultPending = 5305;
constexpr uint16_t ResultCloseAll = 5306;
constexpr uint16_t CloseAll = 5307;
constexpr uint16_t FundSummary = 6001;
constexpr uint16_t Funds = 6003;
constexpr uint16_t Bills = 6021;
constexpr uint16_t Historys = 6022;
constexpr uint16_t BillsFull = 6030;
constexpr uint16_t PendBillsFull = 6031;
constexpr uint16_t ClientReady = 6501;
constexpr uint16_t Mails = 6514;
constexpr uint16_t RawMessage = 6600;

} // namespace TradeCmd
