#pragma once
// The plan editor's schedule controls, as the scheduling code draws into them. The plan editor
// creates the fixed ones and puts them here; the action rows are created by the schedule as
// many as the target has actions. QPointers: a control that is gone reads as null.

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <vector>

namespace tav {

struct ScheduleView {
    QPointer<QWidget> viewport;            // Picture3
    QPointer<QWidget> panel;               // Frame2, moved inside the viewport
    QPointer<QScrollBar> scroll;           // VScroll2
    std::array<QPointer<QLabel>, 4> dates; // Label8, Label9, Label10, Label11
    QPointer<QPushButton> new_action;      // cmd_aikataulu

    // One name label (Label13) and one bar (Shape1) per row, created on demand in the panel.
    std::vector<QPointer<QLabel>> labels;
    std::vector<QPointer<QFrame>> bars;
    // The rowid of the action each row shows, so a click opens exactly the row drawn.
    std::vector<qint64> keys;
    // Rows shown by the last drawing.
    int rows_shown = 0;
};

} // namespace tav
