#pragma once
// CDrawPen: the base of the Contour tool's drawing pens. The tool owns one
// pen at a time and forwards the canvas's mouse, key, cursor and paint
// events to it; points arrive in canvas pixels. The base carries what every
// pen shares: a view point turned into a snapped design point, a drag
// direction turned to 15-degree steps, and the merge of a finished drawing
// into the glyph outline by the merge mode.
//
// The glyph changes only when a drawing is committed, and only when the
// result differs from the glyph: the undo state is recorded (the canvas's
// undo step with PEN_UNDO_TAG) just before the glyph takes the result, and the
// change is announced afterwards (WM_GLYPHCHANGED, then WM_STARTTRANSFORM to the
// frame when "PaintAutoTransform" is on). A drawing that adds nothing
// records and announces nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "base/lifemark.h"
#include "geometry/segments.h"
#include "model/types.h"

namespace morvane {

class CDrawContext;
class CEditCanvas;
class CGlyph;
class CPathSink;
class CStrokeGeometry;

// How a finished drawing joins the glyph outline.
enum : int32_t {
    MERGE_UNION = 1,     // united with the outline
    MERGE_SUBTRACT = 2,  // cut out of the outline
    MERGE_ADD = 3,       // appended as new contours, which become the selection
    MERGE_BY_START = 4,  // the Contour tool decides per drawing (union or subtraction)
};

// Nib shapes.
enum : int32_t {
    NIB_BROAD = 1,
    NIB_ROUND = 2,
};

// The undo tag of a drawing merged into the glyph.
constexpr int32_t PEN_UNDO_TAG = 9;

// Writes a drawn shape (closed contours) into a sink; BeginPath and EndPath
// are the caller's.
using PenShapeWriter = std::function<void(CPathSink&)>;
// Draws a pen's feedback on a drawing context.
using PenFeedbackDrawer = std::function<void(CDrawContext&)>;

// The nib a nib or line pen draws with: its width (design units), the
// sine and cosine of the broad nib's angle, and the cap style (CAP_...
// bits).
class CPenNib {
public:
    int32_t NibWidth() const { return m_nibWidth; }
    void SetNibWidth(int32_t width) { m_nibWidth = width; }
    double NibSine() const { return m_nibSine; }
    double NibCosine() const { return m_nibCosine; }
    void SetNibAngle(double sine, double cosine)
    {
        m_nibSine = sine;
        m_nibCosine = cosine;
    }
    int32_t CapStyle() const { return m_capStyle; }
    void SetCapStyle(int32_t cap) { m_capStyle = cap; }

    // The offset from the centre line to one end of the broad nib, at half
    // the width (integer division).
    IntPoint BroadNibOffset() const;

private:
    int32_t m_nibWidth = 0;
    double m_nibSine = 0.0;
    double m_nibCosine = 0.0;
    int32_t m_capStyle = 0;
};

class CDrawPen {
public:
    // Merge mode MERGE_UNION, no cursor loaded.
    explicit CDrawPen(CEditCanvas* canvas);
    // Releases the mouse when the pen still holds it.
    virtual ~CDrawPen();
    CDrawPen(const CDrawPen&) = delete;
    CDrawPen& operator=(const CDrawPen&) = delete;

    // Sets the pen's cursor id (nothing in the base).
    virtual void LoadCursor();
    // Mouse events in canvas pixels; flags MK_SHIFT (4), MK_CONTROL (8), ...
    // Nothing in the base.
    virtual void OnLButtonDown(uint32_t flags, IntPoint point);
    virtual void OnLButtonUp(uint32_t flags, IntPoint point);
    virtual void OnLButtonDblClk(uint32_t flags, IntPoint point);
    virtual void OnMouseMove(uint32_t flags, IntPoint point);
    virtual void OnRButtonDown(uint32_t flags, IntPoint point);
    virtual void OnRButtonUp(uint32_t flags, IntPoint point);
    virtual void OnRButtonDblClk(uint32_t flags, IntPoint point);
    // Paints the drawing in progress over the content (the canvas's paint).
    virtual void DrawFeedback(CDrawContext& dc);
    // Shows the pen's cursor over the canvas.
    virtual void ApplyCursor();
    // The status panes' values (STATUS_... bits of the tool); 0 in the base.
    virtual uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText);
    // The design point of a view point, snapped (within 3 view pixels, to
    // the context's snap choices and the outline itself) unless flags has
    // MK_CONTROL.
    virtual ShortPoint& SnapToDesign(ShortPoint& out, uint32_t flags, IntPoint point);
    // Writes the shape source's outline into the sink; 1 when something was
    // written. Pens whose shape is not a stroke override it (and get a null
    // source).
    virtual int EmitShape(CStrokeGeometry* source, CPathSink& sink);
    // Merges the shape (EmitShape) into the glyph by the merge mode; true
    // when the glyph changed. Failures keep the glyph and are shown.
    virtual bool Commit(uint32_t flags, CStrokeGeometry* source);
    virtual void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags);
    // The direction from origin to point turned to the nearest multiple of
    // 15 degrees, its length kept.
    virtual IntPoint& SnapDirection(IntPoint& out, IntPoint origin, IntPoint point);

    CEditCanvas* Canvas() const { return m_canvas; }
    uint32_t CursorId() const { return m_cursor; }
    // Non-zero from the start of a drawing until it is finished or dropped.
    bool IsDrawing() const { return m_drawing; }
    int32_t MergeMode() const { return m_mergeMode; }
    void SetMergeMode(int32_t mode) { m_mergeMode = mode; }
    // False once the pen is deleted: a handler that runs a modal loop
    // (the text dialog, a failure message) takes a watch first, since the
    // tool may replace or drop the pen while the loop runs.
    LifeWatch Watch() const { return m_life.Watch(); }

protected:
    void SetCursorId(uint32_t id) { m_cursor = id; }
    void SetDrawing(bool drawing) { m_drawing = drawing; }
    // Mouse capture for the canvas window.
    void CaptureMouse();
    void ReleaseMouse();
    // A view point in design units through the view mapping (no snapping),
    // kept within 16 bits; and back.
    ShortPoint ToDesign(IntPoint view) const;
    IntPoint ToView(IntPoint design) const;
    // Merges a written shape into the glyph as Commit does.
    bool CommitShapeWriter(const PenShapeWriter& shape);
    // Makes the result the glyph when it differs: records the undo state,
    // assigns, resets the active node and repaints. True when it changed.
    bool ReplaceGlyph(const CGlyph& result);
    // Runs the drawing on a context attached to the canvas window (feedback
    // drawn between paints), with its state restored afterwards.
    void DrawOnCanvas(const PenFeedbackDrawer& draw);
    // Filled figures of the feedback, corners in view pixels.
    static void FillQuad(CDrawContext& dc, IntPoint a, IntPoint b, IntPoint c, IntPoint d);
    static void FillCircle(CDrawContext& dc, IntPoint corner, IntPoint opposite);
    // The unit vector from a to b; (0, 0) for equal points.
    static RealPoint UnitVector(IntPoint a, IntPoint b);
    // After a change: WM_GLYPHCHANGED, then with "PaintAutoTransform" on
    // the frame's Transform tool.
    void AnnounceChange();

private:
    CEditCanvas* m_canvas;
    uint32_t m_cursor = 0;
    bool m_drawing = false;
    int32_t m_mergeMode = MERGE_UNION;
    CLifeMark m_life;
};

// A pen whose figure is dragged from a start to an end point (the line and
// shape pens), shown as a rubber band drawn with an inverting raster
// operation, so that drawing it twice restores the canvas.
class CSpanPen : public CDrawPen {
public:
    using CDrawPen::CDrawPen;

    // The drawing starts (mouse captured), both ends take the snapped point
    // and the band is shown.
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    // The snapped point, with MK_SHIFT turned to 15-degree steps about the
    // start, becomes the end; the band is drawn off and on again.
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;

    // The band between the ends.
    virtual void DrawRubberBand(CDrawContext& dc) = 0;

    IntPoint StartPoint() const { return m_start; }
    IntPoint EndPoint() const { return m_end; }

protected:
    PenFeedbackDrawer Band();

private:
    IntPoint m_start;
    IntPoint m_end;
};

}  // namespace morvane
