/*
 * Keeps the engine's messages as UTF-8 literals and converts them all to the desk's code page on
 * the first FormulaText call.
 */
#include "FormulaText.h"

#include "UTextCodec.h"

#include <array>

namespace {

// Indexed by TFormulaText, so the order must match the enum's.
constexpr std::array<std::u8string_view, 19> Utf8Texts = {
    u8"函数表已存在:",
    u8"数据长度大于 15000 溢出!",
    u8"第",
    u8"行发现错误:",
    u8"未定义!",
    u8"没有定义!",
    u8"N不能小于1!",
    u8"N不能小于2!",
    u8"没有Date原始数据,不能使用:REFDATE!",
    u8"尚不支持: ",
    u8"函数 !",
    u8"程序长度不能为空!",
    u8"第 ",
    u8" 行:",
    u8"括号不配匹",
    u8"运算符不配匹!",
    u8"行 函数:",
    u8" 尚不支持!",
    u8"程序过长!",
};

} // namespace

std::string FromUtf8(std::u8string_view Text)
{
    return FromUtf8(std::string_view(reinterpret_cast<const char*>(Text.data()), Text.size()));
}

const std::string& FormulaText(TFormulaText Id)
{
    // A function-local static: it is built once, then every call returns a reference to the same
    // string.
    static const auto Texts = [] {
        std::array<std::string, Utf8Texts.size()> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = FromUtf8(Utf8Texts[i]);
        }
        return texts;
    }();
    return Texts[static_cast<std::size_t>(Id)];
}
