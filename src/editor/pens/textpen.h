#pragma once
// CTextPen (pen kind 10): a line of text in an installed font put into the
// glyph. The drag places the baseline origin; the release asks for the
// text and the font (CTextFontDialog), and the characters' outlines are
// merged by the merge mode. The character height is the options' text
// height (design units; the dialog shows it in tenths of a point).

#include <QDialog>

#include <cstdint>
#include <string>

#include "editor/pens/drawpen.h"
#include "platform/gdi.h"

class QLineEdit;
class QPushButton;

namespace morvane {

constexpr uint32_t IDC_TEXT_PEN = 20022;
// The most characters the pen sets.
constexpr size_t kTextPenMaxChars = 515;

// Writes the text (Windows ANSI bytes) in the font, the first character's
// origin at `origin`, each next one an advance further. The font's height
// is taken as the cell height in design units. 1 when something was
// written; 0 with the reason when the font cannot be opened.
int WriteTextOutline(CPathSink& sink, const CGdiFont& font, const std::string& text, IntPoint origin,
                     std::string* reason = nullptr);

class CTextFontDialog : public QDialog {
public:
    // Starts empty, in 24-point Arial, with the options' text height.
    explicit CTextFontDialog(QWidget* parent);

    // The font button: the font dialog on the current face at the text
    // height; its choice gives the face and the new text height.
    void ChooseFont();
    void accept() override;

    const CGdiFont& Font() const { return m_font; }
    int32_t TextHeight() const { return m_textHeight; }
    const std::string& Text() const { return m_text; }
    QLineEdit* TextEdit() const { return m_edit; }

private:
    void ShowFaceInEdit();

    CGdiFont m_font;
    int32_t m_textHeight;
    std::string m_text;
    QLineEdit* m_edit;
    QPushButton* m_fontButton;
};

class CTextPen : public CDrawPen {
public:
    explicit CTextPen(CEditCanvas* canvas);

    void LoadCursor() override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    // Asks for the text; OK merges it, Cancel changes nothing.
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;
    int EmitShape(CStrokeGeometry* source, CPathSink& sink) override;

    IntPoint Origin() const { return m_origin; }
    const std::string& Text() const { return m_text; }

private:
    IntPoint m_origin;
    CGdiFont m_font;
    std::string m_text;
};

}  // namespace morvane
