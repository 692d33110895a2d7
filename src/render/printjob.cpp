/*
 * Takes a printout from the print dialog to the finished document. PrintGrid, PrintPages and
 * PrintSinglePage all go through Prepare, which sets up the printer, fonts and layout, then
 * StartDocument, which opens the painter the overridden hooks draw with, and finally EndDocument.
 * PrintGrid and PrintPages share the page loop in PrintEachPage and differ in the body they hand
 * it. A stop from the progress object lands in m_cancelled and a printer failure in m_error;
 * either way a document that was started is still ended.
 */
#include "render/printjob.h"

#include <algorithm>
#include <optional>

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "platform/modal.h"

namespace morvane {

CPrintJob::CPrintJob() = default;

// Ends a painter left active while its printer still exists: members are destroyed in reverse
// order of declaration, so m_painter goes before m_printer.
CPrintJob::~CPrintJob()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void CPrintJob::BeginJob() {}
void CPrintJob::EndJob() {}
void CPrintJob::PrintHeader(const IntRect&, int32_t) {}
void CPrintJob::PrintCell(const IntRect&, int32_t, int32_t, int32_t, int32_t) {}
void CPrintJob::PrintBody(const IntRect&) {}
std::string CPrintJob::GetTitle() { return "Vantile Document"; }
void CPrintJob::AdjustLayout() {}

void CPrintJob::CreateFonts()
{
    auto make = [this](QFont& font, int pointSize, bool bold) {
        font = QFont(QStringLiteral("Arial"));
        font.setPointSize(pointSize);
        font.setBold(bold);
        // Rebinding the font to the printer makes its point size resolve at the printer's
        // resolution; the heights below are measured on the same device, so they come out in
        // printer pixels.
        if (m_printer)
            font = QFont(font, m_printer.get());
    };
    make(m_titleFont, 16, false);
    make(m_textFont, 9, false);
    make(m_smallFont, 7, false);
    make(m_boldFont, 9, true);
    auto height = [this](const QFont& font) {
        return m_printer ? QFontMetrics(font, m_printer.get()).height() : QFontMetrics(font).height();
    };
    m_titleHeight = height(m_titleFont);
    m_textHeight = height(m_textFont);
    m_smallHeight = height(m_smallFont);
    m_gap = m_smallHeight / 3;
}

void CPrintJob::ComputeLayout()
{
    m_pageWidth = m_printable.right - m_printable.left;
    m_pageHeight = m_printable.bottom - m_printable.top;
    // Without items the other counts keep their earlier values; PrintEachPage tests m_pages before
    // it starts a document.
    if (m_itemCount <= 0) {
        m_pages = 0;
        return;
    }
    // A zero cell size, or a cell larger than the page, still gives one column and one row. With a
    // page 1000 wide, cells 300 wide, 10 items and room for 2 rows: 3 columns, (10 + 2) / 3 = 4
    // rows, (4 + 1) / 2 = 2 pages.
    m_columns = std::max(m_cellWidth > 0 ? m_pageWidth / m_cellWidth : 1, 1);
    m_rowsPerPage = std::max(m_cellHeight > 0 ? (m_pageHeight - m_headerHeight) / m_cellHeight : 1, 1);
    m_rows = (m_itemCount + m_columns - 1) / m_columns;
    m_pages = (m_rows + m_rowsPerPage - 1) / m_rowsPerPage;
}

bool CPrintJob::Prepare(QWidget* parent)
{
    std::optional<PrintDialogResult> chosen = ModalUi().RunPrintDialog(parent);
    if (!chosen)
        return false;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!chosen->outputFile.empty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(QString::fromStdString(chosen->outputFile));
    } else if (!chosen->printerName.empty()) {
        m_printer->setPrinterName(QString::fromStdString(chosen->printerName));
    }
    // The painter's origin is the printable area's corner.
    m_printable = IntRect{0, 0, m_printer->width(), m_printer->height()};
    // The order matters to overrides: BeginJob can already use the font heights, and what
    // AdjustLayout changes in cell or header size still counts in ComputeLayout.
    CreateFonts();
    BeginJob();
    AdjustLayout();
    ComputeLayout();
    return true;
}

bool CPrintJob::StartDocument(int32_t pages)
{
    m_cancelled = false;
    m_pagesPrinted = 0;
    m_printer->setDocName(QString::fromStdString(GetTitle().substr(0, 255)));
    if (m_progress != nullptr)
        m_progress->Begin(GetTitle(), pages);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        m_error = "The printer could not start the document.";
        if (m_progress != nullptr)
            m_progress->End();
        return false;
    }
    return true;
}

bool CPrintJob::NewPage(bool first)
{
    // Beginning the painter has already opened the first page, so asking for another there would
    // leave a blank sheet.
    if (!first && !m_printer->newPage()) {
        m_error = "The printer could not start a page.";
        return false;
    }
    return true;
}

bool CPrintJob::ReportPage(int32_t page)
{
    if (m_progress != nullptr && !m_progress->Page(page))
        m_cancelled = true;
    return !m_cancelled;
}

bool CPrintJob::EndDocument()
{
    // EndJob runs while the painter is still active. The painter is then ended before m_error is
    // tested, so it is closed even after a failed page.
    EndJob();
    bool ok = m_painter->end() && m_error.empty();
    if (!ok && m_error.empty())
        m_error = "The printer could not finish the document.";
    if (m_progress != nullptr)
        m_progress->End();
    return ok;
}

bool CPrintJob::PrintEachPage(QWidget* parent, const std::function<void(int32_t page)>& body)
{
    if (!Prepare(parent) || m_pages == 0)
        return false;
    if (!StartDocument(m_pages))
        return false;
    const IntRect& p = m_printable;
    for (int32_t page = 0; page < m_pages && !m_cancelled; ++page) {
        if (!NewPage(page == 0))
            break;
        PrintHeader(IntRect{p.left, p.top, p.right, p.top + m_headerHeight}, page);
        body(page);
        ++m_pagesPrinted;
        ReportPage(page);
    }
    return EndDocument();
}

bool CPrintJob::PrintGrid(QWidget* parent)
{
    return PrintEachPage(parent, [this](int32_t page) {
        const IntRect& p = m_printable;
        for (int32_t row = 0; row < m_rowsPerPage; ++row) {
            for (int32_t column = 0; column < m_columns; ++column) {
                // With 3 columns and 2 rows per page, page 1, row 1, column 0 is item 0 + (2 * 1 +
                // 1) * 3 = 9; with 10 items the next cell ends the page.
                const int64_t item = column + (static_cast<int64_t>(m_rowsPerPage) * page + row) * m_columns;
                if (item >= m_itemCount)
                    return;
                const int32_t left = p.left + column * m_cellWidth;
                const int32_t top = p.top + m_headerHeight + row * m_cellHeight;
                PrintCell(IntRect{left, top, left + m_cellWidth, top + m_cellHeight}, column, row,
                          static_cast<int32_t>(item), page);
            }
        }
    });
}

bool CPrintJob::PrintPages(QWidget* parent)
{
    return PrintEachPage(parent, [this](int32_t) {
        const IntRect& p = m_printable;
        PrintBody(IntRect{p.left, p.top + m_headerHeight, p.right, p.bottom});
    });
}

bool CPrintJob::PrintSinglePage(QWidget* parent)
{
    if (!Prepare(parent))
        return false;
    if (!StartDocument(1))
        return false;
    const IntRect& p = m_printable;
    // A stop here skips the drawing but not EndDocument.
    if (ReportPage(0)) {
        PrintHeader(IntRect{p.left, p.top, p.right, p.top + m_headerHeight}, 0);
        PrintBody(IntRect{p.left, p.top + m_headerHeight, p.right, p.bottom});
        ++m_pagesPrinted;
        ReportPage(1);
    }
    return EndDocument();
}

}  // namespace morvane
