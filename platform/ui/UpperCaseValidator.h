#pragma once

#include <QValidator>

// Upper-cases whatever reaches the edit, typed or set: the search edits match upper-cased
// columns, and passwords are stored as hashes of the upper-cased text.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
