/*
 * Modal dialog that collects a text string, a colour and a size; after it closes, the values are
 * read through Text, Size and Colour. The colour swatch opens a colour picker seeded with its
 * current colour. The confirm button closes the dialog with Accepted through its modal result.
 */
#include "AddString.h"

#include "FlatGP.h"
#include "ImageCanvas.h"
#include "UNamedControl.h"
#include "UTextCodec.h"

#include <QColorDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

constexpr TColor Green = 0x008000;

} // namespace

TAddStr::TAddStr(QWidget* Owner)
    : QDialog(Owner)
{
    setObjectName(QStringLiteral("AddStr"));
    setWindowTitle(QString::fromUtf8(u8"添加文字"));
    setFixedSize(376, 90);
    Memo1 = MakeNamed<QPlainTextEdit>(this, "Memo1");
    Memo1->setGeometry(8, 6, 360, 44);
    Label1 = MakeNamed<QLabel>(this, "Label1", "颜色");
    Label1->setGeometry(8, 60, 30, 20);
    FColor = MakeNamed<TFlatGP>(this, "FColor");
    FColor->setGeometry(40, 58, 40, 24);
    FColor->SetColorBorder(Green);
    FColor->setCursor(Qt::PointingHandCursor);
    FColor->OnClick = [this] { FColorClick(); };
    Label2 = MakeNamed<QLabel>(this, "Label2", "大小");
    Label2->setGeometry(100, 60, 30, 20);
    Edit1 = MakeNamed<QSpinBox>(this, "Edit1");
    Edit1->setGeometry(132, 58, 60, 24);
    // The size is limited to 1 to 100 and starts at 8.
    Edit1->setRange(1, 100);
    Edit1->setValue(8);
    FlatGP1 = MakeNamed<TFlatGP>(this, "FlatGP1");
    FlatGP1->setGeometry(280, 58, 88, 26);
    FlatGP1->SetCaption(QString::fromUtf8(u8"确定"));
    FlatGP1->SetColorBorder(Green);
    FlatGP1->SetBeginColor(0x808080);
    FlatGP1->SetOverColor(0xFFFFFF);
    FlatGP1->SetFlatX(FxTop);
    FlatGP1->SetFlatStyle(fsColor);
    // Clicking this button ends exec with Accepted.
    FlatGP1->SetModalResult(QDialog::Accepted);
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    // Without an owner, the dialog keeps its default position.
    if (Owner) {
        // Centred on the main window.
        const QWidget* main = Owner->window();
        move(main->geometry().center() - rect().center());
    }
}

std::string TAddStr::Text() const
{
    return FromQString(Memo1->toPlainText());
}

int TAddStr::Size() const
{
    return Edit1->value();
}

TColor TAddStr::Colour() const
{
    return FColor->Color();
}

void TAddStr::FColorClick()
{
    // The picker opens on the swatch's present colour, and only an accepted pick replaces it, so
    // cancelling leaves the colour unchanged.
    ColorDialog1->setCurrentColor(QColor(ToQRgb(FColor->Color())));
    if (ColorDialog1->exec() == QDialog::Accepted) {
        FColor->SetColor(FromQRgb(ColorDialog1->currentColor().rgb()));
    }
}
