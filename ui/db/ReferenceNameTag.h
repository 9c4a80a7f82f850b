#pragma once
// The name of the row a field edit box's number refers to (the employee's name beside 7), drawn
// inside the box after the number in grey italics, as the grid draws it beside its cells: a hint
// that is never part of the box's text, of what is written or of the report. A number no row has
// is said so in red ("нет в Sotrudniki") once it stands in the box, not while it is being typed.
// The engine is asked once the window is idle after the text changed, never during a wait for
// the server.

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;

namespace arsenal::data {
class ReferenceLookup;
}

namespace arsenal::ui {

class ReferenceNameTag : public QObject {
public:
    // Draws into `line` the names `lookup` gives; goes with `parent`.
    ReferenceNameTag(QLineEdit* line, std::shared_ptr<data::ReferenceLookup> lookup, QObject* parent);
    ~ReferenceNameTag() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AskSoon();
    void Ask();
    // Puts the tag after the line's text, elided to the room left.
    void Place();

    QLineEdit* line_;
    std::shared_ptr<data::ReferenceLookup> lookup_;
    QPointer<QLabel> tag_;
    QString name_; // the whole name; the tag shows as much as fits
    bool asking_ = false;
};

} // namespace arsenal::ui
