#include "ui/db/ReferenceNameTag.h"

#include "data/DatabaseError.h"
#include "data/References.h"
#include "data/Waiting.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <map>
#include <optional>
#include <string>

namespace arsenal::ui {

ReferenceNameTag::ReferenceNameTag(QLineEdit* line, std::shared_ptr<data::ReferenceLookup> lookup, QObject* parent)
    : QObject(parent), line_(line), lookup_(std::move(lookup)), tag_(new QLabel(line)) {
    tag_->setObjectName(QStringLiteral("referenceName"));
    // Clicks and the text cursor belong to the box under it.
    tag_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tag_->setFocusPolicy(Qt::NoFocus);
    QFont font = line->font();
    font.setItalic(true);
    tag_->setFont(font);
    tag_->hide();
    line->installEventFilter(this);
    QObject::connect(line, &QLineEdit::textChanged, this, [this] {
        // Kept clear of the text typed until the name of the new text is known.
        Place();
        AskSoon();
    });
    AskSoon();
}

ReferenceNameTag::~ReferenceNameTag() {
    delete tag_.data();
}

bool ReferenceNameTag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == line_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        Place();
    }
    return false;
}

void ReferenceNameTag::AskSoon() {
    if (!asking_) {
        asking_ = true;
        QTimer::singleShot(0, this, [this] { Ask(); });
    }
}

void ReferenceNameTag::Ask() {
    if (data::Waiting()) {
        // Another action waits for the server: this one comes after it.
        QTimer::singleShot(20, this, [this] { Ask(); });
        return;
    }
    asking_ = false;
    name_.clear();
    bool missing = false;
    const std::string key = line_->text().trimmed().toStdString();
    if (!key.empty()) {
        try {
            std::optional<data::ServerAction> action;
            if (lookup_->Remote()) {
                // One action on the server: its waits show what they wait for.
                action.emplace();
            }
            const std::map<std::string, std::string> names = lookup_->Names({key});
            if (const auto found = names.find(key); found != names.end()) {
                name_ = QString::fromStdString(found->second);
            } else if (!line_->isModified()) {
                // Letters or a number being typed are no reference yet: only what stands in the
                // box is said to be missing.
                name_ = QStringLiteral("нет в %1").arg(QString::fromStdString(lookup_->Target().table));
                missing = true;
            }
        } catch (const EDatabaseError&) {
            // Not told now: the box shows its number alone.
        }
    }
    QPalette palette = tag_->palette();
    QColor ink = missing ? QColor(0xb0, 0x20, 0x20) : line_->palette().color(QPalette::Text);
    if (!missing) {
        ink.setAlphaF(0.55);
    }
    // A label in a line edit draws with the line's foreground role, the text's.
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::WindowText, ink);
    tag_->setPalette(palette);
    Place();
}

void ReferenceNameTag::Place() {
    if (name_.isEmpty()) {
        tag_->hide();
        return;
    }
    QStyleOptionFrame frame;
    frame.initFrom(line_);
    frame.rect = line_->rect();
    frame.lineWidth = line_->hasFrame() ? line_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, line_) : 0;
    const QRect contents = line_->style()->subElementRect(QStyle::SE_LineEditContents, &frame, line_);
    const QFontMetrics metrics(line_->font());
    // QLineEdit's own margin before the text, then the text and two blanks.
    constexpr int kLineMargin = 2;
    const int left = contents.left() + line_->textMargins().left() + kLineMargin +
                     metrics.horizontalAdvance(line_->text()) + metrics.horizontalAdvance(QStringLiteral("  "));
    const int right = contents.right() - line_->textMargins().right() - kLineMargin;
    if (right - left < metrics.averageCharWidth() * 3) {
        tag_->hide();
        return;
    }
    const QRect room(left, contents.top(), right - left + 1, contents.height());
    tag_->setGeometry(room);
    tag_->setText(QFontMetrics(tag_->font()).elidedText(name_, Qt::ElideRight, room.width()));
    tag_->show();
}

} // namespace arsenal::ui
