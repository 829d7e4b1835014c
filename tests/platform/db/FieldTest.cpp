/*
 * Tests for the field layer: values are converted to a field's declared type when set, nulls read
 * as neutral values, and fields are looked up by name. They also cover persistent field lists,
 * change callbacks, and the free conversion functions between typed values and what the file
 * stores. FieldTest cases run against DbFixture's connection and the sample tables it creates. The
 * FieldStorage and DateNumbers cases call the conversion functions directly and open no database.
 */
#include "DbFixture.h"

#include "platform/db/Error.h"

namespace {

using db::Table;

// Adds nothing to the fixture; each test starts from its freshly made temporary data folder and
// sample tables.
class FieldTest : public test::DbFixture
{
};

TEST_F(FieldTest, ValuesAreConvertedToTheFieldsType)
{
    Table t(&conn, "RvSales");
    t.open();
    t.append();
    auto *no = t.fieldByName(u"transno"); // case-insensitive
    // TRANSNO is declared str("TRANSNO", 10), so this 13-character text keeps only its first 10
    // characters.
    no->setValue("1234567890123");
    EXPECT_EQ(no->asString(), "1234567890"); // cut to the declared width
    t.fieldByName(u"PAYTYPE")->setValue("3");
    EXPECT_EQ(t.fieldByName(u"PAYTYPE")->asInteger(), 3);
    // PAYTYPE is a 16-bit field (i16): 40000 is above 32767, so setValue throws instead of
    // wrapping.
    EXPECT_THROW(t.fieldByName(u"PAYTYPE")->setValue(40000), db::Error);
    // LINENO is 32-bit (i32): 3000000000 is above 2147483647, so the assignment is refused.
    EXPECT_THROW(t.fieldByName(u"LINENO")->setValue(qint64(3000000000)), db::Error);
    EXPECT_THROW(t.fieldByName(u"TRANSNET")->setValue("abc"), db::Error);
    t.fieldByName(u"TRANSDATE")->setValue(QDate(2026, 12, 12));
    t.fieldByName(u"TRANSTIME")->setValue("13:45:10");
    t.fieldByName(u"VOID")->setValue(true);
    t.fieldByName(u"DELIVERADD")->setValue(QString(300, 'x')); // memo: not cut
    t.post();
    // Reading the row back from the file makes the checks below test stored values, not the edit
    // buffer.
    t.refresh();
    EXPECT_EQ(t.fieldByName(u"TRANSDATE")->asDate(), QDate(2026, 12, 12));
    EXPECT_EQ(t.fieldByName(u"TRANSDATE")->asString(), "12/12/2026");
    EXPECT_DOUBLE_EQ(t.fieldByName(u"TRANSDATE")->asFloat(), 46368.0); // days since 30/12/1899
    EXPECT_EQ(t.fieldByName(u"TRANSTIME")->asTime(), QTime(13, 45, 10));
    EXPECT_TRUE(t.fieldByName(u"VOID")->asBoolean());
    EXPECT_EQ(t.fieldByName(u"DELIVERADD")->asString().size(), 300);
}

TEST_F(FieldTest, NullsReadAsZeroEmptyAndFalse)
{
    Table t(&conn, "RvSales");
    t.open();
    // Only TRANSTYPE is given; every other column of the new row is left null.
    t.appendRecord({"CSL"});
    // Covers a double, a date, a text, a boolean and a 16-bit integer field, so the null reading
    // is checked for each kind.
    for (const char *name : {"TRANSNET", "TRANSDATE", "CUSTNO", "VOID", "PAYTYPE"}) {
        auto *f = t.fieldByName(QString::fromLatin1(name));
        EXPECT_TRUE(f->isNull()) << name;
        EXPECT_EQ(f->asFloat(), 0.0) << name;
        EXPECT_EQ(f->asString(), "") << name;
        EXPECT_FALSE(f->asBoolean()) << name;
    }
    EXPECT_FALSE(t.fieldByName(u"TRANSDATE")->asDate().isValid());
}

TEST_F(FieldTest, UnknownFieldNamesTheField)
{
    Table t(&conn, "RvSales");
    t.open();
    try {
        // fieldByName throws on an unknown name, while findField below gives nullptr for the same
        // name.
        t.fieldByName(u"CUSTNOO");
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("CUSTNOO"));
    }
    EXPECT_EQ(t.findField(u"CUSTNOO"), nullptr);
}

TEST_F(FieldTest, PersistentFieldsAreADeclaredSubset)
{
    Table t(&conn, "RvSales");
    // Fields added before open become the table's only fields; open then binds them to the file's
    // columns.
    auto *type = t.addField("TRANSTYPE");
    auto *no = t.addField("TRANSNO");
    EXPECT_EQ(t.fieldByName(u"transno"), no); // reachable before the table opens
    t.open();
    EXPECT_EQ(t.fieldNames(), QStringList({"TRANSTYPE", "TRANSNO"}));
    EXPECT_EQ(t.findField(u"CUSTNO"), nullptr);
    t.appendRecord({"INV", "7"});
    EXPECT_EQ(type->asString(), "INV");
    EXPECT_EQ(no->asString(), "7");
    t.close();
    EXPECT_EQ(no->asString(), ""); // a closed table reads empty; the field object lives on
    Table bad(&conn, "RvSales");
    // A declared field that names no column makes open throw and leaves the table inactive.
    bad.addField("NOSUCH");
    EXPECT_THROW(bad.open(), db::Error);
    EXPECT_FALSE(bad.active());
}

TEST_F(FieldTest, OnChangeFiresOnEveryAssignment)
{
    Table t(&conn, "RvSales");
    t.open();
    int changes = 0;
    // The callback belongs to the field object; setting the same value twice fires it twice, so no
    // old value is compared.
    t.fieldByName(u"CUSTNO")->onChange = [&](db::Field &) { ++changes; };
    t.append();
    t.fieldByName(u"CUSTNO")->setValue("A");
    t.fieldByName(u"CUSTNO")->setValue("A");
    EXPECT_EQ(changes, 2);
}

// Dates are stored as text: however the text stands, a date field reads it as the ISO reading
// of its first ten characters does.
TEST(FieldStorage, StoredDatesReadAsTheIsoReadingHasThem)
{
    // Mixes well-formed dates, a date followed by a time, a leap and a non-leap 29 February,
    // out-of-range months, wrong separators and short parts. Each expectation is computed from
    // QDate::fromString over the first ten characters rather than written out.
    const char *stored[] = {"2026-12-12", "2026-12-12 13:45:10", "2024-02-29", "2023-02-29",
        "2026-13-01", "2026-00-10", "0000-01-01", "9999-12-31", "2026/12/12", "26-12-12",
        "2026-1-12", "abcd-ef-gh", "2026-12-1x", "x"};
    for (const char *text : stored) {
        const QString s = QString::fromLatin1(text);
        const QVariant read = db::fromStorage(db::FieldType::Date, s);
        const QDate iso = QDate::fromString(s.left(10), Qt::ISODate);
        // Even unreadable text yields a QDate-typed variant, only an invalid one.
        EXPECT_EQ(read.typeId(), QMetaType::QDate) << text;
        EXPECT_EQ(read.toDate(), iso) << text;
        EXPECT_EQ(read.toDate().isValid(), iso.isValid()) << text;
    }
    // A null or empty stored text gives a null variant, not an invalid date.
    EXPECT_TRUE(db::fromStorage(db::FieldType::Date, QString()).isNull());
    EXPECT_TRUE(db::fromStorage(db::FieldType::Date, QStringLiteral("")).isNull());
}

// A value goes to the file as the kind the file keeps: whole numbers, numbers and texts as
// they are, the other kinds converted.
TEST(FieldStorage, ValuesAreStoredAsIntegersNumbersOrTexts)
{
    const auto stored = [](const QVariant &typed, const QVariant &expected) {
        const QVariant s = db::toStorage(typed);
        // The type id is checked apart from the value so the stored kind is pinned: 7 must become
        // a qint64, not stay an int.
        EXPECT_EQ(s.typeId(), expected.typeId()) << qPrintable(typed.toString());
        EXPECT_EQ(s, expected) << qPrintable(typed.toString());
    };
    stored(QStringLiteral("abc"), QStringLiteral("abc"));
    stored(QString(), QString());
    stored(qint64(1) << 40, qint64(1) << 40);
    stored(2.5, 2.5);
    stored(7, qint64(7));
    stored(7u, qint64(7));
    stored(true, qint64(1));
    stored(false, qint64(0));
    // The float is widened to a double; 1.5 is exact in both.
    stored(1.5f, 1.5);
    stored(QDate(2026, 12, 12), QStringLiteral("2026-12-12"));
    stored(QTime(13, 45, 10), QStringLiteral("13:45:10"));
    stored(QByteArray("\x01\x02"), QByteArray("\x01\x02"));
    EXPECT_TRUE(db::toStorage(QVariant()).isNull());
    // A typed null double stays null instead of turning into 0.0.
    EXPECT_TRUE(db::toStorage(QVariant(QMetaType::fromType<double>())).isNull());
}

// The value of a type a variant holds is given for that type alone, and never for a null one,
// a null of the type included.
TEST(FieldStorage, HeldGivesAValueOfItsTypeAndNoneForANull)
{
    const QString text = QStringLiteral("abc");
    const QVariant values[]
        = {QVariant(text), QVariant(QString()), QVariant(2.5), QVariant(QDate(2026, 12, 12)),
            QVariant(7), QVariant(), QVariant(QMetaType::fromType<QString>()),
            QVariant(QMetaType::fromType<double>()), QVariant(QMetaType::fromType<QDate>())};
    struct Case
    {
        // A reference into values, so the pointer held returns can be compared with that variant's
        // own storage.
        const QVariant &value;
        bool text, number, date;
    };
    const Case cases[] = {
        {values[0], true, false, false},
        {values[1], true, false, false}, // an empty text is a value
        {values[2], false, true, false},
        {values[3], false, false, true},
        {values[4], false, false, false},
        {values[5], false, false, false},
        {values[6], false, false, false},
        {values[7], false, false, false},
        {values[8], false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.typeName() ? c.value.typeName() : "none");
        const QString *t = db::held<QString>(c.value);
        const double *n = db::held<double>(c.value);
        const QDate *d = db::held<QDate>(c.value);
        EXPECT_EQ(t != nullptr, c.text);
        EXPECT_EQ(n != nullptr, c.number);
        EXPECT_EQ(d != nullptr, c.date);
        // Where the variant keeps it, not a copy.
        if (t)
            EXPECT_EQ(t, c.value.constData());
        if (n)
            EXPECT_EQ(*n, 2.5);
        if (d)
            EXPECT_EQ(*d, QDate(2026, 12, 12));
    }
}

// A text field keeps a text up to its width and cuts a longer one; a memo keeps any text; both
// take other values as their text.
TEST(FieldStorage, TextFieldsKeepTextsUpToTheirWidth)
{
    const db::FieldDef five {QStringLiteral("CODE"), db::FieldType::String, 5};
    const db::FieldDef memo {QStringLiteral("NOTE"), db::FieldType::Memo, 0};
    // Width 0 on a String field means no cut, as the 300-character case below shows.
    const db::FieldDef wide {QStringLiteral("ANY"), db::FieldType::String, 0};
    const auto converted = [](const db::FieldDef &def, const QVariant &value) {
        const QVariant v = db::convertTo(def, value);
        EXPECT_EQ(v.typeId(), QMetaType::QString) << qPrintable(value.toString());
        return v.toString();
    };
    EXPECT_EQ(converted(five, QStringLiteral("abc")), "abc");
    EXPECT_EQ(converted(five, QStringLiteral("abcde")), "abcde");
    EXPECT_EQ(converted(five, QStringLiteral("abcdefg")), "abcde");
    EXPECT_EQ(converted(five, QStringLiteral("")), "");
    // The number becomes the text "1234567" first, then is cut to five characters: "12345".
    EXPECT_EQ(converted(five, 1234567), "12345");
    // The date's text form "12/12/2026" (as asString gives it in
    // ValuesAreConvertedToTheFieldsType) is cut to five characters: "12/12".
    EXPECT_EQ(converted(five, QDate(2026, 12, 12)), "12/12");
    EXPECT_EQ(converted(wide, QString(300, 'x')), QString(300, 'x'));
    EXPECT_EQ(converted(memo, QString(300, 'y')), QString(300, 'y'));
    EXPECT_EQ(converted(memo, 42), "42");
    EXPECT_TRUE(db::convertTo(five, QVariant()).isNull());
    EXPECT_TRUE(db::convertTo(memo, QVariant()).isNull());
}

TEST(DateNumbers, RoundTripDaysSince1899)
{
    const QDateTime dt(QDate(2000, 1, 1), QTime(12, 0));
    // 1 January 2000 is 36526 days after 30 December 1899; noon adds half a day, giving 36526.5.
    EXPECT_DOUBLE_EQ(db::toDateTimeNumber(dt), 36526.5);
    EXPECT_EQ(db::fromDateTimeNumber(36526.5), dt);
    // An invalid date-time maps to 0.0, the same number as the base day itself.
    EXPECT_EQ(db::toDateTimeNumber(QDateTime()), 0.0);
}

} // namespace
