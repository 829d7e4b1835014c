#pragma once

#include "platform/report/Page.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

class QLabel;
class QPushButton;
class QScrollArea;

namespace report {

class PageView;

// The preview window: one page at a time, first / prior / next / last, zoom, print and
// export. It shows the first page as soon as it is laid out and lays the rest out between
// events; a page asked for before its turn is laid out on the spot.
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewWindow(PageSource &source, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    int currentPage() const { return m_current; } // from 0
    int pagesReady() const { return m_source.pagesReady(); }
    bool layoutFinished() const { return m_source.finished(); }
    double zoom() const { return m_zoom; }
    const QImage &pageImage() const { return m_image; } // the page as shown
    QString statusText() const;
    // The pages it shows, as laid out so far.
    const PageSource &pages() const { return m_source; }

    void showPage(int index);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void setZoom(double zoom); // 1 is a hundred percent
    void zoomIn();
    void zoomOut();
    // The print button: a print dialog, then every page on the printer chosen.
    void printDocument();
    // The export button: a file dialog; the filter follows the file's suffix.
    void exportDocument();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitToScreen();
    void layOutMore();
    void refresh();
    template<typename F> void guarded(F &&action);

    PageSource &m_source;
    int m_current = 0;
    double m_zoom = 1.0;
    QImage m_image;
    QTimer m_more;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
};

} // namespace report
