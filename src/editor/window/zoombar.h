#pragma once
// The zoom box of the glyph window's tool bar: a drop-down list of the zoom
// choices ("Custom", "Fit", "25%" ... "200%"). Choosing an item asks the
// frame to apply that preset; the frame sets the item shown without being
// told back (WM_SETZOOMCHOICE (1, item)).

#include <cstdint>
#include <functional>

#include <QWidget>

#include "platform/messagetarget.h"

class QComboBox;

namespace morvane {

class CZoomBar : public QWidget, public CMessageTarget {
public:
    // onChoice gets the index of the item the user chose.
    CZoomBar(std::function<void(int32_t)> onChoice, QWidget* parent = nullptr);
    ~CZoomBar() override;

    QComboBox& Combo() const { return *m_combo; }
    int32_t Choice() const;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    QComboBox* m_combo;
    std::function<void(int32_t)> m_onChoice;
};

}  // namespace morvane
