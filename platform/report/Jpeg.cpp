/*
 * Decodes JPEG bytes through libjpeg into an RGB888 QImage. libjpeg's fatal errors jump back to
 * decodeInto, which destroys the decompressor and reports failure; its messages are dropped.
 * loadJpeg reads a file and hands the bytes to decodeJpeg, which gives a null image on empty input
 * or any failure. CMYK and YCCK pictures decode into a row buffer and are folded into RGB; others
 * decode straight into the image's lines.
 */
#include "platform/report/Jpeg.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace report {

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onError(j_common_ptr info)
{
    // error_exit must not return into libjpeg. The cast holds because err points at pub, the
    // struct's first member.
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void onMessage(j_common_ptr) { }

// Decodes into an image made by the caller, so nothing with a destructor is created between
// setjmp and a possible longjmp.
bool decodeInto(const QByteArray &data, QImage &image)
{
    jpeg_decompress_struct info;
    ErrorManager err;
    std::vector<unsigned char> row;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    // A nonzero return means onError jumped here from inside a libjpeg call.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
        static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // One scan line of output_components bytes per pixel: four for CMYK.
    row.resize(size_t(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        unsigned char *line = cmyk ? row.data() : image.scanLine(y);
        jpeg_read_scanlines(&info, &line, 1);
        if (cmyk) {
            // Pictures from design programs store CMYK inverted (the Adobe convention).
            unsigned char *out = image.scanLine(y);
            for (size_t x = 0; x < info.output_width; ++x) {
                const unsigned char *p = row.data() + 4 * x;
                // Each channel is scaled by K, in integers: C=200, K=128 gives 200*128/255 = 100.
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = static_cast<unsigned char>(p[c] * p[3] / 255);
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray &data)
{
    QImage image;
    if (data.isEmpty() || !decodeInto(data, image))
        return QImage();
    return image;
}

QImage loadJpeg(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return decodeJpeg(file.readAll());
}

} // namespace report
