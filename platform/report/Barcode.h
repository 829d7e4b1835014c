#pragma once

#include "platform/report/Item.h"

namespace report {

// A barcode drawn through Zint as filled bars, sharp at any resolution: the symbol is
// stretched to the item's frame (a one-dimensional symbol reads at any height), with its
// quiet zones inside the frame. The text comes from the expression each time it prints; an
// empty text, or one the symbology cannot carry, prints nothing.
class Barcode : public Item
{
public:
    enum class Symbology {
        Auto, // EAN-13 for 13 digits with a valid check digit, else Code 128
        Ean13,
        Code128,
    };
    Symbology symbology = Symbology::Auto;
    std::function<QString()> expression;

    // The symbology Auto picks for a text.
    static Symbology pick(const QString &text);
    static bool isEan13(const QString &text);

    void render(const RenderContext &context, ItemOutput &out) const override;
};

} // namespace report
