#pragma once

#include <QDialog>

class ClickLabel;
class QFrame;
class QLabel;
class QPushButton;
class TSecretPanel;

// The about box: product texts from the application values, the running system's version and
// memory, and a panel of scrolling credits behind the labels.
class TAboutDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit TAboutDlg(QWidget* parent = nullptr);

    ClickLabel* Image1 = nullptr;
    TSecretPanel* SecretPanel = nullptr;
    QLabel* lprogramname = nullptr;
    QLabel* lprogramversion = nullptr;
    QLabel* lFileVersion = nullptr;
    QLabel* lcopyright = nullptr;
    ClickLabel* lurl = nullptr;
    QLabel* ldate = nullptr;
    QPushButton* Button1 = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* WinVer = nullptr;
    QLabel* FreeMem = nullptr;

    void lurlClick();
    void Image1Click();
    void SecretPanelClick();

    // While the credits run the OK button is hidden, and Escape does not close the box either.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void FormCreate();
};
