/*
 * Paints the font chart's cells on top of the scrolling grid and turns the user's actions on them
 * into callbacks and messages. LayoutCells derives the image, caption and cell sizes from the
 * options, and DrawCell splits each cell by the same numbers, so the two have to change together.
 * A paint runs from BeginPaintCells through DrawCell for the cells to EndPaintCells, sharing one
 * cache that holds a bitmap for the glyph images. The font and the options record are plain
 * pointers that the view reads but does not own. Drags are bracketed by a begin and an end message
 * to the notify window.
 */
#include "app/chartcellview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/chartfont.h"
#include "shell/messages.h"
#include "app/strings.h"
#include "model/codepages.h"
#include "model/font.h"
#include "render/drawcontext.h"

namespace morvane {

namespace {

// The drawing objects of one paint, made on first use: a memory context
// holding one monochrome bitmap of the image size.
class CChartPaintCache : public CCellPaintCache {
public:
    // The size counts only on the first call; later calls return the same context and bitmap
    // whatever they ask for. This works because the cells of one paint share one image size and
    // scale.
    CDC* MemoryDC(int32_t width, int32_t height)
    {
        if (!m_dc) {
            m_bitmap = CGdiBitmap(width, height, 1);
            m_dc = std::make_unique<CDC>();
            // The context keeps the address of the member, so the bitmap has to be in its final
            // place before it is selected.
            m_dc->SelectBitmap(&m_bitmap);
        }
        return m_dc.get();
    }
    CGdiBitmap& Bitmap() { return m_bitmap; }
    ~CChartPaintCache() override
    {
        // Lets go of the bitmap before either object is destroyed. m_dc is declared after m_bitmap
        // and is therefore destroyed first.
        if (m_dc)
            m_dc->SelectBitmap(nullptr);
    }

private:
    CGdiBitmap m_bitmap;
    std::unique_ptr<CDC> m_dc;
};

// A 1-pixel three-dimensional frame: the top and left edges in one colour,
// the bottom and right edges in the other.
void Draw3dFrame(CDC& dc, const IntRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // The top and left strips stop one pixel short, so the top-right and bottom-left corners
    // belong to the second colour. In a cell 30 wide the top strip covers x 0 to 28 and the right
    // strip owns x 29.
    dc.FillSolidRect(IntRect{r.left, r.top, r.left + w - 1, r.top + 1}, topLeft);
    dc.FillSolidRect(IntRect{r.left, r.top, r.left + 1, r.top + h - 1}, topLeft);
    dc.FillSolidRect(IntRect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    dc.FillSolidRect(IntRect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

// Flips the three colour bytes and leaves the high byte alone: white 0xFFFFFF becomes black 0.
COLORREF Inverted(COLORREF c) { return c ^ 0xFFFFFFu; }

// Text centred in a rectangle (never starting left of it), opaque and
// clipped to it; ANSI bytes or UTF-16.
template <typename Text>
void CentredText(CDC& dc, const IntRect& r, Text text)
{
    IntPoint extent = dc.GetTextExtent(text);
    // Text wider than the rectangle would get a negative margin; the maximum pins it to the left
    // edge, so its start stays readable and its end is clipped.
    int32_t x = std::max(r.left, r.left + ((r.right - r.left) - extent.x) / 2);
    int32_t y = r.top + ((r.bottom - r.top) - extent.y) / 2;
    // ETO_OPAQUE fills the whole rectangle with the background colour, even for an empty text, so
    // callers need no separate fill.
    dc.ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, &r, text);
}

}  // namespace

ChartCellOptions ChartCellOptionsFrom(const CFontChartOptions& options)
{
    ChartCellOptions out;
    out.sampleSize = options.sampleSize;
    out.showCaptions = options.showCaptions;
    out.captionMode = options.captionMode;
    out.showTemplate = options.showTemplate;
    out.captionFont = GdiFontFromLogFont(options.captionFont);
    out.templateFont = GdiFontFromLogFont(options.templateFont);
    return out;
}

int32_t CellImageSize(int32_t sampleSizeIndex)
{
    switch (sampleSizeIndex) {
    case 0: return 16;
    case 1: return 24;
    case 3: return 48;
    case 4: return 64;
    default: return 32;
    }
}

// The argument is m_options itself, so this lays out the default options and replaces the initial
// image size and caption height with values that match them.
CChartCellView::CChartCellView(QWidget* parent) : CCellGrid(parent) { LayoutCells(m_options); }

// Defined here because the header only forward-declares CEncodingVector, and destroying the
// unique_ptr to it needs the complete type.
CChartCellView::~CChartCellView() = default;

void CChartCellView::SetFont(IChartFont* font)
{
    // Only the pointer is kept: the font has to stay alive until another one, or null, is set.
    m_font = font;
    Refresh();
}

void CChartCellView::Refresh()
{
    const int32_t count = m_font != nullptr ? m_font->Font().LastSlot() + 1 : 0;
    // SetItemCount does nothing when the count is unchanged, as with two fonts of equally many
    // slots. The focus is therefore cleared and the window invalidated separately, or the old
    // glyphs would stay on view.
    SetItemCount(count, true);
    // No focus cell until the user moves it.
    ClearFocus();
    InvalidateRect(nullptr);
}

void CChartCellView::LayoutCells(const ChartCellOptions& options)
{
    m_options = options;
    m_imageSize = CellImageSize(options.sampleSize);
    // The 6 pixels are a 1-pixel raised frame and a 2-pixel colour band on both sides of the
    // image, as DrawCell insets them. A 24-pixel image gives a cell 30 wide.
    int32_t height = m_imageSize + 6;
    m_captionHeight = 0;
    if (options.showCaptions != 0) {
        CDC dc;
        dc.SelectFont(&m_options.captionFont);
        m_captionHeight = dc.GetTextMetrics().y;
        // The extra pixel is the line under the caption. With a 24-pixel image and a caption
        // height of 14 the cell is 30 + 14 + 1 = 45 high.
        height += m_captionHeight + 1;
    }
    // Only sets the size; a grid already showing cells also needs Relayout, which OptionsChanged
    // calls.
    SetCellSize(m_imageSize + 6, height);
}

void CChartCellView::OptionsChanged(const ChartCellOptions& options)
{
    // Has to come before LayoutCells, which overwrites m_options and with it the old sample size
    // to compare with.
    if (options.sampleSize != m_options.sampleSize && m_font != nullptr)
        m_font->Font().FreeGlyphImages();
    LayoutCells(options);
    Relayout();
}

std::string CChartCellView::CellCaption(int32_t slot) const
{
    // Large enough for any 32-bit number, whose longest form here is 11 octal digits. Slot 200
    // reads "C8", "310" or "200" in hex, octal and decimal.
    char text[32];
    switch (m_options.captionMode) {
    case CAPTION_NAME: {
        const char* name = m_font != nullptr ? m_font->Font().SlotName(slot) : nullptr;
        return name != nullptr ? name : "";
    }
    case CAPTION_HEX: std::snprintf(text, sizeof text, "%X", slot); break;
    case CAPTION_OCTAL: std::snprintf(text, sizeof text, "%o", slot); break;
    case CAPTION_ANSI:
        // The slot number itself is the ANSI byte, so slot 65 shows "A". Slot 0 has no printable
        // byte and stays blank; slots from 256 on do not fit a byte and fall back to decimal.
        if (slot >= 0 && slot < 256)
            return slot == 0 ? std::string() : std::string(1, static_cast<char>(slot));
        std::snprintf(text, sizeof text, "%d", slot);
        break;
    default: std::snprintf(text, sizeof text, "%d", slot); break;
    }
    return text;
}

std::string FitCaption(const CDC& dc, const std::string& text, int32_t width)
{
    if (dc.GetTextExtent(text).x <= width)
        return text;
    // The extent grows with the start's length: the longest start that fits
    // is found by halving.
    static constexpr char kEllipsis = '\x85';
    // The answer stays within low..high, and low = 0 stands for the ellipsis alone, which is
    // returned without a check of its width.
    size_t low = 0, high = text.size();
    while (low < high) {
        // Rounding up makes each step shrink the range; rounding down would loop forever once high
        // is low + 1. If 6 of 10 characters fit, mid runs 5, 8, 6, 7 and low ends at 6.
        const size_t mid = (low + high + 1) / 2;
        if (dc.GetTextExtent(text.substr(0, mid) + kEllipsis).x <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.substr(0, low) + kEllipsis;
}

std::unique_ptr<CEncodingVector> LoadWindowsAnsiNames()
{
    constexpr int32_t kWindowsAnsi = 8;
    for (int32_t i = 0; i < g_EncodingFiles.Count(); ++i) {
        if (g_EncodingFiles.EntryAt(i)->id != kWindowsAnsi)
            continue;
        auto names = std::make_unique<CEncodingVector>();
        // A load that yields nothing does not end the search; null is returned only after the
        // whole list has been tried.
        if (LoadEncodingForKind(kWindowsAnsi, names.get(), nullptr) > 0)
            return names;
    }
    return nullptr;
}

std::u16string TemplateCharacter(const char* name, const CEncodingVector* ansiNames)
{
    if (name == nullptr || *name == '\0')
        return {};
    // Names of the Type 1 encodings that Windows ANSI lacks.
    static const std::pair<const char*, char16_t> kOthers[] = {
        {"fraction", u'\u2044'}, {"fi", u'\uFB01'},     {"fl", u'\uFB02'},         {"Lslash", u'\u0141'},
        {"lslash", u'\u0142'},   {"dotlessi", u'\u0131'}, {"breve", u'\u02D8'},      {"dotaccent", u'\u02D9'},
        {"ring", u'\u02DA'},     {"ogonek", u'\u02DB'},   {"hungarumlaut", u'\u02DD'}, {"caron", u'\u02C7'},
        {"minus", u'\u2212'},
    };
    // Looked up before the ANSI names, so these characters are found even when no encoding file
    // could be loaded.
    for (const auto& [other, unicode] : kOthers)
        if (std::strcmp(name, other) == 0)
            return std::u16string(1, unicode);
    int32_t code = -1;
    const CodePageMap* map = GetCodePageMap(kWindows1252CodePage);
    // FindName sets code when it finds the name, and the range test then keeps the table index
    // within 32..255. The name .notdef stands for no character and is turned away first.
    if (std::strcmp(name, ".notdef") == 0 || ansiNames == nullptr || map == nullptr ||
        ansiNames->FindName(name, code) == 0 || code < 32 || code > 255)
        return {};
    // Codes the code page leaves unassigned or gives control characters have
    // nothing to show.
    const char16_t unicode = map->unicode[code];
    if (unicode < 0x20 || (unicode >= 0x7F && unicode < 0xA0) || unicode == 0xFFFF)
        return {};
    return std::u16string(1, unicode);
}

std::unique_ptr<CCellPaintCache> CChartCellView::BeginPaintCells(CDrawContext&)
{
    // DrawCell casts the cache to this type without a check, so both methods have to agree on it.
    return std::make_unique<CChartPaintCache>();
}

// The cache is passed by value, so it and its bitmap are freed when this call ends.
void CChartCellView::EndPaintCells(CDrawContext&, std::unique_ptr<CCellPaintCache>) {}

void CChartCellView::DrawCell(CDrawContext& context, const IntRect& cell, int32_t slot, bool isFocus,
                              bool isSelected, CCellPaintCache* cacheBase)
{
    auto* cache = static_cast<CChartPaintCache*>(cacheBase);
    CDC* dcp = context.DC();
    if (cache == nullptr || dcp == nullptr)
        return;
    CDC& dc = *dcp;
    // Paired with RestoreDC at the end, so that the fonts, colours and modes chosen for one cell
    // do not carry over to the next. A new early return between the two would break the pair.
    const int level = dc.SaveDC();
    const CFontObject* font = m_font != nullptr ? &m_font->Font() : nullptr;
    const int32_t glyphIndex = font != nullptr ? font->GlyphIndexAtSlot(slot) : -1;
    const bool hasGlyph = font != nullptr && font->GlyphAt(glyphIndex) != nullptr;
    const bool encoded = slot < kEncodedSlots;
    const bool marked = isSelected || isFocus;

    // 1. Raised, or sunken on the focus cell.
    if (isFocus)
        Draw3dFrame(dc, cell, RGB(0, 0, 0), RGB(255, 255, 255));
    else
        Draw3dFrame(dc, cell, RGB(255, 255, 255), RGB(0, 0, 0));
    IntRect r{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};

    // 3. The caption band.
    if (m_options.showCaptions != 0) {
        IntRect band{r.left, r.top, r.right, r.top + m_captionHeight};
        dc.FillSolidRect(IntRect{band.left, band.bottom, band.right, band.bottom + 1},
                         marked ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW));
        // What follows draws in the area under the caption and its separator line. For a cell at
        // top 0 with a caption height of 14, the band is rows 1 to 14, the line is row 15 and the
        // rest starts at 16.
        r.top = band.bottom + 1;
        COLORREF text = GetSysColor(COLOR_BTNTEXT);
        COLORREF back = encoded ? (marked ? RGB(128, 128, 0) : RGB(255, 255, 128))
                                : GetSysColor(marked ? COLOR_BTNSHADOW : COLOR_BTNFACE);
        dc.SelectFont(&m_options.captionFont);
        dc.SetTextColor(marked ? Inverted(text) : text);
        dc.SetBkColor(back);
        dc.SetBkMode(OPAQUE);
        // A name too long for the cell ends in an ellipsis, not mid-letter.
        CentredText(dc, band, FitCaption(dc, CellCaption(slot), band.right - band.left));
    }

    // 4. The frame colour.
    const COLORREF frame = isSelected ? (isFocus ? RGB(0, 0, 128) : RGB(0, 128, 128))
                                      : (isFocus ? RGB(0, 0, 0) : RGB(255, 255, 255));
    if (!hasGlyph) {
        // 5. An empty slot.
        const COLORREF back = isSelected ? (isFocus ? RGB(0, 0, 128) : RGB(0, 128, 128))
                                         : (isFocus ? RGB(0, 0, 0) : RGB(192, 192, 192));
        // Slots past the encoded ones have no code to show a character for, so they get the plain
        // fill.
        if (m_options.showTemplate != 0 && encoded) {
            dc.SelectFont(&m_options.templateFont);
            dc.SetTextColor(marked ? RGB(192, 192, 192) : RGB(128, 128, 128));
            dc.SetBkColor(back);
            dc.SetBkMode(OPAQUE);
            // The character the slot's name stands for in the encoding shown.
            if (!m_ansiNamesLoaded) {
                m_ansiNames = LoadWindowsAnsiNames();
                // Set even when the load returned null; otherwise each empty cell would search the
                // encoding files again.
                m_ansiNamesLoaded = true;
            }
            const std::u16string character =
                TemplateCharacter(font != nullptr ? font->SlotName(slot) : nullptr, m_ansiNames.get());
            // A name without a character gives an empty text, which still fills the area with the
            // background colour.
            CentredText(dc, r, std::u16string_view(character));
        } else {
            dc.FillSolidRect(r, back);
        }
    } else {
        // 6. The glyph's image in a 2-pixel band of the frame colour.
        const IntRect image{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        // The top and bottom strips run the full width and the side strips only between them, so
        // the four cover the band without overlapping or touching the image.
        dc.FillSolidRect(IntRect{r.left, r.top, r.right, image.top}, frame);
        dc.FillSolidRect(IntRect{r.left, image.bottom, r.right, r.bottom}, frame);
        dc.FillSolidRect(IntRect{r.left, image.top, image.left, image.bottom}, frame);
        dc.FillSolidRect(IntRect{image.right, image.top, r.right, image.bottom}, frame);
        // Rendered at the surface's resolution, so that a scaled screen
        // shows the shape, not its pixels enlarged.
        const int32_t scale = dc.GetBitmap() != nullptr ? dc.GetBitmap()->Scale() : 1;
        // At scale 2 a 32-pixel cell image is requested as 64 by 64, and StretchBlt places it back
        // in a 32 by 32 rectangle.
        const int32_t size = m_imageSize * scale;
        const std::vector<uint8_t>* bits = m_font->GetGlyphImage(glyphIndex, size, size);
        // A missing image, or one with fewer bytes than its rows need, is not copied; the cell
        // then shows the plain frame colour.
        if (bits != nullptr && bits->size() >= static_cast<size_t>(CGdiBitmap::MonochromeStride(size) * size)) {
            // Has to precede the copy, since this call creates the bitmap whose bits are filled.
            // Each glyph overwrites the one before it.
            CDC* memory = cache->MemoryDC(size, size);
            std::copy(bits->begin(), bits->begin() + static_cast<ptrdiff_t>(cache->Bitmap().Bits().size()),
                      cache->Bitmap().Bits().begin());
            // The one-bit image has no colours of its own: it is drawn in the context's text and
            // background colours, so both are set before the blit. The background matches the band
            // around the image.
            dc.SetTextColor(marked ? RGB(255, 255, 255) : RGB(0, 0, 0));
            dc.SetBkColor(frame);
            dc.StretchBlt(image.left, image.top, m_imageSize, m_imageSize, *memory, 0, 0, size, size, SRCCOPY);
        } else {
            dc.FillSolidRect(image, frame);
        }
    }

    // 7. The yellow edge of encoded cells.
    if (encoded) {
        CGdiPen pen{PS_SOLID, 1, marked ? RGB(128, 128, 0) : RGB(255, 255, 0)};
        dc.SelectPen(&pen);
        dc.MoveTo(r.right - 1, r.top);
        dc.LineTo(r.right - 1, r.bottom - 1);
        dc.LineTo(r.left, r.bottom - 1);
        // Cells with a glyph get the left edge as well; empty ones only the right and bottom.
        if (hasGlyph)
            dc.LineTo(r.left, r.top);
        // The pen is a local of this block, so it is deselected before it is destroyed; RestoreDC
        // comes only after that.
        dc.SelectPen(GetStockPen(BLACK_PEN));
    }
    dc.RestoreDC(level);
}

// The point does not matter: a drag from anywhere in the view carries glyph cells.
int32_t CChartCellView::GetDragTypeAt(IntPoint) { return DRAG_KIND_GLYPH_CELLS; }

void CChartCellView::BeginDrag(IntPoint point)
{
    if (IsDragging())
        return;
    if (NotifyWindow() != nullptr) {
        NotifyWindow()->SendMessage(WM_DRAGMODEBEGIN, 0, 0);
        // Remembers that a begin message is owed an end message. Without a notify window neither
        // is sent.
        m_dragModeSent = true;
    }
    CCellGrid::BeginDrag(point);
    // The base class may decline to start the drag. EndDrag would then return early and never send
    // the end message, so it is sent here.
    if (!IsDragging() && m_dragModeSent) {
        m_dragModeSent = false;
        NotifyWindow()->SendMessage(WM_DRAGMODEEND, 0, 0);
    }
}

void CChartCellView::EndDrag(IntPoint point, int cancel)
{
    if (!IsDragging())
        return;
    // The base class ends the drag first, so the window hears of the end only afterwards. The flag
    // is cleared before sending, so one begin gets one end.
    CCellGrid::EndDrag(point, cancel);
    if (m_dragModeSent) {
        m_dragModeSent = false;
        if (NotifyWindow() != nullptr)
            NotifyWindow()->SendMessage(WM_DRAGMODEEND, 0, 0);
    }
}

void CChartCellView::OnLButtonDblClk(uint32_t, IntPoint point)
{
    // ItemFromPoint clamps to an existing item, which an empty grid does not have. A double click
    // past the last cell therefore edits the last slot.
    if (onEditSlot && ItemCount() > 0)
        onEditSlot(ItemFromPoint(point));
}

void CChartCellView::OnRButtonDown(uint32_t, IntPoint point)
{
    // While a window holds the mouse, as during a selection or drag, the right button is ignored.
    if (CWindow::GetCapture() != nullptr)
        return;
    // The menu acts on the cell under the pointer: one outside the
    // selection becomes the selection first.
    if (ItemCount() > 0) {
        const int32_t item = ItemFromPoint(point);
        // An empty selection is stored as 0..-1, so the second test is true for any item and the
        // cell is taken.
        if (item < SelectionStart() || item > SelectionEnd())
            SetFocusItem(item);
    }
    if (onContextMenu)
        onContextMenu(point);
}

void CChartCellView::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (NotifyWindow() != nullptr)
        NotifyWindow()->SendMessage(WM_SHOWCHARTPROMPT, IDS_CHART_PROMPT, 0);
    CCellGrid::OnMouseMove(flags, point);
}

intptr_t CChartCellView::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_DRAGQUERY:
        // Other kinds get 0, so only glyph cells can be dropped here.
        return wParam == DRAG_KIND_GLYPH_CELLS ? DRAG_ACCEPT : 0;
    case WM_DRAGENTER:
        // The frame is activated before the base class starts its own handling of the drag.
        if (onActivateFrame)
            onActivateFrame();
        return CCellGrid::WindowProc(message, wParam, lParam);
    case WM_DRAGDROP:
        // wParam carries the kind of the dropped data. The message ends here and does not reach
        // the base class.
        if (onDrop)
            onDrop(wParam);
        return 0;
    case WM_OPTIONSCHANGED:
        // The record is read afresh on each message, so it has to outlive the view or be reset to
        // null; without one the options stay as they are.
        if (m_optionsSource != nullptr)
            OptionsChanged(ChartCellOptionsFrom(*m_optionsSource));
        return 0;
    default:
        return CCellGrid::WindowProc(message, wParam, lParam);
    }
}

}  // namespace morvane
