#include "UFillText.h"

#include <gtest/gtest.h>

namespace {

struct TFillCase
{
    const char* Pattern;
    std::initializer_list<std::string_view> Args;
    const char* Expected;
};

TEST(FillText, SubstitutesPlaceholdersOnly)
{
    const TFillCase Cases[] = {
        { "你确定退出 %s ?", { "zubpro" }, "你确定退出 zubpro ?" },
        { "%s #%d", { "Buy", "42" }, "Buy #42" },
        // Too few arguments: the rest become empty.
        { "a%sb%sc%sd", { "1" }, "a1bcd" },
        // Too many: the extra ones are dropped.
        { "only %s", { "x", "y", "z" }, "only x" },
        // Other sequences are not placeholders: nothing is read for them.
        { "%n%x%f 100%%%", { "A" }, "%n%x%f 100%%" },
        { "%", { "A" }, "%" },
        // An argument that holds a placeholder is not filled again.
        { "%s-%s", { "%s", "b" }, "%s-b" },
        { "", { "A" }, "" },
    };
    for (const TFillCase& C : Cases)
        EXPECT_EQ(FillText(C.Pattern, C.Args), C.Expected) << C.Pattern;
}

} // namespace
