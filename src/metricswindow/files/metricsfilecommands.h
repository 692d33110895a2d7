#pragma once
// The metrics window's file commands: Open Metrics, Save Metrics, Quick
// Save, Quick Open and the quick-save question before a bulk operation.
// The window hands in what it shows (font, master) and hears when the font
// changed; the commands keep the quick-save flag and time, which hold only
// for the font and master that were shown when the snapshot was taken.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "base/progress.h"
#include "geometry/autospacing.h"

class QWidget;

namespace morvane {

class CFontObject;

class CMetricsFileCommands {
public:
    struct Host {
        QWidget* parent = nullptr;
        std::function<CFontObject*()> font;
        std::function<int32_t()> master;
        // The font's metrics or kerning changed: the document is marked
        // modified and every view of it refreshed.
        std::function<void()> fontChanged;
        // The progress of the kerning of imported pairs (null: none).
        std::function<ProgressCallback*()> progress;
        // Where the quick-save flag and time are kept, when the window
        // keeps them (and clears them for another font or master); else
        // the commands keep them.
        std::function<bool()> quickSaved;
        std::function<int64_t()> quickSaveTime;
        std::function<void(int64_t when)> setQuickSaved;
    };

    explicit CMetricsFileCommands(Host host);

    // Where the snapshot files go, with a trailing '/' (the user's data
    // folder unless set).
    std::string folder;
    // Seconds since the epoch.
    std::function<int64_t()> clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
    SpacingRenderer render;

    void OnOpenMetrics();
    void OnSaveMetrics();
    // False when the snapshot could not be written (the user was told).
    bool OnQuickSave();
    void OnQuickOpen();
    // 1 to go on (after a quick save when chosen and written), 0 to stop.
    int ConfirmQuickSave();

    // Quick Open is offered: a quick save in this run for the font and
    // master now shown.
    bool CanQuickOpen() const;
    bool QuickSaved() const;
    int64_t QuickSaveTime() const;
    std::string QuickSavePath() const;
    // The window shows another font or master: the quick save no longer
    // applies.
    void ForgetQuickSave() { m_quickSaved = false; }
    // The last failure shown to the user ("" when none).
    const std::string& LastError() const { return m_lastError; }

private:
    void ShowFailure(const std::string& text);

    Host m_host;
    bool m_quickSaved = false;
    int64_t m_quickSaveTime = 0;
    const CFontObject* m_savedFont = nullptr;
    int32_t m_savedMaster = 0;
    std::string m_lastError;
};

}  // namespace morvane
