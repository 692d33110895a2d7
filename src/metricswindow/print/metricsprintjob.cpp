/*
 * Prints the glyphs of the metrics window as wrapped lines under a page header, either plain, with
 * their widths and side bearings, or with their kerning. The data is first gathered in a
 * MetricsPrintSource, from the pane or from a list of glyph indices, and the job works from that.
 * WrapPage serves twice: ComputeLayout runs it without a callback to count the pages, and
 * PrintBody runs it again with one that draws. Both passes need the same body rectangle, scale and
 * records, or the page count would not match what is printed. m_nextRecord carries the position
 * from page to page, so AdjustLayout and ComputeLayout come first and the bodies follow in
 * ascending order, each once.
 */
#include "metricswindow/print/metricsprintjob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "geometry/bounds.h"
#include "metricswindow/metricsstringpane.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/metricsinfo.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "render/drawcontext.h"
#include "render/glyphpainter.h"

namespace morvane {

namespace {

// a * b / c rounded to the nearest, halves away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    // A zero divisor answers -1, as the Windows function of this name does.
    if (c == 0)
        return -1;
    return static_cast<int32_t>(std::llround(static_cast<double>(a) * b / c));
}

// Drops the fraction towards zero, so -799.8 becomes -799. The clamp keeps extreme products inside
// the range where the cast to int32_t is defined.
int32_t Trunc(double v) { return static_cast<int32_t>(std::clamp(std::trunc(v), -1.0e9, 1.0e9)); }

// The format has to hold exactly one int conversion; a result over 63 characters is cut.
QString Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

}  // namespace

// Gathers what a printout needs from the pane. The font is taken as a pointer, so it has to stay
// alive until printing ends.
MetricsPrintSource MetricsPrintSource::FromPane(const CMetricsStringPane& pane)
{
    MetricsPrintSource source;
    source.font = pane.font;
    source.mode = pane.mode == METRICS_MODE_METRICS   ? MetricsPrintMode::Metrics
                  : pane.mode == METRICS_MODE_KERNING ? MetricsPrintMode::Kerning
                                                      : MetricsPrintMode::Preview;
    source.pointSize = pane.size;
    source.sampleText = pane.Text();
    source.showUnderline = pane.showUnderline;
    // A master of -1 means "blend by the weights"; Preview uses that, while the two value modes
    // show the numbers of the master being edited.
    source.master = source.mode == MetricsPrintMode::Preview ? -1 : pane.master;
    source.weights = pane.weights;
    for (int32_t i = 0; i < pane.RecordCount(); ++i) {
        const MetricsGlyphRecord& r = pane.Record(i);
        source.records.push_back(MetricsPrintRecord{r.glyph, r.kern});
    }
    return source;
}

// Builds the records from glyph indices instead of a pane. font, master and weights must be set
// before the call, because the kerning is looked up here and not again when printing.
void MetricsPrintSource::SetGlyphs(const std::vector<int32_t>& glyphs)
{
    records.clear();
    CMasterContext context;
    context.masterIndex = master;
    context.weights = &weights;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        MetricsPrintRecord r;
        const CGlyph* glyph = font != nullptr ? font->GlyphAt(glyphs[i]) : nullptr;
        // An index without a glyph keeps its place as -1, and WrapPage passes over it.
        r.glyph = glyph != nullptr ? glyphs[i] : -1;
        // The last glyph has no right neighbour and so keeps the record's default kerning.
        if (glyph != nullptr && i + 1 < glyphs.size())
            r.kerning = glyph->KernValue(context, glyphs[i + 1]);
        records.push_back(r);
    }
}

CMetricsPrintJob::CMetricsPrintJob(const MetricsPrintSource& source) : m_source(source)
{
    // The drawing context points at the job's own mapping, so PrintBody moves a glyph just by
    // changing the offsets in m_mapping.
    m_context.mapping = &m_mapping;
    m_context.masterIndex = source.master;
    // This points into the caller's source, which therefore has to outlive the job.
    m_context.weights = source.master < 0 ? &source.weights : nullptr;
    SetItemCount(1);
}

std::string CMetricsPrintJob::GetTitle() { return "Morvane Preview Printout"; }

void CMetricsPrintJob::SetResolutionForLayout(int32_t dpiX, int32_t dpiY)
{
    m_dpiX = dpiX;
    m_dpiY = dpiY;
}

// Derives the margins, the scale and the header height from the font heights and the resolution.
// It has to run before BodyRect or WrapPage is used, since both depend on these values.
void CMetricsPrintJob::AdjustLayout()
{
    const int32_t inset = 2 * m_titleHeight;
    m_printable = IntRect{m_printable.left + inset, m_printable.top + inset, m_printable.right - inset,
                          m_printable.bottom - inset};
    m_gap = m_smallHeight / 4;
    m_unitsPerEm = m_source.font != nullptr && m_source.font->fontInfo.unitsPerEm > 0
                       ? m_source.font->fontInfo.unitsPerEm
                       : 1000;
    m_lineHeight = MulDiv(m_unitsPerEm, 4, 3);
    // A resolution given through SetResolutionForLayout wins; the printer is asked only when
    // either value is not positive.
    if (m_dpiX <= 0 || m_dpiY <= 0) {
        m_dpiX = Printer().logicalDpiX();
        m_dpiY = Printer().logicalDpiY();
    }
    m_mapping.offsetX = 0;
    m_mapping.offsetY = 0;
    // Pixels per font unit: at 600 dpi, 72 points and 1000 units per em this is 600 * 72 / 72000 =
    // 0.6, so an advance of 500 takes 300 pixels.
    m_mapping.scaleX = static_cast<double>(m_dpiX) * m_source.pointSize / (m_unitsPerEm * 72.0);
    // Negative because font coordinates grow upwards and page coordinates downwards. Code that
    // needs a height in pixels therefore subtracts or negates the scaled value.
    m_mapping.scaleY = static_cast<double>(m_dpiY) * m_source.pointSize / (m_unitsPerEm * -72.0);
    SetHeaderHeight(m_titleHeight + 4 * m_smallHeight + 2 * m_textHeight);
    m_nextRecord = 0;
}

IntRect CMetricsPrintJob::BodyRect() const
{
    return IntRect{m_printable.left, m_printable.top + HeaderHeight(), m_printable.right, m_printable.bottom};
}

// Advance in font units, blended or of one master. The record's glyph must exist, as there is no
// check here; WrapPage tests it before calling, and PrintBody asks only for records WrapPage has
// placed.
int32_t CMetricsPrintJob::Advance(int32_t record) const
{
    const CGlyph* glyph = m_source.font->GlyphAt(m_source.records[static_cast<size_t>(record)].glyph);
    if (m_source.master < 0)
        return BlendedAdvance(*glyph, m_source.weights);
    return glyph->Advance(m_source.master).x;
}

// Sets records from start on into lines, calling place for each one if given, and returns the
// first record that did not fit, or the record count when all are done. It changes no state of the
// job, so counting and printing can share it.
int32_t CMetricsPrintJob::WrapPage(const IntRect& body, int32_t start,
                                   const std::function<void(const Placement&)>& place) const
{
    const int32_t count = static_cast<int32_t>(m_source.records.size());
    if (m_source.font == nullptr)
        return count;
    // Subtracting the negative height adds it: with a scale of -0.6 and a line height of 1333
    // units, the step is m_textHeight + 799 pixels.
    const int32_t lineStep = m_textHeight - Trunc(m_lineHeight * m_mapping.scaleY);
    int32_t x = body.left;
    // The first baseline lies one em below the top of the body, leaving room for the glyphs above
    // it.
    int32_t y = body.top - Trunc(m_unitsPerEm * m_mapping.scaleY);
    bool lineEmpty = true;
    for (int32_t r = start; r < count; ++r) {
        const MetricsPrintRecord& record = m_source.records[static_cast<size_t>(r)];
        if (record.glyph < 0 || m_source.font->GlyphAt(record.glyph) == nullptr)
            continue;
        const int32_t advance = Advance(r);
        const int32_t w = Trunc(advance * m_mapping.scaleX);
        // A glyph wider than the line stands alone on its line rather
        // than leaving empty lines behind it.
        if (x + w > body.right && !lineEmpty) {
            x = body.left;
            y += lineStep;
            lineEmpty = true;
            // Tested only after a line break, so the first line of a page is always accepted. A
            // page that starts on a printable record thus places at least one and the wrapping
            // advances.
            if (y > body.bottom)
                return r;
        }
        if (place)
            place(Placement{r, x, y, w});
        lineEmpty = false;
        // Metrics mode ignores kerning so that neighbouring widths meet edge to edge. Otherwise,
        // at a scale of 0.6, an advance of 500 with kerning -50 moves the pen by 270 pixels
        // instead of 300.
        if (m_source.mode == MetricsPrintMode::Metrics)
            x += w;
        else
            x += Trunc((advance + record.kerning) * m_mapping.scaleX);
    }
    return count;
}

void CMetricsPrintJob::ComputeLayout()
{
    // The pages are counted by wrapping the records as the bodies will.
    const IntRect body = BodyRect();
    const int32_t count = static_cast<int32_t>(m_source.records.size());
    int32_t pages = 0;
    int32_t start = 0;
    do {
        const int32_t next = WrapPage(body, start, nullptr);
        ++pages;
        // Reached with an empty record list, which still gives one page with its header.
        if (next <= start)
            break;  // a page that holds nothing: no later page would either
        start = next;
    } while (start < count);
    SetItemCount(pages);
    // One cell fills the whole body, so each item is one page; the lower limit of 1 keeps the cell
    // size positive on very small paper.
    SetCellSize(std::max(m_printable.right - m_printable.left, 1), std::max(body.bottom - body.top, 1));
    CPrintJob::ComputeLayout();
    // Printing starts again from the first record, however often the layout is computed.
    m_nextRecord = 0;
}

// Draws the title bar, the date, the font name, the subject and the page number, and closes the
// band with a black rule. The page number comes in counted from 0 and is printed from 1.
void CMetricsPrintJob::PrintHeader(const IntRect& band, int32_t page)
{
    QPainter& p = Painter();
    const int32_t unit = m_smallHeight / 6;
    p.fillRect(QRect(band.left, band.top, band.right - band.left, m_textHeight + 2 * unit), Qt::black);
    p.setPen(Qt::white);
    p.setFont(m_boldFont);
    p.drawText(QRect(band.left + unit, band.top + 2 * unit, band.right - band.left, m_textHeight),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("MORVANE PREVIEW PRINTOUT"));

    p.setPen(Qt::black);
    int32_t y = band.top + m_textHeight + m_smallHeight;
    const int32_t width = band.right - band.left;
    char date[64] = {};
    const std::time_t now = std::time(nullptr);
    // If the local time cannot be had, the date stays an empty string.
    if (const std::tm* local = std::localtime(&now))
        std::strftime(date, sizeof date, "%m/%d/%y %I:%M:%S %p", local);
    p.setFont(m_smallFont);
    p.drawText(QRect(band.left, y, width, 2 * m_smallHeight), Qt::AlignRight | Qt::AlignTop,
               QString::fromLatin1(date));
    const char* fontName = m_source.font != nullptr && m_source.font->fontInfo.fontName.Text() != nullptr
                               ? m_source.font->fontInfo.fontName.Text()
                               : "";
    p.setFont(m_titleFont);
    p.drawText(QRect(band.left, y, width, 2 * m_titleHeight), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Preview of the font: ") + AnsiToQString(fontName));
    y += m_titleHeight;

    char pageText[64];
    std::snprintf(pageText, sizeof pageText, "Page %d/%d", page + 1, Pages());
    p.setFont(m_textFont);
    const int32_t pageWidth = QFontMetrics(m_textFont, p.device()).horizontalAdvance(QString::fromLatin1(pageText));
    const char* kind = m_source.mode == MetricsPrintMode::Metrics   ? " metrics "
                       : m_source.mode == MetricsPrintMode::Kerning ? " kerning "
                                                                    : " ";
    const QString subject = QStringLiteral("Preview") + QString::fromLatin1(kind) + QStringLiteral("for: ") +
                            AnsiToQString(m_source.sampleText);
    // Keeps four thirds of the page number's width free at the right, so a long sample text wraps
    // before it reaches the number: a width of 90 reserves 120 pixels.
    const int32_t subjectRight = band.right - MulDiv(4, pageWidth, 3);
    p.drawText(QRect(band.left, y, std::max(subjectRight - band.left, 1), 2 * m_textHeight),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subject);
    // One and a half small heights above the band's end, which leaves half a small height between
    // the page number and the rule.
    const int32_t pageBottom = band.bottom - MulDiv(m_smallHeight, 3, 2);
    p.drawText(QRect(band.left, pageBottom - 2 * m_textHeight, width, 2 * m_textHeight),
               Qt::AlignRight | Qt::AlignBottom, QString::fromLatin1(pageText));
    p.fillRect(QRect(band.left, band.bottom - m_smallHeight, width, std::max(1, m_smallHeight / 2)), Qt::black);
}

// Draws one page, starting at m_nextRecord and leaving it at the first record of the following
// page.
void CMetricsPrintJob::PrintBody(const IntRect& body)
{
    if (m_source.font == nullptr)
        return;
    QPainter& p = Painter();
    CFontObject& font = *m_source.font;
    const int32_t h7 = m_smallHeight;
    // Despite its name this is the distance below the baseline, since it is added to a y that
    // grows downwards: 180 pixels for 1000 units at a scale of -0.6. The next value, 420 pixels,
    // is subtracted and reaches above the baseline.
    const int32_t up = -Trunc(m_unitsPerEm * 0.001 * m_mapping.scaleY * 300);
    const int32_t down = -Trunc(m_unitsPerEm * 0.001 * m_mapping.scaleY * 700);
    const QFontMetrics small(m_smallFont, p.device());

    CDC dc(&p);
    CDrawContext context;
    context.AttachDC(&dc);
    context.paint = PaintRecord{&dc, IntRect{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)}};

    QPen pen(Qt::black);
    // A cosmetic pen of width 0 stays one device pixel wide at any resolution.
    pen.setCosmetic(true);
    pen.setWidth(0);
    auto line = [&p, &pen](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        p.setPen(pen);
        p.drawLine(x1, y1, x2, y2);
    };
    // Text left, right or centred on x, its top at y.
    auto label = [&p, &small, this](const QString& text, int32_t x, int32_t y, Qt::Alignment align) {
        const int32_t w = small.horizontalAdvance(text);
        const int32_t left = align == Qt::AlignLeft ? x : align == Qt::AlignRight ? x - w : x - w / 2;
        p.setPen(Qt::black);
        p.setFont(m_smallFont);
        p.drawText(QRect(left, y, w + 1, small.height()), Qt::AlignLeft | Qt::AlignTop, text);
    };

    m_nextRecord = WrapPage(body, m_nextRecord, [&](const Placement& at) {
        const MetricsPrintRecord& record = m_source.records[static_cast<size_t>(at.record)];
        CGlyph* glyph = font.GlyphAt(record.glyph);
        // Has to precede both FillOutline and YToView, which place the glyph and its underline
        // through this mapping.
        m_mapping.offsetX = at.x;
        m_mapping.offsetY = at.baseline;
        CGlyphPainter(glyph, font.MasterCount()).FillOutline(m_context, context, nullptr, nullptr, font.glyphs.List());
        const int32_t x = at.x;
        const int32_t w = at.width;
        const int32_t e = at.baseline;
        const int32_t advance = Advance(at.record);
        switch (m_source.mode) {
        case MetricsPrintMode::Preview:
            if (m_source.showUnderline) {
                // The underline is centred on its position: position -100 and thickness 50 give a
                // band from -125 to -75 font units.
                const int32_t top = font.fontInfo.underlinePosition - font.fontInfo.underlineThickness / 2;
                const int32_t y1 = m_mapping.YToView(top);
                const int32_t y2 = m_mapping.YToView(top + font.fontInfo.underlineThickness);
                // The flipped y axis reverses the order of the two edges, hence min and max. A
                // QRect made from two points includes both corners, hence the -1.
                p.fillRect(QRect(QPoint(x, std::min(y1, y2)), QPoint(x + w - 1, std::max(y1, y2) - 1)), Qt::black);
            }
            break;
        case MetricsPrintMode::Metrics: {
            line(x - h7, e, x + w + h7, e);
            line(x, e + up, x, e - down);
            line(x + w, e + up, x + w, e - down);
            label(Format("< %d >", advance), x + w / 2, e + up - 2 * h7, Qt::AlignHCenter);
            // The side bearings need an outline to measure and enough width for two labels;
            // narrower glyphs show the advance alone.
            if (glyph->NodeCount() > 0 && 8 * h7 < w) {
                ShortBox box;
                // Raised to 0 because -1 stands for blending and is no master index.
                GetMasterBounds(*glyph, std::max(m_source.master, 0), box, font.glyphs.List());
                label(Format("< %d", box.xMin), x + h7, e + up - h7, Qt::AlignLeft);
                // The right side bearing is what remains of the advance past the outline: advance
                // 500 and xMax 460 print 40.
                label(Format("%d >", advance - box.xMax), x + w - h7, e + up - h7, Qt::AlignRight);
            }
            break;
        }
        case MetricsPrintMode::Kerning: {
            line(x - h7, e, x + w + h7, e);
            line(x + w + h7, e, x + w, e);
            line(x, e + up, x, e - down);
            line(x + w, e + up, x + w, e - down);
            // Where the next glyph starts, by the same formula as in WrapPage, so the label stands
            // at the kerned position and not at the line marking the unkerned width.
            const int32_t next = x + Trunc((advance + record.kerning) * m_mapping.scaleX);
            if (record.kerning != 0)
                label(Format(">< %d", record.kerning), next + h7, e + up - h7, Qt::AlignLeft);
            break;
        }
        }
    });
}

bool PrintMetricsWindow(const MetricsPrintSource& source, QWidget* parent, IPrintProgress* progress,
                        std::string* error)
{
    CMetricsPrintJob job(source);
    job.SetItemCount(1);
    job.SetProgress(progress);
    const bool printed = job.PrintPages(parent);
    // Filled in after success as well as failure, so the return value decides whether printing
    // worked.
    if (error != nullptr)
        *error = job.LastError();
    return printed;
}

bool PrintMetricsWindow(const CMetricsStringPane& pane, QWidget* parent, IPrintProgress* progress, std::string* error)
{
    // The local copy lives until the call below returns, which the job's pointer to the weights
    // relies on.
    const MetricsPrintSource source = MetricsPrintSource::FromPane(pane);
    return PrintMetricsWindow(source, parent, progress, error);
}

}  // namespace morvane
