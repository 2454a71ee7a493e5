// The standard indicators written in the formula language, as an indicator library would hold them.
#pragma once

#include <array>

struct TStandardFormula
{
    // The indicator's short name, such as "MACD".
    const char* Name;
    // Statements end with ";" and may be split by "\n"; an INPUT(min,max,default,current) line
    // declares a tunable parameter, which the engine lists in its input slots.
    const char* Text;
};

// The 12 in the array type has to match the entries listed: one more fails to compile, and one
// fewer would leave a trailing entry whose Name and Text are null pointers. DMI fixes N and M as
// plain constants rather than INPUT parameters, and OBV's SUM with N 0 is a running total from the
// first bar.
inline constexpr std::array<TStandardFormula, 12> StandardFormulas = { {
    { "MA",
      "TECHNAME:=MA;\nTECHTITLE:=MA(5,10,20,60);\nMA5:MA(CLOSE,5);\nMA10:MA(CLOSE,10);\nMA20:MA(CLOSE,20);\n"
      "MA60:MA(CLOSE,60);" },
    { "EMA", "E12:EMA(CLOSE,12);\nE50:EXPMA(CLOSE,50);" },
    { "MACD",
      "SHORT:=INPUT(2,200,12,12);\nLONG:=INPUT(2,200,26,26);\nMID:=INPUT(2,200,9,9);\n"
      "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\nDEA:EMA(DIF,MID);\nMACD:(DIF-DEA)*2,COLORSTICK;" },
    { "KDJ",
      "N:=INPUT(1,100,9,9);\nM1:=INPUT(1,100,3,3);\nM2:=INPUT(1,100,3,3);\n"
      "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;\nK:SMA(RSV,M1,1);\nD:SMA(K,M2,1);\nJ:3*K-2*D;" },
    { "RSI", "N1:=INPUT(2,100,6,6);\nLC:=REF(CLOSE,1);\nRSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;" },
    { "BOLL", "M:=INPUT(2,120,20,20);\nBOLL:MA(CLOSE,M);\nUB:BOLL+2*STD(CLOSE,M);\nLB:BOLL-2*STD(CLOSE,M);" },
    { "CCI", "N:=INPUT(2,100,14,14);\nTYP:=(HIGH+LOW+CLOSE)/3;\nCCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N));" },
    { "WR", "N:=INPUT(2,100,10,10);\nWR1:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));" },
    { "BIAS", "L1:=INPUT(1,300,6,6);\nBIAS1:(CLOSE-MA(CLOSE,L1))/MA(CLOSE,L1)*100;" },
    { "PSY", "N:=INPUT(2,100,12,12);\nM:=INPUT(2,100,6,6);\nPSY:COUNT(CLOSE>REF(CLOSE,1),N)/N*100;\nPSYMA:MA(PSY,M);" },
    { "DMI",
      "N:=14; M:=6;\nTR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(LOW-REF(CLOSE,1))),N);\n"
      "HD:=HIGH-REF(HIGH,1);\nLD:=REF(LOW,1)-LOW;\nDMP:=SUM(IF(HD>0 AND HD>LD,HD,0),N);\n"
      "DMM:=SUM(IF(LD>0 AND LD>HD,LD,0),N);\nPDI:DMP*100/TR;\nMDI:DMM*100/TR;\n"
      "ADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,M);\nADXR:(ADX+REF(ADX,M))/2;" },
    { "OBV", "OBV:SUM(IF(CLOSE>REF(CLOSE,1),VOL,IF(CLOSE<REF(CLOSE,1),0-VOL,0)),0);\nMAOBV:MA(OBV,30);" },
} };
