#pragma once
// The zoom box of the glyph window's tool bar: a drop-down list of the zoom
// choices ("Custom", "Fit", "25%" ... "200%"). Choosing an item asks the
// frame to apply that preset; the frame sets the item shown without being
// told back (ShowChoice).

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
    // Shows the item without telling the frame; an index out of range
    // changes nothing.
    void ShowChoice(int32_t item);

private:
    QComboBox* m_combo;
    std::function<void(int32_t)> m_onChoice;
};

}  // namespace morvane
