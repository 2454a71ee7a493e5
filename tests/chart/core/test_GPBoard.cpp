// The information board's texts, seen in the image it paints.
#include "GPBoard.h"
#include "GuiTestApp.h"
#include "TCommaNumbers.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A Qt program hands the user's locale to the C library: under one with a decimal comma the board still shows
// its prices, change and change in percent with a point, as the quotes grid does.
TEST(GPBoard, NumbersAreWrittenWithAPointUnderACommaLocale)
{
    GuiTestApp();
    TBoardQuote quote;
    quote.Symbol = "EURUSD";
    quote.Bid = 1.08511;
    quote.Ask = 1.08531;
    quote.High = 1.08603;
    quote.Low = 1.07952;
    quote.Change = 0.00511;
    quote.ChangePercent = 0.47;
    quote.Time = 36000;
    TBoardInput in;
    in.StkName = "EURUSD";
    in.FormatStr = "%7.5f";
    in.Quote = &quote;
    const auto paint = [&] {
        QImage image(in.Width, 320, QImage::Format_RGB32);
        PaintBoard(image, in);
        return image;
    };
    const QImage plain = paint();
    EXPECT_EQ(FormatBoardPrice(in.FormatStr, quote.Bid), "1.08511");

    const TestSupport::TCommaNumbers comma;
    ASSERT_TRUE(comma.Ok);
    EXPECT_EQ(FormatBoardPrice(in.FormatStr, quote.Bid), "1.08511");
    EXPECT_EQ(FormatBoardPrice("%.2f", quote.ChangePercent), "0.47");
    EXPECT_TRUE(paint() == plain) << "the board painted other texts";
}

} // namespace
