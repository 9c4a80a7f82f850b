#include "ui/db/DateEntry.h"

#include "data/DateInput.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QTime>
#include <QWidget>

namespace arsenal::ui {

namespace {

const QString kDayFormat = QStringLiteral("dd.MM.yyyy");

// The date and the time of a line's text: the first word and the rest.
struct DateAndTime {
    QString date;
    QString time;
};

DateAndTime Split(const QString& text) {
    const QString trimmed = text.trimmed();
    const int blank = static_cast<int>(trimmed.indexOf(QLatin1Char(' ')));
    if (blank < 0) {
        return {trimmed, QString()};
    }
    return {trimmed.left(blank), trimmed.mid(blank + 1).trimmed()};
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
    const int at = line.hasSelectedText() ? line.selectionStart() : line.cursorPosition();
    const bool blankBefore = at == 0 || line.text().at(at - 1).isSpace();
    line.insert(blankBefore ? now : QLatin1Char(' ') + now);
}

void OpenCalendar(QLineEdit& line) {
    // A child of the line, so that the cell editor it may be counts the calendar as its own.
    auto* calendar = new QCalendarWidget(&line);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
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
    calendar->adjustSize();
    calendar->move(line.mapToGlobal(QPoint(0, line.height())));
    calendar->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

QList<QKeySequence> TodayKeys() {
    return {QKeySequence(Qt::CTRL | Qt::Key_Semicolon)};
}

QList<QKeySequence> TimeNowKeys() {
    // With Shift, the key of ; gives : on most layouts.
    return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Semicolon), QKeySequence(Qt::CTRL | Qt::Key_Colon),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Colon)};
}

QList<QKeySequence> DropDownKeys() {
    return {QKeySequence(Qt::ALT | Qt::Key_Down)};
}

QObject* AttachDateKeys(QLineEdit* line) {
    auto* keys = new QObject(line);
    const auto add = [line, keys](const QList<QKeySequence>& sequences, void (*act)(QLineEdit&)) {
        auto* action = new QAction(keys);
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(action, &QAction::triggered, line, [line, act] {
            if (!line->isReadOnly()) {
                act(*line);
            }
        });
        line->addAction(action);
    };
    add(TodayKeys(), PutToday);
    add(TimeNowKeys(), PutTimeNow);
    add(DropDownKeys(), OpenCalendar);
    return keys;
}

} // namespace arsenal::ui
