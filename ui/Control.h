#pragma once
// A control: a component that wraps exactly one Qt widget and maps the properties of the stored
// layouts onto it. The component's Name is the widget's objectName. Positions are relative to
// the parent's client area and never change when the window is resized (no layouts, no anchors
// other than top left).

#include "core/Component.h"
#include "ui/Font.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// Every handler of the windows has this shape: void Button1Click(TObject* Sender).
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TForm;

class TControl : public TComponent {
public:
    // Wraps `widget`, which the control owns from now on (it is deleted with the control unless
    // Qt deleted it first, with its parent widget).
    TControl(TComponent* owner, QWidget* widget);
    ~TControl() override;

    QWidget* Widget() const { return widget_; }
    // The control that wraps `widget` or its nearest ancestor, or nullptr.
    static TControl* FromWidget(const QWidget* widget);

    void SetName(const std::string& name) override;

    TControl* Parent() const { return parent_; }
    virtual void SetParent(TControl* parent);
    // Children in the order they were given this parent (the window's order of children).
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The widget children are placed on.
    virtual QWidget* ClientWidget() const { return widget_; }
    // The form this control sits on (itself for a form), or nullptr.
    TForm* ParentForm() const;

    virtual int Left() const;
    virtual int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }

    // Controls without a caption of their own keep the text here and show nothing.
    virtual QString Caption() const { return caption_; }
    virtual void SetCaption(const QString& caption) { caption_ = caption; }

    // The control's own setting; whether it can be used also depends on its parents.
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    virtual bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);

    // Position among the windowed children of the parent, -1 for a control that takes no focus
    // (a label) or has no parent. Setting it moves the control and shifts the others.
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    virtual void SetTabStop(bool tabStop);

    // The font in effect: the control's own, or the parent's while ParentFont is set.
    TFont Font() const;
    void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    void SetFocus();
    bool Focused() const;
    // Enabled and visible up to the window: the control could take the focus or a key.
    bool CanFocus() const;

    // Whether the control handles Enter itself, so that no default button is pressed.
    virtual bool KeepsEnter() const { return false; }
    // Labels and other controls that never take the focus have no tab order.
    virtual bool IsWindowed() const { return true; }
    // Buttons are pressed by Enter while they have the focus; default buttons also from others.
    virtual bool IsButton() const { return false; }
    virtual bool IsDefaultButton() const { return false; }
    // Presses a button as the user would; nothing for other controls.
    virtual void Click() {}
    // Draws or drops the frame that marks the button Enter would press (see
    // TForm::UpdateDefaultFrames); nothing for other controls.
    virtual void ShowDefaultFrame(bool /*shown*/) {}

    // True while the form this control belongs to is being built from its stored layout.
    bool Loading() const;
    // Called once the stored layout has been applied in full.
    virtual void Loaded() {}
    // Puts the windowed children in the tab order the layout stored (used by the reader once all
    // siblings exist, since a stored TabOrder may name a place that is not yet filled).
    void FixupTabList();

protected:
    // Runs a handler through arsenal::ui::RunGuarded; nothing runs while loading.
    void Fire(const TNotifyEvent& handler);
    virtual void FontChanged() {}
    // Enabling, showing or placing a control may change the button Enter would press.
    void EnterTargetMayHaveChanged();
    // For controls that never take the focus, whatever TabStop says (a group box).
    void SetAcceptsFocus(bool accepts);
    // For controls a click does not give the focus to (the navigator bar, whose buttons act on the
    // row where the typing goes); Tab still reaches them while they are tab stops.
    void SetFocusByClick(bool takes);

private:
    void ApplyFont();
    void RemoveChild(TControl* child);
    void TabOrderChanged();
    void ApplyFocusPolicy();

    QPointer<QWidget> widget_;
    TControl* parent_ = nullptr;
    std::vector<TControl*> controls_;
    std::vector<TControl*> tabList_;
    QString caption_;
    TFont font_;
    bool parentFont_ = true;
    bool enabled_ = true;
    bool visible_ = true;
    bool tabStop_ = true;
    bool acceptsFocus_ = true;
    bool focusByClick_ = true;
    int storedTabOrder_ = -1;
};
