#pragma once
// The grid's status line, internal to the grid: beside its horizontal scroll bar, where a
// datasheet shows it, the position of the current row and the count ("Запись 17 из 1 000 000"),
// and while a filter is on, what it keeps and a button that lifts it. A note (what a find did)
// stands in place of the position until the dataset next moves or changes.

#include <QWidget>

#include <functional>

class QEvent;
class QLabel;
class QToolButton;
class TDataSet;

namespace arsenal::ui {

class DBGridStatus : public QWidget {
public:
    explicit DBGridStatus(QWidget* parent);

    // Shows what the dataset holds now (nullptr: nothing) and drops the note.
    void Show(const TDataSet* ds);
    void ShowNote(const QString& note);
    // The width the line may take beside the scroll bar: its texts are cut to fit it, whole in
    // their tips.
    void SetRoom(int width);

    // The position or the note, whole.
    QString PositionText() const;
    QString FilterText() const;
    QToolButton* LiftButton() const { return lift_; }
    // Pressed by the lift button.
    void SetOnLift(std::function<void()> lift) { onLift_ = std::move(lift); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Fit();

    QLabel* position_;
    QLabel* filter_;
    QToolButton* lift_;
    std::function<void()> onLift_;
    QString positionFull_;
    QString filterFull_;
    int room_ = QWIDGETSIZE_MAX;
};

} // namespace arsenal::ui
