#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace report {

// JPEG pictures (the company logo) decoded through libjpeg, so a logo prints the same
// whichever image plug-ins the Qt installation carries. A picture that cannot be read gives
// a null image, never a half-decoded one.
QImage decodeJpeg(const QByteArray &data);
QImage loadJpeg(const QString &path);

} // namespace report
