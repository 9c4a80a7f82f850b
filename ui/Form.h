#pragma once
// A window. Left/Top is the position of its frame on the screen and Width/Height its outer size,
// frame and title bar included; controls sit in the client area. Every window made after the
// application's main form belongs to that form, as the platform's child windows do: it stays in
// front of the main window and has no taskbar entry of its own. A form is built from its stored
// layout (see ui/Streaming.h): the form registers its members and handlers by name first, then
// loads the layout, which creates the components, binds the members and resolves handlers.

#include "ui/Control.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TForm : public TControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Visible, at its normal size if it was minimised, and to the front, modeless; the first tab
    // stop takes the focus when nothing has it.
    void Show();
    void Hide();
    // The main form's close ends the application; any other form only hides.
    void Close();

    bool Visible() const override;
    void SetVisible(bool visible) override;

    QString Caption() const override;
    void SetCaption(const QString& caption) override;

    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    // The handler table consulted by the layout reader: "Button1Click" -> the member function.
    void RegisterHandler(const std::string& name, TNotifyEvent handler);
    const TNotifyEvent* FindHandler(const std::string& name) const;

    // Members bound by name while the layout is read: RegisterMember("Button1", Button1).
    template <class T> void RegisterMember(const std::string& name, T*& member) {
        member = nullptr;
        members_[name] = [&member](TComponent* component) {
            member = dynamic_cast<T*>(component);
            return member != nullptr;
        };
    }
    // Binds `component` to the member of its name; false when the member has another type.
    bool BindMember(TComponent* component);
    // Names of registered members that no component of the layout filled.
    std::vector<std::string> UnboundMembers() const;

    // Builds the form from a stored layout (a Qt resource such as ":/forms/Unit1.fm") whose
    // root object must be of class `rootClass`. Throws arsenal::ui::LayoutError naming the file
    // and the line of anything it cannot apply.
    void LoadLayout(const QString& resource, const std::string& rootClass);
    bool Loading() const { return loading_; }

    // The windowed controls in tab order, depth first (a container before its children).
    std::vector<TControl*> TabOrderList() const;
    // Applies the tab order to the widgets' focus chain.
    void UpdateTabOrder();
    // Gives the focus to the first control in tab order that is a tab stop and can take it.
    void SelectFirst();

    // The Enter key: presses the focused button, else (unless the focused control keeps Enter, or
    // the window's own rule takes it) the first enabled, visible default button in the order of
    // children, depth first. Returns whether Enter was used.
    bool HandleEnter();
    // The button Enter would press now, by the rule above, or nullptr.
    TControl* EnterTarget() const;
    // The window's rule for Enter from a control that is no button and keeps no Enter: while
    // `applies` says so, Enter runs `act` and presses no default button.
    void SetEnterRule(std::function<bool()> applies, std::function<void()> act);
    // The default button Enter would press from a control that does not keep Enter, or nullptr.
    TControl* FindDefaultButton() const;
    // Gives the default button's frame to the button Enter would press, and to no other, so that
    // the frame tells the keyboard user what Enter does; called whenever that may have changed.
    void UpdateDefaultFrames();

    // Every form that exists, in order of creation; FindForm looks one up by its Name.
    static const std::vector<TForm*>& Forms();
    static TForm* FindForm(const std::string& name);

private:
    friend class FormWidget;
    void WindowShown();
    void WindowClosed();
    void WindowMovedOrResized();
    QSize FrameExtra() const;
    // Ties a window made after the main form to the main form's window.
    void BelongToMainForm();
    // Whether Enter goes to the window's rule now, from the focused control.
    bool EnterRuleApplies(const TControl* focused) const;

    std::map<std::string, TNotifyEvent> handlers_;
    std::map<std::string, std::function<bool(TComponent*)>> members_;
    std::function<bool()> enterRuleApplies_;
    std::function<void()> enterRuleAct_;
    bool loading_ = false;
    bool framed_ = false; // the window system has reported the frame's real margins
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
};
