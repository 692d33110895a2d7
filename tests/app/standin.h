#pragma once
// Plain tool windows that show what they hold as text, in place of the
// glyph window and the font chart for tests of the main frame and the
// document; and a main frame that makes them (with the real metrics
// window).

#include <cstdint>

#include "app/childwindows.h"
#include "app/mainframe.h"
#include "app/placement.h"
#include "platform/messagetarget.h"

class QLabel;

namespace morvane {

class CStandInChildWnd : public CPTMDIChildWnd,
                         public CMessageTarget,
                         public IGlyphWindow,
                         public IFontChartWindow,
                         public IMetricsWindow {
public:
    CStandInChildWnd(CMainFrame& frame, int32_t kind);
    ~CStandInChildWnd() override;

    int32_t GetWindowKind() const override { return m_kind; }

    void SetFont(CDocumentFont* font) override;
    int32_t RefreshCells() override;
    void InvalidateSlot(int32_t) override {}
    void SelectSlot(int32_t slot) override { m_selected = slot; }
    void UpdateTitle() override;

    void OpenGlyph(int32_t glyphIndex) override;
    void CloseGlyph() override;
    void CloseFont() override;
    void RefreshTitle() override {}
    int32_t EditedGlyphIndex() const override { return m_glyph; }

    CDocumentFont* Font() const { return m_font; }
    int32_t SelectedSlot() const { return m_selected; }
    QString Text() const;

protected:
    // The chart is minimised and the other windows hidden instead of closed.
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateText();

    CMainFrame& m_frame;
    int32_t m_kind;
    QLabel* m_label = nullptr;
    CDocumentFont* m_font = nullptr;
    int32_t m_glyph = -1;
    int32_t m_selected = -1;
};

ChildWindowFactory StandInChildFactory();

// A main frame whose glyph window and font chart are stand-ins and whose
// metrics window is the real one.
class CStandInFrame : public CMainFrame {
public:
    CStandInFrame();
};

}  // namespace morvane
