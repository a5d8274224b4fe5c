/*
 * Shows the program's message boxes and turns the user's reaction into a modal result.
 * AppMessageDlg passes the request to the UI services, whose Qt implementation builds a
 * TAppMessageBox, runs it and reads Answer. The constructor makes the buttons from a bit mask and
 * works out in advance what Escape answers. Clicks, Escape and the close box store m_answer before
 * closing the box, so it is the value to read once the box has ended.
 */
#include "ui/services/AppMessageDlg.h"

#include "ui/services/UiServices.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The constructor walks this list, so a flag absent from it gets no button. A new button needs an
// entry here and a case in both TextOf and ResultOf.
constexpr unsigned kButtonOrder[] = {qv::mbYes,   qv::mbNo,    qv::mbOK,    qv::mbCancel,
                                     qv::mbAbort, qv::mbRetry, qv::mbIgnore};

QStyle::StandardPixmap PictureOf(qv::MsgDlgType type)
{
    switch (type) {
    case qv::MsgDlgType::Warning:
        return QStyle::SP_MessageBoxWarning;
    case qv::MsgDlgType::Error:
        return QStyle::SP_MessageBoxCritical;
    case qv::MsgDlgType::Information:
        return QStyle::SP_MessageBoxInformation;
    case qv::MsgDlgType::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    case qv::MsgDlgType::Custom:
        break;
    }
    // SP_CustomBase stands for "no picture"; the constructor tests for it and leaves the icon out.
    return QStyle::SP_CustomBase;
}

} // namespace

std::string TAppMessageBox::CaptionOf(qv::MsgDlgType type)
{
    switch (type) {
    case qv::MsgDlgType::Warning:
        return "警告";
    case qv::MsgDlgType::Error:
        return "错误";
    case qv::MsgDlgType::Information:
        return "信息";
    case qv::MsgDlgType::Confirmation:
        return "确认";
    case qv::MsgDlgType::Custom:
        break;
    }
    // A Custom box has no wording of its own and is titled with the application's name.
    return QApplication::applicationName().toStdString();
}

// Expects a single flag; a combined mask matches no case and gives an empty text. The "&" marks
// the shortcut letter, so Alt+Y presses Yes.
std::string TAppMessageBox::TextOf(unsigned button)
{
    switch (button) {
    case qv::mbYes:
        return "是(&Y)";
    case qv::mbNo:
        return "否(&N)";
    case qv::mbOK:
        return "确定";
    case qv::mbCancel:
        return "取消";
    case qv::mbAbort:
        return "中止(&A)";
    case qv::mbRetry:
        return "重试(&R)";
    case qv::mbIgnore:
        return "忽略(&I)";
    default:
        return {};
    }
}

// Takes one flag as well. Zero gives mrNone, which the constructor relies on when no button suits
// Escape.
int TAppMessageBox::ResultOf(unsigned button) noexcept
{
    switch (button) {
    case qv::mbYes:
        return qv::mrYes;
    case qv::mbNo:
        return qv::mrNo;
    case qv::mbOK:
        return qv::mrOk;
    case qv::mbCancel:
        return qv::mrCancel;
    case qv::mbAbort:
        return qv::mrAbort;
    case qv::mbRetry:
        return qv::mrRetry;
    case qv::mbIgnore:
        return qv::mrIgnore;
    default:
        return qv::mrNone;
    }
}

TAppMessageBox::TAppMessageBox(const std::string& text, qv::MsgDlgType type, unsigned buttons,
                               const std::string& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("AppMessageBox");
    setWindowTitle(QString::fromStdString(caption.empty() ? CaptionOf(type) : caption));
    setModal(true);

    auto* body = new QHBoxLayout;
    const QStyle::StandardPixmap picture = PictureOf(type);
    if (picture != QStyle::SP_CustomBase) {
        auto* icon = new QLabel(this);
        icon->setObjectName("Image");
        icon->setPixmap(style()->standardIcon(picture).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        body->addWidget(icon);
    }
    auto* message = new QLabel(QString::fromStdString(text), this);
    message->setObjectName("Message");
    // Plain text keeps Qt from reading a message with angle brackets as markup.
    message->setTextFormat(Qt::PlainText);
    body->addWidget(message, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Returns the first wanted flag that the mask contains, in the order of the list and not of
    // the bits, or 0 if there is none.
    const auto firstOf = [buttons](std::initializer_list<unsigned> wanted) {
        for (const unsigned button : wanted)
            if (buttons & button)
                return button;
        return 0u;
    };
    // Yes, No and Cancel together give Yes as default and Cancel for Escape; OK alone serves both.
    // Abort, Retry and Ignore give 0 twice: no default button, and an Escape key that does
    // nothing.
    const unsigned defaultButton = firstOf({qv::mbOK, qv::mbYes});
    const unsigned escapeButton = firstOf({qv::mbCancel, qv::mbNo, qv::mbOK});
    m_escapeResult = ResultOf(escapeButton);
    for (const unsigned button : kButtonOrder) {
        if (!(buttons & button))
            continue;
        auto* b = new QPushButton(QString::fromStdString(TextOf(button)), this);
        // Enter presses the button with the focus: the default one until the user moves on.
        b->setAutoDefault(true);
        b->setDefault(button == defaultButton);
        const int result = ResultOf(button);
        connect(b, &QPushButton::clicked, this, [this, result] {
            // Stored before done, which ends the box's event loop and lets the caller read Answer.
            m_answer = result;
            done(result);
        });
        m_buttons.push_back(b);
        row->addWidget(b);
    }
    row->addStretch(1);
    for (QPushButton* b : m_buttons)
        if (b->isDefault())
            b->setFocus();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(row);
    // The size must be settled before centring. On a 1920 x 1080 screen at the origin, a 400 x 200
    // box has its corner moved to (959 - 199, 539 - 99) = (760, 440).
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TAppMessageBox::keyPressEvent(QKeyEvent* event)
{
    // Handled here because QDialog would turn Escape into reject, which answers Cancel even for a
    // box with only Yes and No. With no Escape result the key is swallowed and the box stays open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_escapeResult != qv::mrNone) {
            m_answer = m_escapeResult;
            done(m_escapeResult);
        }
        return;
    }
    // Left and Right move between the buttons in the buttons themselves; Up and Down do too.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && event->modifiers() == Qt::NoModifier) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    // Other keys, Enter among them, keep QDialog's handling.
    QDialog::keyPressEvent(event);
}

void TAppMessageBox::reject()
{
    // Only the close box gets here (Escape is handled above).
    m_answer = qv::mrCancel;
    // The answer is Cancel even if the box has no such button, so callers must expect mrCancel
    // from any mask.
    done(qv::mrCancel);
}

// The help context is ignored.
int AppMessageDlg(const std::string& Msg, qv::MsgDlgType DlgType, unsigned Buttons, int /*HelpCtx*/)
{
    return qv::Services().MessageDlg({Msg, DlgType, Buttons});
}
