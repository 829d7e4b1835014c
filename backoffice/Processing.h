#pragma once

#include <QDialog>

class QLabel;

// The stay-on-top "Please wait" notice shown while a long batch command runs. It has no logic
// of its own: callers show it, let it repaint, do their work and close it.
class TfmProcessing : public QDialog
{
public:
    explicit TfmProcessing(QWidget *parent = nullptr);

    QLabel *Label1;

    // Shows the notice with its text and paints it at once, before the caller blocks.
    void ShowNotice(const QString &text = QStringLiteral("Please wait ......................."));
    void CloseNotice();
};

TfmProcessing *fmProcessing();
