#pragma once

#include "engine/tree/SearchOptionDefaults.h"
#include "ui/settings/SettingsValues.h"

#include <QElapsedTimer>
#include <QRect>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
namespace qv {
class IniFile;
}

// Keeps the main window's placement and options in the settings file, section "TfMain".
//
// Each option has a fixed key and place in the file; the concern that owns the control binds
// its getter and setter with Bind*. Setters apply the control's own bounds. An option nobody has
// bound keeps the value read from the file (or its design value) and writes it back.
class TFormStorage
{
  public:
    explicit TFormStorage(QMainWindow& form);

    // The screen as the placement keys see it; tests put another screen here.
    struct ScreenMetrics
    {
        int width = 0; // primary screen, device-independent pixels
        int height = 0;
        int pixelsPerInch = 96;
    };
    std::function<ScreenMetrics()> Screen;

    std::string IniFileName; // drive path of the settings file

    // The key of a configuration option: its control's name and what the control stores.
    static std::string SearchOptionKey(const SearchOptionDefault& option);

    void BindInteger(const std::string& key, std::function<int()> get, std::function<void(int)> set);
    void BindBoolean(const std::string& key, std::function<bool()> get, std::function<void(bool)> set);
    void BindFloat(const std::string& key, std::function<double()> get, std::function<void(double)> set);
    // A checkable command's state, kept as "<its object name>_Checked".
    void BindChecked(QAction& command);

    // When the window is first shown: reads the placement, the window state and the options.
    void Restore();
    // At an allowed close, and at destruction when not saved since the last restore. Writes only
    // after a restore; raises the settings file's write error. A failed write counts as the save,
    // so its error is shown once.
    void Save(bool destroying);

    // Whenever the window moves, resizes or changes its state. Before it is shown the window
    // system does not tell the frame's size, and some tell it only a moment after: once it is
    // known, the restored rectangle is applied again, so that the frame, not the client area, has
    // the stored size; a window stored maximised is maximised then. Afterwards it follows the
    // normal window's frame for the next save.
    void SettleFrame();

    // How long a window restored as maximised waits at its normal place for its frame.
    static constexpr int kMaximiseWaitMs = 250;

    bool Restored() const noexcept { return m_restored; }
    bool Saved() const noexcept { return m_saved; }

    // The option keys in their order in the file.
    std::vector<std::string> OptionKeys() const;

  private:
    struct Option
    {
        std::string key;
        qv::StoredKind kind;
        std::string held; // the value in its file form while nobody has bound the option
        std::function<std::string()> get;
        std::function<void(const std::string&)> set; // the file's text; ignores what it cannot read
    };

    Option& Find(const std::string& key);
    void RestorePlacement(const qv::IniFile& ini);
    void RestoreOptions(const qv::IniFile& ini);
    // The frame rectangle of the normal window, also while it is maximised or minimised.
    QRect NormalFrame() const;
    // Maximises the window when the restore asked for it and has not done so yet.
    void MaximiseAsRestored();

    QMainWindow& m_form;
    std::vector<Option> m_options;
    std::optional<QRect> m_pendingFrame; // restored, not yet seen on the normal window's frame
    bool m_appliedWithFrame = false;     // applied again once the frame was known
    bool m_maximiseWhenPlaced = false;   // stored maximised: once the normal frame is in place
    QElapsedTimer m_settling;            // since the normal window was first seen after the restore
    std::optional<QRect> m_normalFrame;  // the normal window's frame last seen
    bool m_restored = false;
    bool m_saved = false;
};
