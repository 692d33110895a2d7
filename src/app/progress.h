#pragma once
// Progress services: the main frame's status bar with a progress mode and a
// meter (used while fonts are read and written), and the shared
// "Processing..." dialog with a Cancel button (long metrics operations and
// printing).

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QStatusBar>

#include "base/progress.h"

class QLabel;
class QPushButton;

namespace morvane {

enum : uint32_t {
    ID_SEPARATOR = 0,
    ID_PROGRESS_TEXT = 61232,
    ID_PROGRESS_METER = 61231,
    ID_PROGRESS_PROMPT = 61234,
};

// A bevelled bar filled blue up to the position.
class CProgressMeter : public QWidget {
public:
    explicit CProgressMeter(QWidget* parent = nullptr);
    void SetRange(int32_t low, int32_t high);
    void SetPos(int32_t position);
    int32_t Low() const { return m_low; }
    int32_t High() const { return m_high; }
    int32_t Pos() const { return m_pos; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t m_low = 0, m_high = 0, m_pos = 0;
};

class CProgressStatusBar : public QStatusBar {
public:
    explicit CProgressStatusBar(QWidget* parent = nullptr);
    ~CProgressStatusBar() override;

    // The panes after the message pane (or the progress panes).
    bool SetExtraPanes(const uint32_t* ids, int32_t count);
    // Mode non-zero puts the bar in progress mode with the text in the first
    // pane (a text is required then) and the meter shown or not; mode 0
    // returns to the message pane.
    void SetProgress(int32_t mode, bool showMeter, const std::string* text);
    void SetProgressById(int32_t mode, bool showMeter, int32_t textId);
    int32_t GetTextWidth(const std::string& text) const;
    // Replaces the panes before `from` by the given ids; kept panes keep
    // their id, style, width and text.
    void ReplacePanes(int32_t from, int32_t count, const uint32_t* ids);

    bool InProgressMode() const { return m_progressMode != 0; }
    CProgressMeter& Meter() { return *m_meter; }
    bool MeterShown() const { return m_meterShown; }
    // The message pane's text (or the first progress pane's).
    void SetPaneText(int32_t index, const std::string& text);
    void SetPaneWidth(int32_t index, int32_t width);

    // The panes as they stand.
    std::vector<uint32_t> PaneIds() const;
    std::string PaneText(int32_t index) const;
    int32_t PaneWidth(int32_t index) const;  // -1: stretches
    bool PaneHasBorders(int32_t index) const;

private:
    struct Pane {
        uint32_t id = 0;
        std::string text;
        int32_t width = -1;
        bool borders = true;
    };
    Pane DefaultPane(uint32_t id) const;
    void Rebuild();

    std::vector<Pane> m_panes;
    std::vector<QLabel*> m_labels;
    CProgressMeter* m_meter = nullptr;
    bool m_created = false;
    bool m_meterShown = false;
    int32_t m_progressMode = 0;
};

// A sunken bar filled blue up to a percentage, the rest grey.
class CPercentBar : public QWidget {
public:
    explicit CPercentBar(QWidget* parent = nullptr);
    void SetPercent(int32_t percent);
    int32_t Percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t m_percent = 0;
};

class CProgressDlg : public QDialog {
public:
    explicit CProgressDlg(QWidget* mainFrame);
    ~CProgressDlg() override;

    void SetPercent(int32_t percent);
    int32_t* CancelFlag() const { return m_cancel; }

    QLabel* MessageLabel() const { return m_message; }
    QLabel* PercentLabel() const { return m_percentLabel; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    CPercentBar& Bar() { return *m_bar; }

private:
    friend void ProgressShow(int32_t*);
    friend void ProgressHide();
    friend void ProgressSetRange(int32_t, int32_t);
    friend void ProgressSetPosition(int32_t);

    void reject() override {}

    int32_t m_ownCancel = 0;
    int32_t* m_cancel = &m_ownCancel;
    int32_t m_low = 0, m_high = 0;
    CPercentBar* m_bar = nullptr;
    QPointer<QWidget> m_remembered;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_percentLabel = nullptr;
    QLabel* m_message = nullptr;
    int32_t m_percent = -1;
};

// The one shared dialog; null until the main frame makes it.
extern CProgressDlg* g_ProgressDlg;

void CreateProgressDialog(QWidget* mainFrame);
void ProgressShow(int32_t* cancelFlag);
void ProgressHide();
void ProgressSetTitle(const std::string& text);
void ProgressSetText(const std::string& text);
void ProgressSetRange(int32_t low, int32_t high);
void ProgressSetPosition(int32_t position);
// Pumps messages, applies code 1 (position: data) or 2 (range: data points
// to {low, high}) and answers the cancel flag (0 without the dialog).
int32_t ProgressDialogCallback(int32_t code, intptr_t data);
void PumpProgressMessages();

// Binds the readers' and writers' progress interface to the dialog.
class CProgressDlgCallback : public ProgressCallback {
public:
    int32_t SetRange(int32_t low, int32_t high) override;
    int32_t SetPosition(int32_t position) override;
    int32_t Pump() override;
};

}  // namespace morvane
