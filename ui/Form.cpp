/*
 * Wraps a top-level Qt window as a form and turns its events into form state. A private QWidget
 * subclass holds a back pointer and reports close, show, move and resize; the form answers by
 * updating its stored outer bounds or ending the application. Loading a layout builds the
 * components, checks the registered members, then lets the controls finish and sets tab order and
 * button frames. An event filter on the application sends plain Enter presses to the form owning
 * the focus, and the same decision about Enter's target places the default button's frame.
 */
#include "ui/Form.h"

#include "ui/Application.h"
#include "ui/Streaming.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>

namespace {

// Frame and title bar assumed where the window system reports no frame (no window manager).
const QSize kAssumedFrame(16, 39);

// A window that belongs to the main window: a dialog to the window system, so that it is tied to
// its owner and left off the taskbar, with the frame of an ordinary window.
const Qt::WindowFlags kOwnedWindow = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// The function-local static is built on first use, so a form can register itself whatever the
// order of static initialisation.
std::vector<TForm*>& AllForms() {
    static std::vector<TForm*> forms;
    return forms;
}

// Enter is routed to the form before the focused widget sees it, so that buttons, radio buttons
// and edit boxes behave alike and only controls that keep Enter receive it.
class EnterKeyFilter : public QObject {
public:
    // True swallows the key press, so the focused widget does not see it; false lets delivery go
    // on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            return false;
        }
        // Enter on the numeric keypad carries KeypadModifier, so that bit is masked out.
        // Shift+Enter or Ctrl+Enter leaves another bit set and goes to the widget untouched.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        // An application-wide filter also sees events sent to QWindow objects; for those the cast
        // gives null and the event passes.
        auto* widget = qobject_cast<QWidget*>(watched);
        // The event travels up to the parents when ignored; act on its first delivery only.
        if (!widget || (QApplication::focusWidget() && widget != QApplication::focusWidget())) {
            return false;
        }
        TControl* control = TControl::FromWidget(widget);
        TForm* form = control ? control->ParentForm() : nullptr;
        return form && form->HandleEnter();
    }
};

// Runs for both ends of a focus change, so when focus crosses windows both forms are redrawn.
// Either end may be null, as when the application loses focus.
void UpdateDefaultFramesAround(const QWidget* widget) {
    const TControl* control = widget ? TControl::FromWidget(widget) : nullptr;
    if (TForm* form = control ? control->ParentForm() : nullptr) {
        form->UpdateDefaultFrames();
    }
}

// Enter, and the default button's frame that follows the focus.
void InstallKeyboardHooks() {
    static EnterKeyFilter* filter = nullptr;
    // Each form constructor comes through here; the static pointer keeps it to one filter. Without
    // a QApplication nothing is installed, and the next form tries again.
    if (!filter && qApp) {
        filter = new EnterKeyFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
        QObject::connect(qApp, &QApplication::focusChanged, filter, [](QWidget* old, QWidget* now) {
            UpdateDefaultFramesAround(old);
            UpdateDefaultFramesAround(now);
        });
    }
}

} // namespace

class FormWidget : public QWidget {
public:
    FormWidget() : QWidget(nullptr, Qt::Window) {}
    TForm* form = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        // The pointer is null until the form's constructor sets it and again once its destructor
        // has begun, so events outside that span are ignored.
        if (form) {
            form->WindowClosed();
        }
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (form) {
            form->WindowShown();
        }
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (form) {
            form->WindowMovedOrResized();
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (form) {
            form->WindowMovedOrResized();
        }
    }
};

TForm::TForm(TComponent* owner) : TControl(owner, new FormWidget) {
    static_cast<FormWidget*>(Widget())->form = this;
    AllForms().push_back(this);
    SetAcceptsFocus(false);
    SetFont(TFont());
    Widget()->setWindowIcon(arsenal::ui::MainIcon());
    // Forms built before the main form is known, the main form among them, stay Qt::Window.
    // BelongToMainForm later relies on this flag to tell the two kinds apart.
    if (Application && Application->MainForm()) {
        Widget()->setWindowFlags(kOwnedWindow);
    }
    InstallKeyboardHooks();
}

TForm::~TForm() {
    if (auto* w = static_cast<FormWidget*>(Widget())) {
        // Cuts the link first, so a late close or resize event cannot call into a form that is
        // being destroyed.
        w->form = nullptr;
    }
    auto& forms = AllForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

const std::vector<TForm*>& TForm::Forms() {
    return AllForms();
}

TForm* TForm::FindForm(const std::string& name) {
    for (TForm* form : AllForms()) {
        // An empty name matches nothing, even an unnamed form. If two forms share a name, the one
        // created first is returned.
        if (!name.empty() && form->Name() == name) {
            return form;
        }
    }
    return nullptr;
}

void TForm::Show() {
    QWidget* w = Widget();
    UpdateTabOrder();
    BelongToMainForm();
    // Whoever shows a window wants to see it: a minimised one comes back.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    // Must follow BelongToMainForm, which ties the windows before mapping, and precede the
    // activation request, which needs the native window handle.
    w->show();
    w->raise();
    // Not activateWindow(): Qt counts a window as active already while the window it belongs to is.
    w->windowHandle()->requestActivate();
    // A window remembers its focus widget while hidden, so a form shown again keeps the control
    // the user left.
    if (!w->focusWidget()) {
        SelectFirst();
    }
}

void TForm::BelongToMainForm() {
    const TForm* main = Application ? Application->MainForm() : nullptr;
    if (!main || main == this || Widget()->windowType() != Qt::Dialog) {
        return;
    }
    // The native windows exist from here on; the tie is made before the window is mapped.
    Widget()->winId();
    main->Widget()->winId();
    Widget()->windowHandle()->setTransientParent(main->Widget()->windowHandle());
}

void TForm::Hide() {
    Widget()->hide();
}

void TForm::Close() {
    Widget()->close();
}

void TForm::WindowClosed() {
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
    }
}

bool TForm::Visible() const {
    return Widget() && Widget()->isVisible();
}

void TForm::SetVisible(bool visible) {
    if (Loading()) {
        return; // forms are shown by the program, never by their layout
    }
    if (visible) {
        Show();
    } else {
        Hide();
    }
}

QString TForm::Caption() const {
    return Widget()->windowTitle();
}

void TForm::SetCaption(const QString& caption) {
    Widget()->setWindowTitle(caption);
}

// The difference between outer and client size. Until a real frame has been measured, the assumed
// 16 by 39 stands in for it.
QSize TForm::FrameExtra() const {
    if (framed_) {
        const QWidget* w = Widget();
        return w->frameGeometry().size() - w->size();
    }
    return kAssumedFrame;
}

int TForm::Left() const {
    return left_;
}
int TForm::Top() const {
    return top_;
}
int TForm::Width() const {
    return width_;
}
int TForm::Height() const {
    return height_;
}
int TForm::ClientWidth() const {
    return Widget()->width();
}
int TForm::ClientHeight() const {
    return Widget()->height();
}

// Takes the outer size and gives the widget what the frame leaves: with the assumed frame, 416 by
// 339 makes a client area of 400 by 300. Sizes smaller than the frame give 0.
void TForm::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    QWidget* w = Widget();
    const QSize extra = FrameExtra();
    w->move(left, top); // a window's position is that of its frame
    // Uses the parameters, not the fields: on a visible window the move above can call
    // WindowMovedOrResized, which rewrites width_ and height_ from the old size.
    w->resize(std::max(0, width - extra.width()), std::max(0, height - extra.height()));
}

void TForm::SetClientWidth(int width) {
    // Converts to an outer width first: a client width of 400 with the assumed frame is passed on
    // as 416.
    SetBounds(left_, top_, width + FrameExtra().width(), height_);
}

void TForm::SetClientHeight(int height) {
    SetBounds(left_, top_, width_, height + FrameExtra().height());
}

void TForm::WindowShown() {
    // Moves and resizes are ignored while the window is hidden, so the bounds are brought up to
    // date when it appears.
    WindowMovedOrResized();
}

void TForm::WindowMovedOrResized() {
    QWidget* w = Widget();
    if (!w->isVisible()) {
        return;
    }
    const QSize margins = w->frameGeometry().size() - w->size();
    if (!framed_ && !margins.isEmpty() && (margins.width() > 0 || margins.height() > 0)) {
        // The window manager has put its frame around the window: fit the stored outer size.
        framed_ = true;
        // framed_ is already set, so FrameExtra now measures the real frame and events raised by
        // this call skip this branch instead of recursing. With a real frame of 2 by 30, a stored
        // 416 by 339 changes the client area from 400 by 300 to 414 by 309.
        SetBounds(left_, top_, width_, height_);
        return;
    }
    const QSize extra = FrameExtra();
    // From here the window leads and the fields follow, which is how the user's own moving and
    // sizing reaches Left, Top, Width and Height.
    left_ = w->frameGeometry().x();
    top_ = w->frameGeometry().y();
    width_ = w->width() + extra.width();
    height_ = w->height() + extra.height();
}

void TForm::RegisterHandler(const std::string& name, TNotifyEvent handler) {
    handlers_[name] = std::move(handler);
}

// The pointer refers to the map's own entry. Registering other names does not move it; registering
// the same name again replaces the handler it points to.
const TNotifyEvent* TForm::FindHandler(const std::string& name) const {
    const auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

bool TForm::BindMember(TComponent* component) {
    const auto it = members_.find(component->Name());
    // A component whose name was not registered is fine and gives true. Otherwise the stored
    // function fills the member and reports whether the type fitted.
    return it == members_.end() || it->second(component);
}

std::vector<std::string> TForm::UnboundMembers() const {
    std::vector<std::string> names;
    for (const auto& [name, bind] : members_) {
        (void)bind;
        if (!FindComponent(name)) {
            names.push_back(name);
        }
    }
    return names;
}

void TForm::LoadLayout(const QString& resource, const std::string& rootClass) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        // The layouts are resources built into the program: one that does not open is not there.
        throw arsenal::ui::LayoutError("Не удалось открыть описание окна " + resource.toStdString() +
                                       ": его нет среди ресурсов программы.");
    }
    const QByteArray text = file.readAll();

    // Lowers the flag on every way out, including a LayoutError thrown below, so a failed load
    // does not leave the form in the loading state.
    struct LoadingScope {
        bool& flag;
        explicit LoadingScope(bool& f) : flag(f) { flag = true; }
        ~LoadingScope() { flag = false; }
    } scope(loading_);

    arsenal::ui::ReadLayout(this, resource, text, rootClass);
    const std::vector<std::string> missing = UnboundMembers();
    if (!missing.empty()) {
        // Names come from a sorted map, so the one reported is the first missing in name order,
        // not in order of registration.
        throw arsenal::ui::LayoutError("В описании окна " + resource.toStdString() + " нет компонента " +
                                       missing.front());
    }
    FixupTabList();
    // Lowered before the scope ends because the steps below are meant to run as after loading:
    // UpdateDefaultFrames, for one, returns at once while the flag is up.
    loading_ = false;
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* control = dynamic_cast<TControl*>(Components(i))) {
            control->Loaded();
        }
    }
    Loaded();
    UpdateTabOrder();
    UpdateDefaultFrames();
}

std::vector<TControl*> TForm::TabOrderList() const {
    std::vector<TControl*> list;
    std::function<void(const TControl*)> walk = [&](const TControl* parent) {
        // Tab order, not creation order: the parent's tab list is what TabOrder() indexes.
        std::vector<TControl*> ordered;
        for (TControl* child : parent->Controls()) {
            // A control with a negative tab order is left out together with everything inside it,
            // since the walk descends only into listed children.
            if (child->TabOrder() >= 0) {
                ordered.push_back(child);
            }
        }
        std::sort(ordered.begin(), ordered.end(),
                  [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
        // A container at position 0 holding C and D, followed by B at position 1, gives container,
        // C, D, B.
        for (TControl* child : ordered) {
            list.push_back(child);
            walk(child);
        }
    };
    walk(this);
    return list;
}

void TForm::UpdateTabOrder() {
    const std::vector<TControl*> list = TabOrderList();
    // Links neighbours pair by pair, first to second, then second to third; a list of one or none
    // needs no link.
    for (size_t i = 1; i < list.size(); ++i) {
        QWidget::setTabOrder(list[i - 1]->Widget(), list[i]->Widget());
    }
}

void TForm::SelectFirst() {
    for (TControl* control : TabOrderList()) {
        if (control->TabStop() && control->CanFocus() && (control->Widget()->focusPolicy() & Qt::TabFocus)) {
            control->SetFocus();
            return;
        }
    }
}

TControl* TForm::FindDefaultButton() const {
    std::function<TControl*(const TControl*)> walk = [&](const TControl* parent) -> TControl* {
        for (TControl* child : parent->Controls()) {
            // A default button that cannot take the focus is passed over and the search goes on,
            // into its children and then its siblings.
            if (child->IsDefaultButton() && child->CanFocus()) {
                return child;
            }
            if (TControl* found = walk(child)) {
                return found;
            }
        }
        return nullptr;
    };
    return walk(this);
}

namespace {

// The window's own focus, which it keeps while another window is active.
TControl* FocusedIn(const QWidget* window) {
    const QWidget* focus = window ? window->focusWidget() : nullptr;
    return focus ? TControl::FromWidget(focus) : nullptr;
}

bool IsFocusedButton(const TControl* focused) {
    return focused && focused->IsButton() && focused->CanFocus();
}

} // namespace

bool TForm::EnterRuleApplies(const TControl* focused) const {
    // The emptiness test comes first because calling an empty std::function throws. The rule
    // itself is asked last, when the focused control has made no claim on Enter.
    return enterRuleApplies_ && !IsFocusedButton(focused) && !(focused && focused->KeepsEnter()) && enterRuleApplies_();
}

// A null result has two meanings, that the window's rule takes Enter or that nothing does;
// HandleEnter asks the rule again to tell them apart. The rule's condition thus runs often, also
// on frame updates, and should be cheap and free of side effects.
TControl* TForm::EnterTarget() const {
    TControl* focused = FocusedIn(Widget());
    if (IsFocusedButton(focused)) {
        return focused;
    }
    if ((focused && focused->KeepsEnter()) || EnterRuleApplies(focused)) {
        return nullptr;
    }
    return FindDefaultButton();
}

bool TForm::HandleEnter() {
    if (TControl* target = EnterTarget()) {
        target->Click();
        return true;
    }
    if (EnterRuleApplies(FocusedIn(Widget()))) {
        enterRuleAct_();
        return true;
    }
    return false;
}

// An empty `applies` switches the rule off. Where `applies` can return true, `act` must be
// callable, as HandleEnter runs it without a test.
void TForm::SetEnterRule(std::function<bool()> applies, std::function<void()> act) {
    enterRuleApplies_ = std::move(applies);
    enterRuleAct_ = std::move(act);
    UpdateDefaultFrames();
}

void TForm::UpdateDefaultFrames() {
    if (Loading() || !Widget()) {
        return;
    }
    const TControl* target = EnterTarget();
    std::function<void(const TControl*)> walk = [&](const TControl* parent) {
        for (TControl* child : parent->Controls()) {
            if (child->IsButton()) {
                // Called for buttons that are not the target too, which takes the frame off the
                // previous one. With no target, every button loses it.
                child->ShowDefaultFrame(child == target);
            }
            walk(child);
        }
    };
    walk(this);
}
