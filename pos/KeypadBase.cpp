/*
 * Builds the till's on-screen keypad dialog and runs every keystroke, on-screen or typed, through
 * one character rule. The constructor lays out the letter rows (Full only), the numeric pad and
 * the Back, Clear, Cancel and Accept row. It records each key in m_keys, and addField records each
 * entry field in m_fields and filters its events. An on-screen click stores its character in
 * gKeypadKey and appends it to the focused field, while a typed key is judged by the same takesKey
 * in eventFilter before the field sees it. FieldEnter remembers the last field entered, which is
 * where Back and Clear act.
 */
#include "pos/KeypadBase.h"

#include "data/VarGlobal.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool gTenderEntry = false;

namespace {

// The letter keys in the rows of a typewriter keyboard, and the members that hold them.
const char *const letterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
// Maps each letter to its pointer-to-member so the constructor can store the key it makes in sbQ
// to sbM; a letter absent here would get a key but leave its member null.
const std::pair<char, QPushButton * KeypadBase::*> letterMembers[]
    = {{'Q', &KeypadBase::sbQ}, {'W', &KeypadBase::sbW}, {'E', &KeypadBase::sbE},
        {'R', &KeypadBase::sbR}, {'T', &KeypadBase::sbT}, {'Y', &KeypadBase::sbY},
        {'U', &KeypadBase::sbU}, {'I', &KeypadBase::sbI}, {'O', &KeypadBase::sbO},
        {'P', &KeypadBase::sbP}, {'A', &KeypadBase::sbA}, {'S', &KeypadBase::sbS},
        {'D', &KeypadBase::sbD}, {'F', &KeypadBase::sbF}, {'G', &KeypadBase::sbG},
        {'H', &KeypadBase::sbH}, {'J', &KeypadBase::sbJ}, {'K', &KeypadBase::sbK},
        {'L', &KeypadBase::sbL}, {'Z', &KeypadBase::sbZ}, {'X', &KeypadBase::sbX},
        {'C', &KeypadBase::sbC}, {'V', &KeypadBase::sbV}, {'B', &KeypadBase::sbB},
        {'N', &KeypadBase::sbN}, {'M', &KeypadBase::sbM}};
const std::pair<QPushButton * KeypadBase::*, char> digitMembers[] = {{&KeypadBase::sb0, '0'},
    {&KeypadBase::sb1, '1'}, {&KeypadBase::sb2, '2'}, {&KeypadBase::sb3, '3'},
    {&KeypadBase::sb4, '4'}, {&KeypadBase::sb5, '5'}, {&KeypadBase::sb6, '6'},
    {&KeypadBase::sb7, '7'}, {&KeypadBase::sb8, '8'}, {&KeypadBase::sb9, '9'}};

// Limits Text fields to A to Z and a to z; QChar::isLetter would also admit accented letters,
// which no on-screen key types.
bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

// The minimum width equals the height, so a key is at least square; with autoDefault off, only the
// button made default (Accept) answers Enter.
QPushButton *touchButton(QWidget *parent, const QString &name, const QString &caption, int height)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(height);
    b->setMinimumWidth(height);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setPointSize(13);
    f.setBold(true);
    b->setFont(f);
    return b;
}

KeypadBase::KeypadBase(Keys keys, QWidget *parent)
    : QDialog(parent)
    , beep([] { QApplication::beep(); })
{
    m_content = new QVBoxLayout;

    auto *keyRow = new QHBoxLayout;
    if (keys == Keys::Full) {
        auto *letters = new QGridLayout;
        int row = 0;
        for (const char *letterRow : letterRows) {
            // Each row starts half a key further right, as on a typewriter.
            int column = row;
            // Each key spans two grid columns, so Q takes columns 0 and 1, A takes 1 and 2, and Z
            // takes 2 and 3.
            for (const char *c = letterRow; *c; ++c, column += 2) {
                QPushButton *key = makeKey(QString(QLatin1Char(*c)), QLatin1Char(*c));
                for (const auto &[letter, member] : letterMembers)
                    if (letter == *c)
                        this->*member = key;
                letters->addWidget(key, row, column, 1, 2);
            }
            ++row;
        }
        // The apostrophe sits under X at columns 1 and 2, with the space bar over columns 3 to 14;
        // both are renamed because makeKey would call them "sb'" and "sbSPACE".
        sbApp = makeKey(QStringLiteral("'"), u'\'');
        sbApp->setObjectName(QStringLiteral("sbApp"));
        sbSpace = makeKey(QStringLiteral("SPACE"), u' ');
        sbSpace->setObjectName(QStringLiteral("sbSpace"));
        letters->addWidget(sbApp, row, 1, 1, 2);
        letters->addWidget(sbSpace, row, 3, 1, 12);
        keyRow->addLayout(letters, 3);
    }
    auto *numbers = new QGridLayout;
    for (const auto &[member, c] : digitMembers)
        this->*member = makeKey(QString(QLatin1Char(c)), QLatin1Char(c));
    // Renamed from the "sb." that makeKey would give it.
    sb11 = makeKey(QStringLiteral("."), u'.');
    sb11->setObjectName(QStringLiteral("sb11"));
    // Calculator order: 7 8 9 on top, 1 2 3 at the bottom, then 0 across two columns and the point
    // under 3.
    QPushButton *const pad[3][3] = {{sb7, sb8, sb9}, {sb4, sb5, sb6}, {sb1, sb2, sb3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            numbers->addWidget(pad[r][c], r, c);
    numbers->addWidget(sb0, 3, 0, 1, 2);
    numbers->addWidget(sb11, 3, 2);
    keyRow->addLayout(numbers, 1);

    bbBack = touchButton(this, QStringLiteral("bbBack"), QStringLiteral("Back"));
    bbClear = touchButton(this, QStringLiteral("bbClear"), QStringLiteral("Clear"));
    bbCancel = touchButton(this, QStringLiteral("bbCancel"), QStringLiteral("Cancel"));
    bbOk = touchButton(this, QStringLiteral("bbOk"), QStringLiteral("Accept"));
    bbOk->setDefault(true);
    // While Accept is disabled, Enter in a field calls EnterRefused instead of closing the dialog.
    bbOk->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bbBack, bbClear, bbCancel, bbOk})
        buttons->addWidget(b);

    auto *root = new QVBoxLayout(this);
    root->addLayout(m_content);
    root->addLayout(keyRow);
    root->addLayout(buttons);

    // Clicks run through handled, so a handler's error reaches the application's error handler
    // rather than the signal dispatch.
    connect(bbBack, &QPushButton::clicked, this, [this] { handled([this] { bbBackClick(); }); });
    connect(bbClear, &QPushButton::clicked, this, [this] { handled([this] { bbClearClick(); }); });
    connect(
        bbCancel, &QPushButton::clicked, this, [this] { handled([this] { bbCancelClick(); }); });
    connect(bbOk, &QPushButton::clicked, this, [this] { handled([this] { bbOkClick(); }); });
}

KeypadBase::~KeypadBase() = default;

QSize KeypadBase::sizeHint() const
{
    // A natural hint of 1200 x 650 becomes 1000 x 650, but never less than the minimum hint, so a
    // wider minimum still wins.
    return QDialog::sizeHint().boundedTo(QSize(1000, 700)).expandedTo(minimumSizeHint());
}

QPushButton *KeypadBase::makeKey(const QString &caption, QChar character)
{
    // Object names follow the caption ("sbA", "sb7"); the constructor renames keys whose captions
    // make poor names.
    QPushButton *key = touchButton(this, QStringLiteral("sb") + caption, caption);
    m_keys.emplace_back(character, key);
    connect(key, &QPushButton::clicked, this,
        [this, key] { handled([this, key] { KeyButtonClick(key); }); });
    return key;
}

QPushButton *KeypadBase::keyButton(QChar character) const
{
    // Letters are stored as capitals, so "a" finds the A key.
    const QChar upper = character.toUpper();
    for (const auto &[c, key] : m_keys)
        if (c == upper)
            return key;
    return nullptr;
}

void KeypadBase::handled(const std::function<void()> &handler)
{
    ui::Application::instance()->run(handler);
}

QLineEdit *KeypadBase::addField(int number, const QString &name, FieldKind kind, int maxLength)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    // Text reaches a field only through the keys, which obey its rule.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAcceptDrops(false);
    QFont f = edit->font();
    f.setPointSize(14);
    edit->setFont(f);
    edit->setMinimumHeight(40);
    edit->installEventFilter(this);
    // With a duplicate number, field(), and through it Back and Clear, find the field added first.
    m_fields.push_back({number, edit, kind});
    return edit;
}

void KeypadBase::setFieldKind(QLineEdit *field, FieldKind kind)
{
    for (FieldEntry &e : m_fields)
        if (e.edit == field)
            e.kind = kind;
}

const KeypadBase::FieldEntry *KeypadBase::entryOf(const QLineEdit *field) const
{
    for (const FieldEntry &e : m_fields)
        if (e.edit == field)
            return &e;
    return nullptr;
}

KeypadBase::FieldKind KeypadBase::fieldKind(const QLineEdit *field) const
{
    const FieldEntry *e = entryOf(field);
    // An unregistered field gets the looser Text rule.
    return e ? e->kind : FieldKind::Text;
}

QLineEdit *KeypadBase::field(int number) const
{
    for (const FieldEntry &e : m_fields)
        if (e.number == number)
            return e.edit;
    return nullptr;
}

int KeypadBase::fieldNumber(const QLineEdit *field) const
{
    const FieldEntry *e = entryOf(field);
    // 0 for an unregistered field, which FieldEnter takes as "leave gKeypadField as it is".
    return e ? e->number : 0;
}

bool KeypadBase::usable(const QLineEdit *field) const
{
    // isVisibleTo(this) judges visibility within the dialog, so fields count as usable before the
    // dialog is shown.
    return field && !field->isReadOnly() && field->isEnabled() && field->isVisibleTo(this);
}

QLineEdit *KeypadBase::keyTarget() const
{
    // The keys never take focus, so after a click the typed-in field still has it; with no field
    // focused, the keys do nothing.
    for (const FieldEntry &e : m_fields)
        if (e.edit->hasFocus())
            return e.edit;
    return nullptr;
}

QLineEdit *KeypadBase::backTarget() const
{
    // Until a field is entered, gKeypadField is 0, so Back and Clear find no field unless one was
    // numbered 0.
    return field(gKeypadField);
}

bool KeypadBase::takesKey(const QLineEdit *field, QChar key, const QString &kept) const
{
    // Order matters: Backspace passes even at maximum length, and the length limit comes before
    // any character test. In a Number field holding "12.5", a second "." is refused, while "3"
    // passes below the maximum.
    if (key == u'\b')
        return true;
    if (kept.size() >= field->maxLength())
        return false;
    // The check below 128 limits digits to 0 to 9; isDigit alone admits digits of other scripts.
    if (key.isDigit() && key.unicode() < 128)
        return true;
    if (fieldKind(field) == FieldKind::Number)
        return key == u'.' && !kept.contains(u'.');
    return isAsciiLetter(key) || key == u' ' || key == u'\'' || key == u'.';
}

void KeypadBase::KeyButtonClick(QPushButton *key)
{
    // gKeypadKey keeps the character after the click, for a derived KeyClick to read.
    for (const auto &[c, button] : m_keys)
        if (button == key)
            gKeypadKey = QString(c);
    KeyClick();
}

void KeypadBase::KeyClick()
{
    QLineEdit *target = keyTarget();
    // gKeypadKey is empty when the clicked button is not among the registered keys.
    if (!usable(target) || gKeypadKey.isEmpty())
        return;
    const QString text = target->text();
    if (!takesKey(target, gKeypadKey.at(0), text))
        return;
    // On-screen keys always append at the end and ignore any selection; typed keys replace the
    // selection (see keptText).
    target->setText(text + gKeypadKey.at(0));
    target->setCursorPosition(int(target->text().size()));
}

void KeypadBase::bbBackClick()
{
    QLineEdit *target = backTarget();
    if (!usable(target))
        return;
    QString text = target->text();
    text.chop(1);
    target->setText(text);
    // The focus goes back to the field, so the next on-screen keys type there too.
    target->setFocus();
    target->setCursorPosition(int(text.size()));
}

void KeypadBase::bbClearClick()
{
    QLineEdit *target = backTarget();
    if (!usable(target))
        return;
    target->setText(QString());
    target->setFocus();
}

void KeypadBase::bbOkClick()
{
    done(ui::mrOk);
}

void KeypadBase::bbCancelClick()
{
    done(ui::mrCancel);
}

void KeypadBase::reject()
{
    // Escape and closing the window both end here, so they close with mrCancel as the Cancel
    // button does.
    handled([this] { bbCancelClick(); });
}

void KeypadBase::FieldEnter(QLineEdit *field)
{
    if (const int number = fieldNumber(field))
        gKeypadField = number;
}

QString KeypadBase::keptText(const QLineEdit *field)
{
    QString kept = field->text();
    // With text "123.4" and "3.4" selected, the kept text is "12"; a typed "." is then accepted
    // because the point being replaced is gone.
    if (field->hasSelectedText())
        kept.remove(field->selectionStart(), field->selectedText().size());
    return kept;
}

void KeypadBase::FieldKeyPress(QLineEdit *field, QChar &key)
{
    // A null key tells eventFilter to swallow the event; only accepted keys beep.
    if (!takesKey(field, key, keptText(field)))
        key = QChar();
    else if (gKeySound)
        beep();
}

void KeypadBase::EnterRefused(QLineEdit *) { }

std::optional<double> KeypadBase::numberOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void KeypadBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after QDialog's own show handling, on every show and not only the first.
    handled([this] { FormActivate(); });
}

bool KeypadBase::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // Events of other objects and of unregistered edits pass on unchanged.
    if (!edit || !entryOf(edit))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        handled([this, edit] { FieldEnter(edit); });
        // Not consumed, so the edit still receives focus and shows its caret.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    // Enter is swallowed in both cases, so the dialog's default-button handling never acts on the
    // same key a second time.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (bbOk->isEnabled())
            bbOk->click();
        else
            handled([this, edit] { EnterRefused(edit); });
        return true;
    }
    if (k->matches(QKeySequence::Paste))
        return true; // pasted text would bypass the field's rule
    QChar c;
    if (k->key() == Qt::Key_Backspace)
        c = u'\b';
    else if (!k->text().isEmpty() && !k->text().at(0).isNull() && k->text().at(0) >= u' '
        && k->text().at(0) != QChar(0x7f))
        c = k->text().at(0);
    else
        return false; // navigation, Escape, Tab and the edit's own shortcuts
    // When FieldKeyPress sets c to null, returning true hides the key from the edit; otherwise the
    // edit inserts the original key itself.
    handled([this, edit, &c] { FieldKeyPress(edit, c); });
    return c.isNull();
}
