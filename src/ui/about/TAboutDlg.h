#pragma once

#include <QDialog>

#include <functional>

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
    using DocumentOpener = std::function<void(const QString& document)>;

    explicit TAboutDlg(DocumentOpener openDocument, QWidget* parent = nullptr);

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

    DocumentOpener m_openDocument;
};

// Shows the about box modally and frees it when it closes.
void ShowAboutBox(QWidget* parent, const TAboutDlg::DocumentOpener& openDocument);
