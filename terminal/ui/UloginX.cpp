/*
 * Runs the frameless sign-in window. The constructor builds every control by position, and
 * FormCreate fills them from the distribution settings and the saved configuration. Choosing a
 * language reloads the resource file and retranslates the window. The sign-in button checks the
 * password and the agreement box, gathers the fields into a TLoginInput and hands it to
 * TLoginFlow, whose callbacks drive the progress bar and report failures. Clickable labels and the
 * close glyph work through the event filter, and a press in the top band drags the window.
 */
#include "UloginX.h"

#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UClientConfig.h"
#include "UCustRegister.h"
#include "ULabelColor.h"
#include "ULocalizeControl.h"
#include "ULoginFlow.h"
#include "UNamedControl.h"
#include "USYSResources.h"
#include "USoftDistribution.h"
#include "UTextCodec.h"
#include "UWarningDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// The window's fixed size; the background, close glyph, progress bar and option fields are placed
// against it.
constexpr int FormWidth = 403;
constexpr int FormHeight = 324;
// Height of the top band that a left press drags the window by. 0.37 of 324 is about 120, the edge
// of the drawn dark band.
constexpr int CaptionBand = 120;

// Makes a named label at a position, sized to its text. Underlined makes it look like a link;
// callers install the event filter that handles its clicks.
QLabel* MakeLabel(QWidget* Parent, const char* Name, const char* Text, int X, int Y, bool Underlined = false)
{
    QLabel* L = MakeNamed<QLabel>(Parent, Name);
    L->setText(QString::fromUtf8(Text));
    L->move(X, Y);
    L->adjustSize();
    if (Underlined) {
        QFont F = L->font();
        F.setUnderline(true);
        L->setFont(F);
        L->setCursor(Qt::PointingHandCursor);
    }
    return L;
}

// Paints the built-in background: a dark-blue gradient down to 0.37 of the height and a light one
// below. The stops at 0.37 and 0.371 make the change a sharp line, not a fade.
QPixmap DrawBackground()
{
    QPixmap P(FormWidth, FormHeight);
    QPainter G(&P);
    QLinearGradient Grad(0, 0, 0, FormHeight);
    Grad.setColorAt(0, QColor(0x1E, 0x3A, 0x5F));
    Grad.setColorAt(0.37, QColor(0x2B, 0x55, 0x85));
    Grad.setColorAt(0.371, QColor(0xEE, 0xF1, 0xF5));
    Grad.setColorAt(1, QColor(0xDD, 0xE3, 0xEA));
    G.fillRect(P.rect(), Grad);
    G.setPen(QColor(0xFF, 0xFF, 0xFF));
    QFont F = G.font();
    F.setPointSize(20);
    F.setBold(true);
    G.setFont(F);
    G.drawText(QRect(0, 30, FormWidth, 60), Qt::AlignCenter, QStringLiteral("Tarnvale"));
    return P;
}

// A 17 by 17 transparent image with a white 2-pixel cross from (4,4) to (12,12), drawn as the
// close glyph.
QPixmap DrawCloseGlyph()
{
    QPixmap P(17, 17);
    P.fill(Qt::transparent);
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    G.setPen(QPen(Qt::white, 2));
    G.drawLine(4, 4, 12, 12);
    G.drawLine(12, 4, 4, 12);
    return P;
}

// Drops leading and trailing spaces before conversion; used for the id and password given to the
// flow.
std::string Trimmed(const QString& S)
{
    return FromQString(S.trimmed());
}

} // namespace

TfrmLoginX::~TfrmLoginX() = default;

TfrmLoginX::TfrmLoginX(TAppDM* DM, QWidget* Parent)
    : QDialog(Parent, Qt::FramelessWindowHint | Qt::Dialog)
    , FDM(DM)
    , FLoginFlow(std::make_unique<TLoginFlow>(*DM))
{
    setObjectName(QStringLiteral("frmLoginX"));
    // The window's own caption is not translated.
    setProperty("Tag", 99);
    setFixedSize(FormWidth, FormHeight);
    BuildComponents();
    // Label3's default text colour, read after BuildComponents so BitBtn4Click can reset marked
    // labels to it.
    FNormalColor = Label3->palette().color(QPalette::WindowText);
    FLoginFlow->OnLoadStarted = [this](int Count) { LoadStarted(Count); };
    FLoginFlow->OnLoadProgress = [this](int Step) { LoadProgress(Step); };
    FLoginFlow->OnLoadFinished = [this] { LoadFinished(); };
    FLoginFlow->OnFailed = [this](TLoginStage Stage, const std::string& Text) { LoginFailed(Stage, Text); };
    // FormCreate needs every control built, and the flow's callbacks are already set by this
    // point.
    FormCreate();
    // Centres the window on the primary screen's available area; with no screen it stays where Qt
    // placed it.
    if (const QScreen* S = QGuiApplication::primaryScreen())
        move(S->availableGeometry().center() - rect().center());
}

QColor TfrmLoginX::MarkColor()
{
    // $5A3401: blue 0x5A, green 0x34, red 0x01.
    return QColor(0x01, 0x34, 0x5A);
}

// Lays out every control by absolute position. Image1 is made first and covers the whole window;
// siblings made later stack above it.
void TfrmLoginX::BuildComponents()
{
    Image1 = MakeNamed<QLabel>(this, "Image1");
    Image1->setGeometry(0, 0, FormWidth, FormHeight);
    Image1->setPixmap(DrawBackground());
    Image1->setScaledContents(true);

    Image2 = MakeNamed<QLabel>(this, "Image2");
    // Top-right corner with a 4-pixel margin: x = 403 - 17 - 4 = 382.
    Image2->setGeometry(FormWidth - 17 - 4, 4, 17, 17);
    Image2->setPixmap(DrawCloseGlyph());
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->installEventFilter(this);

    const int LabelX = 70, FieldX = 150, FieldW = 170;
    Label9 = MakeLabel(this, "Label9", "用户账户", LabelX, 134);
    cmbUser = MakeNamed<QComboBox>(this, "cmbUser");
    cmbUser->setEditable(true);
    cmbUser->setGeometry(FieldX, 130, FieldW, 22);
    // Account ids are typed in upper case.
    connect(cmbUser, &QComboBox::editTextChanged, this, [this](const QString& T) {
        const QString U = T.toUpper();
        if (U != T) {
            // The cursor position is restored because setEditText moves it. setEditText raises
            // this signal again, but then U equals T and nothing changes.
            const int Cursor = cmbUser->lineEdit()->cursorPosition();
            cmbUser->setEditText(U);
            cmbUser->lineEdit()->setCursorPosition(Cursor);
        }
    });

    Label10 = MakeLabel(this, "Label10", "用户密码", LabelX, 164);
    edtPwd = MakeNamed<QLineEdit>(this, "edtPwd");
    edtPwd->setEchoMode(QLineEdit::Password);
    edtPwd->setGeometry(FieldX, 160, FieldW, 22);

    Label3 = MakeLabel(this, "Label3", "帐号类型", LabelX, 194);
    cmbtype = MakeNamed<QComboBox>(this, "cmbtype");
    // Index 0 is the practice account and 1 the live one; cmblanguageChange retitles both, and
    // Label4Click picks 0 after a sign-up.
    cmbtype->addItems({ QStringLiteral("模拟账户"), QStringLiteral("实盘账户") });
    cmbtype->setGeometry(FieldX, 190, FieldW, 22);

    chbRemind = MakeNamed<QCheckBox>(this, "chbRemind");
    chbRemind->setChecked(true);
    chbRemind->move(FieldX, 218);
    Label12 = MakeLabel(this, "Label12", "记住我?", FieldX + 20, 220);

    chbConfirm = MakeNamed<QCheckBox>(this, "chbConfirm");
    chbConfirm->move(FieldX + 90, 218);
    lblConfirm = MakeLabel(this, "lblConfirm", "同意入市协议", FieldX + 110, 220, true);
    lblConfirm->installEventFilter(this);

    BitBtn4 = MakeNamed<QPushButton>(this, "BitBtn4");
    BitBtn4->setText(QStringLiteral("登录"));
    // The default button, so Enter in a field signs in.
    BitBtn4->setDefault(true);
    BitBtn4->setGeometry(FieldX, 248, 90, 28);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmLoginX::BitBtn4Click);

    Label4 = MakeLabel(this, "Label4", "注册模拟帐号", FieldX + 100, 255, true);
    Label4->installEventFilter(this);

    // Filled with the home page address in FormCreate and opened by a click; kept hidden here.
    lblHomePage = MakeLabel(this, "lblHomePage", "", 10, 290);
    lblHomePage->setProperty("Tag", 99);
    lblHomePage->hide();
    lblHomePage->installEventFilter(this);

    ProgressBar1 = MakeNamed<QProgressBar>(this, "ProgressBar1");
    // A 10-pixel strip along the bottom edge, shown only while the flow loads.
    ProgressBar1->setGeometry(0, FormHeight - 10, FormWidth, 10);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    // The language choice sits outside the visible area: it is set from the remembered language.
    Label2 = MakeLabel(this, "Label2", "选择语言", LabelX, FormHeight + 40);
    cmblanguage = MakeNamed<QComboBox>(this, "cmblanguage");
    cmblanguage->addItems({ QStringLiteral("English"), QStringLiteral("简体中文"), QStringLiteral("繁體中文") });
    // Index 1 is also the fallback FormCreate uses when the saved language is not in the list.
    cmblanguage->setCurrentIndex(1);
    cmblanguage->setGeometry(FieldX, FormHeight + 36, FieldW, 22);
    // activated fires only on a user choice, not on setCurrentIndex, so FormCreate calls
    // cmblanguageChange itself.
    connect(cmblanguage, &QComboBox::activated, this, &TfrmLoginX::cmblanguageChange);

    Label13 = MakeLabel(this, "Label13", "网络设置", 10, 255, true);
    Label13->hide();
    Label13->installEventFilter(this);

    // Panel of line, server and proxy fields, hidden until toggled. It fills its background so it
    // covers what lies beneath; FormCreate moves it to y 140, where its 184 pixels reach the
    // window's bottom.
    pnOption = MakeNamed<QWidget>(this, "pnOption");
    pnOption->setGeometry(0, 0, FormWidth, 184);
    pnOption->setAutoFillBackground(true);
    pnOption->hide();
    Label1 = MakeLabel(pnOption, "Label1", "网络线路", 10, 10);
    cmbNet = MakeNamed<QComboBox>(pnOption, "cmbNet");
    cmbNet->addItems({ QStringLiteral("自动选择"), QStringLiteral("电信线路"), QStringLiteral("联通线路") });
    cmbNet->setGeometry(80, 6, 110, 22);
    Label11 = MakeLabel(pnOption, "Label11", "服务器", 205, 10);
    cmbServer = MakeNamed<QComboBox>(pnOption, "cmbServer");
    cmbServer->setGeometry(265, 6, 120, 22);
    Label5 = MakeLabel(pnOption, "Label5", "代理类型", 10, 40);
    ComboBox1 = MakeNamed<QComboBox>(pnOption, "ComboBox1");
    ComboBox1->addItems(
        { QStringLiteral("None"), QStringLiteral("HTTP"), QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5") });
    ComboBox1->setGeometry(80, 36, 110, 22);
    Label6 = MakeLabel(pnOption, "Label6", "主机名称", 10, 70);
    Edit1 = MakeNamed<QLineEdit>(pnOption, "Edit1");
    Edit1->setGeometry(80, 66, 200, 22);
    Edit2 = MakeNamed<QLineEdit>(pnOption, "Edit2");
    Edit2->setGeometry(290, 66, 95, 22);
    Label7 = MakeLabel(pnOption, "Label7", "用户名称", 10, 100);
    Edit3 = MakeNamed<QLineEdit>(pnOption, "Edit3");
    Edit3->setGeometry(80, 96, 110, 22);
    Label8 = MakeLabel(pnOption, "Label8", "用户密码", 200, 100);
    Edit4 = MakeNamed<QLineEdit>(pnOption, "Edit4");
    Edit4->setEchoMode(QLineEdit::Password);
    Edit4->setGeometry(265, 96, 120, 22);
    AdvGlowButton2 = MakeNamed<QPushButton>(pnOption, "AdvGlowButton2");
    AdvGlowButton2->setText(QStringLiteral("确定"));
    AdvGlowButton2->setGeometry(300, 140, 85, 26);
    // The panel is visible when its button is pressed, so the toggle hides it; the fields are read
    // only when signing in.
    connect(AdvGlowButton2, &QPushButton::clicked, this, &TfrmLoginX::BitBtn1Click);
}

void TfrmLoginX::FormCreate()
{
    // FDM's Distribution and Config pointers must be set before the window is built.
    const TSoftDistribution& Dist = *FDM->Distribution;
    TClientConfig& Config = *FDM->Config;
    const std::string AppDir = GetAppDir();

    pnOption->move(0, 140);
    // UserRegType 2 hides the sign-up link; Label4Click handles 1 and the other values.
    if (Dist.UserRegType == 2)
        Label4->hide();
    const QString LoginPng = ToQString(JoinPath({ AppDir, "login.png" }));
    // A login.png beside the program replaces the drawn background and is scaled to the window.
    if (QFileInfo::exists(LoginPng))
        Image1->setPixmap(QPixmap(LoginPng));
    SetApplicationTitle(ToQString(Dist.SoftName));
    lblHomePage->setText(ToQString(Dist.CompHomepage));

    cmbServer->clear();
    cmbServer->addItem(QStringLiteral("自动选择"));
    // Index 0 is the automatic choice, followed by each non-empty trade host in order, so an empty
    // name moves the later ones up.
    for (const std::string* Name : { &Dist.TradeHostName, &Dist.TradeHostName2, &Dist.TradeHostName3,
                                     &Dist.TradeHostName4, &Dist.TradeHostName5 })
        if (!Name->empty())
            cmbServer->addItem(ToQString(*Name));
    cmbServer->setCurrentIndex(0);
    // LastServer is an index into that list. Example: with two hosts the list has 3 entries, so a
    // saved 3 keeps index 0.
    if (cmbServer->count() > Config.LastServer && Config.LastServer >= 0)
        cmbServer->setCurrentIndex(Config.LastServer);

    const int Lang = cmblanguage->findText(ToQString(Config.SYSResourceFile), Qt::MatchExactly);
    cmblanguage->setCurrentIndex(Lang >= 0 ? Lang : 1);
    // Translates the window now, before the saved values fill the fields.
    cmblanguageChange();

    if (Config.LastUserType >= 0 && Config.LastUserType < cmbtype->count())
        cmbtype->setCurrentIndex(Config.LastUserType);
    for (const std::string& User : Config.UserList)
        cmbUser->addItem(ToQString(User));

    if (Config.ProxyIs >= 0 && Config.ProxyIs < ComboBox1->count())
        ComboBox1->setCurrentIndex(Config.ProxyIs);
    Edit1->setText(ToQString(Config.ProxyHost));
    Edit2->setText(QString::number(Config.ProxyPort));
    Edit3->setText(ToQString(Config.ProxyUser));
    Edit4->setText(ToQString(Config.ProxyPassword));

    // Without MatchCaseSensitive the match ignores case. An unknown last user clears the edit
    // instead of leaving the first listed id shown.
    if (cmbUser->count() > 0) {
        const int I = cmbUser->findText(ToQString(Config.LastUser), Qt::MatchFixedString);
        if (I >= 0)
            cmbUser->setCurrentIndex(I);
        else
            cmbUser->setEditText(QString());
    }

    // Without confirm.rtf the agreement box is hidden, and BitBtn4Click then skips the agreement
    // check.
    if (!QFileInfo::exists(ToQString(JoinPath({ AppDir, "confirm.rtf" })))) {
        lblConfirm->hide();
        chbConfirm->hide();
    }
}

bool TfrmLoginX::Execute()
{
    // True only when BitBtn4Click accepted after the flow finished.
    return exec() == QDialog::Accepted;
}

void TfrmLoginX::cmblanguageChange()
{
    const int Index = cmblanguage->currentIndex();
    // Index 1 loads Simplified, 2 Traditional, and any other index English, each as a .lng file in
    // the program folder.
    const char* Name = Index == 1 ? "Simplified" : Index == 2 ? "Traditional" : "English";
    TSYSResources& Res = *FDM->Resources;
    Res.FileName = JoinPath({ GetAppDir(), std::string(Name) + ".lng" });
    Res.LoadFromFile();
    LoadQtTranslations(Res);
    LocalizeControl(Res, this, "");
    // The chosen account kind is saved before the item texts are retitled and restored after.
    const int Kind = cmbtype->currentIndex();
    cmbtype->setItemText(0, ToQString(Res.GetRes("", "PRACTICE", FromUtf8("模拟账户"))));
    cmbtype->setItemText(1, ToQString(Res.GetRes("", "LIVE", FromUtf8("真实账户"))));
    cmbtype->setCurrentIndex(Kind);
}

void TfrmLoginX::BitBtn4Click()
{
    // Both labels go back to the normal colour first, so only the current problem stays marked.
    SetLabelColor(Label10, FNormalColor);
    SetLabelColor(lblConfirm, FNormalColor);
    if (edtPwd->text().trimmed().isEmpty()) {
        SetLabelColor(Label10, MarkColor());
        edtPwd->setFocus();
        return;
    }
    // isVisibleTo means the box counts unless FormCreate hid it, even before the window itself is
    // shown.
    if (chbConfirm->isVisibleTo(this) && !chbConfirm->isChecked()) {
        SetLabelColor(lblConfirm, MarkColor());
        chbConfirm->setFocus();
        const std::string Wave = JoinPath({ GetAppDir(), "fengxian.wav" });
        PlayWaveFile(Wave);
        return;
    }
    TLoginInput Input;
    Input.CustId = Trimmed(cmbUser->currentText());
    Input.Password = Trimmed(edtPwd->text());
    // Choices go as indexes: account 0 practice or 1 live, proxy 0 None up to 3 SOCKS5.
    Input.AccountKind = static_cast<uint8_t>(cmbtype->currentIndex());
    Input.Line = cmbNet->currentIndex();
    Input.Remember = chbRemind->isChecked();
    Input.Language = FromQString(cmblanguage->currentText());
    Input.ProxyIs = ComboBox1->currentIndex();
    Input.ProxyHost = FromQString(Edit1->text());
    Input.ProxyPort = FromQString(Edit2->text());
    Input.ProxyUser = FromQString(Edit3->text());
    Input.ProxyPassword = FromQString(Edit4->text());

    // Disabled so a second click cannot start another run while Run works.
    BitBtn4->setEnabled(false);
    QPointer<TfrmLoginX> Self(this);
    const bool Done = FLoginFlow->Run(Input);
    // Self turns null if the window is destroyed during Run, and then no member is touched.
    if (!Self)
        return;
    BitBtn4->setEnabled(true);
    if (Done)
        accept();
}

// Shows the flow's message, then focuses the field the stage points at; other stages leave the
// focus alone.
void TfrmLoginX::LoginFailed(TLoginStage Stage, const std::string& Text)
{
    ShowInfo(this, Text);
    if (Stage == TLoginStage::ProxyPort)
        Edit2->setFocus();
    else if (Stage == TLoginStage::SignIn)
        edtPwd->setFocus();
}

void TfrmLoginX::reject()
{
    // Closing ends a sign-in under way; the terminal then ends without a main window.
    FLoginFlow->Cancel();
    QDialog::reject();
}

// The bar runs from 0 to the flow's step count; LoadProgress sets the step and LoadFinished hides
// the bar.
void TfrmLoginX::LoadStarted(int Count)
{
    ProgressBar1->setRange(0, Count);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
}

void TfrmLoginX::LoadProgress(int Step)
{
    ProgressBar1->setValue(Step);
}

void TfrmLoginX::LoadFinished()
{
    ProgressBar1->hide();
}

void TfrmLoginX::Label4Click()
{
    const TSoftDistribution& Dist = *FDM->Distribution;
    // Type 1 opens the registration page. Any other type runs the register dialog modally; a new
    // login then selects the practice kind and fills both id and password with it.
    if (Dist.UserRegType == 1) {
        OpenURL(Dist.UserRegUrl);
        return;
    }
    TfrmCustRegister Dlg(FDM, this);
    std::string NewLogin;
    if (Dlg.Execute(NewLogin)) {
        cmbtype->setCurrentIndex(0);
        cmbUser->setEditText(ToQString(NewLogin));
        edtPwd->setText(ToQString(NewLogin));
    }
}

void TfrmLoginX::lblHomePageClick()
{
    OpenURL(FDM->Distribution->CompHomepage);
}

void TfrmLoginX::lblConfirmClick()
{
    TfrmWarningDlg Dlg(FDM, this);
    Dlg.exec();
}

void TfrmLoginX::Image2Click()
{
    reject();
}

// Toggles the options panel; reached from Label13 and from the panel's own button.
void TfrmLoginX::BitBtn1Click()
{
    pnOption->setVisible(!pnOption->isVisible());
}

bool TfrmLoginX::eventFilter(QObject* Watched, QEvent* Event)
{
    // A left press on a watched control runs its handler and is consumed. Presses on other watched
    // objects, and all other events, go to QDialog.
    if (Event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        if (Watched == Image2)
            Image2Click();
        else if (Watched == lblConfirm)
            lblConfirmClick();
        else if (Watched == Label4)
            Label4Click();
        else if (Watched == lblHomePage)
            lblHomePageClick();
        else if (Watched == Label13)
            BitBtn1Click();
        else
            return QDialog::eventFilter(Watched, Event);
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// True inside the top 120-pixel band, except on the close glyph plus a 1-pixel margin, so a press
// there closes instead of dragging. Example: (390,10) lies in the glyph's area (381..399, 3..21),
// so the result is false.
bool TfrmLoginX::WMNCHitTest(const QPoint& ClientPos) const
{
    if (ClientPos.y() < 0 || ClientPos.y() >= CaptionBand || ClientPos.x() < 0 || ClientPos.x() >= width())
        return false;
    return !Image2->geometry().adjusted(-1, -1, 1, 1).contains(ClientPos);
}

void TfrmLoginX::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && WMNCHitTest(Event->position().toPoint())) {
        FDragging = true;
        // The offset from the frame's top-left corner, so the window moves exactly as far as the
        // mouse.
        FDragOffset = Event->globalPosition().toPoint() - frameGeometry().topLeft();
        Event->accept();
        return;
    }
    QDialog::mousePressEvent(Event);
}

void TfrmLoginX::mouseMoveEvent(QMouseEvent* Event)
{
    if (FDragging && (Event->buttons() & Qt::LeftButton)) {
        move(Event->globalPosition().toPoint() - FDragOffset);
        Event->accept();
        return;
    }
    QDialog::mouseMoveEvent(Event);
}

void TfrmLoginX::mouseReleaseEvent(QMouseEvent* Event)
{
    // Any release ends a drag, whichever button it was.
    FDragging = false;
    QDialog::mouseReleaseEvent(Event);
}
