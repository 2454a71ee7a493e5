// The editor of one indicator's text, with a test compile on sample bars.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;

class TfrmIndContent : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIndContent(QWidget* Parent = nullptr);

    // Shows Text under the window caption Caption; on OK Text receives the edited text (CR LF line ends).
    bool Execute(const std::string& Caption, std::string& Text);

    // Asked on OK: false keeps the dialog open and shows Error.
    std::function<bool(const std::string& Text, std::string& Error)> OnCheckText;

    QPlainTextEdit* mmConent;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button1;

private:
    void Button1Click();
    void Button5Click();
    std::string MemoText() const;
};
