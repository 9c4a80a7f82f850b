/*
 * A row of buttons that steps through a dataset and edits it, kept in step with that dataset.
 * Mouse clicks and the bar's key presses both end in BtnClick, which checks ButtonEnabled again,
 * runs Act on the dataset and then refreshes the buttons. Changes made elsewhere come in through
 * Link, whose notifications call UpdateButtons. The keyboard focus belongs to the bar widget,
 * while focusedButton_ says which button it stands on; the buttons ask ShowsFocus when they paint.
 * The widgets hold a plain pointer back to the navigator, so its destructor detaches them first.
 */
#include "ui/db/DBNavigator.h"

#include "data/DataSource.h"
#include "ui/BitBtn.h"
#include "ui/PaintedIcon.h"
#include "ui/db/DataControlActions.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cstdint>

// Each notification recomputes all the buttons from the dataset's present state, so the order in
// which notifications arrive does not matter.
class TDBNavigator::Link : public TDataLink {
public:
    explicit Link(TDBNavigator* navigator) : navigator_(navigator) {}
    void ActiveChanged() override { navigator_->UpdateButtons(); }
    void DataSetChanged() override { navigator_->UpdateButtons(); }
    void DataSetScrolled(int) override { navigator_->UpdateButtons(); }
    void EditingChanged() override {
        navigator_->UpdateButtons();
        // The bar keeps Enter for itself only during an edit or insert (KeepsEnter), so a change
        // of the editing state also changes who gets that key.
        navigator_->EnterTargetMayHaveChanged();
    }

private:
    TDBNavigator* navigator_;
};

// The bar's own widget: it takes the focus for its buttons and works them by keyboard.
class TDBNavigator::Bar : public QWidget {
public:
    explicit Bar(TDBNavigator* navigator) : navigator_(navigator) {}
    // After this the bar handles keys as a plain QWidget and no longer reaches the navigator.
    void Detach() { navigator_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (navigator_) {
            navigator_->KeyPressed(event);
        } else {
            QWidget::keyPressEvent(event);
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        RepaintButtons();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        RepaintButtons();
    }

private:
    void RepaintButtons() {
        for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            // The buttons never get focus events of their own, yet their look depends on the bar's
            // focus through ShowsFocus, so they must be repainted here.
            button->update();
        }
    }
    TDBNavigator* navigator_;
};

// A button of the bar: a click takes no focus (the typing stays where it was), and only the bar's
// focused button draws the focus.
class TDBNavigator::NavButton : public QToolButton {
public:
    NavButton(TDBNavigator* navigator, TNavigateBtn kind, QWidget* bar)
        : QToolButton(bar), navigator_(navigator), kind_(kind) {
        setFocusPolicy(Qt::NoFocus);
    }
    void Detach() { navigator_ = nullptr; }

protected:
    void initStyleOption(QStyleOptionToolButton* option) const override {
        QToolButton::initStyleOption(option);
        // Both flags are cleared first, so that the focus is drawn from ShowsFocus alone. They are
        // set together below because some styles draw the focus frame only when the keyboard flag
        // is there too.
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
        if (navigator_ && navigator_->ShowsFocus(kind_)) {
            option->state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (navigator_) {
            // A press moves the bar's focused button even though it takes no keyboard focus, so
            // the arrow keys later go on from the button last pressed.
            navigator_->SetFocusedButton(kind_);
        }
        QToolButton::mousePressEvent(event);
    }

private:
    TDBNavigator* navigator_;
    TNavigateBtn kind_;
};

namespace {

// Indexed by TNavigateBtn, so the order must stay that of the enumeration. The names serve as
// object names and accessible names.
const char* const kButtonNames[kNavigateButtonCount] = {"First",  "Prior", "Next", "Last",   "Insert",
                                                        "Delete", "Edit",  "Post", "Cancel", "Refresh"};

// Fills with the painter's current brush and draws no outline; the caller has to set the brush
// first.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.fillPath(path, p.brush());
}

} // namespace

namespace arsenal::ui {

QIcon NavigatorGlyph(TNavigateBtn button) {
    if (button == nbCancel) {
        return CancelGlyph();
    }
    return PaintedIcon([button](QPainter& p, QIcon::Mode mode) {
        const bool disabled = mode == QIcon::Disabled;
        const QColor grey(0xa0, 0xa0, 0xa0);
        const QColor ink = disabled ? grey : QColor(0x20, 0x20, 0x20);
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        switch (button) {
        case nbFirst:
            p.fillRect(QRectF(3, 3, 2, 10), ink);
            Triangle(p, {12, 3}, {12, 13}, {6, 8});
            break;
        case nbPrior:
            Triangle(p, {11, 3}, {11, 13}, {5, 8});
            break;
        case nbNext:
            Triangle(p, {5, 3}, {5, 13}, {11, 8});
            break;
        case nbLast:
            Triangle(p, {4, 3}, {4, 13}, {10, 8});
            p.fillRect(QRectF(11, 3, 2, 10), ink);
            break;
        case nbInsert:
            p.fillRect(QRectF(7, 3, 2, 10), ink);
            p.fillRect(QRectF(3, 7, 10, 2), ink);
            break;
        case nbDelete:
            p.fillRect(QRectF(3, 7, 10, 2), ink);
            break;
        case nbEdit:
            // A pencil: the body on a diagonal, its point at the lower left.
            p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(12, 4), QPointF(6, 10));
            p.setPen(Qt::NoPen);
            Triangle(p, {4.2, 9.8}, {6.2, 11.8}, {3, 13});
            break;
        case nbPost:
            p.setPen(QPen(disabled ? grey : QColor(0x10, 0x80, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4)}));
            break;
        case nbCancel: // the dialogs' cancel glyph, above
            break;
        case nbRefresh:
            p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // This one starts at the top and runs 270 degrees by the left and the bottom to the
            // right, leaving the upper right quarter open for the arrowhead.
            p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
            p.setPen(Qt::NoPen);
            // The brush was switched off for the arc; without the ink back in it the arrowhead
            // would not show.
            p.setBrush(ink);
            Triangle(p, {7, 0.8}, {7, 6.2}, {10.5, 3.5});
            break;
        }
    });
}

} // namespace arsenal::ui

// The bar and the link are made before the base class is constructed, so their constructors may
// only store the pointer to this object.
TDBNavigator::TDBNavigator(TComponent* owner) : TDataControl(owner, new Bar(this), std::make_unique<Link>(this)) {
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        const auto kind = static_cast<TNavigateBtn>(i);
        auto* button = new NavButton(this, kind, Widget());
        button->setObjectName(QString::fromLatin1(kButtonNames[i]));
        button->setAccessibleName(QString::fromLatin1(kButtonNames[i]));
        button->setIcon(arsenal::ui::NavigatorGlyph(kind));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        QObject::connect(button, &QToolButton::clicked, Widget(), [this, kind] { BtnClick(kind); });
        buttons_[i] = button;
    }
    // Comes after the buttons exist, since it also lays them out; 240 pixels give ten buttons 24
    // each.
    SetBounds(0, 0, 240, 25);
    SetFocusByClick(false);
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() {
    // The widgets may outlive this object for a moment (or be gone already, with their window).
    if (auto* bar = static_cast<Bar*>(Widget())) {
        bar->Detach();
    }
    for (QToolButton* button : buttons_) {
        if (button) {
            static_cast<NavButton*>(button)->Detach();
        }
    }
}

void TDBNavigator::SetFocusedButton(TNavigateBtn button) {
    if (button == focusedButton_) {
        return;
    }
    // update() only schedules a repaint, so both buttons paint after focusedButton_ has its new
    // value: the old one loses the focus frame and the new one gains it.
    for (TNavigateBtn repaint : {focusedButton_, button}) {
        if (buttons_[repaint]) {
            buttons_[repaint]->update();
        }
    }
    focusedButton_ = button;
}

bool TDBNavigator::ShowsFocus(TNavigateBtn button) const {
    return button == focusedButton_ && Widget() && Widget()->hasFocus();
}

void TDBNavigator::KeyPressed(QKeyEvent* event) {
    // The keypad flag is dropped so that the keypad's Enter and arrows count as unmodified keys.
    // With Shift, Ctrl or Alt held the event is ignored and goes on to the parent widget.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        // The focus stops at either end instead of wrapping round, and it may rest on a disabled
        // button; BtnClick then does nothing.
        SetFocusedButton(static_cast<TNavigateBtn>(std::max(0, focusedButton_ - 1)));
        break;
    case Qt::Key_Right:
        SetFocusedButton(static_cast<TNavigateBtn>(std::min(kNavigateButtonCount - 1, focusedButton_ + 1)));
        break;
    case Qt::Key_Space:
        // A held Space acts once; its repeats are still accepted below, so they do not reach the
        // parent.
        if (!event->isAutoRepeat()) {
            BtnClick(focusedButton_);
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Outside an edit or insert, Enter is left to the parent. During one it posts the record,
        // whichever button has the focus.
        if (!KeepsEnter()) {
            event->ignore();
            return;
        }
        BtnClick(nbPost);
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void TDBNavigator::SetFlat(bool flat) {
    flat_ = flat;
    for (QToolButton* button : buttons_) {
        if (button) {
            // An auto-raise button shows its raised frame only while the mouse is over it.
            button->setAutoRaise(flat);
        }
    }
}

void TDBNavigator::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    // Must follow the base call, because the layout reads the new size back from Width() and
    // Height().
    LayoutButtons();
}

void TDBNavigator::LayoutButtons() {
    // Equal widths; the pixels left over go to the first buttons, one each.
    const int width = Width();
    const int height = Height();
    const int base = width / kNavigateButtonCount;
    const int extra = width % kNavigateButtonCount;
    int x = 0;
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        // For example, a width of 243 with ten buttons gives a base of 24 and 3 left over: the
        // first three are 25 wide, the other seven 24, and together they fill the bar exactly.
        const int w = base + (i < extra ? 1 : 0);
        if (buttons_[i]) {
            buttons_[i]->setGeometry(x, 0, w, height);
        }
        x += w;
    }
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
    TDataSet* ds = DataLink()->DataSet();
    if (!ds || !ds->Active()) {
        return false;
    }
    const TDataSetState state = ds->State();
    const bool editing = state == dsEdit || state == dsInsert;
    const std::int64_t row = ds->ViewRow();
    const std::int64_t rows = ds->ViewRowCount();
    const bool canModify = arsenal::ui::MayChange(*ds);
    switch (button) {
    case nbFirst:
    case nbPrior:
        return row > 0;
    case nbNext:
    case nbLast:
        // A negative row must be ruled out first, or -1 would pass as being before the last row.
        // With 3 rows, row 2 gives 2 < 2 and disables both buttons; with none, the comparison is
        // against -1 and fails too.
        return row >= 0 && row < rows - 1;
    case nbInsert:
        return canModify;
    case nbDelete:
        return canModify && rows > 0;
    case nbEdit:
        // Edit needs the browse state, whereas Insert and Delete stay enabled while a record is
        // being edited.
        return canModify && state == dsBrowse;
    case nbPost:
    case nbCancel:
        return editing;
    case nbRefresh:
        return true;
    }
    return false;
}

void TDBNavigator::UpdateButtons() {
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        // The buttons may be gone already when the window is being destroyed.
        if (buttons_[i]) {
            buttons_[i]->setEnabled(ButtonEnabled(static_cast<TNavigateBtn>(i)));
        }
    }
}

bool TDBNavigator::KeepsEnter() const {
    const TDataSet* ds = DataLink()->DataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    // Space can arrive here for a disabled button, which Qt's own click handling would have
    // stopped.
    if (!CanFocus() || !ButtonEnabled(button)) {
        return;
    }
    arsenal::ui::RunGuarded([&] { Act(button); });
    UpdateButtons();
    // The state is asked again because Act may have left the dataset as it was; the focus moves to
    // the row's entry only if a record is now open for editing.
    if ((button == nbInsert || button == nbEdit) && KeepsEnter()) {
        arsenal::ui::FocusRowEntry(*this, DataSource());
    }
}

void TDBNavigator::Act(TNavigateBtn button) {
    TDataSet* ds = DataLink()->DataSet();
    if (!ds) {
        return;
    }
    switch (button) {
    case nbFirst:
        ds->First();
        break;
    case nbPrior:
        ds->Prior();
        break;
    case nbNext:
        ds->Next();
        break;
    case nbLast:
        ds->Last();
        break;
    case nbInsert:
        if (arsenal::ui::ReadyToChange(*ds)) {
            ds->Insert();
        }
        break;
    case nbDelete:
        // Readiness comes first, so nobody is asked to confirm a deletion that will not go ahead.
        // With confirmDelete_ off the question is skipped.
        if (arsenal::ui::ReadyToChange(*ds) && (!confirmDelete_ || arsenal::ui::ConfirmDeleteRecord())) {
            ds->Delete();
        }
        break;
    case nbEdit:
        if (arsenal::ui::ReadyToChange(*ds)) {
            ds->Edit();
        }
        break;
    case nbPost:
        ds->Post();
        break;
    case nbCancel:
        ds->Cancel();
        break;
    case nbRefresh:
        ds->Refresh();
        break;
    }
}
