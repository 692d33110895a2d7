/*
 * Places a line of text in the glyph. The drag moves a snapped origin, and the release opens a
 * dialog for the text and font. After OK the choices are stored in the pen and the options before
 * Commit runs, because EmitShape takes no text or font as arguments and reads them from there.
 * WriteTextOutline then sets the characters one after another from the origin. The dialog works on
 * its own copies, so Cancel leaves the pen and the options unchanged.
 */
#include "editor/pens/textpen.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "editor/canvas/editcanvas.h"
#include "editor/commands/glyphcommands.h"
#include "editor/pens/systemglyph.h"
#include "geometry/pathsink.h"
#include "model/options.h"
#include "platform/dc.h"
#include "platform/modal.h"
#include "platform/systemfont.h"
#include "render/drawcontext.h"

namespace morvane {

namespace {

// The height, in pixels, the text field shows the chosen face at.
constexpr int32_t kEditFaceHeight = 24;

// Latin-1 gives one character per byte, which suits the byte-wise loop in WriteTextOutline.
QString FromAnsi(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

std::string ToAnsi(const QString& s)
{
    const QByteArray bytes = s.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

int WriteTextOutline(CPathSink& sink, const CGdiFont& font, const std::string& text, IntPoint origin,
                     std::string* reason)
{
    IoStatus status;
    std::unique_ptr<CSystemFont> face = CSystemFont::Create(font, status);
    if (!face) {
        if (reason != nullptr) *reason = status.Message();
        return 0;
    }
    // The running origin of the next character. An advance of 1000 at x = 32000 would give 33000
    // and is held at 32767; the sum is made in 64 bits so that it cannot overflow before the
    // clamp.
    int32_t x = origin.x;
    for (char c : text) {
        const int32_t advance = CaptureSystemGlyphOutline(sink, *face, static_cast<uint8_t>(c), x, origin.y);
        // Kept within the design space, whatever the font answers.
        x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + advance, -32768, 32767));
    }
    // The result depends on the text alone: a single space returns 1 although it adds no contour.
    return text.empty() ? 0 : 1;
}

// ---- Dialog -------------------------------------------------------------------------

CTextFontDialog::CTextFontDialog(QWidget* parent) : QDialog(parent), m_textHeight(g_Options.textHeight)
{
    m_font = CGdiFont::FromPointSize(240, "Arial");
    setWindowTitle(QStringLiteral("Text"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Text:"), this));
    auto* row = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("1250"));
    m_edit->setMaxLength(static_cast<int>(kTextPenMaxChars));
    m_edit->setMinimumWidth(300);
    row->addWidget(m_edit);
    m_fontButton = new QPushButton(QStringLiteral("&Font..."), this);
    m_fontButton->setObjectName(QStringLiteral("1011"));
    row->addWidget(m_fontButton);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_fontButton, &QPushButton::clicked, this, [this] { ChooseFont(); });
    ShowFaceInEdit();
}

void CTextFontDialog::ShowFaceInEdit()
{
    QFont face(FromAnsi(m_font.faceName));
    face.setPixelSize(kEditFaceHeight);
    // ChooseFont stores 700 for bold and 400 otherwise, so the threshold of 600 brings its choice
    // back unchanged.
    face.setBold(m_font.weight >= 600);
    face.setItalic(m_font.italic);
    m_edit->setFont(face);
}

void CTextFontDialog::ChooseFont()
{
    QFont initial(FromAnsi(m_font.faceName));
    // The height is in tenths of a point, so 125 shows as 12.5. The lower bound of 1 keeps the
    // size positive, as QFont requires.
    initial.setPointSizeF(std::max(1, m_textHeight) / 10.0);
    initial.setBold(m_font.weight >= 600);
    initial.setItalic(m_font.italic);
    std::optional<QFont> chosen = ModalUi().RunFontDialog(this, initial, "Font");
    if (!chosen) return;
    m_font.faceName = ToAnsi(chosen->family());
    m_font.weight = chosen->bold() ? 700 : 400;
    m_font.italic = chosen->italic();
    // A QFont sized in pixels reports a point size of -1; the height then stays as it was.
    if (chosen->pointSizeF() > 0) m_textHeight = static_cast<int32_t>(std::lround(chosen->pointSizeF() * 10.0));
    ShowFaceInEdit();
}

void CTextFontDialog::accept()
{
    // The text is taken over only on OK; after Cancel it is still empty.
    m_text = ToAnsi(m_edit->text()).substr(0, kTextPenMaxChars);
    QDialog::accept();
}

// ---- Pen ----------------------------------------------------------------------------

CTextPen::CTextPen(CEditCanvas* canvas) : CDrawPen(canvas) {}

void CTextPen::LoadCursor() { SetCursorId(IDC_TEXT_PEN); }

void CTextPen::OnLButtonDown(uint32_t flags, IntPoint point)
{
    if (IsDrawing() || !Canvas()->HasGlyph()) return;
    SetDrawing(true);
    CaptureMouse();
    ShortPoint p;
    SnapToDesign(p, flags, point);
    m_origin = IntPoint(p.x, p.y);
    Canvas()->InvalidateAll();
}

void CTextPen::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (!IsDrawing()) return;
    ShortPoint p;
    SnapToDesign(p, flags, point);
    // Moves that snap to the same point cause no repaint. A real change repaints the whole canvas,
    // because the guide lines cross all of it.
    if (IntPoint(p.x, p.y) == m_origin) return;
    m_origin = IntPoint(p.x, p.y);
    Canvas()->InvalidateAll();
}

void CTextPen::OnLButtonUp(uint32_t flags, IntPoint)
{
    if (!IsDrawing()) return;
    // The capture has to go before the dialog opens, or the mouse would stay bound to the canvas.
    ReleaseMouse();
    CTextFontDialog dialog(Canvas());
    // A key handled while the dialog is up may drop the pen (the glyph
    // left, another tool chosen): the text then goes nowhere.
    const LifeWatch alive = Watch();
    const bool ok = ModalUi().RunDialog(dialog) == QDialog::Accepted;
    // From here on members may be touched only because the pen still exists; the drawing state is
    // therefore cleared after this test and not before the dialog.
    if (!alive) return;
    SetDrawing(false);
    Canvas()->InvalidateAll();
    if (!ok) return;
    // The height is kept for the next use even when the text turns out to be empty.
    g_Options.textHeight = dialog.TextHeight();
    m_font = dialog.Font();
    m_text = dialog.Text();
    CGdiFont font = m_font;
    font.height = g_Options.textHeight;
    if (m_text.empty()) return;
    IoStatus status;
    // Opened here only to learn the reason for a failure: EmitShape opens the font again but
    // passes no place for a message.
    if (!CSystemFont::Create(font, status)) {
        ShowCommandMessage(Canvas(), status.Message());
        return;
    }
    // EmitShape ignores its geometry argument, so none is given.
    if (Commit(flags, nullptr)) AnnounceChange();
}

int CTextPen::EmitShape(CStrokeGeometry*, CPathSink& sink)
{
    // The height is set on a copy, leaving m_font as the dialog returned it.
    CGdiFont font = m_font;
    font.height = g_Options.textHeight;
    return WriteTextOutline(sink, font, m_text, m_origin);
}

void CTextPen::DrawFeedback(CDrawContext& dc)
{
    const IntPoint v = ToView(m_origin);
    const int32_t right = Canvas()->width(), bottom = Canvas()->height();
    // A focus rectangle one pixel thick serves as a dotted guide: one along the baseline, one
    // through the origin.
    dc.DrawFocusRect(IntRect{0, v.y, right, v.y + 1});
    dc.DrawFocusRect(IntRect{v.x, 0, v.x + 1, bottom});
    const CViewMapping& m = Canvas()->Mapping();
    // Subtracting the mapped zero leaves only the scaled height, without the view's offset; the
    // absolute value makes the direction of the y axis irrelevant.
    const int32_t textHeight = std::abs(m.YToView(g_Options.textHeight) - m.YToView(0));
    // Clearing the lowest bit rounds down to an even pixel: v.x = 11 gives 15, then 14.
    const int32_t x1 = (v.x + 4) & ~1, y1 = (v.y - 4) & ~1;
    IntRect line{x1, y1 - textHeight, right - 10, y1};
    // Near the right border the box would turn inside out: with a width of 400 and x1 = 396 the
    // right edge is 390, so the two are swapped.
    if (line.right < line.left) std::swap(line.left, line.right);
    dc.DrawFocusRect(line);
}

}  // namespace morvane
