/*
 * Restores the main window's placement and options from one section of the settings file and
 * writes them back. The constructor lays down the option table, which fixes the keys and their
 * order; binding links entries to live controls and must come before Restore if the file's text is
 * to reach them. Restore applies the placement and then the options, after which SettleFrame
 * confirms or reapplies the frame and carries out a delayed maximise. Save takes the normal frame
 * from whatever stage that settling has reached.
 */
#include "ui/settings/TFormStorage.h"

#include "platform/IniFile.h"
#include "ui/settings/SettingsValues.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace {

constexpr char kSection[] = "TfMain";

// Without a primary screen the struct's defaults stand: size 0 by 0 at 96 pixels per inch.
TFormStorage::ScreenMetrics PrimaryScreen()
{
    TFormStorage::ScreenMetrics m;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m.width = screen->geometry().width();
        m.height = screen->geometry().height();
        m.pixelsPerInch = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    }
    return m;
}

// A 1920 by 1080 screen gives "(1920x1080)", so each screen size has its own key.
std::string SizeSuffix(const TFormStorage::ScreenMetrics& m)
{
    return "(" + std::to_string(m.width) + "x" + std::to_string(m.height) + ")";
}

// The value under the key with the screen size, else under the plain key.
std::string ReadPerScreen(const qv::IniFile& ini, const std::string& key, const std::string& suffix)
{
    std::string value = ini.ReadString(kSection, key + suffix, "");
    // An empty value under the longer key counts as a missing one.
    if (value.empty())
        value = ini.ReadString(kSection, key, "");
    return value;
}

} // namespace

TFormStorage::TFormStorage(QMainWindow& form) : Screen(PrimaryScreen), m_form(form)
{
    // The options in their order in the file, each with its design value.
    using K = qv::StoredKind;
    // The design value goes into held in its file form, so Save has something to write for an
    // option that is neither bound nor in the file.
    for (const SearchOptionDefault* option : kSearchOptionDefaults) {
        switch (option->kind) {
        case SearchOptionKind::CheckBox:
            m_options.push_back({SearchOptionKey(*option), K::Boolean, option->Checked() ? "True" : "False", {}, {}});
            break;
        case SearchOptionKind::SpinEdit:
            m_options.push_back({SearchOptionKey(*option), K::Float, qv::FormatStoredFloat(option->initial), {}, {}});
            break;
        case SearchOptionKind::RadioGroup:
            m_options.push_back({SearchOptionKey(*option), K::Integer, std::to_string(option->ItemIndex()), {}, {}});
            break;
        }
    }
    m_options.insert(m_options.end(), {
                                          {"pDupeList_Height", K::Integer, "200", {}, {}},
                                          {"pDatabases_Width", K::Integer, "221", {}, {}},
                                          {"taTWViewFullSize_Checked", K::Boolean, "True", {}, {}},
                                          {"taTWViewSideBySide_Checked", K::Boolean, "True", {}, {}},
                                          {"taAssistant_Checked", K::Boolean, "True", {}, {}},
                                          {"taShowHints_Checked", K::Boolean, "True", {}, {}},
                                      });
}

std::string TFormStorage::SearchOptionKey(const SearchOptionDefault& option)
{
    switch (option.kind) {
    case SearchOptionKind::CheckBox:
        return std::string(option.name) + "_Checked";
    case SearchOptionKind::SpinEdit:
        return std::string(option.name) + "_Value";
    case SearchOptionKind::RadioGroup:
        break;
    }
    // The radio group's case ends here, so the function returns on every path.
    return std::string(option.name) + "_ItemIndex";
}

void TFormStorage::BindChecked(QAction& command)
{
    // The key is built from the object name at this moment, so the name must be set before
    // binding. The lambdas keep a reference to the command, which must therefore outlive their
    // use.
    BindBoolean(
        command.objectName().toStdString() + "_Checked", [&command] { return command.isChecked(); },
        [&command](bool checked) { command.setChecked(checked); });
}

// A key outside the constructor's table throws instead of adding an entry, so a misspelt name
// shows at binding time. The reference stays valid because the table grows only in the
// constructor.
TFormStorage::Option& TFormStorage::Find(const std::string& key)
{
    for (Option& option : m_options)
        if (option.key == key)
            return option;
    throw std::logic_error("no stored option " + key);
}

std::vector<std::string> TFormStorage::OptionKeys() const
{
    std::vector<std::string> keys;
    for (const Option& option : m_options)
        keys.push_back(option.key);
    return keys;
}

void TFormStorage::BindInteger(const std::string& key, std::function<int()> get, std::function<void(int)> set)
{
    Option& option = Find(key);
    option.get = [get] { return std::to_string(get()); };
    option.set = [set](const std::string& text) {
        // A value that is not an integer gives 0.
        int value = 0;
        qv::IniFile::ParseInteger(text, value);
        set(value);
    };
}

void TFormStorage::BindBoolean(const std::string& key, std::function<bool()> get, std::function<void(bool)> set)
{
    Option& option = Find(key);
    option.get = [get] { return std::string(get() ? "True" : "False"); };
    option.set = [set](const std::string& text) {
        // Unlike an unreadable integer, which sets 0, an unreadable Boolean leaves the control as
        // it is.
        if (const std::optional<bool> value = qv::ParseStoredBoolean(text))
            set(*value);
    };
}

void TFormStorage::BindFloat(const std::string& key, std::function<double()> get, std::function<void(double)> set)
{
    Option& option = Find(key);
    option.get = [get] { return qv::FormatStoredFloat(get()); };
    option.set = [set](const std::string& text) {
        // Unreadable text leaves the control as it is here too.
        if (const std::optional<double> value = qv::ParseStoredFloat(text))
            set(*value);
    };
}

void TFormStorage::Restore()
{
    m_saved = false;
    // Set before the version check, so a later Save is allowed even when a negative version makes
    // this restore skip placement and options.
    m_restored = true;
    const qv::IniFile ini(IniFileName);
    if (ini.ReadInteger(kSection, "FormVersion", 0) < 0)
        return;
    RestorePlacement(ini);
    RestoreOptions(ini);
}

void TFormStorage::RestorePlacement(const qv::IniFile& ini)
{
    const ScreenMetrics screen = Screen();
    const std::string suffix = SizeSuffix(screen);
    // The minimised and maximised positions have no meaning here: read past, never applied.
    const QRect current = m_form.frameGeometry();
    const std::string normText = ReadPerScreen(ini, "NormPos", suffix);
    // Edges are computed from the size because the stored right and bottom are excluded. These
    // values fill in for words missing from the stored text.
    const int defaults[4] = {current.left(), current.top(), current.left() + current.width(),
                             current.top() + current.height()};
    const std::array<int, 4> rect = qv::ParseFourIntegers(normText, defaults);
    const int ppi = ini.ReadInteger(kSection, "PixelsPerInch", screen.pixelsPerInch);
    // Drops what an earlier restore left behind, so that a second one settles from the start.
    m_pendingFrame.reset();
    m_normalFrame.reset();
    m_maximiseWhenPlaced = false;
    m_appliedWithFrame = false;
    m_settling.invalidate();
    // A rectangle stored at another pixel density is not applied; the show command below still is.
    if (!normText.empty() && ppi == screen.pixelsPerInch) {
        if (const std::optional<QRect> frame =
                qv::FitStoredRect(rect[0], rect[1], rect[2], rect[3], qv::CurrentScreens(), m_form.minimumSize())) {
            qv::ApplyNormalRect(m_form, *frame);
            // The pending copy is what SettleFrame still has to see on the window; the other
            // serves NormalFrame later.
            m_pendingFrame = frame;
            m_normalFrame = frame;
        }
    }

    switch (qv::ShowStateOf(ini.ReadInteger(kSection, "ShowCmd", 0))) {
    case qv::ShowState::Normal:
        // Clears just these two flags and leaves other state bits, such as full screen, alone.
        m_form.setWindowState(m_form.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        break;
    case qv::ShowState::Maximized:
        if (m_pendingFrame) {
            // A window system keeps, as the place to return to from maximised, where the window
            // was before; of a window that opens maximised it knows only the size asked for,
            // without the frame. So the window opens at its normal place and is maximised once
            // its frame is there, or when the window system tells no frame in time.
            m_form.setWindowState(m_form.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
            m_maximiseWhenPlaced = true;
            // The timer is the fallback for SettleFrame: whichever comes first maximises and
            // clears the flag, and the other then does nothing. With the form as context, the call
            // is dropped if the form is destroyed first.
            QTimer::singleShot(kMaximiseWaitMs, &m_form, [this] { MaximiseAsRestored(); });
        } else {
            // No normal rectangle was restored, so there is no place to settle at first.
            m_form.setWindowState((m_form.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        }
        break;
    case qv::ShowState::Minimized: {
        // The window opens normal; the program minimises itself once its message loop runs.
        m_form.setWindowState(m_form.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        QMainWindow* form = &m_form;
        QTimer::singleShot(0, form, [form] { form->showMinimized(); });
        break;
    }
    }
}

void TFormStorage::SettleFrame()
{
    // A frame the window system has not told settles within this time, or never (no decorations).
    constexpr qint64 kSettleMs = 2000;
    // A hidden, minimised or maximised window does not show the normal frame, so its events must
    // neither start the clock nor overwrite m_normalFrame.
    if (!m_form.isVisible() || m_form.windowState() != Qt::WindowNoState)
        return;
    if (m_pendingFrame) {
        // The clock starts at the first call that finds the window visible and normal, so time
        // spent hidden does not count.
        if (!m_settling.isValid())
            m_settling.start();
        const bool known = qv::FrameKnown(m_form);
        if (known && !m_appliedWithFrame) {
            // Once only: a user who resizes the window at once is not overruled.
            m_appliedWithFrame = true;
            if (m_form.frameGeometry() != *m_pendingFrame)
                qv::ApplyNormalRect(m_form, *m_pendingFrame);
        }
        // Waits until the window really has the restored frame. If the window system insists on
        // another one, calls within 2000 ms return here and the first call after that accepts the
        // frame as it is. No timer is set for this, so acceptance needs a further call.
        if (!(known && m_form.frameGeometry() == *m_pendingFrame) && !m_settling.hasExpired(kSettleMs))
            return;
        m_pendingFrame.reset();
    }
    // The live frame is recorded even if it differs from the restored one, since this is what a
    // later Save must keep while the window is maximised.
    m_normalFrame = m_form.frameGeometry();
    MaximiseAsRestored();
}

void TFormStorage::MaximiseAsRestored()
{
    if (!m_maximiseWhenPlaced)
        return;
    // Cleared before the state changes, because that change can lead back here through
    // SettleFrame.
    m_maximiseWhenPlaced = false;
    m_form.setWindowState((m_form.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

QRect TFormStorage::NormalFrame() const
{
    // The pending rectangle comes first: a save soon after opening then writes back what was
    // restored, not a frame that is still settling. Next come the live frame of a normal window,
    // the last one seen, and finally an estimate from the window's normal geometry.
    if (m_pendingFrame)
        return *m_pendingFrame;
    if (m_form.windowState() == Qt::WindowNoState)
        return m_form.frameGeometry();
    if (m_normalFrame)
        return *m_normalFrame;
    const qv::NormalPlacement p = qv::PlacementOf(m_form);
    // This QRect constructor takes corners that belong to the rectangle, hence the minus 1: edges
    // 100 and 900 become 100 and 899, which is a width of 800.
    return QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1));
}

void TFormStorage::RestoreOptions(const qv::IniFile& ini)
{
    for (Option& option : m_options) {
        // A missing key must not reach the setter, where empty text would turn an integer into 0.
        if (!ini.ValueExists(kSection, option.key))
            continue;
        const std::string text = ini.ReadString(kSection, option.key, "");
        try {
            // A bound option goes straight to its control; held is updated only for an unbound
            // one.
            if (option.set)
                option.set(text);
            else
                option.held = qv::HeldValue(option.kind, text, option.held);
        } catch (...) {
            // An option that cannot be set keeps its value; the next one is read.
        }
    }
}

void TFormStorage::Save(bool destroying)
{
    // Before a restore the table holds design values, and writing them would replace the user's
    // stored settings.
    if (!m_restored)
        return;
    m_saved = true;
    qv::IniFile ini(IniFileName);
    const ScreenMetrics screen = Screen();
    const std::string suffix = SizeSuffix(screen);
    const qv::NormalPlacement placement = qv::PlacementOf(m_form);
    // Only the show command is taken from placement; the edges come from NormalFrame, which also
    // knows a rectangle that is still pending.
    const QRect normal = NormalFrame();
    ini.WriteInteger(kSection, "FormVersion", 0);
    ini.WriteInteger(kSection, "Flags", 0);
    ini.WriteInteger(kSection, "ShowCmd", placement.showCmd);
    ini.WriteInteger(kSection, "PixelsPerInch", screen.pixelsPerInch);
    ini.WriteString(kSection, "MinMaxPos" + suffix, "-1,-1,-1,-1");
    ini.WriteString(kSection, "MinMaxPos", "-1,-1,-1,-1");
    const std::string norm = qv::FormatFourIntegers(normal.left(), normal.top(), normal.left() + normal.width(),
                                                    normal.top() + normal.height());
    // Written under both keys: a screen of this size finds its own entry first, and a size without
    // an entry falls back to the plain one.
    ini.WriteString(kSection, "NormPos" + suffix, norm);
    ini.WriteString(kSection, "NormPos", norm);
    ini.WriteString(kSection, "Visible", destroying ? "1" : "0");
    // A bound option is asked for its control's present value; an unbound one writes back held.
    for (const Option& option : m_options)
        ini.WriteString(kSection, option.key, qv::Trimmed(option.get ? option.get() : option.held));
    ini.UpdateFile();
}
