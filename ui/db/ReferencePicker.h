#pragma once
// The drop-down list of a line typed into a field that refers to another table's rows (the grid's
// cell editor, the record editor's box): at each key it shows the rows whose name holds each word
// typed, case and ё/е aside, asking the engine for one screenful only; a number typed that is a
// row's key shows that row first. The list takes neither the focus nor the mouse from the window:
// the keys stay with the line, a click elsewhere acts where it lands. Up and Down move in the
// list; Enter or a click takes the row marked (its number goes into the line, as typed), Tab takes
// it and goes on, Escape closes the list. While the list marks no row, Enter and Tab do what they
// do in the line. Alt+Down opens the list on what was typed, or at its first rows.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QListView;
class QStandardItemModel;

namespace arsenal::data {
class ReferenceLookup;
}

namespace arsenal::ui {

class ReferencePicker : public QObject {
public:
    enum class Keys { Own, FromOwner };
    // A child of `line`; `chosen` runs after a row was taken by Enter or a click. With
    // Keys::FromOwner the line's owner passes its keys to Key() first (the grid's delegate, whose
    // own filter of the editor's keys would come first).
    ReferencePicker(QLineEdit* line, std::shared_ptr<data::ReferenceLookup> lookup, std::function<void()> chosen,
                    Keys keys = Keys::Own);
    ~ReferencePicker() override;

    // Opens the list on the text typed, or at its first rows when nothing was typed.
    void ShowList();
    bool ListShown() const;
    // A key pressed in the line: true when the list used it up.
    bool Key(QKeyEvent& event);
    // The picker of the line, or nullptr.
    static ReferencePicker* Of(const QLineEdit* line);

    static constexpr int kRows = 12;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Offer(const QString& text);
    void Take(int row, bool andChosen);
    void Hide();
    void Mark(int row);

    QLineEdit* line_;
    std::shared_ptr<data::ReferenceLookup> lookup_;
    std::function<void()> chosen_;
    Keys keys_;
    QStandardItemModel* rows_;
    QPointer<QListView> list_;
    bool taking_ = false;
};

} // namespace arsenal::ui
