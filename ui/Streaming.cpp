/*
 * Builds a form from the text of its layout. Lexer cuts the text into tokens with one token of
 * lookahead, and Reader walks them recursively: it creates a component, names it, binds it to the
 * form, gives a control its parent and then applies the properties through the class's setter as
 * they are read. References to other components wait until the whole text is read, since the
 * target may be declared further down. Errors found on the way are thrown as LayoutError with the
 * source and line, and what was built by then is not undone.
 */
#include "ui/Streaming.h"

#include "ui/Form.h"
#include "ui/StandardClasses.h"

#include <map>
#include <optional>

namespace arsenal::ui {

namespace {

// ---- tokens

enum class Tok { End, Ident, Integer, String, Symbol };

// A default Token means the end of the text. `line` is where the token starts, for error messages;
// `integer` counts only for Tok::Integer.
struct Token {
    Tok kind = Tok::End;
    QString text;
    long long integer = 0;
    int line = 1;
};

class Lexer {
public:
    Lexer(const QString& text, const QString& source) : text_(text), source_(source) {}

    // Scans at most one token ahead and keeps it. The reference points into peeked_, which the
    // next Take empties, so nothing may use it after that.
    const Token& Peek() {
        if (!peeked_) {
            peeked_ = Next();
        }
        return *peeked_;
    }
    Token Take() {
        Token t = Peek();
        peeked_.reset();
        return t;
    }
    // Being noreturn, it lets a function such as ReadValue end in a failure without returning a
    // value.
    [[noreturn]] void Fail(int line, const QString& what) const {
        throw LayoutError(
            QStringLiteral("Ошибка в описании окна %1, строка %2: %3").arg(source_).arg(line).arg(what).toStdString());
    }

private:
    // Chooses the token by its first character; whatever starts neither a name, a number nor a
    // string becomes a Symbol of one character, and it is for Reader to refuse it.
    Token Next() {
        SkipSpace();
        Token t;
        t.line = line_;
        if (pos_ >= text_.size()) {
            return t;
        }
        const QChar c = text_[pos_];
        if (c.isLetter() || c == QLatin1Char('_')) {
            t.kind = Tok::Ident;
            const int start = pos_;
            // Dots belong to the name, so Font.Height and a reference such as Form.Component each
            // arrive as one token. The keywords are Ident tokens too; Reader tells them apart.
            while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == QLatin1Char('_') ||
                                           text_[pos_] == QLatin1Char('.'))) {
                ++pos_;
            }
            t.text = text_.mid(start, pos_ - start);
            return t;
        }
        // A sign is part of the number only directly before a digit: -13 is one Integer, while the
        // + between two strings stays a Symbol, which ReadValue needs for joining.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && pos_ + 1 < text_.size() &&
                            text_[pos_ + 1].isDigit())) {
            t.kind = Tok::Integer;
            const int start = pos_++;
            while (pos_ < text_.size() && text_[pos_].isDigit()) {
                ++pos_;
            }
            bool ok = false;
            t.text = text_.mid(start, pos_ - start);
            t.integer = t.text.toLongLong(&ok);
            // Besides a number too large for long long, this refuses one with something stuck to
            // it: 12.5 or 12px is an error, not 12 followed by another token.
            if (!ok || (pos_ < text_.size() && (text_[pos_].isLetter() || text_[pos_] == QLatin1Char('.')))) {
                Fail(t.line, QStringLiteral("неверное число «%1»").arg(t.text));
            }
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            t.kind = Tok::String;
            t.text = ReadString(t.line);
            return t;
        }
        t.kind = Tok::Symbol;
        t.text = QString(c);
        ++pos_;
        return t;
    }

    // 'quoted' pieces ('' is a quote) and #NNNN character codes, written next to each other.
    QString ReadString(int line) {
        // For example, 'It''s'#33 gives It's! as one string. The pieces must touch: the loop stops
        // at the first character that is neither a quote nor #, so a piece after a space is a
        // token of its own.
        QString result;
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_];
            if (c == QLatin1Char('\'')) {
                ++pos_;
                for (;;) {
                    // A quoted piece may not run over the end of its line; a forgotten quote is
                    // thus reported where it happened instead of swallowing the following lines.
                    if (pos_ >= text_.size() || text_[pos_] == QLatin1Char('\n')) {
                        Fail(line, QStringLiteral("строка не закрыта кавычкой"));
                    }
                    if (text_[pos_] == QLatin1Char('\'')) {
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == QLatin1Char('\'')) {
                            result += QLatin1Char('\'');
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    result += text_[pos_++];
                }
            } else if (c == QLatin1Char('#')) {
                const int start = ++pos_;
                while (pos_ < text_.size() && text_[pos_].isDigit()) {
                    ++pos_;
                }
                bool ok = false;
                const uint code = text_.mid(start, pos_ - start).toUInt(&ok);
                // The conversion also fails on no digits at all, so a bare # is refused, as is a
                // code above the last Unicode code point.
                if (!ok || code > 0x10FFFF) {
                    Fail(line, QStringLiteral("неверный код символа"));
                }
                const char32_t ch = code;
                // Codes above 0xFFFF need two QChars, which fromUcs4 produces; a single QChar
                // could not hold them.
                result += QString::fromUcs4(&ch, 1);
            } else {
                break;
            }
        }
        return result;
    }

    void SkipSpace() {
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_];
            // Tested before isSpace, which is true for a newline as well and would skip it without
            // counting the line.
            if (c == QLatin1Char('\n')) {
                ++line_;
                ++pos_;
            } else if (c.isSpace() || c == QChar(0xFEFF)) {
                ++pos_;
            } else if (c == QLatin1Char('/') && pos_ + 1 < text_.size() && text_[pos_ + 1] == QLatin1Char('/')) {
                // Stops in front of the newline and leaves it to the next pass, which counts it.
                while (pos_ < text_.size() && text_[pos_] != QLatin1Char('\n')) {
                    ++pos_;
                }
            } else {
                break;
            }
        }
    }

    QString text_;
    QString source_;
    int pos_ = 0;
    int line_ = 1;
    std::optional<Token> peeked_;
};

// ---- reader

struct PendingReference {
    // Neither pointer is owned; the component and its registry entry must live until Read has
    // worked through the list. `line` is that of the property, so an unknown target is reported
    // where it was written.
    TComponent* component;
    const ComponentClass* entry;
    QString property;
    QString target;
    int line;
};

// Serves for one layout: Read uses up the lexer and leaves the references in pending_. The form
// belongs to the caller.
class Reader {
public:
    Reader(TForm* form, const QString& source, const QByteArray& text)
        : form_(form), lexer_(QString::fromUtf8(text), source) {}

    void Read(const std::string& rootClass) {
        const Token head = lexer_.Take();
        if (head.kind != Tok::Ident || head.text.compare(QLatin1String("object"), Qt::CaseInsensitive) != 0) {
            lexer_.Fail(head.line, QStringLiteral("ожидается «object»"));
        }
        const Token name = ExpectIdent();
        ExpectSymbol(':');
        const Token cls = ExpectIdent();
        // The class must match exactly, including case, although the word "object" before it may
        // be in any case.
        if (cls.text.toStdString() != rootClass) {
            lexer_.Fail(
                cls.line,
                QStringLiteral("окно класса %1, а ожидается %2").arg(cls.text, QString::fromStdString(rootClass)));
        }
        // The name is set before the body is read, because errors about the form's own properties
        // quote it.
        Guarded(name.line, [&] { form_->SetName(name.text.toStdString()); });
        // A null entry marks the root: Apply then goes to SetFormProperty instead of a registered
        // setter.
        ReadBody(form_, nullptr, cls.text);
        const Token rest = lexer_.Take();
        if (rest.kind != Tok::End) {
            lexer_.Fail(rest.line, QStringLiteral("лишний текст после конца описания"));
        }
        // By now every component of the layout exists, so a property of the first one may name the
        // last. Reference properties therefore reach their setters after all the plain ones,
        // whatever their place in the text.
        for (const PendingReference& ref : pending_) {
            TComponent* target = Resolve(ref.target);
            if (!target) {
                lexer_.Fail(
                    ref.line,
                    QStringLiteral("свойство %1 ссылается на неизвестный компонент %2").arg(ref.property, ref.target));
            }
            PropertyValue value;
            value.kind = PropertyValue::Kind::Reference;
            value.text = ref.target;
            value.reference = target;
            Apply(ref.component, ref.entry, ref.property, value, ref.line);
        }
    }

private:
    template <class F> void Guarded(int line, F&& action) {
        try {
            // A LayoutError already carries its source and line and passes unchanged; other
            // exceptions are given the line of the layout being handled.
            action();
        } catch (const LayoutError&) {
            throw;
        } catch (const std::exception& e) {
            lexer_.Fail(line, QString::fromUtf8(e.what()));
        }
    }

    Token ExpectIdent() {
        Token t = lexer_.Take();
        if (t.kind != Tok::Ident) {
            lexer_.Fail(t.line, QStringLiteral("ожидается имя, а найдено «%1»").arg(t.text));
        }
        return t;
    }

    void ExpectSymbol(char symbol) {
        const Token t = lexer_.Take();
        if (t.kind != Tok::Symbol || t.text != QLatin1Char(symbol)) {
            lexer_.Fail(t.line, QStringLiteral("ожидается «%1», а найдено «%2»").arg(QLatin1Char(symbol)).arg(t.text));
        }
    }

    static bool IsKeyword(const Token& t, const char* word) {
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Properties, then child objects, up to the matching "end".
    void ReadBody(TComponent* component, const ComponentClass* entry, const QString& className) {
        // Children recurse through ReadChild, which consumes their own "end", so the "end" seen at
        // this level closes this component. Properties and children may also come mixed.
        for (;;) {
            const Token& next = lexer_.Peek();
            if (next.kind == Tok::End) {
                lexer_.Fail(next.line, QStringLiteral("описание %1 не закрыто словом «end»")
                                           .arg(QString::fromStdString(component->Name())));
            }
            // Keywords are tested before property names, so no property can be called "end" or
            // "object" in any case.
            if (IsKeyword(next, "end")) {
                lexer_.Take();
                return;
            }
            if (IsKeyword(next, "object")) {
                ReadChild(component);
                continue;
            }
            const Token property = ExpectIdent();
            ExpectSymbol('=');
            ReadProperty(component, entry, className, property);
        }
    }

    // The order matters: the checks come before anything is created, the name before binding, and
    // binding and parent before the body, so that properties are set on a component that already
    // has its place.
    void ReadChild(TComponent* parent) {
        lexer_.Take();
        const Token name = ExpectIdent();
        ExpectSymbol(':');
        const Token cls = ExpectIdent();
        const ComponentClass* entry = FindComponentClass(cls.text);
        if (!entry) {
            lexer_.Fail(cls.line, QStringLiteral("неизвестный класс %1").arg(cls.text));
        }
        // Names must be unique in the whole form, not just inside one parent, because components
        // at every depth are looked up by name in the form.
        if (form_->FindComponent(name.text.toStdString())) {
            lexer_.Fail(name.line, QStringLiteral("компонент с именем %1 уже есть").arg(name.text));
        }
        TComponent* component = nullptr;
        Guarded(name.line, [&] {
            // The form is the owner at every depth; nesting in the layout decides only the visual
            // parent, set below.
            component = entry->factory(form_);
            component->SetName(name.text.toStdString());
        });
        if (!form_->BindMember(component)) {
            lexer_.Fail(cls.line, QStringLiteral("компонент %1 класса %2 не подходит к полю окна с тем же именем")
                                      .arg(name.text, cls.text));
        }
        // Only visual controls get a parent, and it must be a control itself. Other components may
        // be written inside anything.
        if (auto* control = dynamic_cast<TControl*>(component)) {
            auto* parentControl = dynamic_cast<TControl*>(parent);
            if (!parentControl) {
                lexer_.Fail(name.line, QStringLiteral("элемент %1 не может лежать внутри %2")
                                           .arg(name.text, QString::fromStdString(parent->Name())));
            }
            control->SetParent(parentControl);
        }
        ReadBody(component, entry, cls.text);
    }

    void ReadProperty(TComponent* component, const ComponentClass* entry, const QString& className,
                      const Token& property) {
        const QString& name = property.text;
        // Read before the name is examined, so the lexer is past the value even when the property
        // is put off or dropped.
        PropertyValue value = ReadValue();
        if (entry && entry->referenceProperties.contains(name)) {
            // The target has to be a bare name; the same name in quotes is a String and is
            // refused.
            if (value.kind != PropertyValue::Kind::Identifier) {
                lexer_.Fail(property.line, QStringLiteral("свойство %1 ждёт имя компонента").arg(name));
            }
            pending_.push_back({component, entry, name, value.text, property.line});
            return;
        }
        // Turns a handler's name into the form's handler before the setter sees it, so setters
        // need no access to the form. An On... property with another kind of value goes on
        // unchanged.
        if (name.startsWith(QLatin1String("On")) && value.kind == PropertyValue::Kind::Identifier) {
            const TNotifyEvent* handler = form_->FindHandler(value.text.toStdString());
            if (!handler) {
                lexer_.Fail(property.line, QStringLiteral("обработчик %1 не найден в %2")
                                               .arg(value.text, QString::fromStdString(form_->Name())));
            }
            value.kind = PropertyValue::Kind::Handler;
            value.handler = *handler;
        }
        // The designer keeps the places of non-visual components; they mean nothing at run time.
        if (entry && !dynamic_cast<TControl*>(component) &&
            (name == QLatin1String("Left") || name == QLatin1String("Top"))) {
            return;
        }
        (void)className;
        Apply(component, entry, name, value, property.line);
    }

    // A setter can refuse in two ways, and each has its own message: an exception means a bad
    // value, false an unknown name. The second check stands outside the try so that its error is
    // not caught and worded again.
    void Apply(TComponent* component, const ComponentClass* entry, const QString& name, const PropertyValue& value,
               int line) {
        bool known = false;
        try {
            known = entry ? entry->setter(component, name, value) : SetFormProperty(form_, name, value);
        } catch (const std::exception& e) {
            lexer_.Fail(line, QStringLiteral("свойство %1 у %2: %3")
                                  .arg(name, QString::fromStdString(component->Name()), QString::fromUtf8(e.what())));
        }
        if (!known) {
            lexer_.Fail(
                line,
                QStringLiteral("неизвестное свойство %1 у %2").arg(name, QString::fromStdString(component->Name())));
        }
    }

    PropertyValue ReadValue() {
        PropertyValue value;
        const Token t = lexer_.Take();
        switch (t.kind) {
        case Tok::String:
            value.kind = PropertyValue::Kind::String;
            value.text = t.text;
            // 'abc' + 'def' becomes abcdef. Line breaks around the + are skipped like other space,
            // so a long string can be spread over several lines.
            while (lexer_.Peek().kind == Tok::Symbol && lexer_.Peek().text == QLatin1String("+")) {
                lexer_.Take();
                const Token more = lexer_.Take();
                if (more.kind != Tok::String) {
                    lexer_.Fail(more.line, QStringLiteral("после «+» ожидается строка"));
                }
                value.text += more.text;
            }
            return value;
        case Tok::Integer:
            value.kind = PropertyValue::Kind::Integer;
            value.integer = t.integer;
            return value;
        case Tok::Ident:
            // In any case these two words are booleans, so they can never reach a setter as an
            // identifier or name a component in a reference.
            if (IsKeyword(t, "True") || IsKeyword(t, "False")) {
                value.kind = PropertyValue::Kind::Boolean;
                value.boolean = IsKeyword(t, "True");
            } else {
                value.kind = PropertyValue::Kind::Identifier;
                value.text = t.text;
            }
            return value;
        case Tok::Symbol:
            // The bracket decides what may stand inside: identifiers in [ ], strings in ( ),
            // nothing in < >.
            if (t.text == QLatin1String("[")) {
                value.kind = PropertyValue::Kind::Set;
                ReadItems(']', value.items, true);
                return value;
            }
            if (t.text == QLatin1String("(")) {
                value.kind = PropertyValue::Kind::List;
                ReadItems(')', value.items, false);
                return value;
            }
            if (t.text == QLatin1String("<")) {
                // An empty collection is all the layouts use.
                value.kind = PropertyValue::Kind::List;
                ExpectSymbol('>');
                return value;
            }
            break;
        case Tok::End:
            break;
        }
        // Reached by a symbol that starts no value and by the end of the text.
        lexer_.Fail(t.line, QStringLiteral("неверное значение «%1»").arg(t.text));
    }

    // Commas are optional separators between identifiers, though not before the first: [a, b] and
    // [a b] give two items, [, a] fails. Strings stand side by side without commas: ('a' 'b')
    // gives two items, while ('a''b') is the single string a'b. The end of the text is an error
    // too, so the loop cannot run on.
    void ReadItems(char close, QStringList& items, bool identifiers) {
        for (;;) {
            const Token t = lexer_.Take();
            if (t.kind == Tok::Symbol && t.text == QLatin1Char(close)) {
                return;
            }
            if (identifiers && t.kind == Tok::Symbol && t.text == QLatin1String(",") && !items.isEmpty()) {
                continue;
            }
            if ((identifiers && t.kind == Tok::Ident) || (!identifiers && t.kind == Tok::String)) {
                items << t.text;
                continue;
            }
            lexer_.Fail(t.line, QStringLiteral("неверный элемент списка «%1»").arg(t.text));
        }
    }

    // With a dot, the part before the first one names a form and the rest a component in it.
    // Without a dot, a component of this form wins over a form of the same name. Null means not
    // found, and Read reports it.
    TComponent* Resolve(const QString& target) const {
        const int dot = target.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            TForm* form = TForm::FindForm(target.left(dot).toStdString());
            return form ? form->FindComponent(target.mid(dot + 1).toStdString()) : nullptr;
        }
        if (TComponent* own = form_->FindComponent(target.toStdString())) {
            return own;
        }
        return TForm::FindForm(target.toStdString());
    }

    TForm* form_;
    Lexer lexer_;
    std::vector<PendingReference> pending_;
};

} // namespace

// Expects UTF-8 text. When it throws, the form keeps the components and properties read up to that
// point, so the caller should not go on using it as a finished window.
void ReadLayout(TForm* form, const QString& source, const QByteArray& text, const std::string& rootClass) {
    Reader(form, source, text).Read(rootClass);
}

} // namespace arsenal::ui
