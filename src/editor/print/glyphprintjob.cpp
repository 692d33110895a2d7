/*
 * Prints one glyph on a single page, framed as the canvas shows it. PrintGlyph turns the canvas's
 * client rectangle into a design rectangle, builds a job, copies the canvas's view settings into
 * the job's context and runs PrintSinglePage. AdjustLayout sets the margins and the header's
 * height, PrintHeader draws the title band, and PrintBody fits the design rectangle into the body
 * and hands the outline to CGlyphPainter. The settings must be in the context before
 * PrintSinglePage; its mapping is set later, in PrintBody.
 */
#include "editor/print/glyphprintjob.h"

#include <algorithm>
#include <ctime>

#include <QPainter>

#include "model/font.h"
#include "model/glyph.h"
#include "model/viewflags.h"
#include "platform/dc.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"

namespace morvane {

namespace {

constexpr char kTitle[] = "Morvane Glyph Printout";
constexpr char kBanner[] = "MORVANE GLYPH PRINTOUT";
constexpr char kDateFormat[] = "%m/%d/%y %I:%M:%S %p";
constexpr char kPageText[] = "Page 1/1";
constexpr char kEmpty[] = "EMPTY";
// The largest scale CViewMapping::FitRect gives before its zoom factor.
constexpr double kFitScaleMax = 7.0;

// a * b / c rounded to the nearest integer.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    // The product is taken in 64 bits, so it cannot overflow before the division. Division
    // truncates toward zero, so half of c is added on the side of n's sign: 15 / 2 gives 8 and -15
    // / 2 gives -8. c must be positive.
    const int64_t n = int64_t{a} * b;
    return static_cast<int32_t>(n >= 0 ? (n + c / 2) / c : (n - c / 2) / c);
}

QString LocalDateText()
{
    char date[64] = {};
    const std::time_t now = std::time(nullptr);
    // localtime can return null; the zeroed buffer then yields an empty text and the header has no
    // date.
    if (const std::tm* local = std::localtime(&now))
        std::strftime(date, sizeof date, kDateFormat, local);
    return QString::fromLatin1(date);
}

}  // namespace

CGlyphPrintJob::CGlyphPrintJob(CGlyph* glyph, CFontObject* font, int32_t glyphIndex, const IntRect& design)
    : m_glyph(glyph), m_font(font), m_glyphIndex(glyphIndex), m_design(design)
{
    m_context.gridX = m_context.gridY = 100;
}

int32_t CGlyphPrintJob::GlyphCode(int32_t glyphIndex)
{
    return m_font != nullptr ? m_font->SlotOfGlyph(glyphIndex) : glyphIndex;
}

// A negative slot falls back to the glyph index, so slot -1 with index 12 gives "12". Without a
// font GlyphCode returns the index itself, and a negative one ends as "-". GlyphCode is virtual,
// so an override changes this text too.
std::string CGlyphPrintJob::GlyphNumberText()
{
    const int32_t code = GlyphCode(m_glyphIndex);
    if (code >= 0)
        return std::to_string(code);
    return m_glyphIndex >= 0 ? std::to_string(m_glyphIndex) : std::string("-");
}

std::string CGlyphPrintJob::GetTitle() { return kTitle; }

void CGlyphPrintJob::AdjustLayout()
{
    // The margin follows the title font: a title height of 16 takes 32 from each side. A second
    // call on the same rectangle would shrink it again.
    const int32_t inset = 2 * m_titleHeight;
    m_printable = IntRect{m_printable.left + inset, m_printable.top + inset, m_printable.right - inset,
                          m_printable.bottom - inset};
    m_gap = m_smallHeight / 4;
    // The sum of PrintHeader's steps: banner and gap (text + small), title, name line (text), and
    // a last small height for the rule. Small 8, text 10 and title 16 make 52.
    SetHeaderHeight(2 * (m_smallHeight + m_textHeight) + m_titleHeight);
}

void CGlyphPrintJob::PrintHeader(const IntRect& band, int32_t)
{
    QPainter& p = Painter();
    p.save();
    const int32_t t = m_titleHeight, s = m_smallHeight, x = m_textHeight;
    const int32_t width = band.right - band.left;
    const int32_t b = band.bottom - MulDiv(s, 3, 2);
    const int32_t unit = s / 6;

    p.fillRect(QRect(band.left, band.top, width, x + 2 * unit), Qt::black);
    p.setPen(Qt::white);
    p.setFont(m_boldFont);
    p.drawText(QRect(band.left + unit, band.top + 2 * unit, width - unit, x), Qt::AlignLeft | Qt::AlignTop,
               QString::fromLatin1(kBanner));

    p.setPen(Qt::black);
    int32_t y = band.top + x + s;
    p.setFont(m_smallFont);
    p.drawText(QRect(band.left, y, width, 2 * s), Qt::AlignRight | Qt::AlignTop, LocalDateText());
    const char* fontName = m_font != nullptr ? m_font->fontInfo.fontName.Text() : "";
    p.setFont(m_titleFont);
    p.drawText(QRect(band.left, y, width, 2 * t), Qt::AlignLeft | Qt::AlignTop,
               QString::fromLatin1("Glyph #") + QString::fromStdString(GlyphNumberText()) +
                   QString::fromLatin1(" From Font: ") + AnsiToQString(fontName));
    y += t;
    if (m_glyph != nullptr) {
        const char* name = m_glyph->Name();
        p.setFont(m_textFont);
        p.drawText(QRect(band.left, y, width, 2 * x), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromLatin1("Glyph Name: ") + AnsiToQString(name != nullptr ? name : ""));
    }
    // In the font selected last, as the line above it.
    const int32_t lineHeight = m_glyph != nullptr ? x : t;
    p.drawText(QRect(band.left, b - 2 * lineHeight, width, 2 * lineHeight), Qt::AlignRight | Qt::AlignBottom,
               QString::fromLatin1(kPageText));
    p.fillRect(QRect(band.left, band.bottom - s, width, std::max(1, s / 2)), Qt::black);
    p.restore();
}

void CGlyphPrintJob::PrintBody(const IntRect& body)
{
    QPainter& p = Painter();
    const int32_t t = m_titleHeight, s = m_smallHeight;
    // A null glyph must leave here, since the code below reads m_glyph when there is no font.
    if (m_glyph == nullptr) {
        p.save();
        p.setPen(Qt::black);
        p.setFont(m_titleFont);
        const int32_t cy = (body.top + body.bottom) / 2;
        p.drawText(QRect(body.left, cy - t / 2, body.right - body.left, 2 * t), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromLatin1(kEmpty));
        p.restore();
        return;
    }

    m_context.mapping = &m_mapping;
    // The fit keeps a screen's scales (at most 7 pixels per unit); a page
    // of a printer's resolution needs more to fill it with a zoomed-in
    // view, which the zoom factor gives.
    const IntRect box{body.left, body.top + t, body.right, body.bottom};
    // An empty design rectangle counts as one unit wide or high, so the next line cannot divide by
    // zero.
    const double wide = std::max(1, m_design.right - m_design.left), high = std::max(1, m_design.bottom - m_design.top);
    const double fill = std::min((box.right - box.left) / wide, (box.bottom - box.top) / high);
    // A 5000 by 7000 box and a 500 by 500 design rectangle give a fill of 10 and a zoom of 10 / 7,
    // about 1.43.
    const double zoom = fill > kFitScaleMax ? fill / kFitScaleMax : 1.0;
    m_mapping.FitRect(box, m_design, true, FIT_ALIGN_HCENTRE | FIT_ALIGN_BOTTOM, true, false, zoom);
    // m_design.bottom holds the larger y. The min and max below keep the frame ordered whichever
    // way the mapping turns the y axis.
    const int32_t top = m_mapping.YToView(m_design.bottom), bottom = m_mapping.YToView(m_design.top);
    const IntRect frame{m_mapping.XToView(m_design.left) + 1, std::min(top, bottom), m_mapping.XToView(m_design.right),
                        std::max(top, bottom)};

    p.save();
    {
        CDC dc(&p);
        // Both clips apply together, so parts of the outline beyond the visible design rectangle
        // are cut at the frame and stay out of the header.
        dc.IntersectClipRect(body.left, body.top, body.right, body.bottom);
        dc.IntersectClipRect(frame.left, frame.top, frame.right, frame.bottom);
        CDrawContext draw;
        draw.AttachDC(&dc);
        draw.paint = PaintRecord{&dc, frame};
        const int32_t masters = m_font != nullptr ? m_font->MasterCount() : m_glyph->MasterCount();
        CGlyphPainter painter(m_glyph, masters);
        const GlyphList glyphs = m_font != nullptr ? m_font->glyphs.List() : GlyphList();
        // Node size and pen width follow the title font: a title height of 64 gives a unit of 40
        // and an outline pen 4 wide.
        const int32_t unit = MulDiv(t, 10, 16);

        draw.FrameRectThick(frame, std::max(1, s / 8));
        painter.PrintMetricLines(m_context, draw, frame.left, frame.top, frame.right, frame.bottom);
        if (m_context.viewFlags & VIEW_PREVIEW) {
            CGdiPen black{PS_SOLID, 0, 0x000000};
            CGdiPen* pen = PenSlot(GDI_PEN_BLACK);
            painter.FillOutline(m_context, draw, pen != nullptr ? pen : &black, nullptr, glyphs);
        } else {
            CGdiPen pen{PS_SOLID, std::max(1, unit / 10), 0x000000};
            CGdiBrush hollow = CGdiBrush::MakeNull();
            painter.FillOutline(m_context, draw, &pen, &hollow, glyphs);
        }
        if (m_context.viewFlags & VIEW_NODES)
            painter.PrintNodes(m_context, draw, unit, glyphs);
    }
    p.restore();
}

IntRect VisibleDesignRect(const CViewMapping& mapping, const IntRect& client)
{
    // Two opposite corners are enough; sorting them afterwards puts the smaller x and y first even
    // where the view's y runs against the design's.
    IntPoint a, b;
    mapping.ToDesign(a, client.left, client.top);
    mapping.ToDesign(b, client.right, client.bottom);
    return IntRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool PrintGlyph(QWidget* parent, CGlyph* glyph, CFontObject* font, int32_t glyphIndex, const CMasterContext& canvas,
                const IntRect& client, IPrintProgress* progress, std::string* error)
{
    // Used just to find the visible rectangle. The mapping is not among the fields copied below,
    // because PrintBody fits the job's own to the page.
    const CViewMapping mapping = canvas.mapping != nullptr ? *canvas.mapping : CViewMapping();
    CGlyphPrintJob job(glyph, font, glyphIndex, VisibleDesignRect(mapping, client));
    CMasterContext& context = job.Context();
    context.viewFlags = canvas.viewFlags;
    context.masterIndex = canvas.masterIndex;
    context.weights = canvas.weights;
    context.windowValue = canvas.windowValue;
    context.gridX = canvas.gridX;
    context.gridY = canvas.gridY;
    job.SetProgress(progress);
    const bool printed = job.PrintSinglePage(parent);
    if (error != nullptr)
        *error = job.LastError();
    return printed;
}

}  // namespace morvane
