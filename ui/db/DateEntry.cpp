#include "ui/db/DateEntry.h"

#include "data/DateInput.h"

#include <algorithm>

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTime>
#include <QWidget>

namespace arsenal::ui {

namespace {

const QString kDayFormat = QStringLiteral("dd.MM.yyyy");

// The date and the time of a line's text, as the date field reads them.
struct DateAndTime {
    QString date;
    QString time;
};

DateAndTime Split(const QString& text) {
    const data::TypedDateText parts = data::SplitTypedDateTime(text.toStdString());
    return {QString::fromStdString(parts.date), QString::fromStdString(parts.time)};
}

QDate DayOf(const QString& text) {
    const std::optional<data::DateTime> dt = data::ParseTypedDateTime(Split(text).date.toStdString());
    return dt ? QDate(dt->year, dt->month, dt->day) : QDate();
}

// What is left of the line once the selection is typed over.
QString Unselected(const QLineEdit& line) {
    QString text = line.text();
    if (line.hasSelectedText()) {
        text.remove(line.selectionStart(), static_cast<int>(line.selectedText().size()));
    }
    return text;
}

} // namespace

void PutToday(QLineEdit& line) {
    line.insert(QDate::currentDate().toString(kDayFormat));
}

void PutTimeNow(QLineEdit& line) {
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    if (!DayOf(Unselected(line)).isValid()) {
        // A time alone is no value of a date field: it comes with today's date.
        line.insert(QDate::currentDate().toString(kDayFormat) + QLatin1Char(' ') + now);
        return;
    }
    const DateAndTime parts = Split(line.text());
    if (!line.hasSelectedText() && !parts.time.isEmpty()) {
        // A second time after the first would make the text no date: the time now replaces it.
        line.selectAll();
        line.insert(parts.date + QLatin1Char(' ') + now);
        return;
    }
    const int at = line.hasSelectedText() ? line.selectionStart() : line.cursorPosition();
    const bool blankBefore = at == 0 || line.text().at(at - 1).isSpace();
    line.insert(blankBefore ? now : QLatin1Char(' ') + now);
}

void OpenCalendar(QLineEdit& line) {
    // A child of the line, so that the cell editor it may be counts the calendar as its own.
    auto* calendar = new QCalendarWidget(&line);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // Months and weekdays in the program's language, not the system's.
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar->setGridVisible(true);
    const QDate shown = DayOf(line.text());
    calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    QPointer<QLineEdit> target(&line);
    const auto choose = [calendar, target](const QDate& day) {
        if (target) {
            const QString time = DayOf(target->text()).isValid() ? Split(target->text()).time : QString();
            target->selectAll();
            target->insert(time.isEmpty() ? day.toString(kDayFormat)
                                          : day.toString(kDayFormat) + QLatin1Char(' ') + time);
        }
        calendar->close();
    };
    QObject::connect(calendar, &QCalendarWidget::activated, calendar, choose);
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, choose);
    // Placed once shown: its layout settles its size only then.
    calendar->show();
    PlaceDropDown(*calendar, line);
    calendar->setFocus(Qt::PopupFocusReason);
}

DateKey DateKeyOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier))) {
        return DateKey::None;
    }
    // The X keyboard's code of the key right of L on a PC keyboard, whatever the layout gives it.
    constexpr quint32 kSemicolonKeyCode = 47;
    const bool semicolonKey = event.key() == Qt::Key_Semicolon || event.key() == Qt::Key_Colon ||
                              (event.key() > 0x7f && event.nativeScanCode() == kSemicolonKeyCode);
    if (!semicolonKey) {
        return DateKey::None;
    }
    return (mods & Qt::ShiftModifier) || event.key() == Qt::Key_Colon ? DateKey::TimeNow : DateKey::Today;
}

void PlaceDropDown(QWidget& dropDown, const QWidget& line) {
    const QPoint top = line.mapToGlobal(QPoint(0, 0));
    QPoint at(top.x(), top.y() + line.height());
    if (const QScreen* screen = line.screen()) {
        const QRect room = screen->availableGeometry();
        const QSize size = dropDown.size();
        if (at.y() + size.height() > room.bottom() + 1 && top.y() - size.height() >= room.top()) {
            at.setY(top.y() - size.height());
        }
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - size.width())));
    }
    dropDown.move(at);
}

void OnDropDownKey(QWidget* widget, QObject* owner, std::function<void()> act) {
    auto* action = new QAction(owner);
    action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, owner, std::move(act));
    widget->addAction(action);
}

namespace {

// The keys of one line, while it has the focus.
class DateKeys : public QObject {
public:
    explicit DateKeys(QLineEdit* line) : QObject(line), line_(line) {
        line->installEventFilter(this);
        OnDropDownKey(line, this, [this] {
            if (!line_->isReadOnly()) {
                OpenCalendar(*line_);
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != line_ || event->type() != QEvent::KeyPress || line_->isReadOnly()) {
            return false;
        }
        switch (DateKeyOf(*static_cast<QKeyEvent*>(event))) {
        case DateKey::Today:
            PutToday(*line_);
            return true;
        case DateKey::TimeNow:
            PutTimeNow(*line_);
            return true;
        case DateKey::None:
            break;
        }
        return false;
    }

private:
    QLineEdit* line_;
};

} // namespace

QObject* AttachDateKeys(QLineEdit* line) {
    return new DateKeys(line);
}

} // namespace arsenal::ui
