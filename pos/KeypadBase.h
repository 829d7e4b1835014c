#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The till's keypads are taking a tender (the amount tendered, a payment's references) rather
// than a quantity or price: it changes what they accept, never what is posted.
extern bool gTenderEntry;

// A big button for a touch screen. It never takes the focus, so the field being typed keeps it.
QPushButton *touchButton(
    QWidget *parent, const QString &name, const QString &caption, int height = 56);

// The base of every on-screen keypad of the till (value keypad, tender keypads, pay-out and
// cash-drop keypads): numbered entry fields typed on a keyboard or with big on-screen keys,
// and the buttons Back, Clear, Cancel and Accept. A window derived from it adds its fields and
// keeps only what differs: where a key types, which characters a field takes, what Accept
// checks.
//
// Invariants: on-screen keys and typed keys obey the same character rule of the field (a
// number field never holds a second point, no field grows beyond its maximum length); keys
// never type into a read-only or hidden field; Escape and Cancel close with mrCancel.
class KeypadBase : public QDialog
{
    Q_OBJECT

public:
    // The on-screen keys: the numeric pad alone, or also the letters of a typewriter keyboard
    // (rows Q to P, A to L, Z to M) with the apostrophe and the space bar.
    enum class Keys { Numeric, Full };
    // What a field takes: a number (digits and one point) or a reference (letters, digits,
    // blank, apostrophe and point).
    enum class FieldKind { Number, Text };

    explicit KeypadBase(Keys keys, QWidget *parent = nullptr);
    ~KeypadBase() override;

    // No larger than the smallest screen a till has (1024 x 768, its frame included) where the
    // keys can be narrower than their captions ask.
    QSize sizeHint() const override;

    // The keys. The letter keys, sbApp and sbSpace are null on a numeric keypad.
    QPushButton *sb0, *sb1, *sb2, *sb3, *sb4, *sb5, *sb6, *sb7, *sb8, *sb9;
    QPushButton *sb11; // "."
    QPushButton *sbQ = nullptr, *sbW = nullptr, *sbE = nullptr, *sbR = nullptr, *sbT = nullptr,
                *sbY = nullptr, *sbU = nullptr, *sbI = nullptr, *sbO = nullptr, *sbP = nullptr,
                *sbA = nullptr, *sbS = nullptr, *sbD = nullptr, *sbF = nullptr, *sbG = nullptr,
                *sbH = nullptr, *sbJ = nullptr, *sbK = nullptr, *sbL = nullptr, *sbZ = nullptr,
                *sbX = nullptr, *sbC = nullptr, *sbV = nullptr, *sbB = nullptr, *sbN = nullptr,
                *sbM = nullptr;
    QPushButton *sbApp = nullptr; // "'"
    QPushButton *sbSpace = nullptr; // "SPACE"
    QPushButton *bbBack; // "Back": removes the last character
    QPushButton *bbClear; // "Clear": empties the field
    QPushButton *bbCancel; // closes with mrCancel, as Escape does
    QPushButton *bbOk; // "Accept": the default button

    // The on-screen key of a character ("A", "7", ".", "'", " "); null when the keypad has none.
    QPushButton *keyButton(QChar character) const;

    // The character of the on-screen key pressed last, and the number of the field entered
    // last (0 until one has been entered). Both live as long as the window.
    QString gKeypadKey;
    int gKeypadField = 0;

    // The field with its number; null when there is none.
    QLineEdit *field(int number) const;
    int fieldNumber(const QLineEdit *field) const;

    // The sound of a key typed on the keyboard; QApplication::beep unless replaced.
    std::function<void()> beep;

    // Handlers. An on-screen key puts its character into gKeypadKey and runs KeyClick, which
    // appends it to keyTarget() when that field takes it.
    void KeyButtonClick(QPushButton *key);
    virtual void KeyClick();
    // Back and Clear work on backTarget(), then give it the focus with the caret at its end.
    virtual void bbBackClick();
    void bbClearClick();
    virtual void bbOkClick(); // closes with mrOk
    void bbCancelClick(); // closes with mrCancel
    // A field received the focus.
    void FieldEnter(QLineEdit *field);
    // Runs each time the window is shown.
    virtual void FormActivate() { }

    void reject() override; // Escape acts as Cancel

    // A field's text as a number: 0 for an empty text, nothing when it is not a number.
    static std::optional<double> numberOf(const QString &text);
    // Money compared with a tolerance of half a cent.
    static bool moneyBelow(double a, double b) { return a < b - 0.005; }

protected:
    // Adds entry field number `number` (1, 2, ...) of the kind and maximum length; the caller
    // places it in the window's layout.
    QLineEdit *addField(int number, const QString &name, FieldKind kind, int maxLength);
    void setFieldKind(QLineEdit *field, FieldKind kind);
    FieldKind fieldKind(const QLineEdit *field) const;

    // Where the on-screen keys type: the field that has the focus.
    virtual QLineEdit *keyTarget() const;
    // Where Back and Clear work: the field entered last.
    virtual QLineEdit *backTarget() const;
    // Whether the field takes the character after `kept`, the text that stays.
    virtual bool takesKey(const QLineEdit *field, QChar key, const QString &kept) const;
    // A character typed on the keyboard into a field, before the field sees it; setting the key
    // to a null character discards it. By default the field's rule decides, and a taken key
    // beeps when gKeySound is set.
    virtual void FieldKeyPress(QLineEdit *field, QChar &key);
    // Enter typed while Accept is disabled (while it is enabled, Enter presses it).
    virtual void EnterRefused(QLineEdit *field);
    // The text that stays when a typed key replaces the field's selection.
    static QString keptText(const QLineEdit *field);

    // The window's own widgets go here, above the keys.
    QVBoxLayout *contentLayout() const { return m_content; }
    // Runs a handler as the event loop would: its errors go to the default error handler.
    static void handled(const std::function<void()> &handler);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FieldEntry
    {
        int number;
        QLineEdit *edit;
        FieldKind kind;
    };
    QPushButton *makeKey(const QString &caption, QChar character);
    bool usable(const QLineEdit *field) const;
    const FieldEntry *entryOf(const QLineEdit *field) const;

    std::vector<FieldEntry> m_fields;
    std::vector<std::pair<QChar, QPushButton *>> m_keys;
    QVBoxLayout *m_content;
};
