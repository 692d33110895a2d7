#pragma once
// CPrintJob: the base of the program's printouts. It asks for a printer
// through the modal seam, takes the printable area of the page, makes the
// header fonts, lays items out in a grid of cells over as many pages as
// needed and runs the document and its pages, reporting each page to a
// progress object whose Cancel stops the job before the next page. The
// subclasses draw the header, the cells or the page body with the painter.
// Coordinates are device pixels of the printer, 32-bit throughout.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QFont>

#include "model/viewmapping.h"

class QPainter;
class QPrinter;
class QWidget;

namespace morvane {

// What a running job reports; the application binds it to its progress
// dialog, which keeps the rest of the program from being used meanwhile.
class IPrintProgress {
public:
    virtual ~IPrintProgress() = default;
    // The job starts: its title and page count.
    virtual void Begin(const std::string& title, int32_t pages) = 0;
    // A page is being printed (0-based); lets the program breathe. False once
    // the user asked to stop.
    virtual bool Page(int32_t page) = 0;
    virtual void End() = 0;
};

class CPrintJob {
public:
    CPrintJob();
    virtual ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    void SetItemCount(int32_t n) { m_itemCount = n; }
    void SetCellSize(int32_t width, int32_t height)
    {
        m_cellWidth = width;
        m_cellHeight = height;
    }
    void SetHeaderHeight(int32_t h) { m_headerHeight = h; }
    void SetProgress(IPrintProgress* progress) { m_progress = progress; }

    // Every item as cells, page after page; false when the print dialog was
    // cancelled or the layout has no page, or when the printer could not
    // start or finish the document (LastError says why).
    bool PrintGrid(QWidget* parent);
    // Every page of the layout as header and body.
    bool PrintPages(QWidget* parent);
    // One page with header and body, without a layout.
    bool PrintSinglePage(QWidget* parent);

    // The layout and the job's state.
    const IntRect& Printable() const { return m_printable; }
    int32_t Columns() const { return m_columns; }
    int32_t Rows() const { return m_rows; }
    int32_t RowsPerPage() const { return m_rowsPerPage; }
    int32_t Pages() const { return m_pages; }
    int32_t ItemCount() const { return m_itemCount; }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }
    int32_t HeaderHeight() const { return m_headerHeight; }
    int32_t PagesPrinted() const { return m_pagesPrinted; }
    bool Cancelled() const { return m_cancelled; }
    const std::string& LastError() const { return m_error; }

    // The layout over a printable area, as ComputeLayout does it; for tests
    // and for subclasses that lay out without a printer.
    void SetPrintableForLayout(const IntRect& area) { m_printable = area; }

    virtual void ComputeLayout();
    virtual void CreateFonts();
    virtual void BeginJob();
    virtual void EndJob();
    virtual void PrintHeader(const IntRect& band, int32_t page);
    virtual void PrintCell(const IntRect& cell, int32_t column, int32_t row, int32_t item, int32_t page);
    virtual void PrintBody(const IntRect& body);
    virtual std::string GetTitle();
    virtual void AdjustLayout();

protected:
    QPainter& Painter() { return *m_painter; }
    QPrinter& Printer() { return *m_printer; }

    QFont m_titleFont, m_textFont, m_smallFont, m_boldFont;
    int32_t m_titleHeight = 0, m_smallHeight = 0, m_textHeight = 0;
    int32_t m_gap = 0;
    IntRect m_printable;

private:
    // The print dialog, the printer, fonts and layout hooks; false when the
    // dialog was cancelled.
    bool Prepare(QWidget* parent);
    bool StartDocument(int32_t pages);
    bool EndDocument();
    // Reports the page; false once the user stopped the job.
    bool ReportPage(int32_t page);
    bool NewPage(bool first);
    // Prints every page: its header, then body(page) below it.
    bool PrintEachPage(QWidget* parent, const std::function<void(int32_t page)>& body);

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    IPrintProgress* m_progress = nullptr;
    int32_t m_cellWidth = 0, m_cellHeight = 0;
    int32_t m_pageWidth = 0, m_pageHeight = 0;
    int32_t m_rowsPerPage = 0, m_columns = 0, m_rows = 0, m_pages = 0;
    int32_t m_headerHeight = 0;
    int32_t m_itemCount = 0;
    int32_t m_pagesPrinted = 0;
    bool m_cancelled = false;
    std::string m_error;
};

}  // namespace morvane
