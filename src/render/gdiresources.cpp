/*
 * Builds one set of bitmaps, brushes, pens and fonts up front and lends them out by slot number.
 * The constructor appends each object to its list, so the order of the appends is the slot
 * numbering, and inserting or removing one shifts the later slots. The lookups check the slot and
 * return a borrowed pointer or null, while the set keeps ownership. A change of system colours
 * rewrites the affected brushes and pens in place, so pointers already handed out stay valid.
 */
#include "render/gdiresources.h"

#include <cstring>
#include <functional>

#include "platform/dc.h"
#include "platform/system.h"

namespace morvane {

CGdiResourceSet* g_GdiResources = nullptr;

namespace {

// Colours of the drawn bitmaps, by letter.
uint32_t PixelOf(char c)
{
    // Black and white are given as raw pixel values, the others converted from RGB. Any letter not
    // listed, '.' included, comes out white.
    switch (c) {
    case '#':
        return 0x000000;
    case 'r':
        return ColorToPixel(RGB(255, 0, 0));
    case 'g':
        return ColorToPixel(RGB(0, 160, 0));
    case 'b':
        return ColorToPixel(RGB(0, 0, 255));
    case 'y':
        return ColorToPixel(RGB(255, 255, 0));
    case 'c':
        return ColorToPixel(RGB(0, 200, 200));
    case 'm':
        return ColorToPixel(RGB(200, 0, 200));
    case 'G':
        return ColorToPixel(RGB(128, 128, 128));
    default:
        return 0xFFFFFF;
    }
}

// A bitmap from rows of letters ('.' white, '#' black, others colours).
std::unique_ptr<CGdiBitmap> FromRows(std::initializer_list<const char*> rows, int bpp)
{
    // The first row sets the width: the three nine-letter rows of bitmap 1 give 9 x 3. A longer
    // row is cut at that width, a shorter one stops at its terminator with the rest of its pixels
    // unset, and an empty list gives a 0 x 0 bitmap.
    int32_t h = static_cast<int32_t>(rows.size());
    int32_t w = h > 0 ? static_cast<int32_t>(std::strlen(*rows.begin())) : 0;
    auto bitmap = std::make_unique<CGdiBitmap>(w, h, bpp);
    int32_t y = 0;
    for (const char* row : rows) {
        for (int32_t x = 0; x < w && row[x] != '\0'; ++x)
            bitmap->SetPixel(x, y, PixelOf(row[x]));
        ++y;
    }
    return bitmap;
}

// Cells side by side: each cell's pixel from a function of (cell, x, y).
std::unique_ptr<CGdiBitmap> FromCells(int32_t cells, int32_t cw, int32_t ch, int32_t bands, int bpp,
                                      const std::function<uint32_t(int32_t, int32_t, int32_t, int32_t)>& pixel)
{
    // Cells run across and bands run down; the function gets the band first, then the cell and
    // coordinates local to that cell. With 5 x 5 cells, band 1, cell 2, x 3, y 4 lands at (2 * 5 +
    // 3, 1 * 5 + 4) = (13, 9).
    auto bitmap = std::make_unique<CGdiBitmap>(cells * cw, bands * ch, bpp);
    for (int32_t band = 0; band < bands; ++band)
        for (int32_t cell = 0; cell < cells; ++cell)
            for (int32_t y = 0; y < ch; ++y)
                for (int32_t x = 0; x < cw; ++x)
                    bitmap->SetPixel(cell * cw + x, band * ch + y, pixel(band, cell, x, y));
    return bitmap;
}

// 4 x 5 digits 0..9 and '-'.
const char* const kDigits[5] = {
    ".##..#..###.###.#..#####.##.####.##..##.....",
    "#..###.....#...##..##...#......##..##..#....",
    "#..#.#...##..##.#######.###...#..##..######.",
    "#..#.#..#......#...#...##..#.#..#..#...#....",
    ".##.###.#######....####..##..#...##..##.....",
};

// 5 x 5 node-marker shapes by column of the strip.
bool NodeShape(int32_t column, int32_t x, int32_t y)
{
    // Offsets from the centre pixel (2, 2), so both run from -2 to 2 and the shapes below are
    // symmetric.
    int32_t dx = x - 2, dy = y - 2;
    int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    switch (column) {
    case 0:
    case 1:
    case 2:  // round
        // Only the four corners have a distance sum of 4, so the 5 x 5 block loses just those.
        return adx + ady <= 3 && !(adx == 2 && ady == 2);
    case 3:  // small diamond
        return adx + ady <= 1;
    case 4:  // diamond
        return adx + ady <= 2;
    case 5:  // ring
        // The round shape without its centre pixel and the four pixels next to it.
        return adx + ady >= 2 && adx + ady <= 3 && !(adx == 2 && ady == 2);
    case 6:  // cross
        return adx == ady;
    case 7:  // corner brackets
        // The border without the middle pixel of each side, which leaves an L in each corner.
        return (adx == 2 && ady >= 1) || (ady == 2 && adx >= 1);
    case 13:  // a mask's contour start: a square with its centre
        return adx == 2 || ady == 2 || (adx == 0 && ady == 0);
    default:  // hollow squares
        return adx == 2 || ady == 2;
    }
}

uint32_t NodeColour(int32_t column)
{
    switch (column) {
    case 1:
    case 9:
        return PixelOf('r');
    case 2:
    case 10:
        return PixelOf('g');
    case 3:
    case 4:
    case 12:
        return PixelOf('b');
    case 5:
    case 6:
    case 7:
        return PixelOf('m');
    case 13:
        // A colour value with blue in the high byte: blue and green at 128, no red.
        return ColorToPixel(0x808000);
    default:
        // Columns 0, 8 and 11 get 0x101010, a near black that stays distinct from the pure 0
        // around the shape in the image band.
        return 0x000000 | 0x101010;
    }
}

}  // namespace

CGdiResourceSet::CGdiResourceSet()
{
    // The half-tone pattern: rows 0xAAAA and 0x5555.
    uint8_t rows[16];
    // The two patterns are each other's complement, so alternating them shifts the set bits by one
    // pixel per row and gives a checkerboard.
    for (int i = 0; i < 8; ++i)
        rows[2 * i] = rows[2 * i + 1] = (i & 1) ? 0x55 : 0xAA;
    CGdiBitmap pattern = CGdiBitmap::MonochromeFromBits(8, 8, rows, sizeof(rows));

    // The drawing bitmaps, drawn for this program; cell layouts as their
    // users take them.
    // 0: node markers, 14 cells of 5 x 5: images (on black), AND masks,
    // images for coincident nodes. The fourteenth marks the mask's contour
    // starts.
    m_bitmaps.push_back(FromCells(14, 5, 5, 3, 32, [](int32_t band, int32_t cell, int32_t x, int32_t y) -> uint32_t {
        bool in = NodeShape(cell, x, y);
        // ANDing this band keeps the destination where it is white and clears it where it is
        // black. The image bands are 0 outside the shape, so an image can then be ORed in without
        // changing the surroundings.
        if (band == 1)
            return in ? 0x000000 : 0xFFFFFF;
        if (!in)
            return 0x000000;
        return band == 0 ? NodeColour(cell) : PixelOf('r');
    }));
    // 1: a small mark.
    m_bitmaps.push_back(FromRows({"..#####..", ".#.....#.", "..#####.."}, 32));
    // 2: marks of the metrics preview pane.
    m_bitmaps.push_back(FromCells(89, 1, 16, 1, 32, [](int32_t, int32_t cell, int32_t, int32_t y) -> uint32_t {
        // Cells are one pixel wide, so the cell number is the x position: grey columns at 0, 8 and
        // so on up to 88, above a grey bottom row.
        return (cell % 8 == 0 || y == 15) ? PixelOf('G') : 0xFFFFFF;
    }));
    // 3: a strip of small marks.
    m_bitmaps.push_back(FromCells(11, 6, 8, 1, 32, [](int32_t, int32_t, int32_t x, int32_t y) -> uint32_t {
        return (x >= 1 && x <= 4 && y >= 2 && y <= 5) ? PixelOf('b') : 0xFFFFFF;
    }));
    // 4: digits.
    m_bitmaps.push_back(FromCells(11, 4, 5, 1, 1, [](int32_t, int32_t cell, int32_t x, int32_t y) -> uint32_t {
        // Each digit takes four columns of the table, so 7 starts at column 28; cell 10 is the
        // minus sign.
        return kDigits[y][cell * 4 + x] == '#' ? 0x000000 : 0xFFFFFF;
    }));
    // 5: two metric-line marks (top row, on black) and their round masks.
    m_bitmaps.push_back(FromCells(2, 7, 7, 2, 32, [](int32_t band, int32_t cell, int32_t x, int32_t y) -> uint32_t {
        int32_t dx = x - 3, dy = y - 3;
        // The limit 10 keeps (3, 1), with 9 + 1, and drops (3, 2), with 9 + 4, so the disc touches
        // each edge of its cell with three pixels.
        bool in = dx * dx + dy * dy <= 10;
        if (band == 1)
            return in ? 0x000000 : 0xFFFFFF;
        return in ? (cell == 0 ? PixelOf('b') : PixelOf('r')) : 0x000000;
    }));
    // 6: a round mark.
    m_bitmaps.push_back(FromCells(1, 11, 11, 1, 32, [](int32_t, int32_t, int32_t x, int32_t y) -> uint32_t {
        int32_t dx = x - 5, dy = y - 5, d = dx * dx + dy * dy;
        // On the axes distances 4 and 5 pass (16 and 25) and 3 does not (9), giving a ring two
        // pixels thick there.
        return (d <= 25 && d >= 12) ? PixelOf('m') : 0xFFFFFF;
    }));
    // 7: a small two-part image.
    m_bitmaps.push_back(FromCells(1, 16, 26, 1, 32, [](int32_t, int32_t, int32_t x, int32_t y) -> uint32_t {
        // A 12 x 9 block at (2, 2) above an 8 x 9 block at (4, 15).
        return (y < 13 ? (x >= 2 && x < 14 && y >= 2 && y < 11) : (x >= 4 && x < 12 && y >= 15 && y < 24))
                   ? PixelOf('G')
                   : 0xFFFFFF;
    }));
    // 8: markers, five 7 x 7 cells: dark pixels invert the destination.
    m_bitmaps.push_back(FromCells(5, 7, 7, 1, 1, [](int32_t, int32_t cell, int32_t x, int32_t y) -> uint32_t {
        int32_t dx = x - 3, dy = y - 3;
        int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        bool in = false;
        switch (cell) {
        case 0:
            in = adx <= 2 && ady <= 2;
            break;
        case 1:
            in = adx + ady <= 3;
            break;
        // A full 7 x 7 square with a 3 x 3 hole.
        case 2:
            in = adx <= 3 && ady <= 3 && (adx >= 2 || ady >= 2);
            break;
        case 3:
            in = adx == 0 || ady == 0;
            break;
        // Cell 4, a ring: on the axes distances 2 and 3 are in, the centre and distance 1 are out.
        default:
            in = dx * dx + dy * dy <= 9 && dx * dx + dy * dy >= 4;
            break;
        }
        return in ? 0x000000 : 0xFFFFFF;
    }));
    // 9: four coloured diamonds, images (top, on black) and masks.
    m_bitmaps.push_back(FromCells(4, 12, 7, 2, 32, [](int32_t band, int32_t cell, int32_t x, int32_t y) -> uint32_t {
        // The centre is at x 5 of a 12-pixel cell, so the diamond covers x 2 to 8, with two spare
        // columns on the left and three on the right.
        int32_t dx = x - 5, dy = y - 3;
        bool in = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= 3;
        if (band == 1)
            return in ? 0x000000 : 0xFFFFFF;
        // Indexed by cell, so it needs an entry for each of the four cells made here.
        static const char colours[4] = {'r', 'g', 'b', 'y'};
        return in ? PixelOf(colours[cell]) : 0x000000;
    }));

    // Brushes.
    for (COLORREF c : {COLORREF{0xE0FFFF}, COLORREF{0xFFFF00}, COLORREF{0x80FFFF}, COLORREF{0x00C0C0}})
        m_brushes.push_back(std::make_unique<CGdiBrush>(CGdiBrush::MakeSolid(c)));
    // Slot 4, after the four solid brushes in 0 to 3.
    m_brushes.push_back(std::make_unique<CGdiBrush>(CGdiBrush::MakePattern(pattern)));
    for (COLORREF c : {COLORREF{0x0000FF}, COLORREF{0xFFFF00}, COLORREF{0x3F3F3F}})
        m_brushes.push_back(std::make_unique<CGdiBrush>(CGdiBrush::MakeSolid(c)));
    // Has to be settled before the hatch brush below takes greyColour. colourCapable is read here,
    // so it must have its value before this body runs.
    greyLevel = colourCapable ? 0x3F : 0x80;
    greyColour = RGB(greyLevel, greyLevel, greyLevel);
    lightGreyColour = 0xC0C0C0;
    m_brushes.push_back(std::make_unique<CGdiBrush>(CGdiBrush::MakeHatch(HS_FDIAGONAL, greyColour)));
    // This brush and the next hold the system colours as they are now, until OnSysColorChange
    // renews them.
    m_brushes.push_back(std::make_unique<CGdiBrush>(CGdiBrush::MakeSolid(GetSysColor(COLOR_BTNFACE))));
    m_brushes.push_back(std::make_unique<CGdiBrush>(CGdiBrush::MakeSolid(GetSysColor(COLOR_BTNSHADOW))));

    // Pens, all one pixel wide.
    struct PenDef {
        int style;
        COLORREF colour;
    };
    // Slots 0 to 21. Some definitions repeat, such as 1 and 6 or 17 and 19, but each is a slot of
    // its own, and merging them would renumber the pens that follow.
    const PenDef pens[] = {
        {PS_SOLID, 0x000000}, {PS_SOLID, 0xC0C0C0}, {PS_SOLID, 0x0000FF}, {PS_DOT, 0x008000},
        {PS_DOT, 0xC0C0C0},   {PS_DASH, 0x808080},  {PS_SOLID, 0xC0C0C0}, {PS_SOLID, 0x808080},
        {PS_SOLID, 0xFFFFFF}, {PS_DOT, 0x00FFFF},   {PS_DASH, 0x00FF00},  {PS_DOT, 0xFFFF00},
        {PS_DOT, 0x808080},   {PS_SOLID, 0x8080FF}, {PS_SOLID, 0xFF0000}, {PS_SOLID, 0x00FF00},
        {PS_SOLID, 0xFFFF00}, {PS_DOT, 0x808000},   {PS_DOT, 0xFFFF00},   {PS_DOT, 0x808000},
        {PS_SOLID, 0x808000}, {PS_SOLID, 0x008000},
    };
    for (const PenDef& p : pens)
        m_pens.push_back(std::make_unique<CGdiPen>(CGdiPen{p.style, 0, p.colour}));
    // Slots 22 to 25, the pens that follow the system colours; their order must agree with the
    // GDI_PEN_ constants used in OnSysColorChange.
    for (int index : {COLOR_3DDKSHADOW, COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT})
        m_pens.push_back(std::make_unique<CGdiPen>(CGdiPen{PS_SOLID, 0, GetSysColor(index)}));

    // Fonts: the labels' font (rulers, the metrics band), which is the
    // desktop's small font so that it stays legible at any screen scale; the
    // contour numbers' small font; the dialog font.
    const CGdiFont small8 = SystemSmallFont();
    CGdiFont small10;
    small10.height = 10;
    small10.faceName = "Small Fonts";
    CGdiFont dialog;
    // By the GDI convention a negative height measures the characters, a positive one, as in
    // small10, the whole cell.
    dialog.height = -8;
    dialog.faceName = "MS Sans Serif";
    m_fonts.push_back(std::make_unique<CGdiFont>(small8));
    m_fonts.push_back(std::make_unique<CGdiFont>(small10));
    m_fonts.push_back(std::make_unique<CGdiFont>(dialog));
}

// Frees all the objects, so pointers obtained from the lookups must not be used after this.
CGdiResourceSet::~CGdiResourceSet() = default;

// Assigns into the existing brushes instead of replacing them, because a CDrawContext keeps raw
// pointers to what it has selected. The slots are not range-checked here.
void CGdiResourceSet::OnSysColorChange()
{
    *m_brushes[GDI_BRUSH_FACE] = CGdiBrush::MakeSolid(GetSysColor(COLOR_BTNFACE));
    *m_brushes[GDI_BRUSH_SHADOW] = CGdiBrush::MakeSolid(GetSysColor(COLOR_BTNSHADOW));
    // Pens change only their colour; style and width stay.
    m_pens[GDI_PEN_3DDARK]->color = GetSysColor(COLOR_3DDKSHADOW);
    m_pens[GDI_PEN_FACE]->color = GetSysColor(COLOR_BTNFACE);
    m_pens[GDI_PEN_SHADOW]->color = GetSysColor(COLOR_BTNSHADOW);
    m_pens[GDI_PEN_HILIGHT]->color = GetSysColor(COLOR_BTNHIGHLIGHT);
}

CGdiPen* CGdiResourceSet::Pen(int32_t slot) const
{
    // The test for a negative slot comes before the cast, which would otherwise turn -1 into a
    // huge index.
    return slot >= 0 && slot < PenCount() ? m_pens[static_cast<size_t>(slot)].get() : nullptr;
}

CGdiBrush* CGdiResourceSet::Brush(int32_t slot) const
{
    return slot >= 0 && slot < BrushCount() ? m_brushes[static_cast<size_t>(slot)].get() : nullptr;
}

CGdiBitmap* CGdiResourceSet::Bitmap(int32_t slot) const
{
    // The constructor fills slots 0 to 9, so 10 gives null.
    return slot >= 0 && slot < BitmapCount() ? m_bitmaps[static_cast<size_t>(slot)].get() : nullptr;
}

CGdiFont* CGdiResourceSet::Font(int32_t slot) const
{
    return slot >= 0 && slot < FontCount() ? m_fonts[static_cast<size_t>(slot)].get() : nullptr;
}

IntPoint LabelTextExtent(std::string_view text)
{
    // Without a label font the extent is (0, 0), which callers must be ready to take as a size.
    CGdiFont* font = FontSlot(GDI_FONT_SMALL8);
    if (font == nullptr)
        return IntPoint(0, 0);
    // Measures on a context of its own, so no caller's font selection is disturbed; the font must
    // be selected before the text is measured.
    CDC dc;
    dc.SelectFont(font);
    return dc.GetTextExtent(text);
}

}  // namespace morvane
