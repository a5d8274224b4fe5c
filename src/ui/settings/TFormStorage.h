#pragma once

#include <string>

class TfMain;

// Keeps the main window's placement and options in the settings file, section "TfMain".
class TFormStorage
{
  public:
    explicit TFormStorage(TfMain& form) : m_form(form) {}

    std::string IniFileName; // drive path of the settings file

    // When the window is first shown: reads the file, if there is one.
    void Restore();
    // At an allowed close, and at destruction when not saved since the last restore.
    void Save(bool destroying);

    bool Restored() const noexcept { return m_restored; }
    bool Saved() const noexcept { return m_saved; }

  private:
    TfMain& m_form;
    bool m_restored = false;
    bool m_saved = false;
};
