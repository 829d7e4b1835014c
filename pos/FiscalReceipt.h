#pragma once

// The receipt of a till sale on the fiscal printer. The receipt is composed whole from the sale
// QSales holds (which is closed), then sent through the station's fiscal printer driver in the
// driver's order: port, status, open receipt with the operator code of the client
// configuration, the text lines with each sold line's item sale before its text, the end of
// the items, the subtotal with the net sums of the VAT codes A to E, the payment, the close;
// then the paper cut.
//
// Invariants: a call that fails stops the receipt there (no later call is made) and the cashier
// is told that the sale is posted but its fiscal receipt failed; the sale itself is never
// touched. A sold line of quantity 0 hands a unit price of 0.

// The payment letter the driver takes for a pay type: P cash, C cheque, N card, 0 voucher, D on
// account and any other type.
unsigned char FiscalPaymentLetter(int payType);

// Prints the receipt of the sale QSales holds; true when every call went through.
bool PrintFiscalReceipt();
// The same of a sale held in memory (PrintPostedReceipt).
struct ReceiptSale;
bool PrintFiscalReceipt(const ReceiptSale &sale);
