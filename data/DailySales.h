#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The day's sales as a comma-separated file for the head office, and its mail.
//
// Invariants: one file per day, "SC" + day + month + year with two-digit day and month, in the
// folder "Uploads" of the program's folder; it holds only the lines of sales documents of that
// day, each once (a second export of the day rebuilds the file); the mail carries exactly
// that file.

// The file of a day.
QString SalesUploadFile(const QDate &day);

// Appends one line, built from its fifteen texts in their fixed widths, to the day's file.
void AppendSalesUploadLine(const QDate &day, const QStringList &texts);

// Mails one file through the mail transfer agent.
void SendOutlookMail(const QString &mailTo, const QString &subject, const QString &body,
                     const QString &attachment);

// The whole export of a day: the old file goes, one line per sold item line is written, and
// the file is mailed to the head office.
void ExportDailySales(const QDate &day);
