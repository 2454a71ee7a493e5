#pragma once
// The trade sides and the trade, selection and chart events that grids, dialogs and chart tabs pass on.

#include "TDateTime.h"

#include <functional>
#include <string>

class QObject;

// ttAll is "no side chosen": an order dialog opened with it starts on the buy side.
enum class TTradeType { ttSell, ttBuy, ttAll };

enum class TTradePendType { tpStop, tpLimit };

using TOnSymbolTradeEvent = std::function<void(QObject* Sender, const std::string& Symbol, TTradeType TradeType)>;
using TOnSymbolSelectEvent = std::function<void(QObject* Sender, const std::string& Symbol)>;
using TOnSymbolShowKLineEvent = std::function<void(QObject* Sender, const std::string& Symbol, double iOpen,
                                                   double iHigh, double iLow, double iClose, TDateTime dt)>;
using TOnChartActiveEvent = std::function<void(const std::string& Symbol, int Perion)>;
using TOnBillEvent = std::function<void(QObject* Sender, const std::string& BillId)>;
using TOnBillStopLimit = std::function<void(QObject* Sender, const std::string& BillId, TTradePendType Atptype)>;
using TOnBillSelectedEvent = std::function<void(QObject* Sender, const std::string& BillId, const std::string& sType)>;
