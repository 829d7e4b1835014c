/*
 * Draws a barcode item: the trimmed text picks EAN-13 when its check digit holds, else Code 128,
 * Zint encodes it into vector rectangles, and each becomes a filled black step scaled to the
 * frame. Any failure draws nothing.
 */
#include "platform/report/Barcode.h"

#include <zint.h>

#include <memory>

namespace report {

bool Barcode::isEan13(const QString &text)
{
    if (text.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        // isDigit accepts digits of other scripts too; the second test keeps only ASCII 0 to 9.
        if (!text.at(i).isDigit() || text.at(i).unicode() > '9')
            return false;
        if (i < 12)
            sum += (text.at(i).unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    }
    // The check digit brings the sum to a multiple of ten: a sum of 89 needs 1, a sum of 90 needs
    // 0.
    return (10 - sum % 10) % 10 == text.at(12).unicode() - '0';
}

Barcode::Symbology Barcode::pick(const QString &text)
{
    return isEan13(text) ? Symbology::Ean13 : Symbology::Code128;
}

void Barcode::render(const RenderContext &, ItemOutput &out) const
{
    // Set before any early return, so even an empty barcode reaches its frame's bottom.
    out.bottom = std::max(out.bottom, geometry.bottom());
    const QString text = expression ? expression().trimmed() : QString();
    if (text.isEmpty())
        return;
    const Symbology kind = symbology == Symbology::Auto ? pick(text) : symbology;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(
        ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return;
    symbol->symbology = kind == Symbology::Ean13 ? BARCODE_EANX : BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 10; // quiet zones, in modules
    const QByteArray data = text.toUtf8();
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
            int(data.size()))
            >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector
        || symbol->vector->width <= 0 || symbol->vector->height <= 0)
        return;
    // Each axis scales on its own, so the symbol fills the frame whatever its proportions.
    const double sx = geometry.width() / symbol->vector->width;
    const double sy = geometry.height() / symbol->vector->height;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        PageOp op;
        op.kind = PageOp::Rect;
        op.rect = QRectF(geometry.left() + r->x * sx, geometry.top() + r->y * sy, r->width * sx,
            r->height * sy);
        op.color = Qt::black;
        op.fill = Qt::black;
        op.penWidth = 0;
        out.ops.push_back(std::move(op));
    }
}

} // namespace report
