/*
 * Builds and runs message boxes from Windows style bits. The style is first turned into a set of
 * three button slots, which the constructor uses to create the controls at provisional places;
 * Layout then measures the text and shifts and resizes everything to fit. A clicked button ends
 * the dialog with its answer, and Escape or closing gives the set's escape answer where it has
 * one. The MsgBox functions load strings where needed and return what the modal runner answers.
 */
#include "app/msgbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/strings.h"
#include "platform/gdi.h"
#include "platform/modal.h"
#include "platform/system.h"

namespace morvane {

namespace {

// The box as it is laid out before its text is known.
constexpr int kMargin = 11;
constexpr int kIconSize = 32;
constexpr int kTextLeft = kMargin + kIconSize + 10;
constexpr int kTextWidth = 256;
constexpr int kTextHeight = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kButtonTop = kMargin + kTextHeight + 17;
// 53 + 256 + 11 = 320 wide; the height below comes to 60 + 23 + 11 = 94.
constexpr int kClientWidth = kTextLeft + kTextWidth + kMargin;
constexpr int kClientHeight = kButtonTop + kButtonHeight + kMargin;

}  // namespace

// Slots run left to right and are filled from the right, so a pair leaves slot 0 with text id 0.
// The last field is the answer to Escape; 0 means the user must press a button. An unlisted button
// code gets the single OK.
MessageBoxButtons ButtonsOfStyle(uint32_t style)
{
    MessageBoxButtons set;
    uint32_t buttons = style & 0xF;
    // Default of sets 2 and 3 counts from the left, of sets 1, 4, 5 from the
    // middle.
    auto pick = [style](int32_t first) {
        // For a pair, pick(1) turns the second-button style into slot 2; for three buttons,
        // pick(0) gives slot 1.
        if (style & MB_DEFBUTTON2)
            return std::min(first + 1, 2);
        if ((style & MB_DEFBUTTON3) && first == 0)
            return 2;
        return first;
    };
    switch (buttons) {
    case MB_OKCANCEL:
        set = {{0, IDS_OK, IDS_CANCEL}, {0, IDOK, IDCANCEL}, pick(1), IDCANCEL};
        break;
    case MB_ABORTRETRYIGNORE:
        set = {{IDS_ABORT, IDS_RETRY, IDS_IGNORE}, {IDABORT, IDRETRY, IDIGNORE}, pick(0), 0};
        break;
    case MB_YESNOCANCEL:
        set = {{IDS_YES, IDS_NO, IDS_CANCEL}, {IDYES, IDNO, IDCANCEL}, pick(0), IDCANCEL};
        break;
    case MB_YESNO:
        set = {{0, IDS_YES, IDS_NO}, {0, IDYES, IDNO}, pick(1), 0};
        break;
    case MB_RETRYCANCEL:
        set = {{0, IDS_RETRY, IDS_CANCEL}, {0, IDRETRY, IDCANCEL}, pick(1), IDCANCEL};
        break;
    default:
        set = {{0, 0, IDS_OK}, {0, 0, IDOK}, 2, IDOK};
        break;
    }
    return set;
}

CMessageBoxDlg::CMessageBoxDlg(QWidget* parent, const std::string& text, const char* caption, uint32_t style)
    : QDialog(parent), m_style(style), m_set(ButtonsOfStyle(style))
{
    // Without an escape answer the close button goes too, in step with reject and closeEvent.
    if (m_set.escapeAnswer == 0)
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                       ~Qt::WindowCloseButtonHint);
    if (caption != nullptr)
        setWindowTitle(AnsiToQString(caption));
    m_icon = new QLabel(this);
    m_icon->setGeometry(kMargin, kMargin, kIconSize, kIconSize);
    m_text = new QLabel(this);
    m_text->setGeometry(kTextLeft, kMargin, kTextWidth, kTextHeight);
    m_text->setWordWrap(true);
    // Keeps QLabel from reading text that looks like markup as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPushButton* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(this);
        // The slots start at x = 72, 153 and 234, so the last one ends at the right margin.
        button->setGeometry(kClientWidth - kMargin - (3 - i) * kButtonWidth - (2 - i) * kButtonGap, kButtonTop,
                            kButtonWidth, kButtonHeight);
        // Keeps the default on the button the style chose when the focus moves to another.
        button->setAutoDefault(false);
        m_buttons[static_cast<size_t>(i)] = button;
        uint32_t textId = m_set.textIds[static_cast<size_t>(i)];
        if (textId == 0) {
            button->hide();
            continue;
        }
        if (first == nullptr)
            first = button;
        button->setText(AnsiToQString(LoadString(textId)));
        int32_t answer = m_set.answers[static_cast<size_t>(i)];
        connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    }
    setFixedSize(kClientWidth, kClientHeight);
    // Needs the buttons and the provisional size in place, because it moves both by a difference;
    // centring comes after it, on the final size.
    Layout(AnsiToQString(text));
    QPushButton* byDefault = m_buttons[static_cast<size_t>(m_set.defaultButton)];
    byDefault->setDefault(true);
    byDefault->setFocus();
    // Centred over the screen; the window manager may place it otherwise.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if ((style & 0xF0) != 0)
        MessageBeep(style & 0xF0);
}

CMessageBoxDlg::~CMessageBoxDlg() = default;

// Fits the box to its text, keeping the gaps between the text's edges and the buttons and borders.
void CMessageBoxDlg::Layout(const QString& text)
{
    QStyle::StandardPixmap pixmap;
    bool hasIcon = true;
    switch (m_style & 0xF0) {
    case MB_ICONHAND: pixmap = QStyle::SP_MessageBoxCritical; break;
    case MB_ICONQUESTION: pixmap = QStyle::SP_MessageBoxQuestion; break;
    case MB_ICONEXCLAMATION: pixmap = QStyle::SP_MessageBoxWarning; break;
    case MB_ICONASTERISK: pixmap = QStyle::SP_MessageBoxInformation; break;
    default: hasIcon = false; pixmap = QStyle::SP_MessageBoxInformation; break;
    }
    QRect iconRect = m_icon->geometry();
    QRect textRect = m_text->geometry();
    if (hasIcon) {
        m_icon->setPixmap(style()->standardIcon(pixmap).pixmap(kIconSize, kIconSize));
    } else {
        m_icon->hide();
        // Only the left edge moves, so the width available for wrapping grows from 256 to 298.
        textRect.setLeft(iconRect.left());
    }
    // The narrowest text: what keeps the button row inside the box.
    int visible = 0;
    for (uint32_t id : m_set.textIds)
        visible += id != 0 ? 1 : 0;
    int span = visible <= 1 ? 2 * kButtonWidth + kButtonGap : 3 * kButtonWidth + 2 * kButtonGap;
    if (visible == 3)
        span += span / 3;
    // The span counts from the icon's left edge, so the text's indent comes off: three buttons
    // with an icon give 237 + 79 - 42 = 274.
    int minWidth = span - (textRect.left() - iconRect.left());
    QFontMetrics metrics(m_text->font());
    // The huge height leaves the width as the only limit, so long text wraps and grows downwards.
    QRect measured = metrics.boundingRect(QRect(0, 0, textRect.width(), 1 << 20), Qt::TextWordWrap, text);
    QRect newText(textRect.left(), textRect.top(), std::max(measured.width(), minWidth), measured.height());
    if (hasIcon) {
        // The lower of the two is centred on the taller: text 16 high beside the icon moves from
        // 11 to 19.
        if (iconRect.height() > newText.height())
            newText.moveTop(iconRect.top() + (iconRect.height() - newText.height()) / 2);
        else
            iconRect.moveTop(newText.top() + (newText.height() - iconRect.height()) / 2);
        m_icon->setGeometry(iconRect);
    }
    // How far the text's right and bottom edges moved, negative when it shrank: a width of 195
    // instead of 256 moves the buttons 61 to the left and narrows the box as much.
    int dx = (newText.left() + newText.width()) - (textRect.left() + textRect.width());
    int dy = (newText.top() + newText.height()) - (textRect.top() + textRect.height());
    if (dx != 0 || dy != 0) {
        for (QPushButton* button : m_buttons)
            button->move(button->pos() + QPoint(dx, dy));
        setFixedSize(width() + dx, height() + dy);
    }
    m_text->setGeometry(newText);
    m_text->setText(text);
}

// Escape arrives here; with no escape answer it does nothing and the box stays open.
void CMessageBoxDlg::reject()
{
    if (m_set.escapeAnswer != 0)
        done(m_set.escapeAnswer);
}

void CMessageBoxDlg::closeEvent(QCloseEvent* event)
{
    if (m_set.escapeAnswer == 0) {
        event->ignore();
        return;
    }
    // The base class calls reject, which supplies the escape answer.
    QDialog::closeEvent(event);
}

int32_t MsgBox(QWidget* parent, const std::string& text, const char* caption, uint32_t style)
{
    CMessageBoxDlg box(parent, text, caption, style);
    return ModalUi().RunDialog(box);
}

int32_t MsgBoxIds(QWidget* parent, uint32_t textId, int32_t captionId, uint32_t style)
{
    // A caption id of -1 stands for no caption and must not reach LoadString.
    std::string caption = captionId == -1 ? std::string() : LoadString(static_cast<uint32_t>(captionId));
    return MsgBox(parent, LoadString(textId), caption.c_str(), style);
}

int32_t MsgBoxCaptionId(QWidget* parent, const std::string& text, uint32_t captionId, uint32_t style)
{
    std::string caption = LoadString(captionId);
    return MsgBox(parent, text, caption.c_str(), style);
}

}  // namespace morvane
