#pragma once
// The login window's and the dialogs' tests: a program folder, a simulated desk with its dealing, a data module
// on them (for the dialogs signed in and loaded), message boxes answered by the test, and a modal run driven
// by a script.

#include "SessionTestSupport.h"
#include "TMemoryStream.h"
#include "TestApp.h"
#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UClientTrading.h"
#include "UOrderDlgParts.h"
#include "UPropertyRecord.h"
#include "USoftDistribution.h"
#include "USysDebugLog.h"
#include "UWaitPump.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace DialogTest {

inline bool WaitFor(const std::function<bool()>& Done, int Ms = 3000)
{
    return UWaitPump::WaitFor(Done, Ms);
}

// What an order dialog's waiting page says when it gives up.
inline QString NoAnswerText()
{
    return QString::fromUtf8("服务器没有及时回复,无法确定订单是否执行.\n请查看持仓和挂单列表,再决定是否重新下单.");
}

// An edit, or a spin edit's or combo's line.
inline QLineEdit* LineOf(QWidget* Widget)
{
    QLineEdit* Line = qobject_cast<QLineEdit*>(Widget);
    return Line ? Line : Widget->findChild<QLineEdit*>();
}

// Clears an edit (or a spin edit's or combo's line) and types Text as the user would.
inline void Type(QWidget* Widget, const QString& Text)
{
    QLineEdit* Line = LineOf(Widget);
    ASSERT_NE(Line, nullptr);
    Line->clear();
    QTest::keyClicks(Line, Text);
}

// Selects all of an edit's text, takes it away with Backspace and types Text (nothing for ""), as a trader does.
inline void Retype(QWidget* Widget, const QString& Text)
{
    QLineEdit* Line = LineOf(Widget);
    ASSERT_NE(Line, nullptr);
    Line->selectAll();
    QTest::keyClick(Line, Qt::Key_Backspace);
    ASSERT_TRUE(Line->text().isEmpty());
    QTest::keyClicks(Line, Text);
}

// A click into a date picker's text right before its character At, as a user clicks between digits.
inline void ClickBefore(QWidget* Picker, int At)
{
    auto* Edit = Picker->findChild<QLineEdit*>();
    ASSERT_NE(Edit, nullptr);
    QPoint Where(0, Edit->height() / 2);
    while (Where.x() < Edit->width() && Edit->cursorPositionAt(Where) < At)
        Where.rx() += 1;
    QTest::mouseClick(Edit, Qt::LeftButton, {}, Where);
    ASSERT_EQ(Edit->cursorPosition(), At);
    ASSERT_FALSE(Edit->hasSelectedText());
}

// The reason under a checked level box that holds 0.
inline const char* const NoLevel = "须填写价位（不设请取消勾选）";

// Where Widget sits in Dlg: a button that moves while the trader aims makes the second click miss.
inline std::string PlaceIn(QWidget& Dlg, QWidget* Widget)
{
    const QPoint At = Widget->mapTo(&Dlg, QPoint(0, 0));
    return QString("%1,%2 %3x%4 in %5x%6")
        .arg(At.x())
        .arg(At.y())
        .arg(Widget->width())
        .arg(Widget->height())
        .arg(Dlg.width())
        .arg(Dlg.height())
        .toStdString();
}

// A reason line shows all of its text: inside its window and as high as its wrapped text needs.
inline void ExpectWhole(QLabel* Label, const std::string& Name)
{
    QWidget* Window = Label->window();
    EXPECT_TRUE(Window->rect().contains(QRect(Label->mapTo(Window, QPoint(0, 0)), Label->size())))
        << Name << ": " << Label->text().toStdString();
    EXPECT_GE(Label->height(), Label->wordWrap() ? Label->heightForWidth(Label->width()) : Label->sizeHint().height())
        << Name << ": " << Label->text().toStdString();
    EXPECT_GE(Label->width(), Label->wordWrap() ? Label->minimumSizeHint().width() : Label->sizeHint().width())
        << Name << ": " << Label->text().toStdString();
}

// How a trader clicks 提交 a second time at the same place: the second click of a double-click (Qt gives its press
// as a double-click event) or a click of its own.
enum class TSecondClick { Double, Single };

// Clicks Submit of an order dialog with result pages, waits for the page Shown (the waiting page, or the result when
// it is in first) and clicks again where Submit was, within the double-click interval; gives the widget the second
// click landed on (null when Shown never came).
template <class TDlg> QWidget* ClickSubmitTwice(TDlg& Dlg, QPushButton* Submit, int Shown, TSecondClick How)
{
    const QPoint At = Submit->mapTo(&Dlg, Submit->rect().center());
    QElapsedTimer Clock;
    Clock.start();
    QTest::mouseClick(Submit, Qt::LeftButton, {}, Submit->rect().center());
    if (!WaitFor([&] { return Dlg.Page() == Shown; }))
        return nullptr;
    QWidget* Under = Dlg.childAt(At);
    if (!Under)
        return nullptr;
    const QPoint Pos = Under->mapFrom(&Dlg, At);
    if (How == TSecondClick::Double) {
        QTest::mouseDClick(Under, Qt::LeftButton, {}, Pos);
        QTest::mouseRelease(Under, Qt::LeftButton, {}, Pos);
    } else {
        QTest::mouseClick(Under, Qt::LeftButton, {}, Pos);
    }
    EXPECT_LT(Clock.elapsed(), QGuiApplication::styleHints()->mouseDoubleClickInterval())
        << "the second click comes within the double-click interval";
    return Under;
}

// The second click of a double-click on Submit (or a quick second click) finds the page Shown and does nothing
// there: no question, no page left. On the waiting page a click of its own past the interval still asks (Messages;
// answer No) and the result then shows.
template <class TDlg>
void ExpectSecondClickIgnored(TDlg& Dlg, QPushButton* Submit, int Shown, TSecondClick How, const QStringList& Messages)
{
    QWidget* Under = ClickSubmitTwice(Dlg, Submit, Shown, How);
    QPushButton* PageButton = Shown == TOrderPages::pgWaiting ? Dlg.RzButton4
        : Shown == TOrderPages::pgOK                          ? Dlg.RzButton5
                                                              : Dlg.RzButton6;
    ASSERT_EQ(Under, PageButton) << "the page's button lies under the submit button";
    UWaitPump::Pump(20);
    EXPECT_TRUE(Messages.isEmpty()) << "nothing asked";
    ASSERT_TRUE(Dlg.isVisible());
    EXPECT_EQ(Dlg.Page(), Shown);
    if (Shown != TOrderPages::pgWaiting)
        return;
    UWaitPump::Pump(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(Dlg.RzButton4, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QString::fromUtf8("无法取消您的操作")));
    EXPECT_EQ(Dlg.Page(), TOrderPages::pgWaiting) << "answered No, the order waits on";
    EXPECT_TRUE(WaitFor([&] { return Dlg.Page() == TOrderPages::pgOK; })) << "the result shows";
}

// On the failed page of Dlg, 确定 leads back to the entry page Entry, and what comes again within the double-click
// interval answers nothing there: the second click of a double-click on 确定 where Target lies under it (Key
// Qt::Key_unknown), or Key 100 ms after a Return on 确定, to Target focused (null: to the widget the form gave the
// focus). The form stays open on its page and nothing is asked. Past the interval Submit takes the same input.
template <class TDlg>
void ExpectAgainIgnored(TDlg& Dlg, int Entry, QPushButton* Target, Qt::Key Key, QPushButton* Submit,
                        const QStringList& Messages)
{
    ASSERT_EQ(Dlg.Page(), TOrderPages::pgFailed);
    const int Interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    UWaitPump::Pump(Interval + 50); // the refusal is read: 确定 takes its input
    QElapsedTimer Clock;
    if (Key == Qt::Key_unknown) {
        const QPoint At = Target->mapTo(&Dlg, Target->rect().center());
        ASSERT_EQ(Dlg.childAt(At), Dlg.RzButton6) << "确定 lies over " << Target->objectName().toStdString();
        Clock.start();
        QTest::mouseClick(Dlg.RzButton6, Qt::LeftButton, {}, Dlg.RzButton6->mapFrom(&Dlg, At));
        ASSERT_EQ(Dlg.Page(), Entry);
        QWidget* Under = Dlg.childAt(At);
        ASSERT_EQ(Under, Target) << Target->objectName().toStdString() << " lies under 确定";
        const QPoint Pos = Under->mapFrom(&Dlg, At);
        QTest::mouseDClick(Under, Qt::LeftButton, {}, Pos);
        QTest::mouseRelease(Under, Qt::LeftButton, {}, Pos);
    } else {
        QApplication::setActiveWindow(&Dlg);
        Dlg.RzButton6->setFocus();
        Clock.start();
        QTest::keyClick(Dlg.RzButton6, Qt::Key_Return);
        ASSERT_EQ(Dlg.Page(), Entry);
        if (Target)
            Target->setFocus();
        QTest::qWait(100);
        QWidget* Focus = QApplication::focusWidget();
        ASSERT_NE(Focus, nullptr);
        QTest::keyClick(Focus, Key);
    }
    EXPECT_LT(Clock.elapsed(), Interval) << "the input comes again within the double-click interval";
    UWaitPump::Pump(50);
    ASSERT_TRUE(Dlg.isVisible()) << "the form stays open";
    EXPECT_EQ(Dlg.Page(), Entry) << "nothing sent";
    EXPECT_TRUE(Messages.isEmpty()) << "nothing asked";

    UWaitPump::Pump(Interval + 50);
    if (Key == Qt::Key_unknown) {
        QTest::mouseClick(Submit, Qt::LeftButton);
    } else {
        Submit->setFocus();
        QTest::keyClick(Submit, Key);
    }
    EXPECT_TRUE(WaitFor([&] { return Dlg.Page() != Entry; })) << "past the interval the form answers again";
}

inline std::string LogText()
{
    std::ifstream In(USysDebugLog::GetLogFileName(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// A program folder beside a desk with its dealing, for a data module on it; message boxes are answered with
// FAnswer and recorded with the addresses opened.
class DeskFolderFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestSupport::TestApp(); }

    explicit DeskFolderFixture(TDeskTradingConfig Dealing = SessionTest::DealingConfig(),
                               std::vector<TDeskProduct> Products = SessionTest::DeskProducts())
        : FDesk("127.0.0.1", 0, std::move(Dealing), std::move(Products))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(FDesk.Started);
        SetAppDir(FDir.path().toStdString());
        DebugRun = false;
        SetMessageBoxHandler(
            [this](QWidget*, QMessageBox::Icon, const QString&, const QString& Text, QMessageBox::StandardButtons) {
                FMessages << Text;
                return FAnswer;
            });
        SetOpenUrlHandler([this](const QUrl& Url) {
            FOpened << Url.toString();
            return true;
        });
    }

    void TearDown() override
    {
        if (FDM)
            FDM->DataModuleDestroy();
        FDM.reset();
        AppDM = nullptr;
        SetMessageBoxHandler({});
        SetOpenUrlHandler({});
        SetAppDir({});
    }

    // Distribution.dst of D with the desk's addresses and no pictures.
    void WriteDistributionFile(TSoftDistribution& D)
    {
        D.TradeHost = "127.0.0.1";
        D.TradeHostB = "127.0.0.1";
        D.TradePort = FDesk.Port();
        D.TickPort = FDesk.Desk->Port(TDeskPort::Quote);
        D.DataHost = "127.0.0.1";
        D.DataPort = FDesk.Desk->Port(TDeskPort::Chart);
        TMemoryStream S;
        PropRecord::WriteRecord(D, S);
        const int32_t NoPicture = 0;
        S.WriteValue(NoPicture);
        S.WriteValue(NoPicture);
        QFile F(FDir.filePath("Distribution.dst"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(QByteArray::fromStdString(S.Bytes()));
    }

    // A new data module on the program folder (the one before destroyed), created but not signed in.
    void CreateDataModule()
    {
        if (FDM)
            FDM->DataModuleDestroy();
        FDM = std::make_unique<TAppDM>();
        AppDM = FDM.get();
        FDM->RequestTimeout = 2000;
        FDM->ProbeTimeout = 300;
        FDM->DataModuleCreate();
    }

    QTemporaryDir FDir;
    SessionTest::TTestDesk FDesk;
    std::unique_ptr<TAppDM> FDM;
    QStringList FMessages;
    QStringList FOpened;
    QMessageBox::StandardButton FAnswer = QMessageBox::Yes;
};

class DialogFixture : public DeskFolderFixture
{
protected:
    // Tests may change the dealing before SetUp signs in (in their constructor).
    explicit DialogFixture(TDeskTradingConfig Dealing = SessionTest::DealingConfig(),
                           std::vector<TDeskProduct> Products = SessionTest::DeskProducts())
        : DeskFolderFixture(std::move(Dealing), std::move(Products))
    {
    }

    void SetUp() override
    {
        DeskFolderFixture::SetUp();
        if (HasFatalFailure())
            return;
        FDesk.Trading->OnLog = [this](const std::string& Line) { FOrders.push_back(Line); };
        WriteDistribution();
        CreateDataModule();
        int Line = 1, Group = 0;
        std::string ErrMsg;
        ASSERT_TRUE(FDM->Login(SessionTest::PracticeId, SessionTest::PracticePassword, 0, Line, Group, ErrMsg))
            << ErrMsg;
        ASSERT_TRUE(FDM->LoadAccountData(ErrMsg, {}, {}, {})) << ErrMsg;
    }

    void WriteDistribution()
    {
        TSoftDistribution D;
        D.SoftName = "Tarnvale";
        D.TradeHostName = "Main";
        WriteDistributionFile(D);
    }

    // The quote feed on, with the lists and the dialogs following it.
    void StartQuotes()
    {
        FDM->AttachTickObservers();
        FDM->SetTickActive(true);
        ASSERT_TRUE(WaitFor([&] { return FDesk.Desk->LinkCount(TDeskPort::Quote) == 1; }));
    }

    // Runs Open (which shows the dialog modally) while Script drives it from inside the modal loop; a dialog
    // the script left open is closed afterwards. Dlg is watched so the script may run after it is gone.
    template <class TDlg>
    bool RunModal(TDlg& Dlg, const std::function<bool()>& Open, const std::function<void()>& Script)
    {
        QPointer<QDialog> Watched(&Dlg);
        QTimer::singleShot(0, &Dlg, [Watched, Script] {
            Script();
            if (Watched && Watched->isVisible())
                Watched->done(QDialog::Rejected);
        });
        return Open();
    }

    // The order line the desk printed last for a command, or empty.
    std::string LastOrder(int Cmd) const
    {
        const std::string Prefix = "order " + std::to_string(Cmd) + ":";
        for (auto It = FOrders.rbegin(); It != FOrders.rend(); ++It)
            if (It->rfind(Prefix, 0) == 0)
                return *It;
        return {};
    }

    std::vector<std::string> FOrders;
};

// The products a typed price is tried on: 5 digits, 3 digits and gold, each with its pip (dUnit) and prices.
struct TPriceProduct
{
    const char* Symbol;
    int Digit;
    double Unit, Bid, Ask;
    int32_t DAmount;
};
inline const std::vector<TPriceProduct>& PriceProducts()
{
    static const std::vector<TPriceProduct> List { { "EURUSD", 5, 0.0001, 1.08500, 1.08502, 100000 },
                                                   { "USDJPY", 3, 0.01, 151.200, 151.202, 100000 },
                                                   { "XAUUSD", 2, 0.1, 2350.00, 2350.30, 100 } };
    return List;
}
inline std::vector<TDeskProduct> PriceDeskProducts()
{
    std::vector<TDeskProduct> Products;
    for (const TPriceProduct& P : PriceProducts()) {
        TDeskProduct D(P.Symbol, P.Digit, P.Bid,
                       static_cast<int>(std::lround((P.Ask - P.Bid) * std::pow(10, P.Digit))));
        D.Unit = P.Unit;
        D.DAmount = P.DAmount;
        Products.push_back(D);
    }
    return Products;
}
// The practice account trading all three, in lots of UnitSize / 100000.
inline TDeskTradingConfig PriceDealing(int32_t UnitSize)
{
    TDeskTradingConfig C = SessionTest::DealingConfig();
    C.CompParams = { { "C01", "XAUUSD", 1 } };
    C.Accounts[0].UnitSize = UnitSize;
    C.Accounts[0].Balance = 1000000;
    return C;
}
// A price as an edit of the product shows it.
inline QString PriceText(double Value, int Digit)
{
    return QString::number(Value, 'f', Digit);
}
// The value of Field in the desk's line of an order ("Stop=1.0845 ").
inline double SentValue(const std::string& Line, const std::string& Field)
{
    const size_t At = Line.find(" " + Field + "=");
    return At == std::string::npos ? -12345 : std::stod(Line.substr(At + Field.size() + 2));
}

} // namespace DialogTest
