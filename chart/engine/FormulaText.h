// The formula engine's own texts: written here in UTF-8, handed out once encoded in the desk's code page.
#pragma once

#include <string>
#include <string_view>

enum class TFormulaText {
    FuncExists, // "函数表已存在:"
    Overflow, // "数据长度大于 15000 溢出!"
    LineNo, // "第"
    RunError, // "行发现错误:"
    Undefined, // "未定义!"
    NotDefined, // "没有定义!"
    BelowOne, // "N不能小于1!"
    BelowTwo, // "N不能小于2!"
    NoDate, // "没有Date原始数据,不能使用:REFDATE!"
    Unsupported, // "尚不支持: "
    FuncTail, // "函数 !"
    EmptyProgram, // "程序长度不能为空!"
    LineNoSpaced, // "第 "
    LineTail, // " 行:"
    Parens, // "括号不配匹"
    Operators, // "运算符不配匹!"
    LineFunc, // "行 函数:"
    NotSupported, // " 尚不支持!"
    TooLong, // "程序过长!"
};

// The text in the desk's code page.
const std::string& FormulaText(TFormulaText Id);

// A UTF-8 literal (u8"...") in the desk's code page.
std::string FromUtf8(std::u8string_view Text);
