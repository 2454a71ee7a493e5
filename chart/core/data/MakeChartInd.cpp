// Writes the standard indicator library that ships with the terminal: MakeChartInd <Chart.ind>.
// The formulas use only the bar series a chart feeds (date, time, open, high, low, close).

#include "FuncStr.h"
#include "UTextCodec.h"

#include <array>
#include <cstdio>

namespace {

// Each indicator in its full text form, in the order of the chart's list of common indicators.
constexpr std::array<const char*, 12> Formulas = {
    R"(TECHNAME:=BOLL;
TECHTITLE:=布林线;
TECHGROUP:=压力支撑指标;
TECHWIN:=0;
M:=INPUT(2,120,20,20);
BOLL:MA(CLOSE,M);
UB:BOLL+2*STD(CLOSE,M);
LB:BOLL-2*STD(CLOSE,M);
* 中轨为M周期均线, 上下轨为中轨加减两倍标准差.)",
    R"(TECHNAME:=DMI;
TECHTITLE:=趋向指标;
TECHGROUP:=趋向类指标;
TECHWIN:=1;
N:=INPUT(2,90,14,14);
M:=INPUT(2,60,6,6);
TR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(LOW-REF(CLOSE,1))),N);
HD:=HIGH-REF(HIGH,1);
LD:=REF(LOW,1)-LOW;
DMP:=SUM(IF(HD>0 AND HD>LD,HD,0),N);
DMM:=SUM(IF(LD>0 AND LD>HD,LD,0),N);
PDI:DMP*100/TR;
MDI:DMM*100/TR;
ADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,M);
ADXR:(ADX+REF(ADX,M))/2;
* PDI上穿MDI为多头信号, ADX表示趋势的强弱.)",
    R"(TECHNAME:=KDJ;
TECHTITLE:=随机指标;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N:=INPUT(1,100,9,9);
M1:=INPUT(1,100,3,3);
M2:=INPUT(1,100,3,3);
RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;
K:SMA(RSV,M1,1);
D:SMA(K,M2,1);
J:3*K-2*D;
* K上穿D为买入信号, 下穿为卖出信号.)",
    R"(TECHNAME:=W&R;
TECHTITLE:=威廉指标;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N:=INPUT(2,100,10,10);
WR:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));
* 高于80为超卖, 低于20为超买.)",
    R"(TECHNAME:=BIAS;
TECHTITLE:=乖离率;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
L1:=INPUT(1,300,6,6);
L2:=INPUT(1,300,12,12);
L3:=INPUT(1,300,24,24);
BIAS1:(CLOSE-MA(CLOSE,L1))/MA(CLOSE,L1)*100;
BIAS2:(CLOSE-MA(CLOSE,L2))/MA(CLOSE,L2)*100;
BIAS3:(CLOSE-MA(CLOSE,L3))/MA(CLOSE,L3)*100;
* 收盘价偏离均线的百分比.)",
    R"(TECHNAME:=MACD;
TECHTITLE:=平滑异同移动平均线;
TECHGROUP:=趋向类指标;
TECHWIN:=1;
SHORT:=INPUT(2,200,12,12);
LONG:=INPUT(2,200,26,26);
MID:=INPUT(2,200,9,9);
DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);
DEA:EMA(DIF,MID);
MACD:(DIF-DEA)*2,COLORSTICK;
* DIF上穿DEA为买入信号, 下穿为卖出信号.)",
    R"(TECHNAME:=CCI;
TECHTITLE:=顺势指标;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N:=INPUT(2,100,14,14);
TYP:=(HIGH+LOW+CLOSE)/3;
CCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N));
* 高于100为超买, 低于-100为超卖.)",
    R"(TECHNAME:=CR;
TECHTITLE:=能量指标;
TECHGROUP:=能量类指标;
TECHWIN:=1;
N:=INPUT(5,300,26,26);
MID:=REF(HIGH+LOW,1)/2;
CR:SUM(MAX(0,HIGH-MID),N)/SUM(MAX(0,MID-LOW),N)*100;
* 以前一周期的中间价衡量多空力量.)",
    R"(TECHNAME:=MA;
TECHTITLE:=移动平均线;
TECHGROUP:=趋向类指标;
TECHWIN:=0;
M1:=INPUT(1,250,5,5);
M2:=INPUT(1,250,10,10);
M3:=INPUT(1,250,20,20);
M4:=INPUT(1,250,60,60);
MA1:MA(CLOSE,M1);
MA2:MA(CLOSE,M2);
MA3:MA(CLOSE,M3);
MA4:MA(CLOSE,M4);
* 收盘价的简单移动平均.)",
    R"(TECHNAME:=RSI;
TECHTITLE:=相对强弱指标;
TECHGROUP:=反趋向类指标;
TECHWIN:=1;
N1:=INPUT(2,100,6,6);
N2:=INPUT(2,100,12,12);
N3:=INPUT(2,100,24,24);
LC:=REF(CLOSE,1);
RSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;
RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100;
RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100;
* 高于80为超买, 低于20为超卖.)",
    R"(TECHNAME:=ROC;
TECHTITLE:=变动率指标;
TECHGROUP:=其他指标;
TECHWIN:=1;
N:=INPUT(1,100,12,12);
M:=INPUT(1,50,6,6);
ROC:100*(CLOSE-REF(CLOSE,N))/REF(CLOSE,N);
MAROC:MA(ROC,M);
* 收盘价相对N周期前的变动百分比.)",
    R"(TECHNAME:=PSY;
TECHTITLE:=心理线;
TECHGROUP:=能量类指标;
TECHWIN:=1;
N:=INPUT(2,100,12,12);
M:=INPUT(2,100,6,6);
PSY:COUNT(CLOSE>REF(CLOSE,1),N)/N*100;
PSYMA:MA(PSY,M);
* N周期内上涨周期所占的百分比.)",
};

} // namespace

// Takes exactly one argument, the path of the library file to write; exit status 2 means a wrong
// argument count, 1 a failed load or save, and 0 success.
int main(int Argc, char** Argv)
{
    // Any other count, whether no path or more than one, prints the usage line with the program's
    // own name and writes nothing.
    if (Argc != 2) {
        std::fprintf(stderr, "usage: %s <Chart.ind>\n", Argv[0]);
        return 2;
    }
    // Built receives every formula of Formulas in the array's order, so the library keeps the
    // order of the chart's common indicator list; each literal is UTF-8 and FromUtf8 turns it into
    // the desk's code page before it is added.
    TIndicators Built;
    for (const char* Formula : Formulas)
        Built.AddIndicator({}, FromUtf8(Formula));
    // The file holds what a read gives back (no line break after a program), so it reads and writes unchanged.
    TIndicators Library;
    // Error takes the loader's message; only the generic line below is printed when anything
    // fails.
    std::string Error;
    // The text Built saves is loaded into a second library, and that library is the one saved, so
    // the file holds the form a load produces rather than Built's own output; || stops at the
    // first failure, so a text that does not load leaves the file unwritten.
    if (!Library.LoadFromText(Built.SaveToText(), Error) || !Library.SaveToFile(Argv[1])) {
        // One message covers both a load failure and a save failure; the file name comes from the
        // argument.
        std::fprintf(stderr, "%s: cannot write %s\n", Argv[0], Argv[1]);
        return 1;
    }
    // Reached only when the load and the save both succeeded.
    return 0;
}
