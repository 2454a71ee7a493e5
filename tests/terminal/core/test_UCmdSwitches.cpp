// The switch gate: "-", "/" or "\" followed by exactly the switch word, in any case.

#include "UCmdSwitches.h"

#include <gtest/gtest.h>

namespace {

TEST(CmdSwitches, OnlyAPrefixedWholeWordPasses)
{
    struct TCase
    {
        QStringList Params;
        bool Debug;
        bool Updater;
    };
    const TCase Cases[] = {
        { { "-DEBUG" }, true, false },
        { { "/debug" }, true, false },
        { { "\\DeBuG" }, true, false },
        { { "-zubum" }, false, true },
        { { "/ZuBuM", "-debug" }, true, true },
        { { "DEBUG" }, false, false }, // no prefix character
        { { "-DEBUGX" }, false, false }, // more after the word
        { { "--DEBUG" }, false, false }, // the prefix is one character
        { { "-" }, false, false },
        { {}, false, false },
    };
    for (const TCase& C : Cases) {
        const QStringList Args = QStringList { "zubpro" } + C.Params;
        EXPECT_EQ(UCmdSwitches::FindCmdLineSwitch(Args, "DEBUG"), C.Debug) << C.Params.join(' ').toStdString();
        EXPECT_EQ(UCmdSwitches::FindCmdLineSwitch(Args, "ZUBUM"), C.Updater) << C.Params.join(' ').toStdString();
    }
}

TEST(CmdSwitches, TheProgramNameIsNotAParameter)
{
    EXPECT_FALSE(UCmdSwitches::FindCmdLineSwitch({ "-DEBUG" }, "DEBUG"));
}

} // namespace
