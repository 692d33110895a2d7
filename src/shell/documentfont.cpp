/*
 * Keeps the open font's chart images and passes glyph changes on to the chart, glyph and metrics
 * windows. GetGlyphImage renders an image on request, and a change to the glyph drops it, so the
 * next request renders it again. The windows and the modified flag are reached through m_host,
 * which may be null; the cache still works then and the notices are skipped. The active host is a
 * plain pointer shared by the program, so whoever sets it must clear it before the host goes.
 */
#include "shell/documentfont.h"

#include <algorithm>
#include <iterator>

#include "model/rounding.h"
#include "render/glyphpainter.h"
#include "shell/childwindows.h"
#include "shell/messages.h"

namespace morvane {

namespace {

IDocumentFontHost* g_activeHost = nullptr;

}  // namespace

IDocumentFontHost* ActiveFontHost() { return g_activeHost; }

void SetActiveFontHost(IDocumentFontHost* host) { g_activeHost = host; }

CDocumentFont* GetActiveFont() { return g_activeHost != nullptr ? g_activeHost->Font() : nullptr; }

CDocumentFont::CDocumentFont(int createVector) : CFontObject(createVector)
{
    AssignString(fontInfo.fontName, "Untitled");
    AssignString(fontInfo.familyName, "Untitled");
    ResetNamePattern();
}

CDocumentFont::~CDocumentFont()
{
    // In a destructor a virtual call stays in this class, so the OnGlyphRemoved below is the one
    // that runs. It may call the host, which must still be alive or have been taken off with
    // SetHost(nullptr).
    for (int32_t i = 0; i < GlyphCount(); ++i)
        OnGlyphRemoved(i);
}

void CDocumentFont::ResetNamePattern()
{
    // copy_n writes four characters and no terminator; the zero fill supplies it and wipes what a
    // longer pattern left behind.
    std::fill(std::begin(namePattern), std::end(namePattern), '\0');
    std::copy_n("mv%u", 4, namePattern);
}

const std::vector<uint8_t>* CDocumentFont::GetGlyphImage(int32_t glyphIndex, int32_t width, int32_t height)
{
    CGlyph* glyph = GlyphAt(glyphIndex);
    if (glyph == nullptr)
        return nullptr;
    // An image of another size (the chart's scale or sample size changed)
    // is rendered anew.
    if (glyph->ChartImage().empty() || glyph->ChartImageWidth() != width || glyph->ChartImageHeight() != height) {
        CGlyphPainter painter(glyph, MasterCount());
        painter.BuildCachedImage(ProgramScanConverter(), ShortPoint{Low16(width), Low16(height)}, glyphs.List(),
                                 fontInfo.unitsPerEm);
    }
    // The pointer leads into the glyph's own cache: don't keep it past a change to the glyph or a
    // request at another size.
    return glyph->ChartImage().empty() ? nullptr : &glyph->ChartImage();
}

IFontChartWindow* CDocumentFont::FindChartWindow() const
{
    return m_host != nullptr ? m_host->FontChart() : nullptr;
}

void CDocumentFont::Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (m_host == nullptr)
        return;
    for (CMessageTarget* window : {m_host->GlyphTarget(), m_host->MetricsTarget()}) {
        if (window == nullptr)
            continue;
        // GlyphChanged(7, 1), for example, reaches both windows as WM_FONTCHANGED with 7 in
        // wParam.
        if (lParam == 1)
            SendFontChanged(*window, wParam, this);
        else
            DeliverMessage(*window, message, wParam, lParam);
    }
}

void CDocumentFont::InvalidateGlyphImage(int32_t glyphIndex)
{
    if (glyphIndex == -1) {
        // A change to the whole font (spacing or kerning runs over every
        // glyph): every image goes and every cell is laid out anew.
        FreeGlyphImages();
        RefreshChart();
        SetModified(true);
        return;
    }
    if (CGlyph* glyph = GlyphAt(glyphIndex))
        glyph->DropChartImage();
    if (IFontChartWindow* chart = FindChartWindow()) {
        int32_t slot = SlotOfGlyph(glyphIndex);
        if (slot >= 0)
            chart->InvalidateSlot(slot);
    }
    SetModified(true);
}

void CDocumentFont::SetModified(bool modified)
{
    if (m_host != nullptr)
        m_host->SetModifiedFlag(modified);
}

void CDocumentFont::GlyphChanged(int32_t glyphIndex, intptr_t lParam)
{
    if (glyphIndex == -1)
        return;
    // The old image goes before the windows hear of the change, so a handler that asks for the
    // image gets a new one.
    InvalidateGlyphImage(glyphIndex);
    Broadcast(WM_GLYPHCHANGED, static_cast<uintptr_t>(glyphIndex), lParam);
}

int32_t CDocumentFont::RefreshChart()
{
    IFontChartWindow* chart = FindChartWindow();
    return chart != nullptr ? chart->RefreshCells() : 0;
}

bool CDocumentFont::RenameGlyph(int32_t glyphIndex, const char* name, bool replace)
{
    if (glyphIndex == -1)
        return false;
    int32_t flags = replace ? (GLYPH_MOVE_REMOVE_SOURCE | GLYPH_MOVE_REPLACE) : GLYPH_MOVE_REMOVE_SOURCE;
    // An answer of 0 means failure and leaves the modified flag as it was.
    if (SetGlyphName(glyphIndex, name, flags) == 0)
        return false;
    SetModified(true);
    return true;
}

bool CDocumentFont::MoveGlyph(int32_t fromSlot, int32_t toSlot, bool replace)
{
    if (fromSlot == toSlot)
        return false;
    int32_t flags = replace ? (GLYPH_MOVE_RENAME | GLYPH_MOVE_REPLACE) : GLYPH_MOVE_RENAME;
    if (MoveGlyphToSlot(fromSlot, toSlot, flags) == 0)
        return false;
    SetModified(true);
    return true;
}

void CDocumentFont::OnGlyphMoved(int32_t oldIndex, int32_t newIndex)
{
    CFontObject::OnGlyphMoved(oldIndex, newIndex);
    // With glyph 5 being edited, a move from 5 to 9 goes on editing it as 9 without activating the
    // window; a move to -1 ends the edit.
    if (m_host == nullptr || oldIndex == -1 || oldIndex == newIndex || m_host->GetEditedGlyphIndex() != oldIndex)
        return;
    if (newIndex == -1)
        m_host->ClearEditedGlyph();
    else
        m_host->EditGlyph(newIndex, false);
}

void CDocumentFont::OnGlyphRemoved(int32_t glyphIndex)
{
    if (glyphIndex < 0)
        return;
    if (CGlyph* glyph = GlyphAt(glyphIndex))
        glyph->DropChartImage();
    if (m_host != nullptr && m_host->GetEditedGlyphIndex() == glyphIndex)
        m_host->ClearEditedGlyph();
}

}  // namespace morvane
