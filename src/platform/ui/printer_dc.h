// What the drawing files need to know of printer contexts: a printer
// context's surface is a painter on the printer, not an image, so raster
// operations are refused on it, fonts are measured through the printer, and
// drawing calls give the abort procedure its turn.
#pragma once

#include "platform/ui/gdi_object.h"

// The font selected into `d`, measured on its device: for a printer context
// a twin of the font with the printer's metrics, else the font itself.
GdiFont* DcFont(GdiDc* d);
// Whether `d` draws on a printer (or only measures one).
inline bool DcIsPrinter(const GdiDc* d) { return d->printer != nullptr; }
// GetDeviceCaps for a printer context.
int PrinterDeviceCaps(GdiDc* d, int index);
// Frees a printer context, aborting an unfinished document.
BOOL PrinterDcDelete(HDC hdc);
// Called by every drawing call on a printer: runs the abort procedure when
// its interval has passed.
void PrinterPoll(GdiDc* d);
// Fills `tm` from metrics measured on some device (shared with the fonts).
void FontTextMetricFill(const LOGFONT& lf, const QFont& font, const QFontMetrics& fm, int pixelSize, TEXTMETRIC* tm);
