#pragma once
// The login window: account, password, account kind, agreement, proxy and language; signs in through the
// data module and runs the account load with a progress bar.

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TAppDM;
class TLoginFlow;
enum class TLoginStage;

class TfrmLoginX : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLoginX(TAppDM* DM, QWidget* Parent = nullptr);
    ~TfrmLoginX() override;

    // Modal; true when the sign-in and the account load both succeeded.
    bool Execute();

    // The components, by their names (also their object names).
    QLabel* Image1;
    QLabel* Image2;
    QLabel* Label9;
    QComboBox* cmbUser;
    QLabel* Label10;
    QLineEdit* edtPwd;
    QLabel* Label3;
    QComboBox* cmbtype;
    QCheckBox* chbRemind;
    QLabel* Label12;
    QCheckBox* chbConfirm;
    QLabel* lblConfirm;
    QPushButton* BitBtn4;
    QLabel* Label4;
    QLabel* lblHomePage;
    QProgressBar* ProgressBar1;
    QLabel* Label2;
    QComboBox* cmblanguage;
    QLabel* Label13;
    QWidget* pnOption;
    QLabel* Label1;
    QComboBox* cmbNet;
    QLabel* Label11;
    QComboBox* cmbServer;
    QLabel* Label5;
    QComboBox* ComboBox1;
    QLabel* Label6;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLabel* Label7;
    QLineEdit* Edit3;
    QLabel* Label8;
    QLineEdit* Edit4;
    QPushButton* AdvGlowButton2;

    // A wrong field's label colour ($5A3401 as $BBGGRR).
    static QColor MarkColor();

    void BitBtn4Click();
    void cmblanguageChange();
    void Label4Click();
    void lblHomePageClick();
    void lblConfirmClick();
    void Image2Click();
    void BitBtn1Click();

    void LoadStarted(int Count);
    void LoadProgress(int Step);
    void LoadFinished();

    // Every way of closing the window that is not OK (close glyph, system close, Escape) ends a sign-in
    // under way.
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildComponents();
    void FormCreate();
    // The hit test of the borderless window: true where it answers "caption", the band the window is
    // dragged by (the top 120 pixels, less the close glyph).
    bool WMNCHitTest(const QPoint& ClientPos) const;
    // Shows why the sign-in stopped and focuses the field to look at.
    void LoginFailed(TLoginStage Stage, const std::string& Text);

    TAppDM* FDM;
    std::unique_ptr<TLoginFlow> FLoginFlow;
    QColor FNormalColor;
    QPoint FDragOffset;
    bool FDragging = false;
};
