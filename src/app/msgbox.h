#pragma once
// The program's own message box, used everywhere in place of the system's:
// a text beside an icon and up to three buttons at the bottom right; the box
// grows or narrows to its text. Answers are the system's button ids.

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

namespace morvane {

enum : int32_t { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

// What a style shows: per button (left, middle, right) the string id of its
// text (0: hidden) and its answer; the default button's index; the answer to
// Escape or the close box (0: ignored, and the box has no close button).
struct MessageBoxButtons {
    std::array<uint32_t, 3> textIds{};
    std::array<int32_t, 3> answers{};
    int32_t defaultButton = 2;
    int32_t escapeAnswer = IDOK;
};
MessageBoxButtons ButtonsOfStyle(uint32_t style);

class CMessageBoxDlg : public QDialog {
public:
    // Text and caption are bytes in the Windows ANSI code page; a null
    // caption keeps the box's own (none).
    CMessageBoxDlg(QWidget* parent, const std::string& text, const char* caption, uint32_t style);
    ~CMessageBoxDlg() override;

    QPushButton* Button(int32_t index) const { return m_buttons[static_cast<size_t>(index)]; }
    QLabel* TextLabel() const { return m_text; }
    QLabel* IconLabel() const { return m_icon; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout(const QString& text);

    uint32_t m_style;
    MessageBoxButtons m_set;
    std::array<QPushButton*, 3> m_buttons{};
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

int32_t MsgBox(QWidget* parent, const std::string& text, const char* caption, uint32_t style);
// Text and caption from the string table; caption -1 is the empty text.
int32_t MsgBoxIds(QWidget* parent, uint32_t textId, int32_t captionId, uint32_t style);
int32_t MsgBoxCaptionId(QWidget* parent, const std::string& text, uint32_t captionId, uint32_t style);

}  // namespace morvane
