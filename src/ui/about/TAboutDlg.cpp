/*
 * Builds and runs the about box. The constructor creates the controls at fixed pixel positions,
 * then fills them from gWorldGlobal and the running system. A click on Image1 switches the credits
 * in SecretPanel on or off, and a click on the panel switches them off. The labels and Button1 are
 * children of SecretPanel, so they vanish while the credits run; closing is held back for that
 * time.
 */
#include "ui/about/TAboutDlg.h"

#include "platform/SystemInfo.h"
#include "support/gWorldGlobal.h"
#include "ui/about/AboutTexts.h"
#include "ui/about/ApplicationIcon.h"
#include "ui/about/ClickLabel.h"
#include "ui/about/ShellOpenDocument.h"
#include "ui/about/TSecretPanel.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// Sized in pixels, not points, so the text keeps fitting the fixed coordinates at any screen
// resolution setting.
QFont SongFont(int pixels)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixels);
    return font;
}

// Returns the concrete label type, so a ClickLabel can be connected without a cast. No layout
// manages these labels; they stay where they are put.
template <typename Label> Label* PlaceLabel(QWidget* parent, const char* name, int left, int top)
{
    auto* label = new Label(parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    return label;
}

void SetText(QLabel* label, const QString& text)
{
    label->setText(text);
    // Without a layout the label would keep its old size and cut off a longer text.
    label->adjustSize();
}

} // namespace

// CustomizeWindowHint with just the title hint leaves the title bar without a close button.
// BuildControls must run before FormCreate, which writes to the labels it creates.
TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setFont(SongFont(13));
    setFixedSize(337, 146);
    BuildControls();
    FormCreate();
}

void TAboutDlg::BuildControls()
{
    Image1 = PlaceLabel<ClickLabel>(this, "Image1", 12, 8);
    Image1->resize(32, 32);
    connect(Image1, &ClickLabel::clicked, this, &TAboutDlg::Image1Click);

    SecretPanel = new TSecretPanel(this);
    SecretPanel->setObjectName(QStringLiteral("SecretPanel"));
    // The panel ends at y = 4 + 101 = 105, exactly where the line Shape1 begins.
    SecretPanel->setGeometry(54, 4, 279, 101);
    QFont creditsFont(QStringLiteral("Times New Roman"));
    creditsFont.setPixelSize(16);
    creditsFont.setBold(true);
    SecretPanel->setFont(creditsFont);
    QPalette creditsPalette = SecretPanel->palette();
    creditsPalette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    SecretPanel->setPalette(creditsPalette);
    connect(SecretPanel, &TSecretPanel::clicked, this, &TAboutDlg::SecretPanelClick);

    // The parent decides what the credits hide: children of SecretPanel disappear, while Image1,
    // WinVer and FreeMem sit on the box itself and stay visible.
    lprogramname = PlaceLabel<QLabel>(SecretPanel, "lprogramname", 0, 2);
    lprogramversion = PlaceLabel<QLabel>(SecretPanel, "lprogramversion", 0, 18);
    lFileVersion = PlaceLabel<QLabel>(SecretPanel, "lFileVersion", 0, 34);
    lcopyright = PlaceLabel<QLabel>(SecretPanel, "lcopyright", 0, 50);
    lurl = PlaceLabel<ClickLabel>(SecretPanel, "lurl", 0, 65);
    ldate = PlaceLabel<QLabel>(SecretPanel, "ldate", 0, 81);
    // The credits are navy; the controls on the panel keep the box's own text colour.
    QPalette plain = palette();
    // Setting a colour to its own value marks it as explicitly set. Without that mark the controls
    // would inherit the panel's navy.
    plain.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    plain.setColor(QPalette::ButtonText, palette().color(QPalette::ButtonText));
    // The cast gives the list a single element type, as lurl is a ClickLabel pointer.
    for (QLabel* label : {lprogramname, lprogramversion, lFileVersion, lcopyright, static_cast<QLabel*>(lurl), ldate}) {
        label->setFont(SongFont(12));
        label->setPalette(plain);
    }
    // Must follow the loop, which gives lurl the same font and palette as the other labels.
    QFont urlFont = SongFont(12);
    urlFont.setUnderline(true);
    lurl->setFont(urlFont);
    QPalette urlPalette = plain;
    urlPalette.setColor(QPalette::WindowText, Qt::blue);
    lurl->setPalette(urlPalette);
    lurl->setCursor(Qt::PointingHandCursor);
    connect(lurl, &ClickLabel::clicked, this, &TAboutDlg::lurlClick);

    Button1 = new QPushButton(QStringLiteral("确定"), SecretPanel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(214, 2, 63, 24);
    // Without its own font the button would inherit the panel's bold credits font.
    Button1->setFont(font());
    Button1->setPalette(plain);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(54, 105, 279, 2);
    // The line is nothing but the filled background of a frame 2 pixels high, so it needs the fill
    // switched on.
    Shape1->setAutoFillBackground(true);
    QPalette black = Shape1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Shape1->setPalette(black);

    WinVer = PlaceLabel<QLabel>(this, "WinVer", 54, 114);
    FreeMem = PlaceLabel<QLabel>(this, "FreeMem", 54, 130);
}

// Copies the values as they are now, so gWorldGlobal should be initialised before the box is
// created; otherwise the built-in defaults appear.
void TAboutDlg::FormCreate()
{
    setWindowTitle(AboutTexts::Caption(gWorldGlobal::ProductName));
    SetText(lprogramname, QString::fromStdString(gWorldGlobal::ProductName));
    SetText(lprogramversion, AboutTexts::ProductVersion(gWorldGlobal::ProductVersion));
    SetText(lFileVersion, AboutTexts::FileVersion(gWorldGlobal::FileVersion));
    SetText(lcopyright, AboutTexts::Copyright(gWorldGlobal::LegalCopyright));
    SetText(lurl, QString::fromStdString(gWorldGlobal::Website));
    SetText(ldate, AboutTexts::FileDate(gWorldGlobal::VersionDate, QLocale()));
    // The box draws its own icon when the application has no window icon.
    const QIcon icon = QApplication::windowIcon().isNull() ? ApplicationIcon() : QApplication::windowIcon();
    Image1->setPixmap(icon.pixmap(32, 32));
    // The text is the fifth of six lines, so four blank lines scroll in before it.
    SecretPanel->SetLines(
        {QString(), QString(), QString(), QString(), QString::fromUtf8(gWorldGlobal::AboutPictureText), QString()});
    SetText(WinVer, AboutTexts::WindowsVersion(qv::RunningKernelVersion()));
    SetText(FreeMem, AboutTexts::PhysicalMemory(qv::TotalPhysicalMemory(), QLocale()));
}

void TAboutDlg::lurlClick()
{
    // Passes on the text as shown; ShellOpenDocument refuses anything that is not a web address.
    ShellOpenDocument(lurl->text());
}

void TAboutDlg::Image1Click()
{
    SecretPanel->SetActive(!SecretPanel->Active());
}

void TAboutDlg::SecretPanelClick()
{
    // The panel reports clicks while idle too; those must not start the credits, which is left to
    // Image1.
    if (SecretPanel->Active())
        SecretPanel->SetActive(false);
}

void TAboutDlg::reject()
{
    // Escape ends with the same Accepted result as the button. QDialog also sends a window close
    // request through reject(), so that is held back as well while the credits run.
    if (!SecretPanel->Active())
        accept();
}

void TAboutDlg::showEvent(QShowEvent* event)
{
    // Subtracting the centre of the box's own rectangle, (168, 72) for 337 x 146, turns the
    // screen's centre into a top-left corner. This runs on each show; without a screen the
    // position stays.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
