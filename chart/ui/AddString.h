// The text tool's dialog: the text, its colour (a swatch that opens the colour dialog) and its size.
#pragma once

#include "Comm.h"

#include <QDialog>

#include <string>

class QColorDialog;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class TFlatGP;

class TAddStr : public QDialog
{
    Q_OBJECT

public:
    explicit TAddStr(QWidget* Owner = nullptr);

    // The typed text in the desk's code page, the size and the chosen colour.
    std::string Text() const;
    int Size() const;
    TColor Colour() const;

    QPlainTextEdit* Memo1;
    QLabel* Label1;
    TFlatGP* FColor;
    QLabel* Label2;
    // A spin edit: the size is always a whole number.
    QSpinBox* Edit1;
    TFlatGP* FlatGP1;
    QColorDialog* ColorDialog1;

    // The swatch's click: runs the colour dialog and takes the colour the user confirms.
    void FColorClick();
};
