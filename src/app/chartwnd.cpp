/*
 * Shows the slots of a font as a window of cells and carries out the user's commands on them.
 * CChartWnd reaches the font through IChartFont, with an adapter around the document's font, and
 * asks its cell view for selection, focus and item count. Requests to the rest of the program go
 * out through hooks, which ChartWindowFactory connects to the main frame. Deleting and dropping
 * share one path: ask the user where needed, change the font, refresh the chart, then set
 * selection and focus anew.
 */
#include "app/chartwnd.h"

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/chartfont.h"
#include "app/chartprintjob.h"
#include "app/document.h"
#include "app/epsfiles.h"
#include "app/mainframe.h"
#include "shell/messages.h"
#include "app/msgbox.h"
#include "app/progress.h"
#include "app/strings.h"
#include "model/encoding.h"
#include "platform/commands.h"
#include "platform/cursors.h"
#include "platform/modal.h"

namespace morvane {

namespace {

// Puts the argument in place of the first "%s" and copies the rest as it stands, so percent signs
// in a font name have no effect. A pattern without "%s" comes back unchanged. The argument must
// not be null, which is why callers pass "" for a missing name.
std::string Format(uint32_t id, const char* argument)
{
    std::string pattern = LoadString(id);
    std::string out;
    size_t at = pattern.find("%s");
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + argument + pattern.substr(at + 2);
}

// The print job's pages on the shared progress dialog, which is modal while
// the job runs: nothing can edit or close the font in the meantime.
class CPrintProgressDialog : public IPrintProgress {
public:
    void Begin(const std::string& title, int32_t pages) override
    {
        // Cleared before the test for a dialog, because Page reads the flag even when there is
        // none.
        m_cancel = 0;
        if (g_ProgressDlg == nullptr)
            return;
        g_ProgressDlg->setWindowTitle(AnsiToQString(title));
        g_ProgressDlg->MessageLabel()->setText(AnsiToQString(LoadString(IDS_PRINTING)));
        g_ProgressDlg->setWindowModality(Qt::ApplicationModal);
        // The range matches page numbers that count from zero: 5 pages give 0 to 4. The lower
        // bound keeps a job without pages from asking for -1.
        ProgressSetRange(0, std::max(0, pages - 1));
        // The flag is handed over by address and read back in Page, so this object has to live
        // until End has hidden the dialog.
        ProgressShow(&m_cancel);
    }
    bool Page(int32_t page) override
    {
        if (g_ProgressDlg != nullptr) {
            ProgressSetPosition(page);
            // Pending events are handled here so that a click on the dialog can reach m_cancel
            // before it is tested below. Without this the dialog would not respond during the job.
            QCoreApplication::processEvents();
        }
        return m_cancel == 0;
    }
    void End() override
    {
        if (g_ProgressDlg == nullptr)
            return;
        ProgressHide();
        // The dialog is shared, so the modality set in Begin is taken back for its next user.
        g_ProgressDlg->setWindowModality(Qt::NonModal);
    }

private:
    int32_t m_cancel = 0;
};

// The document's font as the chart sees it.
class CDocumentChartFont : public IChartFont {
public:
    // Holds a reference and owns nothing: the document's font must outlive this adapter.
    explicit CDocumentChartFont(CDocumentFont& font) : m_font(font) {}
    CFontObject& Font() override { return m_font; }
    const std::vector<uint8_t>* GetGlyphImage(int32_t glyphIndex, int32_t width, int32_t height) override
    {
        return m_font.GetGlyphImage(glyphIndex, width, height);
    }
    void SetModified(bool modified) override { m_font.SetModified(modified); }
    bool MoveGlyph(int32_t fromSlot, int32_t toSlot, bool replace) override
    {
        return m_font.MoveGlyph(fromSlot, toSlot, replace);
    }
    void Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        m_font.Broadcast(message, wParam, lParam);
    }
    int32_t RefreshChart() override { return m_font.RefreshChart(); }

private:
    CDocumentFont& m_font;
};

}  // namespace

// ---- Name conflict dialog --------------------------------------------------

CNameConflictDlg::CNameConflictDlg(QWidget* parent, uint32_t textId, const std::vector<std::string>& names)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Warning!"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(AnsiToQString(LoadString(textId)), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_list = new QListWidget(this);
    for (const std::string& name : names)
        m_list->addItem(AnsiToQString(name));
    layout->addWidget(m_list);
    m_keep = new QCheckBox(QStringLiteral("&Keep replaced symbols under new names"), this);
    // Starts checked, so a plain OK makes OnDrop keep the replaced glyphs under new names;
    // deleting them takes a deliberate click.
    m_keep->setChecked(true);
    layout->addWidget(m_keep);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool CNameConflictDlg::Keep() const { return m_keep->isChecked(); }
void CNameConflictDlg::SetKeep(bool keep) { m_keep->setChecked(keep); }

// ---- Encoding bar -----------------------------------------------------------

namespace {
// A combo box that keeps Enter and Escape to itself.
class CEncodingCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
            // An accepted key event is not passed on to the parent widgets, so these keys can't
            // trigger something there.
            event->accept();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
};
}  // namespace

CEncodingBar::CEncodingBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(new QLabel(QStringLiteral("Encoding:"), this));
    m_combo = new CEncodingCombo(this);
    m_combo->setObjectName(QStringLiteral("encoding"));
    // Entry 0 is the imported encoding, which puts encoding file i at entry i + 1. IdOfEntry and
    // EntryOfId rely on this shift and read g_EncodingFiles again, so the table's order must not
    // change once the list is filled.
    m_combo->addItem(AnsiToQString(LoadString(IDS_CHART_IMPORTED_ENCODING)));
    for (int32_t i = 0; i < g_EncodingFiles.Count(); ++i)
        m_combo->addItem(AnsiToQString(g_EncodingFiles.EntryAt(i)->name.Text()));
    layout->addWidget(m_combo);
}

// Turns a list entry into an encoding id: entry 3 is file 2 of the table. Entry 0, a negative
// entry and an entry without a file give 0, the imported encoding.
int32_t CEncodingBar::IdOfEntry(int32_t entry)
{
    if (entry <= 0)
        return 0;
    const CEncodingFileEntry* file = g_EncodingFiles.EntryAt(entry - 1);
    return file != nullptr ? file->id : 0;
}

// The reverse of IdOfEntry, by a search through the table. An id that no file has gives -1, which
// the combo box shows as no choice.
int32_t CEncodingBar::EntryOfId(int32_t id)
{
    if (id == 0)
        return 0;
    for (int32_t i = 0; i < g_EncodingFiles.Count(); ++i)
        if (g_EncodingFiles.EntryAt(i)->id == id)
            return i + 1;
    return -1;
}

// ---- The chart window --------------------------------------------------------

CChartWnd::CChartWnd(IChildWindowHost* host, CMessageTarget* mainFrame, QWidget* parent)
    : CPTMDIChildWnd(host, parent), CMessageTarget(this), m_mainFrame(mainFrame)
{
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(body);
    // The Font Info button; the frame's command once the commands are routed.
    m_fontInfoButton = m_toolBar->addAction(QStringLiteral("Font Info"));
    m_toolBar->addSeparator();
    m_encodingBar = new CEncodingBar(m_toolBar);
    m_toolBar->addWidget(m_encodingBar);
    layout->addWidget(m_toolBar);
    auto* cells = new QHBoxLayout;
    cells->setSpacing(0);
    m_view = new CChartCellView(body);
    m_scrollBar = new QScrollBar(Qt::Vertical, body);
    cells->addWidget(m_view, 1);
    cells->addWidget(m_scrollBar);
    layout->addLayout(cells, 1);
    setWidget(body);
    m_view->AttachScrollBar(m_scrollBar);
    m_view->SetNotifyWindow(mainFrame);
    // The hooks are tested at the time of the call, since the factory fills them after this
    // constructor has run. The same holds for the callbacks below.
    m_view->onEditSlot = [this](int32_t slot) {
        if (hooks.editGlyphAtSlot)
            hooks.editGlyphAtSlot(slot, 1);
    };
    m_view->onContextMenu = [this](IntPoint p) { ContextMenu(p); };
    m_view->onActivateFrame = [this] {
        // There is no area to ask while the window has not been put into one.
        if (mdiArea() != nullptr)
            mdiArea()->setActiveSubWindow(this);
    };
    m_view->onDrop = [this](uintptr_t kind) { OnDrop(kind); };
    m_view->onFocusChanged = [this] { UpdateSymbolPane(); };
    // The activated signal comes from the user's choice and not from setCurrentIndex, so showing a
    // font's encoding in SetFont doesn't apply it again.
    connect(m_encodingBar->Combo(), QOverload<int>::of(&QComboBox::activated), this, [this](int entry) {
        if (hooks.applyEncoding)
            hooks.applyEncoding(CEncodingBar::IdOfEntry(entry));
    });
    // Keyboard focus given to the window lands on the cells.
    setFocusProxy(m_view);
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { ShowFocusInProperties(); });
}

// The main frame stores the placement when it closes.
CChartWnd::~CChartWnd() = default;

void CChartWnd::closeEvent(QCloseEvent* event)
{
    // The chart lives as long as the program: closing only minimises it.
    event->ignore();
    showMinimized();
}

// The font is borrowed and may be null, which blanks the encoding choice. m_font is set first
// because UpdateTitle reads it; without a font the old title stays.
void CChartWnd::SetFont(IChartFont* font)
{
    m_font = font;
    m_view->SetFont(font);
    const int32_t kind = font != nullptr ? font->Font().encodingKind : 0;
    m_encodingBar->Combo()->setCurrentIndex(font != nullptr ? CEncodingBar::EntryOfId(kind) : -1);
    UpdateTitle();
}

void CChartWnd::SetFont(CDocumentFont* font)
{
    // The cells let go of the old font before its view goes.
    SetFont(static_cast<IChartFont*>(nullptr));
    // Destroying the adapter also ends the watch that OnDrop holds on it, which is how a drop
    // waiting for an answer learns that its font has gone.
    m_documentFont.reset();
    if (font != nullptr) {
        m_documentFont = std::make_unique<CDocumentChartFont>(*font);
        SetFont(m_documentFont.get());
    }
}

void CChartWnd::UpdateTitle()
{
    if (m_font == nullptr)
        return;
    const char* name = m_font->Font().DisplayName();
    setWindowTitle(AnsiToQString(Format(IDS_CHART_TITLE, name != nullptr ? name : "")));
}

// Returns 1 when the number of cells changed and 0 otherwise. The symbol pane is updated after the
// view, since the focused cell's caption may now be different.
int32_t CChartWnd::RefreshCells()
{
    const int32_t before = m_view->ItemCount();
    m_view->Refresh();
    UpdateSymbolPane();
    return m_view->ItemCount() != before ? 1 : 0;
}

void CChartWnd::UpdateSymbolPane()
{
    if (hooks.showSymbol)
        hooks.showSymbol(StatusText());
}

// Answers the idle prompt with a string id and the focus notice by updating the properties; other
// messages go to the base. The symbol pane is not touched here, because the view's onFocusChanged
// callback sees to it.
intptr_t CChartWnd::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_GETIDLEPROMPT)
        return IDS_CHART_PROMPT;
    if (message == WM_CHARTFOCUSCHANGED) {
        ShowFocusInProperties();
        return 0;
    }
    return CMessageTarget::WindowProc(message, wParam, lParam);
}

// The slot number serves directly as the view's item number, as it does throughout this window.
void CChartWnd::InvalidateSlot(int32_t slot) { m_view->InvalidateItem(slot); }

void CChartWnd::SelectSlot(int32_t slot)
{
    m_view->SetSelection(slot, slot);
    m_view->SetFocusItem(slot);
}

void CChartWnd::OptionsChanged(const ChartCellOptions& options) { m_view->OptionsChanged(options); }

std::string CChartWnd::StatusText() const
{
    // Without a focused cell the text is empty, which clears the pane.
    if (m_view->FocusItem() < 0)
        return {};
    return Format(IDS_CHART_SYMBOL, m_view->CellCaption(m_view->FocusItem()).c_str());
}

void CChartWnd::ShowFocusInProperties()
{
    if (!hooks.showInProperties)
        return;
    const int32_t focus = m_view->FocusItem();
    // With no focus, no font or an empty slot the hook still gets a call, with -1, so it hears
    // that the focus is no longer on the previous glyph.
    int32_t glyph = -1;
    if (focus >= 0 && m_font != nullptr && m_font->Font().GlyphAtSlot(focus) != nullptr)
        glyph = m_font->Font().GlyphIndexAtSlot(focus);
    hooks.showInProperties(glyph);
}

// ---- Commands ---------------------------------------------------------------

void CChartWnd::RegisterCommands(CCommandRouter& router)
{
    // Kept for the Del key and the context menu, which do nothing until the router is known.
    m_router = &router;
    QAction* fontInfo = router.Action(ID_FONT_INFO, "Font Info");
    // The routed action goes in before the placeholder comes out, because the placeholder marks
    // the position; the button thus keeps its place on the bar.
    m_toolBar->insertAction(m_fontInfoButton, fontInfo);
    m_toolBar->removeAction(m_fontInfoButton);
    m_fontInfoButton = fontInfo;
    router.Add(ID_CHART_EDIT, [this] { OnEdit(); }, [this](CCmdUI& ui) { UpdateEdit(ui); });
    router.Add(ID_CHART_DELETE, [this] { OnDelete(); }, [this](CCmdUI& ui) { UpdateDelete(ui); });
    router.Add(ID_CHART_PROPERTIES, [this] { OnProperties(); }, [this](CCmdUI& ui) { UpdateFocusCommand(ui); });
    router.Add(ID_CHART_SELECT_ALL, [this] { OnSelectAll(); }, [this](CCmdUI& ui) { UpdateSelectAll(ui); });
    router.Add(ID_CHART_DESELECT, [this] { OnDeselect(); }, [this](CCmdUI& ui) { UpdateDeselect(ui); });
    router.Add(ID_CHART_SAVE_EPS, [this] { OnSaveEps(); }, [this](CCmdUI& ui) { UpdateSaveEps(ui); });
    // Registered without an update function, so OnPrint tests for a font itself.
    router.Add(ID_FILE_PRINT, [this] { OnPrint(); });
    // The chart's own keys: Del deletes the selected glyphs. A key of the
    // window, so that it works only while the chart has the focus; the
    // router runs the command only while it is enabled.
    auto* deleteKey = new QAction(this);
    deleteKey->setShortcut(QKeySequence(Qt::Key_Delete));
    deleteKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QAction::triggered, this, [this] {
        if (m_router != nullptr)
            m_router->Execute(ID_CHART_DELETE);
    });
    addAction(deleteKey);
}

// Editing needs a selection of exactly one slot. The slot may be empty, unlike for UpdateSaveEps,
// which also requires a glyph in it.
void CChartWnd::UpdateEdit(CCmdUI& ui) const
{
    ui.Enable(m_view->HasSelection() && m_view->SelectionStart() == m_view->SelectionEnd());
}

// One glyph in the selected range is enough, and the search stops at the first. A range of empty
// slots leaves the command, and with it the Del key, disabled.
void CChartWnd::UpdateDelete(CCmdUI& ui) const
{
    bool any = false;
    if (m_font != nullptr && m_view->HasSelection())
        for (int32_t s = m_view->SelectionStart(); s <= m_view->SelectionEnd() && !any; ++s)
            any = m_font->Font().GlyphAtSlot(s) != nullptr;
    ui.Enable(any);
}

void CChartWnd::UpdateFocusCommand(CCmdUI& ui) const { ui.Enable(m_view->FocusItem() >= 0); }

void CChartWnd::UpdateSelectAll(CCmdUI& ui) const
{
    // Both ends belong to the selection, so 3 to 7 counts as 5 cells. The command goes off once
    // the whole chart is selected, and also when the chart has no cells.
    const int32_t selected = m_view->HasSelection() ? m_view->SelectionEnd() - m_view->SelectionStart() + 1 : 0;
    ui.Enable(selected < m_view->ItemCount());
}

void CChartWnd::UpdateDeselect(CCmdUI& ui) const { ui.Enable(m_view->HasSelection()); }

void CChartWnd::UpdateSaveEps(CCmdUI& ui) const
{
    ui.Enable(m_font != nullptr && m_view->HasSelection() && m_view->SelectionStart() == m_view->SelectionEnd() &&
              m_font->Font().GlyphAtSlot(m_view->SelectionStart()) != nullptr);
}

void CChartWnd::OnEdit()
{
    if (m_view->HasSelection() && hooks.editGlyphAtSlot)
        hooks.editGlyphAtSlot(m_view->SelectionStart(), 1);
}

void CChartWnd::OnProperties()
{
    if (m_view->FocusItem() < 0)
        return;
    // With false the hook creates the properties window without showing it. It then receives the
    // glyph and is shown last, so it doesn't appear with an earlier glyph's values.
    if (hooks.openProperties)
        hooks.openProperties(false);
    ShowFocusInProperties();
    if (hooks.openProperties)
        hooks.openProperties(true);
}

void CChartWnd::OnSelectAll()
{
    const int32_t count = m_view->ItemCount();
    // Without this test an empty chart would be given the range 0 to -1.
    if (count == 0)
        return;
    m_view->SetSelection(0, count - 1);
    m_view->SetFocusItem(count - 1);
    m_view->EnsureVisible(count - 1, count - 1);
    ShowFocusInProperties();
}

void CChartWnd::OnDeselect() { m_view->ClearSelection(); }

void CChartWnd::OnSaveEps()
{
    if (m_font == nullptr || !m_view->HasSelection() || !hooks.saveGlyphAsEps)
        return;
    const int32_t slot = m_view->SelectionStart();
    // The slot is tested again here, so the command does nothing for an empty one even if it is
    // run without its update function.
    if (m_font->Font().GlyphAtSlot(slot) != nullptr)
        hooks.saveGlyphAsEps(m_font->Font().GlyphIndexAtSlot(slot));
}

void CChartWnd::OnDelete()
{
    if (m_font == nullptr || !m_view->HasSelection())
        return;
    const int32_t start = m_view->SelectionStart(), end = m_view->SelectionEnd();
    char text[256];
    // The loaded pattern must take one int, the number of slots including both ends; empty slots
    // in the range count too.
    std::snprintf(text, sizeof text, LoadString(IDS_CHART_DELETE_QUESTION).c_str(), end - start + 1);
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    if (MsgBoxCaptionId(this, text, IDS_PROGRAM, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    m_font->SetModified(true);
    m_font->Font().DeleteSlotRange(start, end, 2);
    m_font->RefreshChart();
    // Read after the refresh, because the chart may have become shorter.
    const int32_t count = m_view->ItemCount();
    if (count == 0)
        return;
    // Selects the cell where the deleted range began, or the last one if the chart now ends before
    // it: after deleting from slot 250, a chart of 250 cells gets slot 249.
    const int32_t slot = std::min(start, count - 1);
    m_view->SetSelection(slot, slot);
    m_view->SetFocusItem(slot);
}

void CChartWnd::OnPrint()
{
    if (m_font == nullptr)
        return;
    // Declared before the job, which is given its address, so that it is destroyed after the job.
    CPrintProgressDialog progress;
    CChartPrintJob job(m_font->Font());
    job.SetProgress(&progress);
    // Sets the first slot and the item count that PrintGrid works from, so it has to come first.
    job.PrepareItems();
    job.PrintGrid(this);
    if (!job.LastError().empty())
        MsgBoxCaptionId(this, job.LastError(), IDS_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
}

void CChartWnd::ContextMenu(IntPoint point)
{
    if (m_router == nullptr)
        return;
    QMenu menu;
    // A selection brings up the glyph commands; without one the menu offers just Open Font.
    if (m_view->HasSelection()) {
        menu.addAction(m_router->Action(ID_CHART_EDIT, "&Edit"));
        menu.addAction(m_router->Action(ID_CHART_DELETE, "&Delete\tDel"));
        menu.addAction(m_router->Action(ID_CHART_PROPERTIES, "Pr&operties"));
    } else {
        menu.addAction(m_router->Action(ID_OPEN_FONT, "&Open Font"));
    }
    // The point is in the cell view's coordinates and the menu needs a screen position.
    m_router->TrackPopupMenu(menu, m_view->mapToGlobal(QPoint(point.x, point.y)), true);
}

// ---- The drop ---------------------------------------------------------------

void CChartWnd::OnDrop(uintptr_t kind)
{
    // Moves the selected range so that it starts at the drop position. Drags of another kind are
    // ignored.
    if (kind != DRAG_KIND_GLYPH_CELLS || m_font == nullptr || !m_view->HasSelection())
        return;
    const int32_t f = m_view->SelectionStart(), l = m_view->SelectionEnd();
    const int32_t n = l - f + 1;
    const int32_t d = m_view->DropRangeStart();
    // Dropped where it came from, the range has nowhere to go.
    if (d == f)
        return;
    CFontObject& font = m_font->Font();
    // The target slots outside the dragged range that hold glyphs.
    std::vector<std::string> names;
    // Slots of the dragged range are left out, since they are vacated by the move itself. Dragging
    // 10 to 14 onto 12 checks 15 and 16; onto 7 it checks 7 to 9; onto 30, with no overlap, it
    // checks 30 to 34.
    const int32_t from = d > f ? std::max(l + 1, d) : d;
    const int32_t to = d > f ? d + n - 1 : std::min(d + n - 1, f - 1);
    for (int32_t s = from; s <= to; ++s)
        if (const CGlyph* glyph = font.GlyphAtSlot(s))
            names.emplace_back(glyph->Name() != nullptr ? glyph->Name() : "");
    // Stays false when the targets are empty, in which case no question is asked.
    bool replace = false;
    if (!names.empty()) {
        CNameConflictDlg dialog(this, IDS_CHART_NAME_CONFLICT, names);
        // Another font may come while the question is up: the drop was
        // meant for the one that went.
        const LifeWatch alive = m_font->Watch();
        const bool accepted = ModalUi().RunDialog(dialog) == QDialog::Accepted;
        // Once the watch has ended, the reference taken above no longer has a font behind it, so
        // nothing after this line may run.
        if (!alive || !accepted)
            return;
        replace = !dialog.Keep();
    }
    bool moved = false;
    {
        CWaitCursor wait;
        // Never overwrite a slot that is still to be moved: forward from the
        // last dragged slot, backward from the first.
        const int32_t shift = d - f;
        // Dragging 10 to 12 onto 12 moves 12 to 14, then 11 to 13, then 10 to 12. Begun at the
        // front, 10 would land on 12 before that glyph had left.
        for (int32_t k = 0; k < n; ++k) {
            const int32_t slot = d > f ? l - k : f + k;
            if (m_font->MoveGlyph(slot, slot + shift, replace)) {
                moved = true;
                // The glyph's index is looked up at its new slot, so the notice has to follow the
                // move. Slots where nothing moved send none.
                m_font->Broadcast(WM_FONTCHANGED, static_cast<uintptr_t>(font.GlyphIndexAtSlot(slot + shift)), 1);
            }
        }
        // A closing notice with -1 in place of a glyph index follows the loop, even if nothing
        // moved.
        m_font->Broadcast(WM_FONTCHANGED, static_cast<uintptr_t>(-1), 1);
    }
    if (moved)
        m_font->RefreshChart();
    // The selection and the focus follow the range to its new place, after the refresh has laid
    // out the cells.
    m_view->SetSelection(d, d + n - 1);
    m_view->SetFocusItem(d + n - 1);
    m_view->EnsureVisible(d, d + n - 1);
    ShowFocusInProperties();
}

// ---- The frame's factory -----------------------------------------------------

ChildWindowFactory ChartWindowFactory(ChildWindowFactory others, const CFontChartOptions* options)
{
    // Makes the chart window and passes other kinds to the wrapped factory, or returns null if
    // there is none. The options are captured as a pointer and also given to the cell view, so the
    // record must outlive both.
    return [others, options](CMainFrame& frame, int32_t kind) -> CPTMDIChildWnd* {
        if (kind != KIND_CHART)
            return others ? others(frame, kind) : nullptr;
        auto* chart = new CChartWnd(&frame, &frame);
        if (options != nullptr) {
            chart->OptionsChanged(ChartCellOptionsFrom(*options));
            chart->CellView().SetOptionsSource(options);
        }
        CMainFrame* host = &frame;
        // The hooks hold a plain pointer to the frame, so they must not be called after it has
        // gone.
        chart->hooks.editGlyphAtSlot = [host](int32_t slot, int32_t flags) { host->EditGlyphAtSlot(slot, flags != 0); };
        chart->hooks.applyEncoding = [host](int32_t id) { host->ApplyEncoding(id); };
        chart->hooks.showInProperties = [host](int32_t glyph) { host->ShowSymbolInProperties(glyph); };
        chart->hooks.openProperties = [host](bool show) {
            if (show)
                host->ShowPropertiesWindow();
            else
                host->CreatePropertiesWindow();
        };
        chart->hooks.saveGlyphAsEps = [chart](int32_t glyphIndex) {
            // The font is looked up at the time of the call, because the chart may have been given
            // another one since it was made.
            if (chart->Font() == nullptr)
                return;
            CFontObject& font = chart->Font()->Font();
            CAppEpsFiles files(chart);
            SaveGlyphAsEps(&font, font.GlyphAt(glyphIndex), chart, files);
        };
        chart->hooks.showSymbol = [host](const std::string& text) {
            // The pane is found by its id on every call, so its position in the status bar may
            // change; if no pane has the id, the text is dropped.
            std::vector<uint32_t> panes = host->StatusBar().PaneIds();
            for (size_t i = 0; i < panes.size(); ++i)
                if (panes[i] == 115)
                    host->StatusBar().SetPaneText(static_cast<int32_t>(i), text);
        };
        chart->RegisterCommands(frame.Router());
        return chart;
    };
}

}  // namespace morvane
