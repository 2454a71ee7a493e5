#pragma once
// The practice-account registration dialog of the login window.

#include "UBaseDlgEx.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCustRegister : public TfrmBaseDlgEx
{
    Q_OBJECT
public:
    TfrmCustRegister(TAppDM* DM, QWidget* Parent = nullptr);

    // Modal; true with the new account id when a registration succeeded.
    bool Execute(std::string& NewLogin);

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label5;
    QLineEdit* Edit3;
    QLabel* Label9;
    QLineEdit* Edit7;
    QLabel* Label6;
    QLineEdit* Edit4;
    QLabel* Label7;
    QLineEdit* Edit5;
    QLabel* Label8;
    QLineEdit* Edit6;
    QLabel* Label10;
    QLineEdit* Edit8;
    QLabel* Label11;
    QLineEdit* Edit9;
    QPushButton* AdvGlowButton1;
    QPushButton* AdvGlowButton2;

    void Button1Click();
    void ResetLabelColors();

private:
    std::string FNewLogin;
};
