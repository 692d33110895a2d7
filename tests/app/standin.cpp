/*
 * Shows the state of a child window as plain text, so that tests can read back what the frame and
 * the document told it. Calls that change the font or glyph store the new value and then rebuild
 * the whole label from the fields. The font is a borrowed pointer that is not deleted here, so
 * CloseFont has to come before the font goes away. Closing is passed on to the frame instead of
 * destroying the window.
 */
#include "app/standin.h"

#include <QCloseEvent>
#include <QLabel>

#include "app/document.h"
#include "app/metricsfactory.h"

namespace morvane {

CStandInChildWnd::CStandInChildWnd(CMainFrame& frame, int32_t kind)
    : CPTMDIChildWnd(&frame), CMessageTarget(this), m_frame(frame), m_kind(kind)
{
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMargin(12);
    setWidget(m_label);
    // Comes after the label is made, since UpdateText writes to it unchecked.
    UpdateText();
}

CStandInChildWnd::~CStandInChildWnd() = default;

QString CStandInChildWnd::Text() const { return m_label->text(); }

void CStandInChildWnd::UpdateText()
{
    QString text;
    const char* name = m_font != nullptr ? m_font->DisplayName() : nullptr;
    QString fontName = name != nullptr ? QString::fromLatin1(name) : QStringLiteral("no font");
    switch (m_kind) {
    case KIND_GLYPH:
        text = QStringLiteral("Glyph window\n%1").arg(m_glyph == -1 ? QStringLiteral("no glyph") : QString::number(m_glyph));
        break;
    case KIND_CHART:
        text = QStringLiteral("Font chart\n%1\n%2 glyphs").arg(fontName).arg(m_font != nullptr ? m_font->GlyphCount() : 0);
        break;
    default:
        text = QStringLiteral("Metrics window\n%1").arg(fontName);
        break;
    }
    m_label->setText(text);
}

void CStandInChildWnd::SetFont(CDocumentFont* font)
{
    m_font = font;
    UpdateTitle();
    UpdateText();
}

int32_t CStandInChildWnd::RefreshCells()
{
    UpdateText();
    return 1;
}

void CStandInChildWnd::UpdateTitle()
{
    // Without a font name the chart keeps its last title.
    if (m_kind == KIND_CHART && m_font != nullptr && m_font->DisplayName() != nullptr)
        setWindowTitle(QString::fromLatin1(m_font->DisplayName()));
}

void CStandInChildWnd::OpenGlyph(int32_t glyphIndex)
{
    m_glyph = glyphIndex;
    UpdateText();
}

void CStandInChildWnd::CloseGlyph()
{
    m_glyph = -1;
    UpdateText();
}

void CStandInChildWnd::CloseFont()
{
    m_glyph = -1;
    m_font = nullptr;
    UpdateText();
}

void CStandInChildWnd::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps the window alive for the frame to minimise or hide.
    event->ignore();
    if (m_kind == KIND_CHART)
        m_frame.MinimizeFontChart();
    else if (m_kind == KIND_GLYPH)
        m_frame.HideGlyphWindow();
    else
        m_frame.HideMetricsWindow();
}

ChildWindowFactory StandInChildFactory()
{
    return [](CMainFrame& frame, int32_t kind) -> CPTMDIChildWnd* {
        // An unknown kind yields null, not a window.
        if (kind != KIND_GLYPH && kind != KIND_CHART && kind != KIND_METRICS)
            return nullptr;
        return new CStandInChildWnd(frame, kind);
    };
}

CStandInFrame::CStandInFrame() { SetChildWindowFactory(MetricsWindowFactory(StandInChildFactory())); }

}  // namespace morvane
