#pragma once

// The plain routines windows and the data module share: the Yes/No question, an amount written
// in words, proper-casing of a text, and copying files into the copy folder.

#include <QString>

// Asks Msg with the buttons Yes and No; true only when the user answered Yes. Callers take
// false as "stop".
bool ConfirmYesNo(const QString &Msg);
// The same for a question whose Yes destroys or replaces data: No is the default answer.
bool ConfirmDestructive(const QString &Msg);

// The amount in English words: the whole part followed by CurrencyWord, then " and " and the
// cents (the first two decimals, not rounded) followed by CentsWord, each part only when it is
// not 0; an amount of 0 is "Zero". An empty CurrencyWord or CentsWord stands for " Shilling(s)"
// or " Cent(s)". The words follow the system's printed documents blank for blank: a text
// ending in " Thousand " or " Million " keeps its blank before the currency word. A negative
// amount is its magnitude in words after "Minus ". A whole part beyond 32 bits raises
// std::invalid_argument "'<text>' is not a valid integer value" and nothing is worded.
QString AmountInWords(const QString &CurrencyWord, const QString &CentsWord, double Amount);

// Text in lower case, then each letter that begins the text or follows a blank in upper case.
// Only the letters A to Z change; other characters never begin a word.
QString ProperCase(const QString &Text);

// Copies the files Source names (one file, or a pattern of * and ? in its last part) from
// Source's folder into the folder TargetDir, each under its own base name, so nothing is
// written outside that folder; a file of the same name there is replaced. Any failure (no such
// file, no target folder, a copy that fails) stops the copy and shows "Cancelled"; true when
// every file was copied.
bool ShellCopyToFolder(const QString &Source, const QString &TargetDir);

// Copies one file to another name, replacing it; true only when the copy reads back equal to
// the source. The destination's folder must exist.
bool CopyFileChecked(const QString &source, const QString &destination);
