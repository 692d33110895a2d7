// The glyph window's Print command.

#include <string>

#include <QMessageBox>

#include "editor/canvas/editcanvas.h"
#include "editor/print/glyphprintjob.h"
#include "editor/window/completeeditframe.h"
#include "platform/modal.h"

namespace morvane {

bool CCompleteEditFrame::PrintGlyph()
{
    CEditCanvas* canvas = Canvas();
    if (canvas == nullptr || !HasGlyph())
        return false;
    std::string error;
    const bool printed = morvane::PrintGlyph(this, canvas->Glyph(), canvas->Font(), canvas->GlyphIndex(),
                                             canvas->Context(), canvas->ClientRect(), nullptr, &error);
    // A printer that could not take the page is said, not passed over.
    if (!error.empty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Morvane"), QString::fromStdString(error),
                        QMessageBox::Ok, this);
        ModalUi().RunDialog(box);
    }
    return printed;
}

}  // namespace morvane
