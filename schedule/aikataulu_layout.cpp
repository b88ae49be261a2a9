// The action editor's controls, where they stand and what they are wired to; the handlers are in
// aikataulu.cpp.
#include "schedule/aikataulu.h"

#include "shell/form_controls.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace tav {
namespace {

// The label is placed through place with the given name and rect. It stays left-aligned and
// vertically centred unless the caller passes another alignment, as the middle and right period
// marks do.
QLabel* label(QWidget* parent, const char* name, const QString& text, QRect rect,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = place(new QLabel(text, parent), name, rect);
    l->setAlignment(align);
    return l;
}

QSpinBox* spinner(QWidget* parent, const char* name, const char* tip, QRect rect) {
    auto* s = place(new QSpinBox(parent), name, rect);
    s->setToolTip(QString::fromLatin1(tip));
    // The range 0..0 holds the spinner at 0 until a wider range is set for it.
    s->setRange(0, 0);
    ignore_wheel_unless_focused(s);
    return s;
}

} // namespace

Aikataulu::Aikataulu(Shared& shared, QWidget* parent) : QDialog(parent), shared_(shared) {
    setObjectName(QStringLiteral("Aikataulu"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    use_form_family(*this);
    setFont(form_font(*this, 9.75, false));
    // Every size and position in this constructor is in twips, turned into pixels by px_size and
    // px_rect.
    setFixedSize(px_size(8055, 4800));
    const int frame_left = 240;
    // The bar frame's two edges; the spinners, the four marks, both group boxes and the buttons
    // line up on them.
    const int frame_right = frame_left + bar_frame_width;

    Label5 = label(this, "Label5", QStringLiteral("The name of the action"),
                   px_rect(240, 90, 4000, 285));
    Label5->setFont(form_font(*Label5, 9.75, true));
    Text1 = place(new QLineEdit(this), "Text1", px_rect(240, 390, bar_frame_width, 375));
    Text1->setMaxLength(std::numeric_limits<int>::max()); // the 50-character limit is Ok's
    Label5->setBuddy(Text1);

    UpDown1 = spinner(this, "UpDown1", "Change start time", px_rect(frame_left, 900, 900, 345));
    // The end spinner ends at the frame's right edge: it starts 900 twips before it and is 900
    // wide.
    UpDown2 =
        spinner(this, "UpDown2", "Change end time", px_rect(frame_right - 900, 900, 900, 345));
    Frame1 = place(new QFrame(this), "Frame1", px_rect(frame_left, 1320, bar_frame_width, 465));
    Frame1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Shape1 is a child of Frame1, so its rect is in the frame's coordinates: it starts at the
    // frame's left edge and is as wide as the frame.
    Shape1 = place(new QFrame(Frame1), "Shape1", px_rect(0, bar_top, bar_frame_width, bar_height));
    // Without auto-fill the frame would not paint its palette's Window colour, and the colour set
    // below would not show.
    Shape1->setAutoFillBackground(true);
    QPalette bar = Shape1->palette();
    // Qt has no colour of active title bars; the selection colour plays that part in every style.
    bar.setColor(QPalette::Window, bar.color(QPalette::Active, QPalette::Highlight));
    Shape1->setPalette(bar);

    const int mark_width = 2100;
    // The middle marks are centred on the thirds, each starting mark_width / 2 before one. With a
    // frame 7500 wide, third is 2500 and lbl_toka starts at 240 + 2500 - 1050 = 1690.
    const int third = bar_frame_width / 3;
    // The four marks start empty, with the first left-aligned on the frame's left edge and the
    // last right-aligned on its right edge.
    lbl_eka = label(this, "lbl_eka", QString(), px_rect(frame_left, 1815, mark_width, 255));
    lbl_toka =
        label(this, "lbl_toka", QString(),
              px_rect(frame_left + third - mark_width / 2, 1815, mark_width, 255), Qt::AlignCenter);
    lbl_kolk = label(this, "lbl_kolk", QString(),
                     px_rect(frame_left + 2 * third - mark_width / 2, 1815, mark_width, 255),
                     Qt::AlignCenter);
    lbl_nelj =
        label(this, "lbl_nelj", QString(), px_rect(frame_right - mark_width, 1815, mark_width, 255),
              Qt::AlignRight | Qt::AlignVCenter);

    const QFont bold = form_font(*this, 9.75, true);
    Frame3 = place(new QGroupBox(QStringLiteral("Action"), this), "Frame3",
                   px_rect(frame_left, 2190, 3675, 1800));
    Frame2 = place(new QGroupBox(QStringLiteral("View period"), this), "Frame2",
                   px_rect(frame_right - 3675, 2190, 3675, 1800));
    // Children that have no font of their own take the group box's bold font. That is why the
    // groups' contents are reset to the dialog's font once both groups are filled.
    for (QGroupBox* g : {Frame3, Frame2})
        g->setFont(bold);
    Label10 = label(Frame3, "Label10", QStringLiteral("Start time"), px_rect(150, 390, 1170, 285));
    DTPicker2 = make_date_picker(Frame3, "DTPicker2", px_rect(1350, 360, 2175, 345));
    Label11 = label(Frame3, "Label11", QStringLiteral("End time"), px_rect(150, 870, 1170, 285));
    DTPicker3 = make_date_picker(Frame3, "DTPicker3", px_rect(1350, 840, 2175, 345));
    Label9 = label(Frame3, "Label9", QStringLiteral("Duration"), px_rect(150, 1350, 1170, 285));
    lbl_kesto = label(Frame3, "lbl_kesto", QString(), px_rect(1350, 1350, 2175, 285));
    Label10->setBuddy(DTPicker2);
    Label11->setBuddy(DTPicker3);

    Label6 = label(Frame2, "Label6", QStringLiteral("Start time"), px_rect(150, 390, 1170, 285));
    alka_pvm = label(Frame2, "alka_pvm", QString(), px_rect(1350, 390, 2175, 285));
    Label7 = label(Frame2, "Label7", QStringLiteral("End time"), px_rect(150, 870, 1170, 285));
    lbl_paat_pvm = label(Frame2, "lbl_paat_pvm", QString(), px_rect(1350, 870, 2175, 285));
    Label8 = label(Frame2, "Label8", QStringLiteral("Duration"), px_rect(150, 1350, 1170, 285));
    // No items are added to the list here.
    Combo1 = place(new QComboBox(Frame2), "Combo1", px_rect(1350, 1320, 2175, 345));
    ignore_wheel_unless_focused(Combo1);
    Label8->setBuddy(Combo1);
    // The group captions are bold; what they hold is not.
    for (QGroupBox* g : {Frame3, Frame2})
        for (QWidget* w : g->findChildren<QWidget*>())
            w->setFont(font());

    // The three buttons are right-aligned on frame_right, each 1095 wide and starting 1200 apart:
    // offsets 3495, 2295 and 1095.
    cmd_peruuta = make_enter_button(this, "cmd_peruuta", QStringLiteral("Cancel"),
                                    px_rect(frame_right - 3495, 4230, 1095, 375));
    Cmd_poista = make_enter_button(this, "Cmd_poista", QStringLiteral("Remove"),
                                   px_rect(frame_right - 2295, 4230, 1095, 375));
    cmd_ok = make_enter_button(this, "cmd_ok", QStringLiteral("Ok"),
                               px_rect(frame_right - 1095, 4230, 1095, 375));
    for (QPushButton* b : {cmd_peruuta, Cmd_poista, cmd_ok})
        b->setFont(form_font(*b, 8.25, false));

    QWidget* order[] = {Text1,  UpDown1,     UpDown2,    DTPicker2, DTPicker3,
                        Combo1, cmd_peruuta, Cmd_poista, cmd_ok};
    // Each pair of neighbours is chained, starting at i = 1, so nine controls take eight calls;
    // labels stay out of the chain.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(DTPicker2, &DatePicker::dateCommitted, this, &Aikataulu::DTPicker2_Change);
    connect(DTPicker3, &DatePicker::dateCommitted, this, &Aikataulu::DTPicker3_Change);
    // valueChanged and currentIndexChanged also fire when code sets a value or index, not only on
    // user input, so these handlers can run from the editor's own updates.
    connect(UpDown1, &QSpinBox::valueChanged, this, &Aikataulu::UpDown1_Change);
    connect(UpDown2, &QSpinBox::valueChanged, this, &Aikataulu::UpDown2_Change);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &Aikataulu::Combo1_Click);
    connect(cmd_ok, &QPushButton::clicked, this, &Aikataulu::cmd_ok_Click);
    connect(Cmd_poista, &QPushButton::clicked, this, &Aikataulu::Cmd_poista_Click);
    connect(cmd_peruuta, &QPushButton::clicked, this, &Aikataulu::cmd_peruuta_Click);

    // Form_Load.
    shared_.view_recalculating = false;
    // Both flags start cleared each time an editor is built.
    picker_busy = false;
}

} // namespace tav
