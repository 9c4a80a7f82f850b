/*
 * Ties each control to one Qt widget, in both directions: the control holds the widget weakly, and
 * a dynamic property on the widget leads back to the control. Two hierarchies run side by side:
 * owners decide lifetime and loading state, parents decide placement, inherited font and tab
 * order. Setters record the value in the control first and then pass it to the widget if that
 * still exists. Changes that affect tab order or the Enter button are reported to the form, but
 * held back while it loads.
 */
#include "ui/Control.h"

#include "ui/Application.h"
#include "ui/Form.h"

#include <QApplication>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace {

const char* const kControlProperty = "arsenalControl";

// A control that is not in the list is no error; RemoveChild relies on this for labels, which have
// no place in the tab list.
void Erase(std::vector<TControl*>& list, TControl* control) {
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

} // namespace

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {
    // The cast to TControl* must precede the one to void*, since FromWidget casts back to exactly
    // that type.
    widget_->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    ApplyFocusPolicy();
}

TControl::~TControl() {
    // Owned components go while this control's widget, their widgets' parent, still exists.
    while (ComponentCount() > 0) {
        delete Components(ComponentCount() - 1);
    }
    // Children still listed here have another owner and outlive this control. Widgets of theirs
    // inside this one are deleted with it, which their QPointer turns into null; hence the widget
    // checks throughout.
    for (TControl* child : controls_) {
        child->parent_ = nullptr;
    }
    if (parent_) {
        parent_->RemoveChild(this);
    }
    if (widget_) {
        // Cleared before the delete, so that FromWidget cannot return a half-destroyed control
        // while Qt tears the widget down.
        widget_->setProperty(kControlProperty, QVariant());
        delete widget_.data();
    }
}

TControl* TControl::FromWidget(const QWidget* widget) {
    // Stops at the window: a dialog shown over a form is not one of the form's controls.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant v = w->property(kControlProperty);
        if (v.isValid()) {
            return static_cast<TControl*>(v.value<void*>());
        }
    }
    return nullptr;
}

void TControl::SetName(const std::string& name) {
    TComponent::SetName(name);
    if (widget_) {
        widget_->setObjectName(QString::fromStdString(name));
    }
}

void TControl::SetParent(TControl* parent) {
    if (parent == parent_) {
        return;
    }
    if (parent_) {
        parent_->RemoveChild(this);
    }
    parent_ = parent;
    if (!widget_) {
        return;
    }
    // QWidget::setParent moves the widget to (0, 0) and hides it, so the geometry is put back here
    // and the visibility further down.
    const QRect geometry = widget_->geometry();
    widget_->setParent(parent ? parent->ClientWidget() : nullptr);
    widget_->setGeometry(geometry);
    if (parent) {
        parent->controls_.push_back(this);
        if (IsWindowed()) {
            parent->tabList_.push_back(this);
        }
        widget_->setVisible(visible_);
        ApplyFont();
        TabOrderChanged();
        EnterTargetMayHaveChanged();
    }
}

void TControl::RemoveChild(TControl* child) {
    Erase(controls_, child);
    Erase(tabList_, child);
}

// Climbs to the topmost parent; if that is not a form, as for a control not yet placed, the result
// is nullptr.
TForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->parent_) {
        c = c->parent_;
    }
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

int TControl::Left() const {
    return widget_ ? widget_->x() : 0;
}
int TControl::Top() const {
    return widget_ ? widget_->y() : 0;
}
int TControl::Width() const {
    return widget_ ? widget_->width() : 0;
}
int TControl::Height() const {
    return widget_ ? widget_->height() : 0;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (widget_) {
        widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
    }
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (widget_) {
        widget_->setEnabled(enabled);
    }
    EnterTargetMayHaveChanged();
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    // Without a parent the widget would open as a window of its own, so the setting is only
    // recorded and SetParent applies it later.
    if (widget_ && parent_) {
        widget_->setVisible(visible);
    }
    EnterTargetMayHaveChanged();
}

void TControl::EnterTargetMayHaveChanged() {
    if (Loading()) {
        return;
    }
    if (TForm* form = ParentForm()) {
        form->UpdateDefaultFrames();
    }
}

int TControl::TabOrder() const {
    if (!parent_) {
        return -1;
    }
    const auto& list = parent_->tabList_;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TControl::SetTabOrder(int order) {
    if (Loading()) {
        storedTabOrder_ = order;
        return;
    }
    if (!parent_ || !IsWindowed()) {
        return;
    }
    auto& list = parent_->tabList_;
    Erase(list, this);
    // The range is that of the list without this control: with A, B, C, moving A to 2 leaves B, C
    // and gives B, C, A; a 9 is clamped to the same place.
    const auto at = static_cast<size_t>(std::clamp(order, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    TabOrderChanged();
}

void TControl::FixupTabList() {
    // Controls without a stored order (-1) sort last, and ties keep the order of parenting: stored
    // 2, -1, 0 puts the third control first, then the first, then the second.
    std::stable_sort(tabList_.begin(), tabList_.end(), [](const TControl* a, const TControl* b) {
        const int ka = a->storedTabOrder_ < 0 ? INT_MAX : a->storedTabOrder_;
        const int kb = b->storedTabOrder_ < 0 ? INT_MAX : b->storedTabOrder_;
        return ka < kb;
    });
    for (TControl* child : controls_) {
        child->FixupTabList();
    }
}

void TControl::TabOrderChanged() {
    if (Loading()) {
        return;
    }
    if (TForm* form = ParentForm()) {
        form->UpdateTabOrder();
    }
}

void TControl::SetTabStop(bool tabStop) {
    tabStop_ = tabStop;
    ApplyFocusPolicy();
}

void TControl::SetAcceptsFocus(bool accepts) {
    acceptsFocus_ = accepts;
    ApplyFocusPolicy();
}

void TControl::SetFocusByClick(bool takes) {
    focusByClick_ = takes;
    ApplyFocusPolicy();
}

void TControl::ApplyFocusPolicy() {
    if (!widget_) {
        return;
    }
    // These two conditions override TabStop and the click setting.
    if (!acceptsFocus_ || !IsWindowed()) {
        widget_->setFocusPolicy(Qt::NoFocus);
    } else if (focusByClick_) {
        // A control that is no tab stop still takes the focus by mouse and arrow keys.
        widget_->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
    } else {
        widget_->setFocusPolicy(tabStop_ ? Qt::TabFocus : Qt::NoFocus);
    }
}

TFont TControl::Font() const {
    if (parentFont_ && parent_) {
        return parent_->Font();
    }
    return font_;
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
    parentFont_ = false;
    ApplyFont();
}

void TControl::SetParentFont(bool parentFont) {
    if (parentFont) {
        font_ = Font();
    }
    parentFont_ = parentFont;
    ApplyFont();
}

void TControl::ApplyFont() {
    if (!widget_) {
        return;
    }
    if (parentFont_ && parent_) {
        widget_->setFont(QFont()); // inherit the parent's font through Qt
    } else {
        widget_->setFont(arsenal::ui::ToQFont(font_));
    }
    FontChanged();
}

void TControl::SetFocus() {
    if (widget_) {
        widget_->setFocus(Qt::OtherFocusReason);
    }
}

bool TControl::Focused() const {
    return widget_ && widget_->hasFocus();
}

// Checks the recorded settings up the parent chain, not the focus policy, so a control that is no
// tab stop can pass.
bool TControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->enabled_) {
            return false;
        }
        // A form's own visibility does not matter here: the key reached it, so it is shown.
        if (c->parent_ && !c->visible_) {
            return false;
        }
    }
    return widget_ != nullptr;
}

// Climbs owners, not parents, so a control counts as loading even before it is placed; the nearest
// owning form decides.
bool TControl::Loading() const {
    for (const TComponent* c = this; c; c = c->Owner()) {
        if (const auto* form = dynamic_cast<const TForm*>(c)) {
            return form->Loading();
        }
    }
    return false;
}

void TControl::Fire(const TNotifyEvent& handler) {
    if (!handler || Loading()) {
        return;
    }
    // RunGuarded catches what the handler throws, so no exception unwinds into the Qt code that
    // delivered the event.
    arsenal::ui::RunGuarded([&] { handler(this); });
}
